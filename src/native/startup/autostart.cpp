// The start at log-in.
#include "native/startup/autostart.hpp"

#include "platform/login_start.hpp"

namespace marovela {
namespace {

// Turns the log-in entry on or off through the platform layer and words its failures for the
// caller. No state is kept here: the query asks the platform again on each call.
std::string unchanged(const std::string& why) { return "couldn't change the startup list (" + why + ")"; }

}  // namespace

bool autostart_enabled() { return platform::login_start_entry_exists(); }

std::expected<void, std::string> set_autostart(bool on) {
    if (!on) {
        if (auto removed = platform::remove_login_start_entry(); !removed)
            return std::unexpected(unchanged(removed.error()));
        return {};
    }
    // Looked up before anything is written, so a failed lookup leaves an existing entry as it was.
    auto program = platform::login_start_program();
    if (!program)
        return std::unexpected("couldn't find this program (" + program.error() + ")");
    if (auto written = platform::write_login_start_entry(*program); !written)
        return std::unexpected(unchanged(written.error()));
    return {};
}

}  // namespace marovela
