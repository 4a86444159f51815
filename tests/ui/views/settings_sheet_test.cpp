#include "ui/views/settings_sheet.hpp"

#include "settings_test_fixture.hpp"
#include "support/zoom_case.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/text_records.hpp"
#include "ui/kit/theme.hpp"
#include "ui/window/dialog_host.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace marovela::testing {
namespace {

using ui::AccessRole;

TEST(SettingsLayout, SizesColumnsAndFooterFollowTheWindow) {
    struct Case {
        ImVec2 window;
        float quit_width;
        bool installs_apps;
        ui::SettingsLayout expected;
    };
    const ImVec2 spacing(8, 6);
    const Case cases[] = {
        {{1120, 760}, 200, true, {1000, 712, true, false, 66}},
        {{700, 760}, 200, true, {636, 712, false, false, 66}},
        {{824, 900}, 200, true, {760, 820, true, false, 66}},
        {{823, 900}, 200, true, {759, 820, false, false, 66}},
        {{2000, 2000}, 200, true, {1000, 820, true, false, 66}},
        {{10, 10}, 200, true, {1, 1, false, true, 106, 8}},
        // A small window zoomed far in: the margins give way so that the
        // controls keep a width, and what shows of the sheet a height.
        {{144, 126}, 200, true, {128, 110, false, true, 106, 8}},
        {{304, 400}, 200, true, {240, 352, false, true, 106, 24}},
        {{304, 272}, 200, true, {240, 240, false, true, 106, 24}},
        {{304, 288}, 200, true, {240, 240, false, true, 106, 24}},
        // A long "Quit" label: Done moves to a row of its own.
        {{700, 760}, 600, true, {636, 712, false, true, 106}},
        {{700, 760}, 600, false, {636, 712, false, false, 66}},
    };
    for (const Case& c : cases) {
        const ui::SettingsLayout got = ui::settings_layout(c.window, c.quit_width, 90, c.installs_apps, spacing);
        EXPECT_FLOAT_EQ(got.width, c.expected.width) << c.window.x;
        EXPECT_FLOAT_EQ(got.min_height, c.expected.min_height) << c.window.y;
        EXPECT_EQ(got.two_columns, c.expected.two_columns) << c.window.x;
        EXPECT_EQ(got.stacked_footer, c.expected.stacked_footer) << c.window.x << " " << c.quit_width;
        EXPECT_FLOAT_EQ(got.footer_height, c.expected.footer_height);
        EXPECT_FLOAT_EQ(got.body_padding, c.expected.body_padding) << c.window.x;
    }
}

class SettingsSheetTest : public SettingsViewTest {
protected:
    SettingsSheetTest() : SettingsViewTest(ImVec2(1120, 760)) {
        make();
        app->dialog = ui::dialogs::Settings{};
        view = [this] { ui::dialog_host(*app, host_services); };
    }

    void resize(float width, float height = 760) {
        ImGui::GetIO().DisplaySize = ImVec2(width, height);
        settle();
    }

    const ImGuiWindow* sheet() const {
        for (ImGuiWindow* window : GImGui->Windows)
            if (window->Active && (window->Flags & ImGuiWindowFlags_Modal)) return window;
        return nullptr;
    }

    // The body of the sheet, which scrolls between the header and the footer
    // unless the whole sheet around it does.
    const ImGuiWindow* body() const {
        const ImGuiWindow* window = sheet();
        for (ImGuiWindow* w : GImGui->Windows)
            if (w->Active && w->RootWindow == window && (w->Flags & ImGuiWindowFlags_ChildWindow) &&
                std::string_view(w->Name).find("settings-body") != std::string_view::npos)
                return w;
        return nullptr;
    }

    // The card headings that are drawn, in drawing order.
    std::vector<std::string> cards() const {
        static const std::set<std::string> titles = {
            "Language", "Updates", "Appearance", "Account", "Default install folder", "Installing on Windows",
            "Installing on Linux", "Running in the background", "Community"};
        std::vector<std::string> found;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.role == AccessRole::Label && titles.contains(record.label)) found.push_back(record.label);
        return found;
    }
};

