// The background opener with a capturing stand-in for Explorer's start, and the
// Discord probe over an in-memory registry.
#include "native/backend/background_open.hpp"
#include "native/backend/discord_probe.hpp"

#include "native/install/processes.hpp"
#include "support/log_capture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryValue;

// Records each start; the first `failures` starts fail.
struct StartLog {
    // Guards the starts and the remaining failures, since the opener works on a thread of its own.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<platform::ChildCommand> starts;
    int failures = 0;

    // The returned starter holds a shared pointer to the log, so the log stays alive for as long
    // as the opener's thread may still use the starter, even after the test has let go of it.
    ChildStarter starter(std::shared_ptr<StartLog> self) {
        ChildStarter starter;
        starter.tools.explorer = std::filesystem::path("explorer.exe");
        starter.spawn_detached = [self](platform::ChildCommand command) -> std::expected<void, std::string> {
            std::lock_guard lock(self->mutex);
            // Recorded before the failure is decided, so failed starts are listed too. With
            // `failures` at 1 the first start is recorded and fails, and the second is recorded
            // and succeeds.
            self->starts.push_back(std::move(command));
            self->changed.notify_all();
            if (self->failures > 0) {
                --self->failures;
                return std::unexpected(std::string("couldn't start it (no such program)"));
            }
            return {};
        };
        return starter;
    }
    // Returns a copy made under the lock, after `count` starts or 30 seconds, whichever comes
    // first. A count of zero is met at once, which makes it a plain snapshot; a timeout simply
    // yields a shorter list.
    std::vector<platform::ChildCommand> wait_for(std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 30s, [&] { return starts.size() >= count; });
        return starts;
    }
};

TEST(BackgroundOpen, StartsExplorerWithThePrimaryTargetAndFallsBackWhenThatStartFails) {
    const struct {
        const char* name;
        int failures;
        std::vector<std::string> targets;  // in the order Explorer was started
        bool warned;
    } cases[] = {
        {"primary starts", 0, {"https://example.com/a"}, false},
        {"falls back", 1, {"https://example.com/a", "C:\\Users\\me\\Downloads"}, true},
        {"the fallback fails too", 2, {"https://example.com/a", "C:\\Users\\me\\Downloads"}, true},
    };
    // Each case gets its own log and its own start list, so a warning or start from one case can't
    // be counted in the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture log;
        auto starts = std::make_shared<StartLog>();
        // Can be set without the lock because no opener thread exists for this log yet.
        starts->failures = c.failures;
        open_in_background("https://example.com/a", "C:\\Users\\me\\Downloads", starts->starter(starts));
        (void)starts->wait_for(c.targets.size());
        std::this_thread::sleep_for(50ms);  // no further start follows
        std::vector<std::string> targets;
        // The snapshot is taken after the pause, so a surplus start would make the list longer
        // than expected.
        for (const platform::ChildCommand& command : starts->wait_for(0)) {
            EXPECT_EQ(command.program, std::filesystem::path("explorer.exe"));
            ASSERT_EQ(command.arguments.size(), 1u);
            targets.push_back(command.arguments[0]);
        }
        EXPECT_EQ(targets, c.targets);
        bool warned = false;
        // Only warnings of the process log count. When the fallback fails as well, a further
        // warning with a different text would fail the message comparison.
        for (const testing::CapturedRecord& record : log.records())
            if (record.target == kProcessLogTarget && record.level == platform::LogLevel::Warn) {
                EXPECT_EQ(record.message, "couldn't open https://example.com/a; falling back to C:\\Users\\me\\Downloads");
                warned = true;
            }
        EXPECT_EQ(warned, c.warned);
    }
}

const RegistryKey kUserClasses{RegistryRoot::CurrentUser, "Software\\Classes\\discord\\shell\\open\\command"};
// On Windows this root is a merged view of the user's and the machine's Classes keys, which is why
// the same command path appears in three forms.
const RegistryKey kClassesRoot{RegistryRoot::ClassesRoot, "discord\\shell\\open\\command"};
const RegistryKey kMachineClasses{RegistryRoot::LocalMachine, "Software\\Classes\\discord\\shell\\open\\command"};

// Keeps the text of an ordinary string value and changes only its type mark, so the cases differ
// in nothing but the type.
RegistryValue text_of_type(platform::RegistryType type, std::string_view text) {
    RegistryValue value = RegistryValue::string(text);
    value.type = type;
    return value;
}

