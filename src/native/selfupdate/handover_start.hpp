// Starting the hand-over script as a hidden PowerShell process that outlives the
// launcher. The start itself goes through a replaceable function, so tests and
// other systems can stand in for it.
#pragma once

#include "platform/detached_start.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace marovela {

using DetachedStarter = std::function<std::expected<void, std::string>(const platform::DetachedCommand&)>;

// The command: Windows PowerShell from the system folder with the script as its
// last argument, MAROVELA_LAUNCHER_PRETEND_VERSION removed from its environment.
std::expected<platform::DetachedCommand, std::string> handover_command(std::uint32_t process_id,
                                                                       std::string_view step,
                                                                       const std::filesystem::path& program);

// Starts it; fails with "couldn't schedule the update ({})". Worker threads.
std::expected<void, std::string> spawn_update_handover(std::uint32_t process_id, std::string_view step,
                                                       const std::filesystem::path& program,
                                                       const DetachedStarter& start = platform::start_detached);

}  // namespace marovela
