// Tab follows the order the eye reads a row in: left to right along the top bar
// (the settings button, then the window's own buttons, Close last) and along the
// toolbar (the search field, then the view switch's cards and table buttons),
// at the window's usual size and zoomed far in; and the first Tab of a fresh
// start lands on the first control of the top bar, never on Close.
#include "keyboard_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace marovela::testing {
namespace {

// A window of that size on the screen, zoomed: the toolkit lays it out in
// points, the screen's size divided by the zoom.
struct WindowCase {
    const char* name;
    ImVec2 screen;
    float zoom;
    ImVec2 points() const { return ImVec2(screen.x / zoom, screen.y / zoom); }
};

const WindowCase kWindows[] = {
    {"Default", ImVec2(1120, 760), 1.0f},
    {"Small195", ImVec2(720, 500), 1.95f},
    {"Default259", ImVec2(1120, 760), 2.59f},
    {"Small259", ImVec2(720, 500), 2.59f},
    {"Default314", ImVec2(1120, 760), 3.14f},
};

class ReadingOrderTest : public KeyboardTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    ReadingOrderTest() : KeyboardTest(GetParam().points()) {}

    // The control with the ring after each of `count` Tabs; none where no
    // ring shows.
    std::vector<std::optional<ui::AccessRecord>> tabs(int count) {
        std::vector<std::optional<ui::AccessRecord>> visited;
        for (int i = 0; i < count; ++i) {
            press(kTab);
            const ui::AccessRecord* ring = focused_record();
            visited.push_back(ring != nullptr ? std::optional(*ring) : std::nullopt);
        }
        return visited;
    }

    static std::string labels_of(const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : " > ") + name;
        return text;
    }

    static std::string labels(const std::vector<ui::AccessRecord>& records) {
        std::string text;
        for (const ui::AccessRecord& record : records) text += (text.empty() ? "" : " > ") + record.label;
        return text;
    }

    // The controls Tab reaches, in its order, from where the keyboard is
    // until it comes round to the first again (at most `limit` presses); each
    // placed as laid out, before the areas around it scrolled (Tab scrolls
    // them as it goes in a small or zoomed window).
    std::vector<ui::AccessRecord> tab_round(int limit = 120) {
        std::vector<ui::AccessRecord> round;
        for (int i = 0; i < limit; ++i) {
            std::optional<ui::AccessRecord> step = tabs(1).front();
            if (!step) continue;
            if (std::ranges::any_of(round, [&](const ui::AccessRecord& r) { return r.id == step->id; })) break;
            for (const ImGuiWindow* w = GImGui->NavWindow; w != nullptr; w = w->ParentWindow) {
                step->min.y += w->Scroll.y;
                step->max.y += w->Scroll.y;
            }
            round.push_back(*step);
        }
        return round;
    }

    // The controls with those labels, one row of them left to right as drawn,
    // are met by Tab in that order: each lies right of the one before (or on a
    // line below, where the row wraps), and Tab reaches them one after the other.
    static void expect_read_left_to_right(const std::vector<ui::AccessRecord>& round,
                                          const std::vector<std::string>& row, bool whole_round = true) {
        std::vector<std::size_t> at;
        for (const std::string& label : row) {
            const auto found = std::ranges::find_if(round, [&](const ui::AccessRecord& r) { return r.label == label; });
            ASSERT_NE(found, round.end()) << label << " was never reached: " << labels(round);
            at.push_back(static_cast<std::size_t>(found - round.begin()));
        }
        for (std::size_t i = 1; i < at.size(); ++i) {
            // Beside it on the right, or, where the row wraps, on a line below.
            const ui::AccessRecord& before = round[at[i - 1]];
            const ui::AccessRecord& after = round[at[i]];
            EXPECT_TRUE(before.max.x <= after.min.x + 1 || after.min.y >= before.max.y - 1)
                << row[i - 1] << " is not left of " << row[i] << " nor above it";
            EXPECT_GE(after.min.x, 0) << row[i] << " reaches past the window's left edge";
            // Next in the round, which may start anywhere.
            const std::size_t step = whole_round ? (at[i] + round.size() - at[i - 1]) % round.size() : at[i] - at[i - 1];
            EXPECT_EQ(step, 1u) << "Tab: " << labels(round);
        }
    }

    // The controls Tab reaches, in its order, from where the keyboard is
    // until it comes round to the first again (at most `limit` presses); only
    // those in the update-check square's row as they are reached (the main
    // area scrolls as Tab goes, in a small or zoomed window).
    std::vector<ui::AccessRecord> toolbar_round(int limit = 80) {
        std::vector<ui::AccessRecord> in_row;
        std::vector<ImGuiID> seen;
        for (int i = 0; i < limit; ++i) {
            const std::optional<ui::AccessRecord> step = tabs(1).front();
            if (!step) continue;
            if (std::ranges::find(seen, step->id) != seen.end()) break;
            seen.push_back(step->id);
            const ui::AccessRecord* square = find("Check for updates");
            if (square != nullptr && step->area == ui::AccessArea::Main &&
                std::abs(centre(*step).y - centre(*square).y) < 1)
                in_row.push_back(*step);
        }
        // Round from the square, where the row starts.
        const auto square = std::ranges::find_if(in_row, [](const ui::AccessRecord& r) { return r.label == "Check for updates"; });
        if (square != in_row.end()) std::rotate(in_row.begin(), square, in_row.end());
        return in_row;
    }
};