TEST_F(SettingsSheetTest, TwoColumnsAppearAtASheetWidthOf760) {
    struct Case {
        float window;
        float sheet;
        bool two_columns;
    };
    const Case cases[] = {{1120, 1000, true}, {824, 760, true}, {823, 759, false}, {700, 636, false}};
    for (const Case& c : cases) {
        resize(c.window);
        const ImGuiWindow* window = sheet();
        ASSERT_NE(window, nullptr);
        EXPECT_FLOAT_EQ(window->Size.x, c.sheet) << c.window;
        const ui::AccessRecord* updates = find("Updates", AccessRole::Label);
        const ui::AccessRecord* account = find("Account", AccessRole::Label);
        ASSERT_TRUE(updates && account);
        if (c.two_columns) {
            // Side by side, each column floor((inner width - 32) / 2) wide; the
            // inner width leaves out the margins and the scroll bar.
            const ImGuiWindow* child = body();
            ASSERT_NE(child, nullptr);
            const float column = std::floor((child->InnerRect.GetWidth() - 48 - 32) * 0.5f);
            EXPECT_FLOAT_EQ(account->min.x - updates->min.x, column + 32) << c.window;
            EXPECT_LT(account->min.y, updates->max.y + 200);
        } else {
            EXPECT_FLOAT_EQ(account->min.x, updates->min.x) << c.window;
            EXPECT_GT(account->min.y, updates->max.y);
        }
    }
}

TEST_F(SettingsSheetTest, CheckBoxLabelsWrapInsideTheirCards) {
    // 824 is the narrowest window with two columns, each card at its narrowest.
    for (const float window : {824.0f, 1120.0f, 700.0f}) {
        SCOPED_TRACE(window);
        resize(window);
        const ImGuiWindow* child = body();
        const ui::AccessRecord* updates = find("Updates", AccessRole::Label);
        const ui::AccessRecord* account = find("Account", AccessRole::Label);
        ASSERT_TRUE(child && updates && account);
        const bool two_columns = account->min.x > updates->min.x;
        // Card titles sit 14 in from the card's edge; the columns are 32 apart.
        const float inner = child->InnerRect.GetWidth() - 48;
        const float column = two_columns ? std::floor((inner - 32) * 0.5f) : inner;
        int boxes = 0;
        for (const ui::AccessRecord& record : ui::access_records()) {
            if (record.role != AccessRole::CheckBox) continue;
            ++boxes;
            const float card_left = two_columns && record.min.x >= account->min.x ? account->min.x - 14 : updates->min.x - 14;
            EXPECT_GE(record.min.x, card_left + 14) << record.label;
            // Text sizes are rounded up to whole points.
            EXPECT_LE(record.max.x, card_left + column - 14 + 1) << record.label;
        }
        EXPECT_GE(boxes, 3);
        const ui::AccessRecord* betas = find("Include pre-releases (betas and release candidates)", AccessRole::CheckBox);
        ASSERT_NE(betas, nullptr);
        if (window == 824) {
            EXPECT_GT(betas->max.y - betas->min.y, ImGui::GetFrameHeight()) << "the label did not wrap";
        }
    }
    // The wrapped label still toggles the setting, on its second line too.
    resize(824);
    const ui::AccessRecord* betas = find("Include pre-releases (betas and release candidates)", AccessRole::CheckBox);
    ASSERT_NE(betas, nullptr);
    const bool before = app->settings.prereleases;
    click_at(ImVec2(betas->min.x + 60, betas->max.y - 4));
    EXPECT_NE(app->settings.prereleases, before);
}

