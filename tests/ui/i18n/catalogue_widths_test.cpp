// The main views drawn in each language whose catalogue is built in: the card grid,
// the table, the settings sheet and the uninstall, install and replace dialogs, at
// the window's default width and at its narrowest. No item the widget kit records
// may reach past the window's edges, and no two controls may overlap, as a
// translation longer than its room makes them do.
//
// The suite runs in a process of its own: it draws every language with its
// built-in catalogue, while the other suites give some rows small test catalogues.
#include "catalogue_expectations.hpp"
#include "support/test_authority.hpp"

#include "ui/i18n/embedded_catalogues.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/window/main_window_fixture.hpp"

#include <imgui_internal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace marovela::testing {
namespace {


bool is_control(ui::AccessRole role) {
    using ui::AccessRole;
    return role == AccessRole::Button || role == AccessRole::Link || role == AccessRole::CheckBox ||
           role == AccessRole::ComboBox || role == AccessRole::Selectable || role == AccessRole::TextField;
}

std::string where(const ui::AccessRecord& r) {
    char box[96];
    std::snprintf(box, sizeof box, " [%.0f,%.0f - %.0f,%.0f]", r.min.x, r.min.y, r.max.x, r.max.y);
    return "\"" + r.label + "\"" + box;
}

// What is wrong with one frame's records in a window of that size.
std::vector<std::string> layout_faults(std::span<const ui::AccessRecord> records, ImVec2 window) {
    constexpr float kSlack = 1;  // rounding of the layout
    std::vector<std::string> faults;
    for (const ui::AccessRecord& r : records) {
        if (r.label.empty()) continue;
        if (r.min.x < -kSlack || r.max.x > window.x + kSlack)
            faults.push_back(where(r) + " reaches past the window's width " + std::to_string(int(window.x)));
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ui::AccessRecord& a = records[i];
        if (!is_control(a.role) || a.label.empty()) continue;
        for (std::size_t j = i + 1; j < records.size(); ++j) {
            const ui::AccessRecord& b = records[j];
            if (!is_control(b.role) || b.label.empty()) continue;
            const float w = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x);
            const float h = std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y);
            if (w <= kSlack || h <= kSlack) continue;
            // Only items of one line collide: a card scrolled under a bar is clipped, not crowded.
            const float rows_apart = std::abs((a.min.y + a.max.y) - (b.min.y + b.max.y)) / 2;
            if (rows_apart > std::min(a.max.y - a.min.y, b.max.y - b.min.y) / 4) continue;
            auto inside = [](const ui::AccessRecord& inner, const ui::AccessRecord& outer) {
                return inner.min.x >= outer.min.x - kSlack && inner.max.x <= outer.max.x + kSlack &&
                       inner.min.y >= outer.min.y - kSlack && inner.max.y <= outer.max.y + kSlack;
            };
            if (inside(a, b) || inside(b, a)) continue;  // a control within a row or a field
            faults.push_back(where(a) + " overlaps " + where(b));
        }
    }
    return faults;
}

// The window at its default width and tall enough that the settings sheet shows
// all of its rows without scrolling.
const ImVec2 kTallWindow(kDefaultWindow.x, 2400);
// The narrowest the window frame lets the user make the window.
constexpr float kNarrowestWindow = 720;

class CatalogueWidths : public MainWindowTest, public ::testing::WithParamInterface<std::string_view> {
protected:
    CatalogueWidths() : MainWindowTest(kTallWindow) {}

