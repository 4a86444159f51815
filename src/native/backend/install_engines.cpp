// The engines and checks of this build.
#include "native/backend/install_engines.hpp"

#include "native/install/discovery.hpp"
#include "native/install/msi_engine.hpp"
#include "native/install/processes.hpp"
#include "platform/environment.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"

namespace marovela {

// Fills one table of callables through which the dispatchers reach the package engines and the
// platform. Most entries just forward their arguments, while the uninstall entry gathers its
// search sources and the home folder entry tries two variables in turn. The lambdas capture
// nothing, so the table can be copied and called long after this function has returned.
InstallEngines system_install_engines() {
    InstallEngines engines;
    engines.install_msi = [](const std::filesystem::path& package, const std::optional<std::filesystem::path>& folder,
                             const JobControl& control, const ProgressSink& progress) {
        return install_msi(package, folder, control, progress);
    };
    engines.install_vst3_zip = [](const Vst3InstallRequest& request) { return install_vst3_zip(request); };
    engines.uninstall_windows_product = [](const CatalogueEntry& entry, const JobControl& control,
                                           const ProgressSink& progress) {
        // Gathered inside the call, so program_files_folders() is asked again for each uninstall
        // rather than once when the table is built.
        const DiscoverySources sources{platform::system_registry(), program_files_folders(), find_vst3_bundle};
        return uninstall_windows_product(entry, sources, control, progress);
    };
    engines.uninstall_vst3 = [](const CatalogueEntry& entry, const std::filesystem::path& bundle) {
        return uninstall_vst3(entry, bundle);
    };
    engines.is_app_running = [](const std::filesystem::path& program) { return is_app_running(program); };
    engines.read_exe_version = read_exe_product_version;
    engines.in_flatpak = platform::in_flatpak;
    engines.home_folder = []() -> std::optional<std::filesystem::path> {
        // An empty value counts as unset: with USERPROFILE empty and HOME=/home/sam, the result is
        // /home/sam. The first non-empty value decides.
        for (const char* name : {"USERPROFILE", "HOME"})
            if (const std::optional<std::string> value = platform::environment_variable(name); value && !value->empty())
                return platform::path_from_utf8(*value);
        return std::nullopt;
    };
    engines.environment = [](std::string_view name) { return platform::environment_variable(name); };
    return engines;
}

}  // namespace marovela
