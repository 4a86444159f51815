// Installed copies of an app as the backend knows them, and where each came from.
// The origin decides which engine updates or removes a copy and which copies may
// not be touched while the app runs. Values only; any thread may use them.
#pragma once

#include "native/model/installed.hpp"
#include "native/model/version.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

// One byte; the value is the position.
enum class InstallOrigin : std::uint8_t {
    Launcher,
    ApplicationsFolder,
    WindowsInstaller,
    DebianPackage,
    RpmPackage,
    ArchPackage,
    Flatpak,
    AppImage,
    SystemBinary,
    Vst3Folder,
};

// "Marovela Launcher", "Applications folder", "Windows Installer", ...
std::string_view install_origin_label(InstallOrigin origin);

// Whether an install (or an uninstall) of a copy of this origin waits until the app has quit.
bool refused_while_running_for_install(InstallOrigin origin);
bool refused_while_running_for_uninstall(InstallOrigin origin);

// An installed copy: made from the launcher's own record, or found on the system.
struct DetectedInstall {
    std::string location;                   // the program file or plug-in bundle, for display
    std::optional<std::string> package_id;  // the installing system's identifier, if any
    std::optional<Version> version;
    InstallOrigin origin = InstallOrigin::Launcher;
    friend bool operator==(const DetectedInstall&, const DetectedInstall&) = default;
};

// The copy that a launcher record describes: origin Launcher, no package id.
DetectedInstall detected_install_from_record(const Record& record);

}  // namespace marovela
