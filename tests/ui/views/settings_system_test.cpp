/*
 * Draws one settings card at a time against a scripted host and checks both what the card shows
 * and what it writes back. A test hands a section to draw, which makes it the fixture's view;
 * clicks, picks and typing then run through real frames and land in app->settings, app->toasts or
 * host_services. The checks read those and the recorded access items. App state that a test sets
 * directly and that changes the picture needs a settle before the next click or lookup, because
 * both go by what was last drawn.
 */
#include "ui/views/settings_system.hpp"

#include "settings_test_fixture.hpp"
#include "build_config.hpp"

#include <gtest/gtest.h>

namespace marovela::testing {
namespace {

using ui::AccessRole;
using Kinds = std::vector<PackageKind>;

class SettingsSystemTest : public SettingsViewTest {
protected:
    SettingsSystemTest() { make(); }

    // The section stays the view after this call, so later clicks and frames still reach it.
    // Whatever the lambda captures must therefore live until the test's last frame.
    void draw(std::function<void()> section) {
        view = std::move(section);
        settle();
    }

    // Opens the list to learn the selection, since the selected flags are read from the list's
    // items. The frame after the click lets the popup be drawn and recorded. With no item selected
    // the answer is an empty string. The list is closed again at the end, so a following pick can
    // open it.
    std::string closed_kind() {
        click("Install new apps as", AccessRole::ComboBox);
        frame();
        std::string selected;
        for (const auto& [label, is_selected] : choice_items())
            if (is_selected) selected = label;
        // A click on the box closes its open list, as the user would close it.
        click("Install new apps as", AccessRole::ComboBox);
        frame();
        return selected;
    }
};

TEST_F(SettingsSystemTest, TheWindowsCardRewritesThePreferredKindsEveryFrame) {
    struct Case {
        Kinds stored;
        std::string selected;
        Kinds after;
    };
    // An empty list and a kind foreign to Windows both become Msi, while {PortableZip, Msi} keeps
    // its first kind and loses the rest.
    const Case cases[] = {
        {{}, "Installer (.msi)", {PackageKind::Msi}},
        {{PackageKind::Deb}, "Installer (.msi)", {PackageKind::Msi}},
        {{PackageKind::PortableZip, PackageKind::Msi}, "Portable (.zip)", {PackageKind::PortableZip}},
    };
    for (const Case& c : cases) {
        app->settings.preferred_kinds = c.stored;
        draw([this] { ui::windows_kind_section(*app); });
        // Checked before closed_kind clicks the box, so drawing alone accounts for the new value.
        EXPECT_EQ(app->settings.preferred_kinds, c.after);
        EXPECT_EQ(closed_kind(), c.selected);
    }
    // The loop ends with PortableZip stored, so this pick confirms the current kind and the next
    // one is the real change.
    pick("Install new apps as", "Portable (.zip)");
    EXPECT_EQ(app->settings.preferred_kinds, Kinds{PackageKind::PortableZip});
    pick("Install new apps as", "Installer (.msi)");
    EXPECT_EQ(app->settings.preferred_kinds, Kinds{PackageKind::Msi});
}

TEST_F(SettingsSystemTest, TheLinuxCardKeepsOneKindOrNone) {
    // Unlike on the Windows card, an empty list is a valid choice here: it selects the system
    // package, and drawing leaves it empty.
    app->settings.preferred_kinds = {};
    draw([this] { ui::linux_kind_section(*app); });
    EXPECT_EQ(app->settings.preferred_kinds, Kinds{});
    click("Install new apps as", AccessRole::ComboBox);
    frame();
    // The comparison covers order and selected state as well as labels, so adding or moving an
    // item on the card means changing this table too.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"System package (recommended)", true}, {"Debian package (.deb)", false},
        {"RPM package (.rpm)", false},          {"Arch package (.pkg.tar.zst)", false},
        {"Flatpak bundle", false},              {"AppImage", false},
        {"Tarball (.tar.gz)", false},
    };
    EXPECT_EQ(choice_items(), expected);
    // The list is still open from the click above, so the item is clicked directly; pick would
    // click the box first.
    click("Flatpak bundle", AccessRole::Selectable);
    EXPECT_EQ(app->settings.preferred_kinds, Kinds{PackageKind::Flatpak});
    settle();
    pick("Install new apps as", "System package (recommended)");
    EXPECT_EQ(app->settings.preferred_kinds, Kinds{});