TEST_F(SettingsSheetTest, TheFooterRuleIsOneWholePixelRowAcrossTheSheet) {
    settle();
    const ImGuiWindow* window = sheet();
    const ui::AccessRecord* done = find("Done", AccessRole::Button);
    ASSERT_TRUE(window && done);
    const ImU32 hairline = ui::to_packed(ui::effective_palette().hairline);
    std::set<float> rows;
    float left = 1e9f;
    float right = -1e9f;
    // Between the body and the footer's buttons.
    for (const ImDrawVert& vertex : window->DrawList->VtxBuffer) {
        if (vertex.col != hairline || vertex.pos.y < done->min.y - 40 || vertex.pos.y > done->min.y - 4) continue;
        rows.insert(vertex.pos.y);
        left = std::min(left, vertex.pos.x);
        right = std::max(right, vertex.pos.x);
    }
    ASSERT_EQ(rows.size(), 2u) << "not one band";
    EXPECT_EQ(*rows.begin(), std::round(*rows.begin())) << "the rule's edge lies between pixels";
    EXPECT_EQ(*rows.rbegin() - *rows.begin(), 1);
    EXPECT_EQ(left, window->Pos.x);
    EXPECT_EQ(right, window->Pos.x + 1000);
}

TEST_F(SettingsSheetTest, TheSheetIsCentredAndAtLeastItsMinimumHeight) {
    settle();
    const ImGuiWindow* window = sheet();
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Size.x, 1000);
    EXPECT_GE(window->Size.y, 712);
    EXPECT_LE(window->Size.y, 712 + 12);  // the body scrolls; the sheet does not grow past its content
    EXPECT_FLOAT_EQ(window->Pos.x, 60);
}

TEST_F(SettingsSheetTest, TheSectionsFollowTheBuildAndThePlatform) {
    settle();
    EXPECT_EQ(cards(), (std::vector<std::string>{"Language", "Updates", "Appearance", "Account",
                                                 "Default install folder", "Installing on Windows",
                                                 "Running in the background", "Community"}));
    EXPECT_TRUE(shows("Quit Marovela Launcher", AccessRole::Button));

    state->platform.os = Os::Linux;
    host_services.tray = false;
    host_services.login = std::nullopt;
    make();
    app->dialog = ui::dialogs::Settings{};
    settle();
    EXPECT_EQ(cards(), (std::vector<std::string>{"Language", "Updates", "Appearance", "Account",
                                                 "Default install folder", "Installing on Linux", "Community"}));

    state->platform.os = Os::MacOs;
    state->capabilities.installs_apps = false;
    host_services.tray = true;
    make();
    app->dialog = ui::dialogs::Settings{};
    settle();
    EXPECT_EQ(cards(), (std::vector<std::string>{"Language", "Updates", "Appearance", "Community"}));
    EXPECT_FALSE(shows("Quit Marovela Launcher", AccessRole::Button));
    EXPECT_TRUE(shows("Done", AccessRole::Button));
}

TEST_F(SettingsSheetTest, DoneClosesAndKeepsEveryChange) {
    settle();
    click("Dark", AccessRole::Selectable);
    click("Notify me when an installed app has an update", AccessRole::CheckBox);
    ASSERT_TRUE(app->dialog.has_value());
    click("Done", AccessRole::Button);
    EXPECT_FALSE(app->dialog.has_value());
    EXPECT_EQ(app->settings.theme, ThemeChoice::Dark);
    EXPECT_FALSE(app->settings.notify);
    EXPECT_EQ(host_services.quit_requests, 0);
}

TEST_F(SettingsSheetTest, QuitAsksTheHostAndLeavesTheSheetOpen) {
    settle();
    click("Quit Marovela Launcher", AccessRole::Button);
    EXPECT_EQ(host_services.quit_requests, 1);
    EXPECT_TRUE(app->dialog.has_value());
    // Quit at the left, Done at the right edge of the footer.
    const ui::AccessRecord* quit = find("Quit Marovela Launcher", AccessRole::Button);
    const ui::AccessRecord* done = find("Done", AccessRole::Button);
    ASSERT_TRUE(quit && done);
    EXPECT_FLOAT_EQ(quit->min.x, 60 + 24);
    EXPECT_FLOAT_EQ(done->max.x, 60 + 1000 - 24);
    EXPECT_FLOAT_EQ(quit->min.y, done->min.y);
}