TEST(DiscordProbe, FindsTheProtocolCommandInAnyOfTheThreePlaces) {
    const RegistryValue command = RegistryValue::string("\"C:\\Discord\\Update.exe\" --url -- \"%1\"");
    const struct {
        // The cases cover the places and the value types. A blank text doesn't end the search: the
        // probe goes on to the next place, as the case with a command in the second one shows.
        const char* name;
        std::vector<std::pair<RegistryKey, RegistryValue>> values;
        bool found;
    } cases[] = {
        {"nothing registered", {}, false},
        {"the user's Classes key", {{kUserClasses, command}}, true},
        {"HKEY_CLASSES_ROOT only", {{kClassesRoot, command}}, true},
        {"the machine's Classes key", {{kMachineClasses, command}}, true},
        {"blank text counts as missing", {{kUserClasses, RegistryValue::string(" \t ")}}, false},
        {"a blank first place, a command later", {{kUserClasses, RegistryValue::string("")}, {kClassesRoot, command}},
         true},
        {"a number isn't a command", {{kUserClasses, RegistryValue::dword(1)}}, false},
        {"expandable text", {{kMachineClasses, text_of_type(platform::RegistryType::ExpandString, "%D%\\d.exe")}}, true},
        {"multi-string text", {{kClassesRoot, text_of_type(platform::RegistryType::MultiString, "d.exe")}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemoryRegistry registry;
        for (const auto& [key, value] : c.values)
            ASSERT_TRUE(registry.write(key, "", value));
        // A named value beside the default one is not the command.
        ASSERT_TRUE(registry.write(kUserClasses, "other", command));
        EXPECT_EQ(discord_command_registered(registry), c.found);
    }
}

// A registry whose reads wait until the test lets them go, and are counted.
class HeldRegistry final : public platform::Registry {
public:
    std::optional<RegistryValue> read(const RegistryKey& key, std::string_view name) const override {
        // The wait gives up this mutex while it blocks, so the test can still call reads() and
        // release().
        std::unique_lock lock(m_mutex);
        // Counted before the wait, so that the test can see a read that has begun but not
        // finished.
        ++m_reads;
        m_changed.wait(lock, [this] { return m_released; });
        return m_values.read(key, name);
    }
    std::vector<std::string> subkeys(const RegistryKey& key) const override { return m_values.subkeys(key); }
    // Takes no lock, so values have to be written before a probe starts reading.
    std::expected<void, std::string> write(const RegistryKey& key, std::string_view name,
                                           const RegistryValue& value) override {
        return m_values.write(key, name, value);
    }
    std::expected<void, std::string> remove(const RegistryKey& key, std::string_view name) override {
        return m_values.remove(key, name);
    }
    // The flag stays set, so later reads pass straight through, and every waiting read is woken.
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    int reads() const {
        std::lock_guard lock(m_mutex);
        return m_reads;
    }

private:
    platform::MemoryRegistry m_values;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable int m_reads = 0;
    bool m_released = false;
};

TEST(DiscordProbe, RunsOnceAndAnswersFalseUntilItHasFinished) {
    HeldRegistry registry;
    ASSERT_TRUE(registry.write(kClassesRoot, "", RegistryValue::string("discord.exe %1")));
    DiscordProbe probe;
    probe.spawn(registry);
    // Waits up to 3000 times 10 ms, 30 seconds, for the probe to reach its first read. From then
    // on it is held inside that read, so the two checks below can't race with its end.
    for (int i = 0; i < 3000 && registry.reads() == 0; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_GT(registry.reads(), 0);
    EXPECT_FALSE(probe.installed());  // registered, but the probe hasn't finished
    EXPECT_FALSE(probe.finished());
    registry.release();
    for (int i = 0; i < 3000 && !probe.finished(); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(probe.finished());
    EXPECT_TRUE(probe.installed());

    // A second call starts no second probe: nothing is read, the answer stays.
    HeldRegistry other;
    // Released beforehand, so a second probe would not hang but would show up in the read count.
    other.release();
    probe.spawn(other);
    // Gives a wrongly started second probe time to make a read before the count is checked.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(other.reads(), 0);
    EXPECT_TRUE(probe.installed());
}

}  // namespace
}  // namespace marovela
