// Detecting the launcher's install kind.
#include "native/selfupdate/install_kind_detection.hpp"

#include "platform/folders.hpp"
#include "platform/path_text.hpp"
#include "platform/text/ascii.hpp"

#include <system_error>

namespace marovela {
namespace {

namespace fs = std::filesystem;

// canonical follows symbolic links and needs the path to exist. When it fails, the path is used as
// given, so a folder that is missing still takes part in the comparison.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path canonical = fs::canonical(path, error);
    return error ? path : canonical;
}

// The path without "." and ".." parts and without a trailing separator, so that
// two spellings of one folder compare equal part by part.
fs::path comparable(const fs::path& path) {
    // "C:\Apps\x\..\" first becomes "C:\Apps\", which has no file name, and parent_path then gives
    // "C:\Apps". A root such as "C:\" has no relative part and stays whole.
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

// An error, such as a folder that can't be read, counts as no file; the detection then goes on to
// its next test.
bool is_present_file(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::string_view asset_kind_label(PackageKind kind) {
    switch (kind) {
    case PackageKind::Msi: return "Installer (.msi)";
    case PackageKind::PortableZip: return "Portable (.zip)";
    case PackageKind::Dmg: return "Disk image (.dmg)";
    case PackageKind::AppImage: return "AppImage";
    case PackageKind::Deb: return "Debian package (.deb)";
    case PackageKind::Rpm: return "RPM package (.rpm)";
    case PackageKind::ArchPkg: return "Arch package (.pkg.tar.zst)";
    case PackageKind::Flatpak: return "Flatpak bundle";
    case PackageKind::TarGz: return "Archive (.tar.gz)";
    case PackageKind::Vst3Zip: return "VST3 plug-in (.zip)";
    case PackageKind::Setup: return "Installer (.exe)";
    }
    // Reached only for a value outside the listed kinds.
    return "";
}

}  // namespace

// An unknown app data folder becomes an empty optional, which skips just that one test. A failure
// to find the program is passed on inside the probe and ends the detection.
InstallKindProbe system_install_probe() {
    auto app_data = platform::local_app_data_folder();
    return {.program = platform::program_path(),
            .registry = &platform::system_registry(),
            .local_app_data = app_data ? std::optional(*app_data) : std::nullopt};
}

// Marker files are tested before locations, so a copy with "portable.txt" is Portable even when it
// lies in the folder the registry names. Without a match the caller gets nullopt, not a guess.
std::optional<LauncherInstallKind> detect_install_kind(const InstallKindProbe& probe) {
    if (!probe.program)
        return std::nullopt;
    // Links are resolved first so that the marker files are looked for beside the real program,
    // not beside a link to it.
    const fs::path program = resolved(*probe.program);
    const fs::path folder = program.parent_path();
    // A bare file name has no parent; going on would look for the markers in the current
    // directory.
    if (folder.empty())
        return std::nullopt;
    using Kind = LauncherInstallKind::Kind;
    if (is_present_file(folder / "portable.txt"))
        return LauncherInstallKind{.kind = Kind::Portable, .program = program};
    if (is_present_file(folder / "unins000.exe"))
        return LauncherInstallKind{.kind = Kind::Setup, .program = program};
    if (probe.registry) {
        auto value = probe.registry->read({.root = platform::RegistryRoot::CurrentUser,
                                           .path = "Software\\Marovela\\Marovela Launcher"},
                                          "InstallDir");
        auto text = value ? platform::registry_text(*value) : std::nullopt;
        // A value that is missing, not text, blank or not convertible to a path leaves install_dir
        // empty, and the test of the local app data folder below still runs.
        std::string trimmed = text ? std::string(text::trim(*text)) : std::string();
        auto install_dir = trimmed.empty() ? std::nullopt : platform::path_from_utf8(trimmed);
        // Both sides go through resolved and comparable, so a value with a trailing separator or
        // one that leads through a link still matches.
        if (install_dir && comparable(folder) == comparable(resolved(*install_dir)))
            return LauncherInstallKind{.kind = Kind::Msi, .program = program};
    }
    if (probe.local_app_data) {
        fs::path programs = resolved(*probe.local_app_data / "Programs" / "Marovela Launcher");
        if (comparable(folder) == comparable(programs))
            return LauncherInstallKind{.kind = Kind::Msi, .program = program};
    }
    return std::nullopt;
}

// Package is the one kind that carries its asset kind with it; the others map to a fixed one. The
// last return serves only values outside the enumeration.
PackageKind wanted_asset_kind(const LauncherInstallKind& kind) {
    using Kind = LauncherInstallKind::Kind;
    switch (kind.kind) {
    case Kind::AppBundle: return PackageKind::Dmg;
    case Kind::Msi: return PackageKind::Msi;
    case Kind::Portable: return PackageKind::PortableZip;
    case Kind::Setup: return PackageKind::Setup;
    case Kind::AppImage: return PackageKind::AppImage;
    case Kind::Package: return kind.package;
    case Kind::Flatpak: return PackageKind::Flatpak;
    }
    return PackageKind::Msi;
}

// Going through wanted_asset_kind keeps the label in step with the asset that is chosen.
std::string_view install_kind_label(const LauncherInstallKind& kind) {
    return asset_kind_label(wanted_asset_kind(kind));
}

}  // namespace marovela
