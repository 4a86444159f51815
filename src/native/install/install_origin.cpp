// Origins of installed copies.
#include "native/install/install_origin.hpp"

#include "platform/path_text.hpp"

namespace marovela {

std::string_view install_origin_label(InstallOrigin origin) {
    switch (origin) {
    case InstallOrigin::Launcher: return "Marovela Launcher";
    case InstallOrigin::ApplicationsFolder: return "Applications folder";
    case InstallOrigin::WindowsInstaller: return "Windows Installer";
    case InstallOrigin::DebianPackage: return "Debian package";
    case InstallOrigin::RpmPackage: return "RPM package";
    case InstallOrigin::ArchPackage: return "Arch package";
    case InstallOrigin::Flatpak: return "Flatpak";
    case InstallOrigin::AppImage: return "AppImage";
    case InstallOrigin::SystemBinary: return "System binary";
    case InstallOrigin::Vst3Folder: return "VST3 folder";
    }
    // Reached only by a value outside the enumerators, such as a byte of 200 cast to
    // InstallOrigin, which gets an empty label. The switch has no default, so a compiler that
    // checks enum switches can warn when a new origin is missing here.
    return "";
}

bool refused_while_running_for_install(InstallOrigin origin) {
    switch (origin) {
    case InstallOrigin::Launcher:
    case InstallOrigin::ApplicationsFolder:
    case InstallOrigin::WindowsInstaller:
    case InstallOrigin::AppImage:
    case InstallOrigin::Vst3Folder: return true;
    case InstallOrigin::DebianPackage:
    case InstallOrigin::RpmPackage:
    case InstallOrigin::ArchPackage:
    case InstallOrigin::Flatpak:
    case InstallOrigin::SystemBinary: return false;
    }
    // Only a value that matches no enumerator gets here, and it is not refused.
    return false;
}

bool refused_while_running_for_uninstall(InstallOrigin origin) {
    // Differs from the install rule for one origin: a VST3 folder copy is refused for install
    // while the app runs, but may be uninstalled.
    return origin != InstallOrigin::Vst3Folder && refused_while_running_for_install(origin);
}

DetectedInstall detected_install_from_record(const Record& record) {
    // The values are matched by position, so they must follow the field order of DetectedInstall.
    // The location is display text.
    return {platform::path_display(record.path), std::nullopt, parse_version_lenient(record.version),
            InstallOrigin::Launcher};
}

}  // namespace marovela
