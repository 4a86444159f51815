// Starting the hand-over script.
#include "native/selfupdate/handover_start.hpp"

#include "native/selfupdate/handover_script.hpp"
#include "native/selfupdate/launcher_version.hpp"

namespace marovela {
namespace {

std::string not_scheduled(std::string_view why) { return "couldn't schedule the update (" + std::string(why) + ")"; }

}  // namespace

// A missing PowerShell comes back with its bare reason; spawn_update_handover puts the sentence
// around it.
std::expected<platform::DetachedCommand, std::string> handover_command(std::uint32_t process_id,
                                                                       std::string_view step,
                                                                       const std::filesystem::path& program) {
    auto powershell = platform::windows_powershell_program();
    if (!powershell)
        return std::unexpected(powershell.error());
    // The script's process hands its environment on to the launcher it starts, so removing the
    // variable here also keeps it from the updated launcher.
    return platform::DetachedCommand{.program = *powershell,
                                     .arguments = handover_arguments(handover_script(process_id, step, program)),
                                     .removed_variables = {std::string(kPretendVersionVariable)}};
}

// Success means only that the process was started. The script then waits for process_id to end, so
// the install begins once that process quits, and the step's own result isn't reported back here.
std::expected<void, std::string> spawn_update_handover(std::uint32_t process_id, std::string_view step,
                                                       const std::filesystem::path& program,
                                                       const DetachedStarter& start) {
    auto command = handover_command(process_id, step, program);
    if (!command)
        return std::unexpected(not_scheduled(command.error()));
    if (auto started = start(*command); !started)
        return std::unexpected(not_scheduled(started.error()));
    return {};
}

}  // namespace marovela