// Windows' own title bar: the first Tab takes the settings button, the first
// control of the bar as it reads, and Tab goes on to Minimize, Maximize and
// Close in that order; so a quick Tab and Enter at start opens the settings,
// never closes the window.
TEST_P(ReadingOrderTest, TheTopBarReadsFromTheSettingsButtonToClose) {
    host.kind = ui::DesktopKind::Windows;
    installable_piano();
    settle();
    ASSERT_EQ(focused_record(), nullptr);
    std::vector<ui::AccessRecord> visited;
    std::vector<std::string> names;
    for (const std::optional<ui::AccessRecord>& step : tabs(4)) {
        ASSERT_TRUE(step.has_value()) << "no ring after " << labels(visited);
        visited.push_back(*step);
        names.push_back(step->label);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Settings", "Minimize", "Maximize", "Close"})) << labels(visited);
    for (std::size_t i = 1; i < visited.size(); ++i)
        EXPECT_LT(visited[i - 1].max.x, visited[i].max.x) << labels(visited);
}

// In every form of the toolbar (the range alone as cards, the full form as
// cards and as a table), Tab goes along its row from left to right: the
// update-check square first, the table button of the view switch last.
TEST_P(ReadingOrderTest, TabGoesAlongTheToolbarFromLeftToRight) {
    struct Form {
        const char* name;
        bool other_app;
        ViewMode view;
    };
    const Form forms[] = {
        {"compact", false, ViewMode::Grid},
        {"full, cards", true, ViewMode::Grid},
        {"full, table", true, ViewMode::Table},
    };
    installable_piano();
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        if (form.other_app) add_apps({"trackloom"});
        app->settings.view = form.view;
        settle();
        const std::vector<ui::AccessRecord> in_row = toolbar_round();
        ASSERT_GE(in_row.size(), 2u) << labels(in_row);
        EXPECT_EQ(in_row.front().label, "Check for updates") << labels(in_row);
        for (std::size_t i = 1; i < in_row.size(); ++i)
            EXPECT_LT(in_row[i - 1].min.x, in_row[i].min.x) << labels(in_row);
        if (form.other_app) {
            EXPECT_EQ(in_row.back().label, "Show apps as a table") << labels(in_row);
        }
        // Every control of the row is reached.
        const ui::AccessRecord* square = find("Check for updates");
        ASSERT_NE(square, nullptr);
        for (const ui::AccessRecord& record : ui::access_records()) {
            if (record.area != ui::AccessArea::Main || !record.focusable ||
                std::abs(centre(record).y - centre(*square).y) >= 1)
                continue;
            EXPECT_TRUE(std::ranges::any_of(in_row, [&](const ui::AccessRecord& r) { return r.id == record.id; }))
                << record.label << " was never reached";
        }
    }
}

