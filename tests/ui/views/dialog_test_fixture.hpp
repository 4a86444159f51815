// A UiApp over the fake backend drawn frame by frame in a headless toolkit
// context, with a host whose folder picker answers what the test sets, and
// pointer and key helpers that find items by their label.
#pragma once

#include "ui/app/ui_app_fixture.hpp"
#include "ui/kit/imgui_harness.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui_internal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace marovela::testing {

class PickerHost final : public ui::HostServices {
public:
    ui::DesktopKind desktop_kind() const override { return ui::DesktopKind::Windows; }
    void notify(std::string_view, std::string_view) override {}
    bool reduced_motion() override { return false; }
    ui::FolderPick pick_folder(std::optional<std::string_view> start) override {
        starts.push_back(start ? std::optional<std::string>(std::string(*start)) : std::nullopt);
        return answer;
    }
    std::string_view discord_link() const override { return {}; }
    void request_quit() override {}

    ui::FolderPick answer;  // none: cancelled
    std::vector<std::optional<std::string>> starts;
};

constexpr int kEscapeKey = 27;

class ViewTest : public UiAppTest {
protected:
    explicit ViewTest(ImVec2 display = ImVec2(800, 600)) : harness(ThemeChoice::Dark, display) {
        ImGui::GetIO().KeyMap[ImGuiKey_Escape] = kEscapeKey;
    }

    // One frame of the view at the pointer, the button down or not.
    void frame(ImVec2 mouse = ImVec2(-1000, -1000), bool down = false, bool escape = false) {
        ImGui::GetIO().KeysDown[kEscapeKey] = escape;
        harness.frame(
            [this] {
                (void)ui::access_records();  // starts this frame's records even when nothing reports
                view();
            },
            mouse, down);
        ImGui::GetIO().KeysDown[kEscapeKey] = false;
    }

    // Three quiet frames: an auto-sized window takes two to find its size.
    void settle() {
        frame();
        frame();
        frame();
    }

    const ui::AccessRecord* find(std::string_view label) const {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.label == label) return &record;
        return nullptr;
    }

    void click_at(ImVec2 at) {
        frame(at, false);
        frame(at, true);
        frame(at, false);
    }

    // Clicks the middle of the item with that label in the last frame.
    void click(std::string_view label) {
        const ui::AccessRecord* record = find(label);
        ASSERT_NE(record, nullptr) << label;
        click_at(ImVec2((record->min.x + record->max.x) / 2, (record->min.y + record->max.y) / 2));
    }

    void press_escape() {
        frame({-1000, -1000}, false, true);
        frame();
    }

    // The modal the toolkit showed in the last frame, not one it hid to measure.
    static const ImGuiWindow* shown_modal() {
        for (const ImGuiWindow* window : GImGui->Windows)
            if ((window->Flags & ImGuiWindowFlags_Modal) != 0 && window->Active && !window->Hidden) return window;
        return nullptr;
    }

    // Each command submitted since the last call, Uninstall included.
    std::vector<std::string> sent() {
        std::vector<std::string> texts;
        for (const BackendCommand& command : state->submitted) {
            if (const auto* u = std::get_if<commands::Uninstall>(&command))
                texts.push_back("Uninstall " + u->app_id);
            else
                texts.push_back(describe(command));
        }
        state->submitted.clear();
        return texts;
    }

    ImGuiHarness harness;
    PickerHost picker;
    std::function<void()> view;
};

}  // namespace marovela::testing
