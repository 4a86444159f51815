// The Discord protocol probe.
#include "native/backend/discord_probe.hpp"

#include "platform/internal_error.hpp"
#include "platform/text/unicode.hpp"
#include "platform/thread_name.hpp"

#include <system_error>
#include <thread>

namespace marovela {

// Looks up whether a command is registered for discord links and keeps the answer in atomics that
// any thread can poll. The lookup tries three registry places in order and stops at the first
// command that isn't blank. A probe runs it on a detached thread, and the free functions at the
// end share one probe for the whole process.
bool discord_command_registered(const platform::Registry& registry) {
    using platform::RegistryRoot;
    const platform::RegistryKey places[] = {
        {RegistryRoot::CurrentUser, "Software\\Classes\\discord\\shell\\open\\command"},
        {RegistryRoot::ClassesRoot, "discord\\shell\\open\\command"},
        {RegistryRoot::LocalMachine, "Software\\Classes\\discord\\shell\\open\\command"},
    };
    for (const platform::RegistryKey& key : places) {
        const std::optional<platform::RegistryValue> value = registry.read(key, "");
        if (!value)
            continue;
        const std::optional<std::string> command = platform::registry_text_lossy(*value);
        if (command && !text::trim_white_space(*command).empty())
            return true;
    }
    return false;
}

void DiscordProbe::spawn(const platform::Registry& registry) {
    // The exchange sets the flag and returns its old value in one step, so of two simultaneous
    // callers only one goes on.
    if (m_started.exchange(true))
        return;
    try {
        std::thread([this, &registry] {
            platform::name_current_thread("discord-detect");
            try {
                m_installed.store(discord_command_registered(registry));
            } catch (...) {
                platform::report_caught_failure("the Discord probe");
            }
            // Set after the answer, and also after a caught failure: once finished() is true,
            // installed() no longer changes.
            m_finished.store(true);
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the answer stays false, as if nothing were registered.
    }
}

DiscordProbe& DiscordProbe::process_wide() {
    // Never destroyed: its thread may still run while the process ends.
    static DiscordProbe* const probe = new DiscordProbe();
    return *probe;
}

void spawn_discord_probe() { DiscordProbe::process_wide().spawn(platform::system_registry()); }

bool discord_installed() { return DiscordProbe::process_wide().installed(); }

}  // namespace marovela