    // A record from another system: shown, nothing selected, cut to its first kind.
    app->settings.preferred_kinds = {PackageKind::Msi, PackageKind::Deb};
    settle();
    EXPECT_EQ(app->settings.preferred_kinds, Kinds{PackageKind::Msi});
    EXPECT_EQ(closed_kind(), "");
}

// The stored root is optional: erasing the text or using the default leaves no value, not an empty
// path.
TEST_F(SettingsSystemTest, TheInstallFolderCardStoresNoneForAnEmptyText) {
    draw([this] { ui::install_folder_section(*app, host_services); });
    EXPECT_FALSE(app->settings.install_locations.root.has_value());
    type("Install folder", "D:\\Apps");
    EXPECT_EQ(app->settings.install_locations.root, "D:\\Apps");
    // "D:\Apps" has seven characters, so seven presses empty the field, which still has the
    // keyboard after type. The key is up for one frame between presses, so each counts as a new
    // press and the test doesn't depend on key repeat.
    for (int i = 0; i < 7; ++i) {
        ImGui::GetIO().KeysDown[kBackspaceKey] = true;
        frame();
        ImGui::GetIO().KeysDown[kBackspaceKey] = false;
        frame();
    }
    EXPECT_FALSE(app->settings.install_locations.root.has_value());

    host_services.answer = "E:\\Music";
    settle();
    click("Browse…", AccessRole::Button);
    EXPECT_EQ(app->settings.install_locations.root, "E:\\Music");
    host_services.answer.reset();
    click("Browse…", AccessRole::Button);  // cancelled: unchanged
    EXPECT_EQ(app->settings.install_locations.root, "E:\\Music");
    // The picker starts at the stored root: none at the first call, then the folder that call
    // returned. The cancelled call is recorded as well, hence two entries.
    EXPECT_EQ(host_services.starts,
              (std::vector<std::optional<std::string>>{std::nullopt, std::string("E:\\Music")}));
    click("Use default", AccessRole::Button);
    EXPECT_FALSE(app->settings.install_locations.root.has_value());
}

TEST_F(SettingsSystemTest, TheInstallFolderCardFollowsTheSystem) {
    struct Case {
        Os os;
        bool folder_row;
        bool appimage_note;
    };
    const Case cases[] = {
        {Os::Windows, true, false}, {Os::MacOs, true, false}, {Os::Linux, true, true}, {Os::FreeBsd, false, false}};
    for (const Case& c : cases) {
        app->platform.os = c.os;
        draw([this] { ui::install_folder_section(*app, host_services); });
        // The field and the sentence exclude each other: the first three systems get the field,
        // FreeBSD gets the sentence.
        EXPECT_EQ(shows("Install folder", AccessRole::TextField), c.folder_row);
        EXPECT_EQ(shows("The system manages install locations here.", AccessRole::Label), !c.folder_row);
        (void)c.appimage_note;  // hint texts are not recorded; the gallery shows them
    }
}

TEST_F(SettingsSystemTest, TheBackgroundRowsFollowTheHost) {
    struct Case {
        bool tray;
        bool current_desktop;
        std::optional<bool> login;
        bool card;
    };
    // The login value has three states: false and true both show the row, and only no value hides
    // it. So the first case has a log-in row although the item is off, and the last case, where
    // the host offers nothing, has no card at all.
    const Case cases[] = {
        {true, false, false, true},
        {false, false, true, true},
        {false, true, std::nullopt, true},
        {false, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        host_services.tray = c.tray;
        host_services.current_desktop = c.current_desktop;
        host_services.login = c.login;
        EXPECT_EQ(ui::has_background_rows(host_services), c.card);
        draw([this] { ui::background_section(*app, host_services, 10.0); });
        EXPECT_EQ(shows("Keep running in the tray when the window is closed", AccessRole::CheckBox), c.tray);
        EXPECT_EQ(shows("Show the window on the current desktop", AccessRole::CheckBox), c.current_desktop);
        EXPECT_EQ(shows("Start Marovela Launcher when I log in", AccessRole::CheckBox), c.login.has_value());
    }
}

TEST_F(SettingsSystemTest, TheTrayAndDesktopBoxesWriteTheirSettings) {
    // The host has a tray by default, so this is the one switch needed for both boxes to be drawn.
    host_services.current_desktop = true;
    draw([this] { ui::background_section(*app, host_services, 10.0); });
    click("Keep running in the tray when the window is closed", AccessRole::CheckBox);
    click("Show the window on the current desktop", AccessRole::CheckBox);
    EXPECT_FALSE(app->settings.close_to_tray);
    EXPECT_FALSE(app->settings.show_on_current_desktop);
}

TEST_F(SettingsSystemTest, TheLogInBoxWritesTheSystemAndReportsAFailure) {
    draw([this] { ui::background_section(*app, host_services, 10.0); });
    click("Start Marovela Launcher when I log in", AccessRole::CheckBox);
    // The host starts with its log-in item off, so the click asks for true. The host accepts and
    // stores it, and the next draw reads it back as a ticked box.
    EXPECT_EQ(host_services.login_writes, std::vector<bool>{true});
    EXPECT_TRUE(app->toasts.empty());
    settle();
    EXPECT_EQ(find("Start Marovela Launcher when I log in", AccessRole::CheckBox)->selected, true);

    // With an error set, the host records the request before it fails and leaves its state at
    // true. The write list therefore gains a false although the item is still on.
    host_services.login_error = "couldn't change the startup list (Access is denied. (5))";
    click("Start Marovela Launcher when I log in", AccessRole::CheckBox);
    EXPECT_EQ(host_services.login_writes, (std::vector<bool>{true, false}));
    ASSERT_EQ(app->toasts.size(), 1u);
    EXPECT_EQ(app->toasts[0].text,
              "Couldn't change the login item: couldn't change the startup list (Access is denied. (5))");
    EXPECT_TRUE(app->toasts[0].error);
    // The section was given 10.0 as the current time and an error toast lasts 8 seconds, which
    // makes 18.0.
    EXPECT_DOUBLE_EQ(app->toasts[0].expires_at, 18.0);
    settle();  // the system's state shows again
    EXPECT_EQ(find("Start Marovela Launcher when I log in", AccessRole::CheckBox)->selected, true);
}

TEST_F(SettingsSystemTest, TheCommunityRowOffersTheChatLinkBeforeTheWebsite) {
    std::vector<std::string> opened;
    // The opener refers to this test's local vector. The fixture's destructor replaces it with an
    // empty one, so it can't be called from a later test.
    ui::set_link_opener([&](std::string_view url) { opened.emplace_back(url); });
    draw([this] { ui::community_section(*app); });
    EXPECT_FALSE(shows("Join the Discord", AccessRole::Button));
    click("Website", AccessRole::Button);

    app->community_link = "https://discord.example/invite";
    settle();
    // These point into the recorded items, so they are compared before the next click draws new
    // frames.
    const ui::AccessRecord* discord = find("Join the Discord", AccessRole::Button);
    const ui::AccessRecord* website = find("Website", AccessRole::Button);
    ASSERT_TRUE(discord && website);
    // The right edge of one lies left of the other's left edge, which checks the order and that
    // the two don't overlap.
    EXPECT_LT(discord->max.x, website->min.x);
    click("Join the Discord", AccessRole::Button);
    EXPECT_EQ(opened, (std::vector<std::string>{std::string(build::kShopRoot), "https://discord.example/invite"}));
}

}  // namespace
}  // namespace marovela::testing
