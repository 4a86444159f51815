// The per-app computations shared by the list's views.
#include "ui/app/app_entry.hpp"

#include "native/model/asset_choice.hpp"
#include "platform/text/ascii.hpp"
#include "ui/i18n/lookup.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace marovela::ui {
namespace {

using i18n::t;

// Writes `value` with `decimals` decimals, an exact half going to the even
// neighbour (the default rounding mode of the C library's formatting).
std::string fixed(double value, int decimals) {
    // snprintf cuts off what does not fit and still ends the text. The longest text size_text can
    // ask for, 17179869184.0, takes 13 characters.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

}  // namespace

std::vector<PackageKind> allowed_kinds(Os os) {
    switch (os) {
    case Os::Windows:
        return {PackageKind::Setup, PackageKind::Msi, PackageKind::PortableZip, PackageKind::Vst3Zip};
    case Os::MacOs:
        return {PackageKind::Dmg};
    case Os::Linux:
        return {PackageKind::AppImage, PackageKind::Deb, PackageKind::Rpm,
                PackageKind::ArchPkg,  PackageKind::Flatpak, PackageKind::TarGz};
    case Os::FreeBsd:
        return {PackageKind::TarGz};
    }
    return {};
}

std::vector<PackageKind> installable_kinds(const AppEntry& entry, Os os) {
    if (os != Os::Windows)
        return allowed_kinds(os);
    // Setup serves only the launcher's own update, never an app.
    const bool plugin = entry.catalogue->plugin_name.has_value();
    std::vector<PackageKind> kinds{PackageKind::Msi, plugin ? PackageKind::Vst3Zip : PackageKind::PortableZip};
    // An origin other than the two tested here leaves the choice open and keeps both kinds.
    if (entry.installed) {
        std::optional<PackageKind> only;
        if (entry.installed->origin == InstallOrigin::WindowsInstaller)
            only = PackageKind::Msi;
        else if (entry.installed->origin == InstallOrigin::Vst3Folder)
            only = PackageKind::Vst3Zip;
        // The narrowed kind must still be one that this app takes. For a Vst3Folder copy of an app
        // without a plugin_name, kinds holds Msi and PortableZip, so the result is empty rather
        // than a kind that does not fit.
        if (only)
            return std::ranges::find(kinds, *only) != kinds.end() ? std::vector{*only} : std::vector<PackageKind>{};
    }
    return kinds;
}

std::vector<std::string> name_stems(const AppEntry& entry) { return asset_stems(*entry.catalogue); }

bool has_installable_asset(const AppEntry& entry, std::optional<Os> os, Arch arch) {
    const Release* release = entry.release.as_release();
    if (!os || !release)
        return false;
    const std::vector<std::string> stems = name_stems(entry);
    return match_release_asset(*release, stems, *os, arch, installable_kinds(entry, *os)).has_value();
}

ReleaseSummary release_view(const AppEntry& entry, const BackendPlatform& platform) {
    switch (entry.release.kind) {
    case UiReleaseState::Kind::Pending:
        return ReleaseSummary::pending();
    case UiReleaseState::Kind::CheckFailed:
        return ReleaseSummary::check_failed();
    case UiReleaseState::Kind::NoRelease:
        return ReleaseSummary::no_release();
    case UiReleaseState::Kind::Release:
        break;
    }
    // Guards the dereference below in case the kind says Release but no release is held.
    const Release* release = entry.release.as_release();
    if (!release)
        return ReleaseSummary::no_release();
    return ReleaseSummary::release(release->version, has_installable_asset(entry, platform.os, platform.arch));
}

AppStatus entry_status(const UiApp& app, const AppEntry& entry) {
    // local_known matters only in a build that installs apps; elsewhere the status is derived at
    // once from the release and whatever install is recorded.
    if (app.capabilities.installs_apps && !entry.local_known)
        return AppStatus::Checking;
    // Two levels of absence are kept apart: no InstalledVersion means not installed, while one
    // that holds no version means installed with a version that did not read.
    std::optional<InstalledVersion> installed;
    if (entry.installed)
        installed = InstalledVersion{entry.installed->version};
    return app_status(installed, release_view(entry, app.platform));
}

std::optional<std::string> installed_version_text(const AppEntry& entry) {
    if (!entry.installed)
        return std::nullopt;
    if (entry.installed->version)
        return to_string(*entry.installed->version);
    return std::string(t("Installed"));
}

std::string release_version_text(const Release& release) { return to_string(release.version); }

std::string size_text(std::uint64_t bytes) {
    constexpr double kMiB = 1024.0 * 1024.0;
    constexpr double kGiB = kMiB * 1024.0;
    const double n = static_cast<double>(bytes);
    // The floor of 1 makes 0 to 1023 bytes read "1 KB". Above that, halves go to the even number:
    // 1536 bytes is 1.5 and gives "2 KB", and 2560 bytes is 2.5 and also gives "2 KB".
    if (n < kMiB)
        return fixed(std::max(n / 1024.0, 1.0), 0) + " KB";
    if (n < kGiB)
        return fixed(n / kMiB, 0) + " MB";
    // Only gigabytes carry a decimal: 1300000000 bytes is about 1.21 binary gigabytes and reads
    // "1.2 GB".
    return fixed(n / kGiB, 1) + " GB";
}

std::string percent_suffix(std::uint64_t done, std::uint64_t total) {
    if (total == 0)
        return {};
    // With 1 of 8 done the share is 12.5, which fixed rounds to the even 12; 3 of 8 is 37.5 and
    // gives 38. The total is not zero here, so the division is defined.
    const float share = 100.0f * static_cast<float>(done) / static_cast<float>(total);
    return " \u00B7 " + fixed(share, 0) + "%";
}

std::string transfer_size_text(std::uint64_t done, std::uint64_t total) {
    if (total == 0)
        return size_text(done);
    return i18n::fill_placeholders(t("{done} of {total}"), {{"done", size_text(done)}, {"total", size_text(total)}});
}

void launch_app(UiApp& app, std::string_view app_id) {
    std::uint32_t& count = app.settings.launches[std::string(app_id)];
    // The lookup above has added the app with a count of 0 if it had none. At 4294967295 the count
    // stays put; wrapping to 0 would drop a much-used app to the end of the descending Frequent
    // order.
    count = text::add_saturating<std::uint32_t>(count, 1);
    app.backend->submit(commands::Open{std::string(app_id)});
}

}  // namespace marovela::ui
