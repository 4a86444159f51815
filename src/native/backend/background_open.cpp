// The background opener.
#include "native/backend/background_open.hpp"

#include "native/install/processes.hpp"
#include "platform/internal_error.hpp"
#include "platform/log.hpp"

#include <system_error>
#include <thread>

namespace marovela {
namespace {

// Opens a target with Explorer on a detached thread and tries a second target when the first can't
// be started. Both forms of open_in_background end in the same thread body, which owns its texts
// and starter and needs nothing from the caller afterwards.
void open_with_fallback(const std::string& primary, const std::string& fallback, const ChildStarter& starter) {
    if (open_with_explorer(primary, starter))
        return;
    platform::log(platform::LogLevel::Warn, kProcessLogTarget,
                  "couldn't open " + primary + "; falling back to " + fallback);
    (void)open_with_explorer(fallback, starter);
}

}  // namespace

void open_in_background(std::string primary, std::string fallback, ChildStarter starter) {
    try {
        // The texts are copied, not moved, because the handler below still names primary when no
        // thread starts.
        std::thread([primary, fallback, starter = std::move(starter)] {
            // An exception leaving a thread's function would end the process.
            try {
                open_with_fallback(primary, fallback, starter);
            } catch (...) {
                platform::report_caught_failure("the background opener");
            }
        }).detach();
    } catch (const std::system_error&) {
        platform::log(platform::LogLevel::Warn, kProcessLogTarget, "couldn't open " + primary + "; no thread to open it on");
    }
}

void open_in_background(std::string primary, std::string fallback) {
    open_in_background(std::move(primary), std::move(fallback), system_child_starter());
}

}  // namespace marovela
