// How this copy of the launcher was installed, detected from what lies beside the
// program and from where it lies, and what that means for its self-update: the
// release asset it wants and the label messages use for it.
#pragma once

#include "native/model/package_kind.hpp"
#include "native/selfupdate/launcher_install_kind.hpp"
#include "platform/registry.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

// What the detection looks at; the system's values come from system_install_probe.
struct InstallKindProbe {
    std::expected<std::filesystem::path, std::string> program;  // the running executable
    const platform::Registry* registry = nullptr;
    std::optional<std::filesystem::path> local_app_data;  // none when the system can't tell
};

InstallKindProbe system_install_probe();

// First match wins: "portable.txt" beside the program (a file) is Portable;
// "unins000.exe" beside it is Setup; the program's folder equal to the per-user
// registry value "InstallDir" of "Software\Marovela\Marovela Launcher", or to
// "Programs\Marovela Launcher" in local application data, is Msi; anything else
// has no kind. Touches the disk and the registry; any thread.
std::optional<LauncherInstallKind> detect_install_kind(const InstallKindProbe& probe);

// The release asset kind the kind wants.
PackageKind wanted_asset_kind(const LauncherInstallKind& kind);

// The label of that asset kind in messages, such as "Installer (.msi)".
std::string_view install_kind_label(const LauncherInstallKind& kind);

}  // namespace marovela