TEST_F(SettingsSheetTest, TheAccountCommandIsSubmittedAfterTheCard) {
    app->email_text = "ada@example.com";
    settle();
    click("Send me a code", AccessRole::Button);
    ASSERT_EQ(state->submitted.size(), 1u);
    const auto* request = std::get_if<commands::RequestCode>(&state->submitted[0]);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->email, "ada@example.com");
    EXPECT_EQ(request->lang, "en");
}

TEST_F(SettingsSheetTest, EscapeClosesAnOpenChoiceBoxFirst) {
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::GetIO().KeyMap[ImGuiKey_Space] = 32;
    settle();
    click("Check for updates", AccessRole::ComboBox);
    frame();
    ASSERT_FALSE(choice_items().empty());
    press_escape();
    EXPECT_TRUE(app->dialog.has_value());
    EXPECT_TRUE(choice_items().empty());
    press_escape();
    EXPECT_FALSE(app->dialog.has_value());
}

TEST_F(SettingsSheetTest, ThePreferredKindsReachTheBackendOnTheNextPass) {
    app->settings.preferred_kinds = {};
    settle();
    EXPECT_EQ(app->settings.preferred_kinds, std::vector<PackageKind>{PackageKind::Msi});
    EXPECT_TRUE(state->submitted.empty());  // the window itself sends nothing
    pass();
    const std::vector<std::string> sent = submitted();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "Configure"), 1);
}

// Where the window leaves the body too little room between the header and the
// footer (a small window zoomed far in), the whole sheet scrolls as one, with
// its bar in a lane of its own that no control lies under, and the body takes
// its content's height; scrolled to its end it shows Done. Elsewhere only the
// body scrolls, between a header and a footer that stay.
TEST_F(SettingsSheetTest, TheWholeSheetScrollsWhereTheBodyWouldBeLeftTooLittleRoom) {
    struct Case {
        const char* name;
        ImVec2 window;
        bool whole;
        float height;  // of the sheet that scrolls as a whole
    };
    // The margins above and below it narrow in a window under 288 points tall.
    const Case cases[] = {
        {"1120 x 760 at 100 %", {1120, 760}, false, 0}, {"1600 x 1000 at 146 %", {1096, 685}, false, 0},
        {"720 x 500 at 195 %", {369, 256}, true, 240},  {"800 x 560 at 259 %", {309, 216}, true, 200},
        {"1120 x 760 at 500 %", {224, 152}, true, 136}, {"1280 x 720 at 243 %", {527, 296}, true, 248},
    };
    for (const Case& c : cases) {
        resize(c.window.x, c.window.y);
        const ImGuiWindow* modal = sheet();
        const ImGuiWindow* inner = body();
        ASSERT_TRUE(modal && inner) << c.name;
        ImGuiWindow* scrolled = inner->ParentWindow;
        if (!c.whole) {
            EXPECT_EQ(scrolled, modal) << c.name << ": the body lies in a part that scrolls";
            EXPECT_GT(inner->ScrollMax.y, 0) << c.name << ": the body doesn't scroll";
            continue;
        }
        ASSERT_NE(scrolled, modal) << c.name << ": the body alone scrolls";
        EXPECT_EQ(inner->ScrollMax.y, 0) << c.name << ": the body scrolls inside the sheet";
        EXPECT_GT(scrolled->ScrollMax.y, 0) << c.name;
        EXPECT_TRUE(scrolled->ScrollbarY) << c.name << ": no scroll bar";
        EXPECT_FLOAT_EQ(scrolled->Size.y, c.height) << c.name;
        // The bar shows at rest, the pointer away from the sheet.
        const ImRect bar = ImGui::GetWindowScrollbarRect(scrolled, ImGuiAxis_Y);
        bool bar_drawn = false;
        for (const ImDrawVert& vertex : scrolled->DrawList->VtxBuffer)
            bar_drawn = bar_drawn || (bar.Contains(vertex.pos) && (vertex.col & IM_COL32_A_MASK) != 0);
        EXPECT_TRUE(bar_drawn) << c.name << ": the scroll bar is hidden";
        const float lane = bar.Min.x;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.area == ui::AccessArea::Dialog) {
                EXPECT_LE(record.max.x, lane + 0.5f) << c.name << ": " << record.label << " under the scroll bar";
            }
        // The header scrolls away with the body, and the footer comes into view.
        ImGui::SetScrollY(scrolled, scrolled->ScrollMax.y);
        settle();
        const ui::AccessRecord* done = find("Done", AccessRole::Button);
        ASSERT_NE(done, nullptr) << c.name;
        EXPECT_EQ(done->visible_min.y, done->min.y) << c.name;
        EXPECT_EQ(done->visible_max.y, done->max.y) << c.name;
        const ui::AccessRecord* title = find("Settings", AccessRole::Label);
        ASSERT_NE(title, nullptr) << c.name;
        EXPECT_LT(title->max.y, scrolled->InnerRect.Min.y) << c.name << ": the header stays";
        ImGui::SetScrollY(scrolled, 0);
    }
}

