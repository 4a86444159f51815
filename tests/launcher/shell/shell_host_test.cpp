// The desktop services handed to the UI, and the stored window placement.
#include "launcher/shell/shell_fixture.hpp"
#include "launcher/shell/shell_host.hpp"
#include "launcher/shell/shell_loop.hpp"
#include "support/saved_environment.hpp"
#include "support/scratch_folder.hpp"

namespace marovela::testing {
namespace {

// Checks the shell's answers to the UI and the small conversions around its window. ShellHost
// works on a HostState that the caller keeps, so a quit request shows in that state and a later
// change to the state shows in the host's answers. The log-in switch is followed to a real file in
// a scratch folder, which the environment variables must name before the switch is used. The last
// tests cover the drawing scale and the text form of the window's placement, with the input each
// of them must refuse or fall back on.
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
    // A second request leaves the same flag set; there is no count to run up.
    host.request_quit();
    EXPECT_TRUE(state.quit_requested);
    EXPECT_EQ(host.discord_link(), "");
    // Empty texts are passed on like others and give "|", with no log line, because this call
    // succeeds.
    host.notify("", "");
    host.notify("fails", "body");
    EXPECT_EQ(shown, (std::vector<std::string>{"|", "fails|body"}));
    EXPECT_EQ(log.messages(), std::vector<std::string>{"notification: no notification service"});
}

TEST(ShellHostServices, AnswersForTheTrayItWasGiven) {
    HostState state;
    ShellHost host(state);
    EXPECT_FALSE(host.has_tray());
    // Changed after the host was built: the host has to read the state at each call, not keep a
    // copy from its construction.
    state.has_tray = true;
    EXPECT_TRUE(host.has_tray());
    EXPECT_FALSE(host.can_show_on_current_desktop());
}

// A host that has no start at log-in must not claim to have changed it.
TEST(HostServicesDefaults, ASwitchWithoutTheServiceFailsInsteadOfPretending) {
    // Overrides everything but the log-in switch, so the two calls below reach the base class's
    // own answers.
    struct Bare final : ui::HostServices {
        ui::DesktopKind desktop_kind() const override { return ui::DesktopKind::Other; }
        void notify(std::string_view, std::string_view) override {}
        bool reduced_motion() override { return false; }
        ui::FolderPick pick_folder(std::optional<std::string_view>) override { return std::nullopt; }
        std::string_view discord_link() const override { return {}; }
        void request_quit() override {}
    } bare;
    // No value means the system can't tell, which differs from false, a switch that is there and
    // off.
    EXPECT_EQ(bare.login_item_enabled(), std::nullopt);
    const auto changed = bare.set_login_item(true);
    ASSERT_FALSE(changed.has_value());
    EXPECT_EQ(changed.error(), "this system offers no start at log-in");
}

#ifndef _WIN32
// The settings window's switch reaches the desktop's autostart folder and reads
// it back; a folder that cannot be made gives the system's sentence.
TEST(ShellHostServices, TheLogInSwitchWritesAndRemovesTheAutostartEntry) {
    SavedEnvironment saved({"XDG_CONFIG_HOME", "APPIMAGE"});
    ScratchFolder folder;
    platform::set_environment_variable("XDG_CONFIG_HOME", folder.path().string());
    platform::set_environment_variable("APPIMAGE", std::string("/opt/Marovela Launcher.AppImage"));
    HostState state;
    ShellHost host(state);
    const auto entry = folder / "autostart" / "marovela-launcher.desktop";

    // With no entry in the folder the answer is a plain false, not the empty value of a system
    // without the service.
    EXPECT_EQ(host.login_item_enabled(), std::optional<bool>(false));
    ASSERT_TRUE(host.set_login_item(true).has_value());
    EXPECT_EQ(host.login_item_enabled(), std::optional<bool>(true));
    // The path has a space in it, so without the quotes the desktop would read it as a program and
    // an argument.
    EXPECT_NE(read_test_file(entry).find("Exec=\"/opt/Marovela Launcher.AppImage\" --hidden\n"), std::string::npos)
        << read_test_file(entry);
    ASSERT_TRUE(host.set_login_item(false).has_value());
    EXPECT_EQ(host.login_item_enabled(), std::optional<bool>(false));
    EXPECT_TRUE(host.set_login_item(false).has_value()) << "an entry already gone counts as removed";

    // A file where the autostart folder should be.
    platform::set_environment_variable("XDG_CONFIG_HOME", (folder / "blocked").string());
    // With a plain file under that name the folder can't be made, so the write has to fail.
    write_test_file(folder / "blocked" / "autostart", "not a folder");
    const auto refused = host.set_login_item(true);
    ASSERT_FALSE(refused.has_value());
    // Finding the text at position 0 means the message starts with it. The part in brackets comes
    // from the system and varies, so it is left out of the comparison.
    EXPECT_EQ(refused.error().rfind("couldn't change the startup list (", 0), 0u) << refused.error();
    EXPECT_EQ(host.login_item_enabled(), std::optional<bool>(false));
}
#endif

// The toolkit's units per drawing-area unit, and the pass stretched back.
TEST(ToolkitScale, JoinsTheZoomToTheMonitorsScaleWhereTheFrameDrawsInPhysicalPixels) {
    struct Case {
        const char* name;
        platform::DrawArea area;
        float zoom, scale;
    };
    // The rows fit the zoom times the fourth number over the third: 1.2 * 1.5 / 1 = 1.8 on
    // Windows, but 0.8 * 2 / 2 = 0.8 on Linux, where the framebuffer already carries the doubling.
    // Two zeros must give 1 and not a division by zero.
    const Case cases[] = {
        {"Windows at 96 DPI", {1120, 760, 1, 1}, 1, 1},
        {"Windows at 144 DPI", {1680, 1140, 1, 1.5f}, 1, 1.5f},
        {"Windows at 144 DPI zoomed", {1680, 1140, 1, 1.5f}, 1.2f, 1.8f},
        {"Linux on a doubled framebuffer", {1120, 760, 2, 2}, 1, 1},
        {"Linux zoomed", {1120, 760, 2, 2}, 0.8f, 0.8f},
        {"no scale reported", {1120, 760, 0, 0}, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(toolkit_scale(c.area, c.zoom), c.scale) << c.name;

    ImDrawList list(nullptr);
    list.VtxBuffer.push_back(ImDrawVert{ImVec2(10, 20), ImVec2(0, 0), 0});
    list.CmdBuffer.push_back(ImDrawCmd());
    // A clip rectangle holds two corners, not a corner and a size, so z is the right edge: 100 *
    // 1.5 = 150.
    list.CmdBuffer.back().ClipRect = ImVec4(0, 0, 100, 50);
    ImDrawList* lists[] = {&list};
    ImDrawData data;
    data.Valid = true;
    data.CmdLists = lists;
    data.CmdListsCount = 1;
    data.DisplaySize = ImVec2(100, 50);
    scale_draw_data(data, 1.5f);
    EXPECT_FLOAT_EQ(list.VtxBuffer[0].pos.x, 15);
    EXPECT_FLOAT_EQ(list.VtxBuffer[0].pos.y, 30);
    EXPECT_FLOAT_EQ(list.CmdBuffer[0].ClipRect.z, 150);
    EXPECT_FLOAT_EQ(data.DisplaySize.y, 75);
}

TEST(StoredPlacement, ReadsBackWhatItWroteAndRefusesAnythingElse) {
    // The negative position checks that the sign survives the text form.
    const platform::WindowPlacement placement{-20, 40, 1120, 760, true};
    EXPECT_EQ(decode_placement(encode_placement(placement)), placement);
    // In turn: nothing, too few numbers, a width of 0, a last number that is neither 0 nor 1, text
    // after the last number, and no numbers at all.
    for (const char* bad : {"", "1 2 3", "1 2 0 5 0", "1 2 3 4 2", "1 2 3 4 0 extra", "a b c d e"})
        EXPECT_EQ(decode_placement(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace marovela::testing
