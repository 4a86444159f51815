// Download targets and the kept-download report.
#include "native/backend/download_targets.hpp"

#include "native/install/install_asset_choice.hpp"
#include "native/model/link_checks.hpp"
#include "native/net/download_files.hpp"
#include "platform/environment.hpp"
#include "platform/text/ascii.hpp"

#include <system_error>

namespace marovela {

// Works out which file an app's current release downloads to and tells the UI how much of it is on
// disk. download_target chooses one asset from the last known release, the platform, the
// preferences, the copy found on disk and the launcher's own record. publish_download_state turns
// that target into two events and sends both even when there is no target.
Platform arm64_host_from(const std::optional<std::string>& wow64_arch, const std::optional<std::string>& arch) {
    // A 32-bit process on a 64-bit system sees the emulated architecture in the
    // second variable; the first names the real one and alone decides when set.
    const std::optional<std::string>& named = wow64_arch ? wow64_arch : arch;
    // "ARM64" and "arm64" both match; "AMD64" also has five characters but fails the comparison
    // and gives X64, as do two unset variables.
    const bool arm64 = named && named->size() == 5 && text::equals_ignoring_ascii_case(*named, "arm64");
    return Platform{Os::Windows, arm64 ? Arch::Arm64 : Arch::X64};
}

Platform detect_arm64_host() {
    return arm64_host_from(platform::environment_variable("PROCESSOR_ARCHITEW6432"),
                           platform::environment_variable("PROCESSOR_ARCHITECTURE"));
}

std::optional<DownloadTarget> download_target(const CatalogueEntry& entry, BackendShared& shared,
                                              const std::filesystem::path& cache_folder, Platform platform,
                                              const BackendPrefs& prefs) {
    const std::string id(entry.id);
    // The release is copied out so that its lock is free again before the next one is taken.
    const std::optional<Release> release = shared.releases.with([&](const auto& releases) -> std::optional<Release> {
        const auto found = releases.find(id);
        return found == releases.end() ? std::nullopt : std::optional(found->second);
    });
    if (!release)
        return std::nullopt;
    const std::optional<DetectedInstall> detected = installed_record_for(shared, id);
    const std::optional<Record> record = shared.installed.with([&](const InstalledApps& apps) -> std::optional<Record> {
        const auto found = apps.find(id);
        return found == apps.end() ? std::nullopt : std::optional(found->second);
    });

    const std::optional<ChosenAsset> asset = choose_install_asset(entry, *release, platform.os, platform.arch,
                                                                  prefs.preferred_kinds, detected, record);
    // The name becomes the last part of a path in the downloads folder, so a rejected name gives
    // no target at all.
    if (!asset || !is_safe_file_name(asset->name))
        return std::nullopt;
    return DownloadTarget{cache_folder / "downloads" / asset->name, asset->size};
}

void publish_download_state(const CatalogueEntry& entry, BackendShared& shared,
                            const std::filesystem::path& cache_folder, Platform platform, const BackendPrefs& prefs) {
    const std::optional<DownloadTarget> target = download_target(entry, shared, cache_folder, platform, prefs);

    // Starts without a partial length and is sent either way, so the UI also hears that nothing is
    // kept. With 300 of 1000 bytes on disk, partial becomes (300, 1000).
    events::KeptDownload kept{std::nullopt, std::string(entry.id)};
    if (target)
        if (std::optional<std::uint64_t> length = partial_download_len(target->path, target->size))
            kept.partial = std::pair(*length, target->size);
    push_event(shared, std::move(kept));

    bool complete = false;
    if (target) {
        std::error_code error;
        // The error_code form reports an unreadable path through error instead of throwing, and
        // complete then stays false.
        const auto status = std::filesystem::status(target->path, error);
        if (!error && std::filesystem::is_regular_file(status)) {
            const std::uintmax_t length = std::filesystem::file_size(target->path, error);
            // The error is tested first because a failed file_size returns the largest possible
            // number, not a length. A file of 999 bytes for an expected 1000 isn't complete.
            complete = !error && length == target->size;
        }
    }
    push_event(shared, events::DownloadFlag{std::string(entry.id), complete});
}

}  // namespace marovela
