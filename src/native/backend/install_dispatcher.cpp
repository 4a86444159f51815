// The install dispatcher and the folder rules around it.
#include "native/backend/install_dispatcher.hpp"

#include "native/install/portable_transaction.hpp"
#include "platform/detached_start.hpp"
#include "platform/file_stream.hpp"
#include "platform/log.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <array>
#include <chrono>
#include <system_error>

namespace marovela {
namespace {

namespace fs = std::filesystem;
using platform::LogLevel;

// Settles where a package goes, refuses installs that must not start, downloads the package and
// hands it to the installer for its kind. The folder rules run before the download, so a bad
// folder costs no transfer. Installers come from a set of optional callbacks, and a missing one
// gives an "isn't supported" failure. A separate query applies the same folder rules to tell
// whether a new install would land on something that already exists.
void log_install(LogLevel level, std::string_view line) { platform::log(level, kInstallLogTarget, line); }

// A double quote, a C0 control character or a C1 one (U+007F to U+009F).
bool has_invalid_folder_character(std::string_view text) {
    // Works on UTF-8 bytes. A C1 character is the byte C2 followed by 80 to 9F: U+0085 is C2 85
    // and is refused, while C2 A0, the no-break space, passes.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == '"' || byte == 0x7F)
            return true;
        if (byte == 0xC2 && i + 1 < text.size()) {
            const auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9F)
                return true;
        }
    }
    return false;
}

bool kind_takes_custom_folder(PackageKind kind) {
    return kind == PackageKind::Msi || kind == PackageKind::PortableZip || kind == PackageKind::Dmg ||
           kind == PackageKind::AppImage || kind == PackageKind::Vst3Zip;
}

// Creates a new probe file exclusively, closes it and deletes it.
std::expected<void, std::string> probe_write_access(const fs::path& folder) {
    // Process id and time together keep the names of parallel probes apart. Should the name exist
    // all the same, CreateNew fails instead of overwriting the file.
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    const fs::path probe = folder / (".marovela-launcher-write-test-" + std::to_string(platform::current_process_id()) +
                                     "-" + std::to_string(nanos));
    {
        // The inner scope closes the file before it is removed, since an open file can't be
        // deleted on every system.
        auto file = platform::OutputFile::open(probe, platform::OutputFile::Mode::CreateNew);
        if (!file)
            return std::unexpected(file.error());
    }
    std::error_code error;
    fs::remove(probe, error);
    // A folder where files can be created but not deleted is refused as well.
    if (error)
        return std::unexpected(platform::error_code_text(error));
    return {};
}

// "~" and "~/..." in the user's home folder.
std::expected<std::string, std::string> expand_home(const std::string& text, const InstallEngines& engines) {
    // Only the bare "~" and the "~/" prefix are expanded; "~other/x" comes back unchanged and is
    // later refused as not absolute.
    if (text != "~" && !text.starts_with("~/"))
        return text;
    const std::optional<fs::path> home = engines.home_folder ? engines.home_folder() : std::nullopt;
    if (!home)
        return std::unexpected(std::string(kNoHomeFolder));
    std::string expanded = platform::path_display(*home);
    if (text.size() > 1) {
        // With the home folder /home/u, "~/Apps" becomes /home/u/Apps. A home that already ends in
        // a separator, such as "/", gets no second one.
        if (!expanded.ends_with('/') && !expanded.ends_with('\\'))
            expanded += '/';
        expanded += text.substr(2);
    }
    return expanded;
}

bool exists_as_anything(const fs::path& path) {
    std::error_code error;
    // The link itself is looked at, not its target, so a dangling link counts as existing. A path
    // that can't be examined counts as absent.
    return fs::exists(fs::symlink_status(path, error)) && !error;
}

}  // namespace

std::string_view package_kind_label(PackageKind kind) {
    // Looked up by the enumerator's number, so the order here has to follow PackageKind; a kind
    // inserted in the middle needs its label at the same place.
    static constexpr std::array<std::string_view, 11> kLabels = {
        "Installer (.msi)",        "Portable (.zip)",       "Disk image (.dmg)",           "AppImage",
        "Debian package (.deb)",   "RPM package (.rpm)",    "Arch package (.pkg.tar.zst)", "Flatpak bundle",
        "Tarball (.tar.gz)",       "VST3 plugin (.zip)",    "Installer (.exe)",
    };
    const auto index = static_cast<std::size_t>(kind);
    // A value beyond the table gives "?" instead of a read past its end.
    return index < kLabels.size() ? kLabels[index] : std::string_view("?");
}

std::string release_version_text(const Release& release) { return to_string(release.version); }

