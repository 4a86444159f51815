// The whole window as accessibility clients meet it: each control lies in the
// area it is drawn in, and invoking the controls alone installs an app, each
// invocation acting in the frame after it as the control's click would.
#include "main_window_fixture.hpp"

#include "ui/kit/access.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace marovela::testing {
namespace {

class WindowAccessTest : public MainWindowTest {
protected:
    // The piano app with a release to install, beside a second app, so that
    // the list shows their cards.
    void installable_piano() {
        add_apps({"trackloom"});
        entry("marovela-piano").local_known = true;
        entry("marovela-piano").release = ui::UiReleaseState::from(
            release_state(release_of("1.0.0", {"marovela-piano-1.0.0-windows-x64-portable.zip"})));
    }

    // The record with that label in that area, or null.
    static const ui::AccessRecord* find_in(std::string_view label, ui::AccessArea area) {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.label == label && record.area == area) return &record;
        return nullptr;
    }

    // Invokes the control with that label in that area, as a client's call
    // handed over before the next frame, and runs that frame.
    void invoke(std::string_view label, ui::AccessArea area) {
        const ui::AccessRecord* record = find_in(label, area);
        ASSERT_NE(record, nullptr) << label;
        const std::uint64_t ids[] = {record->id};
        ui::queue_access_invocations(ids);
        frame();
    }

    void run_frames(int count) {
        for (int i = 0; i < count; ++i) frame();
    }
};

TEST_F(WindowAccessTest, EachControlLiesInTheAreaItIsDrawnIn) {
    installable_piano();
    struct Case {
        const char* what;
        std::function<void()> open;
        std::string label;
        ui::AccessArea area;
    };
    const std::vector<Case> cases = {
        {"the top bar's settings button", [] {}, "Settings", ui::AccessArea::TopBar},
        {"the caption's close button", [] {}, "Close", ui::AccessArea::TopBar},
        {"the toolbar's check", [] {}, "Check for updates", ui::AccessArea::Main},
        {"the card's action", [] {}, "Install", ui::AccessArea::Main},
        {"the card's icon", [] {}, "Marovela Piano icon", ui::AccessArea::Main},
        {"the install dialog's action", [&] { app->dialog = ui::dialogs::Install{"marovela-piano", {}}; }, "Install",
         ui::AccessArea::Dialog},
        {"the details sheet's title", [&] { app->selected_app = "marovela-piano"; }, "Marovela Piano",
         ui::AccessArea::Sheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app->dialog.reset();
        app->selected_app.reset();
        run_frames(30);
        c.open();
        run_frames(30);
        EXPECT_NE(find_in(c.label, c.area), nullptr);
    }
    const bool status_bar_reports =
        std::ranges::any_of(ui::access_records(), [](const ui::AccessRecord& r) { return r.area == ui::AccessArea::StatusBar; });
    EXPECT_TRUE(status_bar_reports);
}

TEST_F(WindowAccessTest, InvokingTheCardsInstallAndThenTheDialogsInstallInstallsTheApp) {
    installable_piano();
    settle();
    (void)submitted();
    invoke("Install", ui::AccessArea::Main);
    ASSERT_TRUE(app->dialog.has_value());
    EXPECT_TRUE(std::holds_alternative<ui::dialogs::Install>(*app->dialog));
    EXPECT_TRUE(submitted().empty()) << "the card's button only opens the dialog";
    run_frames(30);
    // The card's own button lies behind the dialog now: invoking it submits nothing.
    invoke("Install", ui::AccessArea::Main);
    EXPECT_TRUE(submitted().empty());
    invoke("Install", ui::AccessArea::Dialog);
    EXPECT_FALSE(app->dialog.has_value());
    const std::vector<std::string> sent = submitted();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "Install marovela-piano"), 1);
    run_frames(3);
    EXPECT_TRUE(submitted().empty()) << "an invocation acts once";
}

TEST_F(WindowAccessTest, InvokingTheCardsDetailsOpensItsSheet) {
    installable_piano();
    settle();
    invoke("Marovela Piano details", ui::AccessArea::Main);
    EXPECT_EQ(app->selected_app, "marovela-piano");
}

}  // namespace
}  // namespace marovela::testing
