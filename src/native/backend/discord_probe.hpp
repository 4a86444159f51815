// Whether the Discord chat client is registered as the handler of its "discord:"
// links, found once per process by a thread named "discord-detect" that reads the
// protocol's open command from the registry. The window offers the community link
// in the client when it is there.
//
// The answer is false until the probe has finished and false when it found
// nothing; it is written once and never reset. Any thread may read it.
#pragma once

#include "platform/registry.hpp"

#include <atomic>

namespace marovela {

// The first non-blank default value of "discord\shell\open\command" in the
// user's Classes key, then in HKEY_CLASSES_ROOT, then in the machine's Classes
// key; a missing key or value, a value that isn't text, or blank text counts as
// not found there.
bool discord_command_registered(const platform::Registry& registry);

// One probe and its answer. The process keeps one (process_wide); tests make
// their own over a registry of theirs, which must outlive the probe's thread.
class DiscordProbe {
public:
    // Starts the probe thread on the first call only; later calls do nothing.
    // When the system refuses the thread the answer stays false. Returns at once.
    void spawn(const platform::Registry& registry);
    bool installed() const { return m_installed.load(); }
    // Whether the probe has stored its answer.
    bool finished() const { return m_finished.load(); }

    static DiscordProbe& process_wide();

private:
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_installed{false};
    std::atomic<bool> m_finished{false};
};

// The process-wide probe over the system registry (the program's start-up calls it
// early, beside the UI language probe), and its answer.
void spawn_discord_probe();
bool discord_installed();

}  // namespace marovela