// In a window too narrow for the title's one word, even at the header's
// smallest step, the header cuts it with "…" and offers it whole as its
// tooltip, and its name is the whole word.
TEST_F(SettingsSheetTest, ATitleCutWithAnEllipsisOffersItsWholeText) {
    ui::keep_text_records(true);
    struct Case {
        const char* name;
        float width;
        bool cut;
    };
    for (const Case& c : {Case{"wide", 1120, false}, Case{"narrow", 60, true}}) {
        resize(c.width, 500);
        bool drawn = false;
        for (const ui::DrawnLine& line : ui::drawn_lines())
            if (line.text == "Settings") {
                drawn = true;
                EXPECT_EQ(line.fit == ui::TextFit::Cut, c.cut) << c.name << ": " << line.line;
            }
        EXPECT_TRUE(drawn) << c.name;
        bool offered = false;
        for (const ui::OfferedTooltip& tooltip : ui::offered_tooltips()) offered = offered || tooltip.text == "Settings";
        EXPECT_EQ(offered, c.cut) << c.name;
        EXPECT_NE(find("Settings", AccessRole::Label), nullptr) << c.name;
    }
    ui::keep_text_records(false);
}

// A window of that size on the screen at that zoom, laid out in points.
class ZoomedSettingsTest : public SettingsSheetTest, public ::testing::WithParamInterface<ZoomCase> {
protected:
    // The sheet in the case's window, scrolled, where it is taller than the
    // window, to show its body's top.
    void show() {
        const ZoomCase& c = GetParam();
        resize(c.screen.x / c.zoom, c.screen.y / c.zoom);
        ImGuiWindow* window = const_cast<ImGuiWindow*>(sheet());
        const ImGuiWindow* child = body();
        ASSERT_TRUE(window && child);
        // The window the body scrolls in: the sheet, or the part of it that
        // scrolls as a whole.
        ImGuiWindow* around = child->ParentWindow;
        if (child->Pos.y + 40 > around->Pos.y + around->Size.y) {
            ImGui::SetScrollY(around, child->Pos.y - around->Pos.y + around->Scroll.y);
            settle();
        }
    }
};

