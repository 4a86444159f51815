// The engines and checks of this build.
#include "native/backend/install_engines.hpp"

#include "native/install/discovery.hpp"
#include "native/install/processes.hpp"
#include "platform/environment.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"

namespace marovela {

InstallEngines system_install_engines() {
    InstallEngines engines;
    engines.is_app_running = [](const std::filesystem::path& program) { return is_app_running(program); };
    engines.read_exe_version = read_exe_product_version;
    engines.in_flatpak = platform::in_flatpak;
    engines.home_folder = []() -> std::optional<std::filesystem::path> {
        for (const char* name : {"USERPROFILE", "HOME"})
            if (const std::optional<std::string> value = platform::environment_variable(name); value && !value->empty())
                return platform::path_from_utf8(*value);
        return std::nullopt;
    };
    engines.environment = [](std::string_view name) { return platform::environment_variable(name); };
    return engines;
}

}  // namespace marovela
