// The package engines and system checks that the install and uninstall
// dispatchers call, gathered in one value so that the backend plugs in the real
// ones and tests plug in stand-ins. An empty engine means this build has none:
// the dispatcher then refuses the kind as unsupported.
#pragma once

#include "native/core/job_control.hpp"
#include "native/core/job_outcome.hpp"
#include "native/core/job_progress.hpp"
#include "native/install/portable_version_check.hpp"
#include "native/install/vst3_install.hpp"
#include "native/model/catalogue.hpp"
#include "native/model/data_dirs.hpp"
#include "native/model/installed.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

struct InstallEngines {
    // A Windows Installer package, into the folder when one is given; leaves no record.
    std::function<JobResult<void>(const std::filesystem::path& package,
                                  const std::optional<std::filesystem::path>& folder, const JobControl& control,
                                  const ProgressSink& progress)>
        install_msi;
    // A VST3 plug-in ZIP; the record of the placed bundle.
    std::function<std::expected<Record, std::string>(const Vst3InstallRequest& request)> install_vst3_zip;
    // Removes the app's Windows Installer product (or runs its own uninstaller).
    std::function<JobResult<void>(const CatalogueEntry& entry, const JobControl& control, const ProgressSink& progress)>
        uninstall_windows_product;
    // Removes the plug-in bundle at the location.
    std::function<std::expected<void, std::string>(const CatalogueEntry& entry, const std::filesystem::path& bundle)>
        uninstall_vst3;
    // Whether the program at the path runs now.
    std::function<bool(const std::filesystem::path& program)> is_app_running;
    // The product version a placed program carries.
    ExeVersionReader read_exe_version;
    // Whether the launcher runs inside a Flatpak sandbox.
    std::function<bool()> in_flatpak;
    // The user's home folder for "~", or none when it can't be told.
    std::function<std::optional<std::filesystem::path>()> home_folder;
    // An environment variable's value ("LOCALAPPDATA" for the plug-in folder).
    std::function<std::optional<std::string>(std::string_view name)> environment;
};

// The engines of this build and the system's own checks.
InstallEngines system_install_engines();

}  // namespace marovela
