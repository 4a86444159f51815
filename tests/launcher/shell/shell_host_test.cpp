// The desktop services handed to the UI, and the stored window placement.
#include "launcher/shell/shell_fixture.hpp"
#include "launcher/shell/shell_host.hpp"
#include "launcher/shell/shell_loop.hpp"

namespace marovela::testing {
namespace {

TEST(ShellHostServices, QuitRequestsFoldIntoTheStateAndNotificationFailuresAreLogged) {
    LogCapture log;
    HostState state;
    std::vector<std::string> shown;
    ShellHost host(state,
                   [&](std::string_view title, std::string_view body) -> std::expected<void, std::string> {
                       shown.push_back(std::string(title) + "|" + std::string(body));
                       if (title == "fails")
                           return std::unexpected(std::string("no notification service"));
                       return {};
                   },
                   true);
    host.request_quit();
    host.request_quit();
    EXPECT_TRUE(state.quit_requested);
    EXPECT_EQ(host.discord_link(), "");
    host.notify("", "");
    host.notify("fails", "body");
    EXPECT_EQ(shown, (std::vector<std::string>{"|", "fails|body"}));
    EXPECT_EQ(log.messages(), std::vector<std::string>{"notification: no notification service"});
}

TEST(StoredPlacement, ReadsBackWhatItWroteAndRefusesAnythingElse) {
    const platform::WindowPlacement placement{-20, 40, 1120, 760, true};
    EXPECT_EQ(decode_placement(encode_placement(placement)), placement);
    for (const char* bad : {"", "1 2 3", "1 2 0 5 0", "1 2 3 4 2", "1 2 3 4 0 extra", "a b c d e"})
        EXPECT_EQ(decode_placement(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace marovela::testing