// The replace and uninstall dialogs hold Cancel and the red button at their
// right end: a screen reader meets them as they read, Cancel first, and Tab
// goes from Cancel, where the keyboard starts, to the red button on its right,
// or under it where the dialog, no wider than the window, has no room for both
// on a line.
TEST_P(ReadingOrderTest, ADialogsButtonsAtItsRightEndReadFromCancel) {
    installed_piano();
    struct Case {
        ui::Dialog dialog;
        const char* action;
    };
    const Case cases[] = {
        {ui::dialogs::Uninstall{"marovela-piano"}, "Uninstall"},
        {ui::dialogs::Replace{"marovela-piano", "C:\\Apps\\Piano"}, "Replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        app->dialog = c.dialog;
        for (int i = 0; i < 30; ++i) frame();
        const ui::AccessRecord* cancel = find("Cancel");
        const ui::AccessRecord* action = find(c.action);
        ASSERT_TRUE(cancel && action);
        EXPECT_TRUE(cancel->max.x < action->min.x || cancel->max.y <= action->min.y)
            << "Cancel is neither left of the red button nor above it";
        EXPECT_LT(cancel, action) << "the red button is reported before Cancel";
        std::vector<std::string> names;
        for (const std::optional<ui::AccessRecord>& step : tabs(3)) names.push_back(step ? step->label : "(none)");
        // From wherever the dialog starts the keyboard, Cancel comes right before the red button.
        const auto at = std::ranges::find(names, "Cancel");
        ASSERT_NE(at, names.end()) << labels_of(names);
        ASSERT_NE(at + 1, names.end()) << labels_of(names);
        EXPECT_EQ(*(at + 1), c.action) << labels_of(names);
        app->dialog.reset();
        for (int i = 0; i < 30; ++i) frame();
    }
}

// The details sheet's header reads Previous, Next, Close from left to right, and
// Tab goes so; the sheet opened from the keyboard still starts on Close.
TEST_P(ReadingOrderTest, TheDetailsSheetsHeaderReadsFromPreviousToClose) {
    installable_piano();
    add_apps({"trackloom", "chordsmith"});
    settle();
    std::string path;
    for (int i = 0; i < 80 && focused() != "Trackloom details"; ++i) path += " > " + tabs(1).front().value_or(ui::AccessRecord{}).label;
    ASSERT_EQ(focused(), "Trackloom details") << path;
    press(kEnter);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(focused(), "Close (Esc)");
    expect_read_left_to_right(tab_round(), {"Previous app", "Next app", "Close (Esc)"});
}

// A notice with a link of its own, as a banner or an alert shows it.
Notice linked_notice(const std::string& id, const std::string& title, const std::string& body) {
    Notice notice;
    notice.id = id;
    notice.title = title;
    notice.body = body;
    notice.link = "https://www.example.com/" + id;
    return notice;
}

// A banner's "Learn more" and Dismiss, the update banner's "What's new", its
// action and Dismiss, and the alert's "Open link" and OK are met as they read;
// the alert still starts on OK.
TEST_P(ReadingOrderTest, TheBannersAndTheAlertReadTheirButtonsLeftToRight) {
    installable_piano();
    app->notices = {linked_notice("news", "News", "A new sound bank is out.")};
    Release release = release_of("9.1.0", {"marovela-launcher-9.1.0-windows-x64.msi"});
    release.html_url = "https://www.example.com/releases/9.1.0";
    app->capabilities.can_self_update = true;
    app->launcher_release = release;
    settle();
    const std::vector<ui::AccessRecord> round = tab_round();
    {
        SCOPED_TRACE("the update banner");
        expect_read_left_to_right(round, {"What's new ↗", "Update and restart", "Dismiss"});
    }
    {
        SCOPED_TRACE("the notice");
        // The notice's controls come after the update banner's Dismiss.
        const auto first_dismiss =
            std::ranges::find_if(round, [](const ui::AccessRecord& r) { return r.label == "Dismiss"; });
        ASSERT_NE(first_dismiss, round.end()) << labels(round);
        expect_read_left_to_right(std::vector<ui::AccessRecord>(first_dismiss + 1, round.end()),
                                  {"Learn more ↗", "Dismiss"}, /*whole_round=*/false);
    }
    app->launcher_release.reset();
    app->notices.clear();
    app->alerts = {linked_notice("alert", "Service notice", "Downloads pause tonight.")};
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(focused(), "OK");
    expect_read_left_to_right(tab_round(), {"Open link", "OK"});
}

// The launcher's update dialog reads "What's new", Later and its action left to
// right, and starts on the action.
TEST_P(ReadingOrderTest, TheLauncherUpdateDialogReadsLeftToRight) {
    Release release = release_of("9.1.0", {"marovela-launcher-9.1.0-windows-x64.msi"});
    release.html_url = "https://www.example.com/releases/9.1.0";
    app->capabilities.can_self_update = true;
    settle();
    tabs(1);  // the keyboard in use: the dialog shows its ring as it opens
    app->dialog = ui::dialogs::LauncherUpdate{release};
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(focused(), "Update and restart");
    expect_read_left_to_right(tab_round(), {"What's new ↗", "Later", "Update and restart"});
}

INSTANTIATE_TEST_SUITE_P(Windows, ReadingOrderTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marovela::testing