    // The faults of the views in the language, each prefixed with its view.
    std::vector<std::string> faults_of_views() {
        app->settings.language = std::string(GetParam());
        // A CJK language's fonts are installed before the frame, as the atlas
        // can't change during one in this build.
        const i18n::Language& language = *i18n::language_by_code(GetParam());
        if (language.cjk_script != i18n::CjkScript::None && ui::load_cjk_font(language)) {
            ui::install_fonts(ImGui::GetCurrentContext(), &language);
            app->cjk_language = &language;
        }
        for (const CatalogueEntry& row : catalogue()) {
            ui::AppEntry entry;
            entry.catalogue = &row;
            if (app->find_app(row.id) == nullptr) app->apps.push_back(entry);
        }
        std::vector<std::string> faults;
        std::vector<ui::AccessRecord> behind;  // the view under a dialog
        auto look = [&](const std::string& view) {
            settle();
            std::vector<ui::AccessRecord> records;
            for (const ui::AccessRecord& r : ui::access_records()) {
                const bool under_the_dialog = std::any_of(behind.begin(), behind.end(), [&](const ui::AccessRecord& b) {
                    return b.label == r.label && b.min.x == r.min.x && b.min.y == r.min.y && b.max.x == r.max.x &&
                           b.max.y == r.max.y;
                });
                if (!under_the_dialog) records.push_back(r);
            }
            // A view that draws nothing would pass unseen.
            if (records.size() < 3) faults.push_back(view + ": drew " + std::to_string(records.size()) + " item(s)");
            // What lies in an area that scrolls sideways (the table in a narrow
            // window) may reach as far as the area scrolls.
            ImVec2 reach = ImGui::GetIO().DisplaySize;
            for (const ImGuiWindow* window : GImGui->Windows)
                if (window->Active && window->ScrollMax.x > 0)
                    reach.x = std::max(reach.x, window->Pos.x - window->Scroll.x + window->ContentSize.x +
                                                    window->WindowPadding.x * 2);
            for (std::string& fault : layout_faults(records, reach))
                faults.push_back(view + ": " + fault);
            return records;
        };
        // At the default width and at the narrowest the window allows.
        for (const float width : {kDefaultWindow.x, kNarrowestWindow}) {
            resize(ImVec2(width, kTallWindow.y));
            const std::string at = " at " + std::to_string(int(width)) + " wide";
            app->dialog.reset();
            app->settings.view = ViewMode::Grid;
            behind.clear();
            look("card grid" + at);
            app->settings.view = ViewMode::Table;
            behind = look("table" + at);
            app->dialog = ui::dialogs::Settings{};
            look("settings" + at);
            app->dialog = ui::dialogs::Uninstall{"marovela-piano"};
            look("uninstall dialog" + at);
            app->settings.install_locations.root = "D:\\Apps";
            app->dialog = ui::dialogs::Install{"marovela-piano", ""};
            look("install dialog" + at);
            app->dialog = ui::dialogs::Replace{"marovela-piano", "C:\\Apps\\Marovela Piano"};
            look("replace dialog" + at);
        }
        return faults;
    }
};

TEST_P(CatalogueWidths, TextsStayWithinTheirViews) {
    // Widths mean something only in the faces the views are drawn with: wine has
    // none of Windows' own, so the toolkit falls back to its small bitmap face.
    // The native run measures with DejaVu Sans, which is wider than Segoe UI.
    if (running_under_wine())
        GTEST_SKIP() << "wine has none of the system faces the views are drawn with";
    if (GetParam() != "en" && i18n::embedded_catalogue(GetParam()).empty())
        GTEST_SKIP() << "no catalogue built in for " << GetParam();
    const std::vector<std::string> faults = faults_of_views();
    EXPECT_TRUE(faults.empty()) << GetParam() << ":" << i18n::sources::listed(faults);
}

std::vector<std::string_view> english_and_catalogues() {
    std::vector<std::string_view> codes = {"en"};
    for (std::string_view code : i18n::sources::catalogue_codes()) codes.push_back(code);
    return codes;
}

INSTANTIATE_TEST_SUITE_P(Codes, CatalogueWidths, ::testing::ValuesIn(english_and_catalogues()),
                         [](const ::testing::TestParamInfo<std::string_view>& info) { return i18n::sources::test_name_of(info.param); });

TEST(CatalogueWidthFaults, NameOverflowAndOverlap) {
    using ui::AccessRole;
    const ui::AccessRecord records[] = {
        {AccessRole::Button, "Einstellungen", {900, 10}, {1130, 40}, {}},   // past the right edge
        {AccessRole::Button, "Installieren", {100, 50}, {220, 80}, {}},
        {AccessRole::Button, "Deinstallieren", {200, 50}, {330, 80}, {}},  // runs into the one before
        {AccessRole::Selectable, "Deutsch", {400, 50}, {600, 80}, {}},
        {AccessRole::CheckBox, "Auto", {410, 55}, {500, 75}, {}},          // inside a row: fine
        {AccessRole::Button, "Card", {100, 70}, {330, 400}, {}},           // a card under the row
        {AccessRole::Label, "Ein Text", {100, 60}, {300, 70}, {}},         // labels may lie under controls
        {AccessRole::Button, "", {0, 0}, {2000, 2000}, {}},                // unlabelled: not judged
    };
    EXPECT_THAT(layout_faults(records, ImVec2(1120, 760)),
                ::testing::ElementsAre("\"Einstellungen\" [900,10 - 1130,40] reaches past the window's width 1120",
                                       "\"Installieren\" [100,50 - 220,80] overlaps \"Deinstallieren\" [200,50 - 330,80]"));
}

}  // namespace
}  // namespace marovela::testing
