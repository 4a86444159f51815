// What the records tell accessibility clients beyond role and label (identity,
// enabled, keyboard reach, a field's text, a progress share) and how a client's
// invocation of a control acts as its click in the next frame, once.
#include "ui/kit/access.hpp"

#include "ui/kit/buttons.hpp"
#include "ui/kit/imgui_harness.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/panels.hpp"
#include "ui/views/settings_controls.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace marovela::ui {
namespace {

const AccessRecord* record_named(std::string_view label) {
    for (const AccessRecord& record : access_records())
        if (record.label == label) return &record;
    return nullptr;
}

std::vector<ImGuiID> record_ids() {
    std::vector<ImGuiID> ids;
    for (const AccessRecord& record : access_records()) ids.push_back(record.id);
    return ids;
}

void invoke(ImGuiID id) {
    const std::uint64_t ids[] = {id};
    queue_access_invocations(ids);
}

TEST(AccessRecords, EveryRecordHasAnIdentityOfItsOwnThatTheNextFrameKeeps) {
    testing::ImGuiHarness harness;
    ImGuiID button_id = 0;
    const auto body = [&] {
        button_id = styled_button("Install", ButtonStyle::Primary, 0).id;
        mono_label("1.0.0", kDarkPalette.text_muted);
        mono_label("1.0.0", kDarkPalette.text_muted);  // the same text twice in one scope
        report_access(AccessRole::Label, "drawn without a widget", Response{{10, 10}, {60, 20}});
        report_access(AccessRole::Label, "drawn without a widget", Response{{10, 30}, {60, 40}});
    };
    harness.frame(body);
    const std::vector<ImGuiID> first = record_ids();
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(std::set<ImGuiID>(first.begin(), first.end()).size(), first.size());
    EXPECT_EQ(std::count(first.begin(), first.end(), 0u), 0);
    EXPECT_NE(button_id, 0u);
    EXPECT_EQ(first[0], button_id) << "a widget goes by the toolkit's own identity";
    harness.frame(body);
    EXPECT_EQ(record_ids(), first);
}

TEST(AccessRecords, TellWhetherAControlIsEnabledAndWhetherTheKeyboardReachesIt) {
    testing::ImGuiHarness harness;
    std::string text = "piano";
    harness.frame([&] {
        styled_button("Enabled", ButtonStyle::Primary, 0);
        ImGui::BeginDisabled();
        styled_button("Disabled", ButtonStyle::Primary, 0);
        ImGui::EndDisabled();
        mono_label("A label", kDarkPalette.text_muted);
        text_link("A link", "https://example.com/");
        text_field("search", text, "Search", 200, "Search apps");
        progress_bar(true, 0.25f, "Downloading", kDarkPalette.accent, 200);
    });
    struct Case {
        std::string_view label;
        bool enabled;
        bool focusable;
    };
    const Case cases[] = {
        {"Enabled", true, true},   {"Disabled", false, false},   {"A label", true, false},
        {"A link ↗", true, true}, {"Search apps", true, true}, {"Downloading", true, false},
    };
    for (const Case& c : cases) {
        const AccessRecord* record = record_named(c.label);
        ASSERT_NE(record, nullptr) << c.label;
        EXPECT_EQ(record->enabled, c.enabled) << c.label;
        EXPECT_EQ(record->focusable, c.focusable) << c.label;
    }
}

TEST(AccessRecords, ATextFieldHoldsItsTextAndAProgressBarItsKnownShare) {
    testing::ImGuiHarness harness;
    std::string text = "piano";
    harness.frame([&] {
        text_field("search", text, "Search", 200, "Search apps");
        progress_bar(true, 0.25f, "Downloading", kDarkPalette.accent, 200);
        progress_bar(false, 0.75f, "Preparing", kDarkPalette.accent, 200);
        progress_bar(true, 1.5f, "Past the end", kDarkPalette.accent, 200);
    });
    ASSERT_NE(record_named("Search apps"), nullptr);
    EXPECT_EQ(record_named("Search apps")->value, "piano");
    ASSERT_NE(record_named("Downloading"), nullptr);
    EXPECT_EQ(record_named("Downloading")->progress, 0.25f);
    EXPECT_EQ(record_named("Preparing")->progress, std::nullopt) << "an unknown share is none";
    EXPECT_EQ(record_named("Past the end")->progress, 1.0f);
    EXPECT_EQ(record_named("Downloading")->value, std::nullopt);
}

TEST(AccessRecords, AModalIsADialogAPopupAMenuAndAMarkedWindowItsArea) {
    testing::ImGuiHarness harness;
    for (int frame = 0; frame < 2; ++frame) {
        harness.frame([] {
            styled_button("Unmarked", ButtonStyle::Primary, 0);
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
            mark_access_area(AccessArea::TopBar);
            styled_button("In the bar", ButtonStyle::Primary, 0);
            ImGui::BeginChild("inner", ImVec2(200, 100));
            styled_button("In the bar's child", ButtonStyle::Primary, 0);
            ImGui::EndChild();
            ImGui::End();
            if (!ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
            if (ImGui::BeginPopup("menu")) {
                styled_button("In the menu", ButtonStyle::Primary, 0);
                ImGui::EndPopup();
            }
            if (!ImGui::IsPopupOpen("dialog")) ImGui::OpenPopup("dialog");
            if (ImGui::BeginPopupModal("dialog", nullptr, ImGuiWindowFlags_NoDecoration)) {
                styled_button("In the dialog", ButtonStyle::Primary, 0);
                ImGui::EndPopup();
            }
        });
    }
    const std::pair<std::string_view, AccessArea> cases[] = {
        {"Unmarked", AccessArea::Main},         {"In the bar", AccessArea::TopBar},
        {"In the bar's child", AccessArea::TopBar}, {"In the menu", AccessArea::Menu},
        {"In the dialog", AccessArea::Dialog},
    };
    for (const auto& [label, area] : cases) {
        const AccessRecord* record = record_named(label);
        ASSERT_NE(record, nullptr) << label;
        EXPECT_EQ(record->area, area) << label;
    }
    EXPECT_EQ(record_named("In the bar")->area_window, record_named("In the bar's child")->area_window);
    EXPECT_NE(record_named("In the menu")->area_window, record_named("In the dialog")->area_window);
}

// A kit button under the harness, and how many frames saw it clicked.
struct CountedButton {
    std::string label = "Install";
    int clicks = 0;
    void draw() { clicks += styled_button(label, ButtonStyle::Primary, 0).clicked ? 1 : 0; }
};

TEST(AccessInvocations, AnInvocationClicksItsControlInTheNextFrameOnce) {
    testing::ImGuiHarness harness;
    CountedButton button;
    CountedButton other{"Cancel"};
    const auto body = [&] {
        button.draw();
        other.draw();
    };
    harness.frame(body);
    invoke(record_named("Install")->id);
    EXPECT_EQ(button.clicks, 0) << "nothing acts before the next frame";
    harness.frame(body);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(other.clicks, 0);
    harness.frame(body);
    harness.frame(body);
    EXPECT_EQ(button.clicks, 1) << "an invocation acts once";
}

TEST(AccessInvocations, AnInvocationWhoseControlIsNotDrawnInTheNextFrameIsDropped) {
    testing::ImGuiHarness harness;
    CountedButton button;
    harness.frame([&] { button.draw(); });
    const ImGuiID id = record_named("Install")->id;
    harness.frame([] {});
    invoke(id);
    harness.frame([] {});
    harness.frame([&] { button.draw(); });
    EXPECT_EQ(button.clicks, 0);
}

TEST(AccessInvocations, AControlThatAClickCouldNotReachTakesNoInvocation) {
    struct Case {
        const char* what;
        std::function<void(CountedButton&)> draw;
    };
    const Case cases[] = {
        {"disabled",
         [](CountedButton& button) {
             ImGui::BeginDisabled();
             button.draw();
             ImGui::EndDisabled();
         }},
        {"behind an open dialog",
         [](CountedButton& button) {
             button.draw();
             if (!ImGui::IsPopupOpen("dialog")) ImGui::OpenPopup("dialog");
             if (ImGui::BeginPopupModal("dialog", nullptr, ImGuiWindowFlags_NoDecoration)) {
                 styled_button("Cancel", ButtonStyle::Secondary, 0);
                 ImGui::EndPopup();
             }
         }},
    };
    for (const Case& c : cases) {
        testing::ImGuiHarness harness;
        CountedButton button;
        harness.frame([&] { c.draw(button); });
        harness.frame([&] { c.draw(button); });
        ASSERT_NE(record_named("Install"), nullptr) << c.what;
        invoke(record_named("Install")->id);
        harness.frame([&] { c.draw(button); });
        EXPECT_EQ(button.clicks, 0) << c.what;
    }
}

TEST(AccessInvocations, AControlInsideTheOpenDialogTakesIt) {
    testing::ImGuiHarness harness;
    CountedButton in_dialog;
    const auto body = [&] {
        if (!ImGui::IsPopupOpen("dialog")) ImGui::OpenPopup("dialog");
        if (ImGui::BeginPopupModal("dialog", nullptr, ImGuiWindowFlags_NoDecoration)) {
            in_dialog.draw();
            ImGui::EndPopup();
        }
    };
    harness.frame(body);
    harness.frame(body);
    ASSERT_NE(record_named("Install"), nullptr);
    invoke(record_named("Install")->id);
    harness.frame(body);
    EXPECT_EQ(in_dialog.clicks, 1);
}

TEST(AccessInvocations, AControlScrolledOutOfSightTakesIt) {
    testing::ImGuiHarness harness;
    CountedButton scrolled;
    const auto body = [&] {
        ImGui::BeginChild("list", ImVec2(200, 100));
        ImGui::Dummy(ImVec2(10, 2000));
        scrolled.draw();
        ImGui::EndChild();
    };
    harness.frame(body);
    const AccessRecord* record = record_named("Install");
    ASSERT_NE(record, nullptr);
    ASSERT_GT(record->min.y, 1000) << "the button lies far below the area's end";
    invoke(record->id);
    harness.frame(body);
    EXPECT_EQ(scrolled.clicks, 1);
}

TEST(AccessInvocations, TheToolkitsCheckBoxTogglesAsItsClickDoes) {
    testing::ImGuiHarness harness;
    bool value = false;
    int toggles = 0;
    const auto body = [&] { toggles += check_box("Start with the system", value) ? 1 : 0; };
    harness.frame(body);
    const AccessRecord* record = record_named("Start with the system");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->selected, false);
    invoke(record->id);
    harness.frame(body);
    EXPECT_TRUE(value);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(record_named("Start with the system")->selected, true);
}

}  // namespace
}  // namespace marovela::ui