// Has three results: a folder to use, no folder, which leaves the place to the installer, or an
// error sentence that refuses the install. An existing install is looked at before the user's
// chosen folder, so changing that choice doesn't move an app that is already there.
FolderDecision check_install_folder(const CatalogueEntry& entry, PackageKind kind,
                                    const std::optional<DetectedInstall>& detected, const std::optional<Record>& record,
                                    const InstallLocations& locations, const InstallEngines& engines) {
    // The portable installer gets the record itself, so no folder is passed for an update of this
    // kind.
    if (kind == PackageKind::PortableZip && record && record->kind == PackageKind::PortableZip)
        return std::nullopt;
    if (detected) {
        if (kind != PackageKind::Msi)
            return std::nullopt;
        const std::optional<fs::path> location = platform::path_from_utf8(detected->location);
        // A recorded location /a/b gives /a. The last comparison rules out a root, whose parent
        // path is the root itself.
        if (location && location->is_absolute() && location->has_parent_path() &&
            location->parent_path() != *location)
            return std::optional(location->parent_path());
        return std::nullopt;
    }
    const std::string* chosen = install_folder_for(locations, entry.id);
    if (chosen == nullptr)
        return std::nullopt;
    // Reached only when a folder was chosen for this app. The choice is refused with an error
    // rather than silently replaced by the default place.
    if ((engines.in_flatpak && engines.in_flatpak()) || !kind_takes_custom_folder(kind))
        return std::unexpected(std::string(kNoCustomFolders));
    const std::expected<std::string, std::string> text = expand_home(*chosen, engines);
    if (!text)
        return std::unexpected(text.error());
    const auto refuse = [&](std::string_view reason) {
        return std::unexpected("couldn't use install folder " + *text + ": " + std::string(reason));
    };
    // Tested on the expanded text, so characters from the home folder's path are covered too.
    if (has_invalid_folder_character(*text))
        return refuse(kInvalidFolderCharacters);
    const std::optional<fs::path> folder = platform::path_from_utf8(*text);
    if (!folder)
        return refuse(kInvalidFolderCharacters);
    if (!folder->is_absolute())
        return refuse(kFolderNotAbsolute);
    std::error_code error;
    // The folder has to exist already; it isn't created here. An error while looking counts as
    // unavailable.
    if (!fs::is_directory(*folder, error))
        return refuse(kFolderUnavailable);
    if (kind == PackageKind::Msi)
        return std::optional(*folder / std::string(entry.name));
    if (std::expected<void, std::string> probe = probe_write_access(*folder); !probe)
        return refuse(probe.error());
    return std::optional(*folder);
}

std::expected<std::optional<fs::path>, std::string> install_destination(
    const CatalogueEntry& entry, PackageKind kind, const std::optional<DetectedInstall>& detected,
    const std::optional<Record>& record, const InstallLocations& locations, const DataDirs& dirs,
    const InstallEngines& engines) {
    // Something already installed is an update, for which no occupied destination is reported.
    if (detected || record)
        return std::nullopt;
    // Both existing-install arguments are empty, so only the chosen folder decides. For kinds
    // other than Msi this creates and removes the probe file in it.
    const FolderDecision folder = check_install_folder(entry, kind, std::nullopt, std::nullopt, locations, engines);
    if (!folder)
        return std::unexpected(folder.error());
    std::optional<fs::path> candidate;
    switch (kind) {
    // Without a chosen folder the candidate stays empty and nothing is reported for an Msi.
    case PackageKind::Msi: candidate = *folder; break;
    case PackageKind::PortableZip:
        // The portable transaction installs into the app id's folder below the custom
        // folder too; the custom folder itself exists whenever it was accepted.
        candidate = folder->value_or(dirs.data / "apps") / std::string(entry.id);
        break;
    case PackageKind::Vst3Zip: {
        const std::vector<std::string> names = vst3_bundle_names(entry);
        if (names.empty())
            break;
        if (folder->has_value()) {
            // The outer dereference opens the expected and the inner one the optional folder. Only
            // the first bundle name is looked at.
            candidate = **folder / names.front();
            break;
        }
        // Without the variable, or with a value that isn't a valid path, there is no candidate and
        // the result is empty.
        const std::optional<std::string> local = engines.environment ? engines.environment("LOCALAPPDATA") : std::nullopt;
        if (const std::optional<fs::path> base = local ? platform::path_from_utf8(*local) : std::nullopt)
            candidate = *base / "Programs" / "Common" / "VST3" / names.front();
        break;
    }
    default: break;
    }
    if (candidate && exists_as_anything(*candidate))
        return candidate;
    return std::nullopt;
}

