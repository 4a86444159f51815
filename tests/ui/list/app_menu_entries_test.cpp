// The "…" menu: its entries in each state, and what choosing each one does.
#include "ui/list/app_menu_entries.hpp"

#include "../app/ui_app_fixture.hpp"

namespace marovela::testing {
namespace {

using ui::MenuAction;

// The entries as short texts: a leading "| " marks a separator above, "!" the red label.
std::vector<std::string> texts(const std::vector<ui::MenuEntry>& entries) {
    std::vector<std::string> out;
    for (const ui::MenuEntry& e : entries)
        out.push_back((e.separator_before ? "| " : "") + e.label + (e.danger ? "!" : ""));
    return out;
}

// Starts from a Windows build that installs apps, and each test changes only what it is about. The
// status is handed to menu() directly instead of being worked out from the entry, so a test can
// pair a status with whatever release and download state it needs.
class AppMenuTest : public UiAppTest {
protected:
    void SetUp() override {
        make();
        add_apps({"qiv-piano"});  // a plug-in
        app->platform.os = Os::Windows;
        app->capabilities.installs_apps = true;
        // The reveal entry takes its text from here, which is why the expected menus say "Show in
        // Explorer".
        app->capabilities.reveal_label = "Show in Explorer";
    }
    void offer(std::string_view id, std::vector<std::string> assets = {}) {
        // Even without assets the release is enough for the "Release notes" entry; assets matter
        // only to the tests that list files.
        entry(id).release = ui::UiReleaseState::from(release_state(release_of("2.0.0", std::move(assets))));
    }
    std::vector<std::string> menu(AppStatus status, bool website = true, std::string_view id = "marovela-piano") {
        return texts(ui::app_menu_entries(*app, entry(id), status, website));
    }
    // Cancel and Reveal as text too; the shared describe() knows the others.
    std::vector<std::string> commands_sent() {
        std::vector<std::string> out;
        for (const BackendCommand& command : state->submitted) {
            if (const auto* c = std::get_if<commands::Cancel>(&command))
                out.push_back("Cancel " + c->app_id);
            else if (const auto* r = std::get_if<commands::Reveal>(&command))
                out.push_back("Reveal " + r->app_id);
            else
                out.push_back(describe(command));
        }
        // Emptied on each call, so the next call reports only what was sent since this one.
        state->submitted.clear();
        return out;
    }
};

using Texts = std::vector<std::string>;

TEST_F(AppMenuTest, EntriesFollowTheStateOfTheApp) {
    struct Case {
        const char* name;
        std::string_view id;
        AppStatus status;
        bool release;
        bool download_ready;
        bool kept;
        bool website;
        Texts expected;
    };
    // "Download again" needs a finished download with no partial one kept, and an up-to-date app
    // shows "Reinstall" in its place. The installed group drops "Open" for a plug-in, which can
    // still be revealed and uninstalled. A separator belongs to the first entry of a group even
    // when nothing stands above it, as "| Website" shows in the first case.
    const Case cases[] = {
        {"no release yet", "marovela-piano", AppStatus::Checking, false, false, false, true,
         {"| Website", "| Hide App"}},
        {"not installed", "marovela-piano", AppStatus::Available, true, false, false, true,
         {"Release notes", "| Website", "| Hide App"}},
        {"not installed, download ready", "marovela-piano", AppStatus::Available, true, true, false, true,
         {"Release notes", "Download again", "| Website", "| Hide App"}},
        {"download ready but a partial one kept", "marovela-piano", AppStatus::Available, true, true, true, true,
         {"Release notes", "| Website", "| Hide App"}},
        {"up to date", "marovela-piano", AppStatus::UpToDate, true, true, false, true,
         {"Release notes", "Open", "Show in Explorer", "Reinstall", "| Uninstall…!", "| Website", "| Hide App"}},
        {"update available", "marovela-piano", AppStatus::UpdateAvailable, true, true, false, true,
         {"Release notes", "Download again", "Open", "Show in Explorer", "| Uninstall…!", "| Website",
          "| Hide App"}},
        {"installed, versions unknown", "marovela-piano", AppStatus::Installed, true, false, false, false,
         {"Release notes", "Open", "Show in Explorer", "| Uninstall…!", "| Hide App"}},
        {"a plug-in up to date", "qiv-piano", AppStatus::UpToDate, true, false, false, true,
         {"Release notes", "Show in Explorer", "Reinstall", "| Uninstall…!", "| Website", "| Hide App"}},
        {"details drawer", "marovela-piano", AppStatus::NotAvailableHere, true, false, false, false,
         {"Release notes", "| Hide App"}},
    };
    for (const Case& c : cases) {
        ui::AppEntry& e = entry(c.id);
        // The cases share two entries, so the release from the case before has to be cleared, or
        // "no release yet" would depend on the order of the table.
        e.release = {};
        if (c.release)
            offer(c.id);
        e.download_ready = c.download_ready;
        // Only the presence of the pair matters to the menu here; 1 and 2 never show up in the
        // expected texts.
        e.kept_download = c.kept ? std::optional(std::pair<std::uint64_t, std::uint64_t>(1, 2)) : std::nullopt;
        EXPECT_EQ(menu(c.status, c.website, c.id), c.expected) << c.name;
    }
}

TEST_F(AppMenuTest, TheWebsiteEntryOpensTheMakersSite) {
    // No release is offered, so there is no "Release notes" entry and the website comes first.
    const std::vector<ui::MenuEntry> entries = ui::app_menu_entries(*app, entry("marovela-piano"), AppStatus::Checking,
                                                                    /*with_website_item=*/true);
    ASSERT_EQ(entries.front().action, MenuAction::Website);
    EXPECT_TRUE(entries.front().link.starts_with("https://"));
    // Choosing a link entry returns its address to the caller, while entries that act inside the
    // app return nullopt.
    EXPECT_EQ(ui::choose_menu_entry(*app, "marovela-piano", entries.front()), entries.front().link);
}

TEST_F(AppMenuTest, ABuildThatDoesNotInstallListsTheFilesForThisSystem) {
    app->capabilities.installs_apps = false;
    // The portable zip is given first but the installer is listed first, so the menu sets its own
    // order. The macOS file is left out because the platform is Windows.
    offer("marovela-piano", {"marovela-piano-2.0.0-windows-x64-portable.zip", "marovela-piano-2.0.0-windows-x64.msi",
                             "marovela-piano-2.0.0-macos-universal.dmg"});
    // Would add "Download again" in a build that installs apps; here the file links take its
    // place.
    entry("marovela-piano").download_ready = true;
    // Installed, yet no installed group: this build manages no installs.
    EXPECT_EQ(menu(AppStatus::UpToDate),
              (Texts{"Release notes", "| Installer (.msi) · 1 KB", "Portable (.zip) · 1 KB", "| Website", "| Hide App"}));
    const std::vector<ui::MenuEntry> entries =
        ui::app_menu_entries(*app, entry("marovela-piano"), AppStatus::UpToDate, false);
    // Entry 0 is "Release notes", so entry 1 is the first file, the installer.
    EXPECT_EQ(entries[1].link, "https://downloads.example/x");
    EXPECT_EQ(ui::choose_menu_entry(*app, "marovela-piano", entries[1]), "https://downloads.example/x");

    // With the system unknown no file can be matched to it, so the file group disappears instead
    // of listing everything.
    app->platform.os = std::nullopt;
    EXPECT_EQ(menu(AppStatus::UpToDate, false), (Texts{"Release notes", "| Hide App"}));
    app->platform.os = Os::Linux;  // nothing for Linux in this release
    EXPECT_EQ(menu(AppStatus::UpToDate, false), (Texts{"Release notes", "| Hide App"}));
}

TEST_F(AppMenuTest, ChoosingAnEntryActsForTheApp) {
    offer("marovela-piano");
    ui::AppEntry& piano = entry("marovela-piano");
    // Version 1.0.0 against the offered 2.0.0 agrees with the UpdateAvailable status that choose()
    // passes in.
    piano.installed = installed_at("1.0.0");
    piano.local_known = true;
    piano.download_ready = true;
    // Builds the menu afresh on each call, so it sees the settings as the previous choice left
    // them. Hide and Unhide rely on this, since only one of them is listed at a time.
    const auto choose = [&](MenuAction action) {
        for (const ui::MenuEntry& e : ui::app_menu_entries(*app, piano, AppStatus::UpdateAvailable, true))
            if (e.action == action)
                return ui::choose_menu_entry(*app, "marovela-piano", e);
        ADD_FAILURE() << "no such entry";
        // The lambda's return type is deduced, so this must be the same type as the return in the
        // loop; a bare std::nullopt would not compile.
        return std::optional<std::string>();
    };

    EXPECT_EQ(choose(MenuAction::DownloadAgain), std::nullopt);
    // The order matters: the cancel goes out before the new install of the same app.
    EXPECT_EQ(commands_sent(), (Texts{"Cancel marovela-piano", "Install marovela-piano"}));
    choose(MenuAction::Reveal);
    EXPECT_EQ(commands_sent(), (Texts{"Reveal marovela-piano"}));
    choose(MenuAction::Open);
    EXPECT_EQ(commands_sent(), (Texts{"Open marovela-piano"}));
    // Opening also counts a launch in the settings, besides sending the command.
    EXPECT_EQ(app->settings.launches["marovela-piano"], 1u);

    choose(MenuAction::ReleaseNotes);
    ASSERT_TRUE(app->dialog);
    EXPECT_EQ(std::get<ui::dialogs::Notes>(*app->dialog).app_id, "marovela-piano");
    choose(MenuAction::Uninstall);
    // The uninstall dialog takes the place of the notes dialog, as there is one dialog slot.
    EXPECT_EQ(std::get<ui::dialogs::Uninstall>(*app->dialog).app_id, "marovela-piano");
    // Both choices only open a dialog; no uninstall command goes out at this point.
    EXPECT_TRUE(commands_sent().empty());

    choose(MenuAction::Hide);
    EXPECT_TRUE(app->settings.hidden.contains("marovela-piano"));
    EXPECT_EQ(menu(AppStatus::UpdateAvailable).back(), "| Unhide App");
    choose(MenuAction::Unhide);
    EXPECT_FALSE(app->settings.hidden.contains("marovela-piano"));
}

TEST(SetAppHidden, UnhidingTheLastHiddenAppLeavesTheHiddenFilter) {
    struct Case {
        const char* name;
        std::set<std::string> hidden;
        Filter filter;
        Filter after;
    };
    // The filter falls back to All only when both things hold: the hidden set becomes empty and
    // the Hidden filter is on. With "b" still hidden there is something left to show, so the
    // filter stays.
    const Case cases[] = {
        {"last hidden app, Hidden filter", {"a"}, Filter::Hidden, Filter::All},
        {"another still hidden", {"a", "b"}, Filter::Hidden, Filter::Hidden},
        {"another filter", {"a"}, Filter::Installed, Filter::Installed},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.hidden = c.hidden;
        settings.filter = c.filter;
        ui::set_app_hidden(settings, "a", false);
        EXPECT_FALSE(settings.hidden.contains("a")) << c.name;
        EXPECT_EQ(settings.filter, c.after) << c.name;
    }
    Settings settings;
    settings.filter = Filter::Hidden;
    // The other direction: hiding an app never moves the filter, even when the set was empty
    // before.
    ui::set_app_hidden(settings, "a", true);
    EXPECT_EQ(settings.hidden, (std::set<std::string>{"a"}));
    EXPECT_EQ(settings.filter, Filter::Hidden);
}

}  // namespace
}  // namespace marovela::testing