// However small the window and far the zoom, what the sheet draws stays inside
// it: the header's title and version, broken onto further lines; the E-mail
// field and every other control of a card inside the card's inner edge, the
// theme's segments wrapping onto lines of their own; and Quit and Done inside
// the footer's margins. At 259 % in 800 x 560 "Light" once showed as "Ligh"
// past the Appearance card and the E-mail field ran through its card's border;
// at 314 % in 720 x 500 Quit was wider than the sheet.
TEST_P(ZoomedSettingsTest, EveryControlAndTextStaysInsideTheSheetAndItsCards) {
    ASSERT_NO_FATAL_FAILURE(show());
    const ImGuiWindow* window = sheet();
    const ImGuiWindow* child = body();
    ASSERT_TRUE(window && child);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    EXPECT_LE(window->Size.x, display.x) << "the sheet is wider than the window";
    EXPECT_EQ(window->ScrollMax.x, 0) << "the sheet scrolls sideways";
    const ui::AccessRecord* updates = find("Updates", AccessRole::Label);
    ASSERT_NE(updates, nullptr);
    // A card's controls lie 14 in from its edges; the body's content starts at the card's left edge.
    const float card_left = updates->min.x - 14;
    const float card_right = child->InnerRect.Max.x - (card_left - child->InnerRect.Min.x);
    const std::set<std::string> cards_controls = {"E-mail", "Match system", "Dark", "Light", "Send me a code",
                                                  "Check for updates", "Language"};
    // Texts of the cards, which wrap (once they ran on past the body's edge).
    const std::set<std::string> cards_texts = {"Apps are placed inside this folder.",
                                               "Questions, ideas and news from the Marovela team",
                                               "Running in the background"};
    int checked = 0;
    for (const ui::AccessRecord& record : ui::access_records()) {
        const bool control = cards_controls.contains(record.label) && record.role != AccessRole::Label;
        if (!control && !cards_texts.contains(record.label)) continue;
        ++checked;
        EXPECT_GE(record.min.x, card_left + 14 - 1) << record.label;
        EXPECT_LE(record.max.x, card_right - 14 + 1) << record.label << " reaches into its card's border at "
                                                    << card_right;
    }
    EXPECT_GE(checked, 8);
    const float sheet_left = window->Pos.x;
    const float sheet_right = window->Pos.x + window->Size.x;
    for (const std::string_view label : {"Settings", "Quit Marovela Launcher", "Done"}) {
        const ui::AccessRecord* record = find(label);
        ASSERT_NE(record, nullptr) << label;
        EXPECT_GE(record->min.x, sheet_left) << label;
        EXPECT_LE(record->max.x, sheet_right) << label << " reaches past the sheet at " << sheet_right;
    }
    for (const ui::AccessRecord& record : ui::access_records())
        if (record.label.starts_with("Marovela Launcher ")) {
            EXPECT_LE(record.max.x, sheet_right) << record.label;
        }
    // The theme's segments don't lie over each other.
    const ui::AccessRecord* segments[] = {find("Match system", AccessRole::Selectable),
                                          find("Dark", AccessRole::Selectable), find("Light", AccessRole::Selectable)};
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            ASSERT_TRUE(segments[i] && segments[j]);
            EXPECT_FALSE(segments[i]->min.x < segments[j]->max.x && segments[j]->min.x < segments[i]->max.x &&
                         segments[i]->min.y < segments[j]->max.y && segments[j]->min.y < segments[i]->max.y)
                << segments[i]->label << " over " << segments[j]->label;
        }
}

INSTANTIATE_TEST_SUITE_P(Zooms, ZoomedSettingsTest,
                         ::testing::Values(ZoomCase{"Default", ImVec2(1120, 760), 1.0f},
                                           ZoomCase{"Middle236", ImVec2(900, 630), 2.36f},
                                           ZoomCase{"Middle259", ImVec2(800, 560), 2.59f},
                                           ZoomCase{"Small285", ImVec2(720, 500), 2.85f},
                                           ZoomCase{"Small314", ImVec2(720, 500), 3.14f}),
                         zoom_case_name);

}  // namespace
}  // namespace marovela::testing