JobResult<std::optional<Record>> install_release(
    const CatalogueEntry& entry, const Release& release, const ChosenAsset& asset,
    const std::optional<DetectedInstall>& detected, const std::optional<Record>& record,
    const InstallJobContext& context, const InstallRecorder& recorder, const InstallEngines& engines) {
    const std::string name(entry.name);
    const std::string version = release_version_text(release);
    const PackageKind kind = asset.kind;

    const FolderDecision folder =
        check_install_folder(entry, kind, detected, record, context.install_locations, engines);
    if (!folder)
        return job_failure(folder.error());

    if (detected && refused_while_running_for_install(detected->origin) && engines.is_app_running) {
        if (const std::optional<fs::path> location = platform::path_from_utf8(detected->location);
            location && engines.is_app_running(*location))
            return job_failure(name + " is running. Quit it, then try again.");
    }

    // Equal versions go on, so a reinstall is possible: with 2.1 installed, release 2.0 is refused
    // and 2.1 isn't. A replacing job skips this test.
    if (!context.replacing && detected && detected->version && version_newer_than(*detected->version, release.version))
        return job_failure("Cannot update " + name + " to " + version + ": installed version " +
                           to_string(*detected->version) + " is newer");

    log_install(LogLevel::Info, name + ": starting " + (detected ? "update" : "install") + " to " + version + " (" +
                                    std::string(package_kind_label(kind)) + ")");

    const JobResult<fs::path> package = download_release_asset(asset, context);
    if (!package)
        return std::unexpected(package.error());
    // The last point at which the job can still be paused before files are placed. The downloaded
    // package stays on disk, because it is removed only after a successful install.
    if (context.begin_placing && !context.begin_placing())
        return std::unexpected(JobOutcome::paused());
    log_install(LogLevel::Info, name + ": download ready (" + platform::path_display(*package) + "), running installer...");
    context.progress(JobProgress::of(JobProgress::Phase::Installing));

    const auto unsupported = [kind] {
        return job_failure(std::string(package_kind_label(kind)) + " isn't supported on this system");
    };
    JobResult<std::optional<Record>> outcome;
    switch (kind) {
    case PackageKind::Msi:
        if (!engines.install_msi) {
            outcome = unsupported();
            break;
        }
        // Success is stored as a present but empty optional, which lets the caller tell
        // "installed, no record" from a failure.
        if (auto done = engines.install_msi(*package, *folder, context.control, context.progress); !done)
            outcome = std::unexpected(done.error());
        else
            outcome = std::optional<Record>();
        break;
    case PackageKind::PortableZip: {
        // Holds a reference to the recorder, so this step must not be kept beyond the call. It
        // goes into the request, which lets the portable transaction record the placed version as
        // part of its own work.
        const CommitStep store = [&recorder](const Record& placed) { return recorder.record(placed); };
        const PortableInstallRequest request{entry,
                                             *package,
                                             version,
                                             record,
                                             context.data_folder,
                                             *folder,
                                             context.replacing,
                                             portable_version_commit(release, engines.read_exe_version, store)};
        if (auto placed = install_portable_zip(request); !placed)
            outcome = job_failure(std::move(placed.error()));
        else
            outcome = std::optional(std::move(*placed));
        break;
    }
    case PackageKind::Vst3Zip: {
        if (!engines.install_vst3_zip) {
            outcome = unsupported();
            break;
        }
        std::optional<fs::path> existing;
        // Only a bundle placed by the launcher or found in the VST3 folder is passed on as the
        // current one; for other origins the request carries none.
        if (detected && (detected->origin == InstallOrigin::Launcher || detected->origin == InstallOrigin::Vst3Folder))
            existing = platform::path_from_utf8(detected->location);
        const Vst3InstallRequest request{.entry = entry,
                                         .archive = *package,
                                         .version = version,
                                         .current_bundle = existing,
                                         .dirs = context.data_folder,
                                         .custom_folder = *folder,
                                         .replacing = context.replacing};
        if (auto placed = engines.install_vst3_zip(request); !placed)
            outcome = job_failure(std::move(placed.error()));
        else
            outcome = std::optional(std::move(*placed));
        break;
    }
    default: outcome = unsupported(); break;
    }

    if (!outcome) {
        // A cancelled installer is reported with the install's own cancelled outcome and logged as
        // information, not as an error.
        if (outcome.error().kind == JobOutcome::Kind::Cancelled) {
            log_install(LogLevel::Info, name + ": installation cancelled");
            return std::unexpected(JobOutcome::install_cancelled());
        }
        log_install(LogLevel::Error, name + ": installation failed: " + outcome.error().message);
        return outcome;
    }
    log_install(LogLevel::Info, name + ": successfully installed/updated to " + version);
    std::error_code ignored;
    // Reached only on success; after a failure the package stays. An error while deleting is
    // ignored, since the install itself is done.
    fs::remove(*package, ignored);
    return outcome;
}

}  // namespace marovela
