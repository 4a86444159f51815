// The command line of the log-in start, shared by both systems.
#include "platform/login_start.hpp"

#include "platform/path_text.hpp"

namespace marovela::platform {

std::string login_start_command(const std::filesystem::path& program) {
    return "\"" + path_display(program) + "\" --hidden";
}

}  // namespace marovela::platform
