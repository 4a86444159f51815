// What the settings window's tests share: a host whose tray, desktop, log-in item
// and folder picker answer what the test sets, and a view fixture that finds
// items by label and role, types into fields and picks from choice boxes.
#pragma once

#include "dialog_test_fixture.hpp"
#include "ui/i18n/languages.hpp"
#include "ui/test_catalogues.hpp"

#include <imgui_internal.h>

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace marovela::testing {

class SettingsHost final : public ui::HostServices {
public:
    ui::DesktopKind desktop_kind() const override { return ui::DesktopKind::Windows; }
    void notify(std::string_view, std::string_view) override {}
    bool reduced_motion() override { return false; }
    ui::FolderPick pick_folder(std::optional<std::string_view> start) override {
        starts.push_back(start ? std::optional<std::string>(std::string(*start)) : std::nullopt);
        return answer;
    }
    std::string_view discord_link() const override { return {}; }
    void request_quit() override { ++quit_requests; }
    bool has_tray() const override { return tray; }
    bool can_show_on_current_desktop() const override { return current_desktop; }
    std::optional<bool> login_item_enabled() override { return login; }
    std::expected<void, std::string> set_login_item(bool on) override {
        login_writes.push_back(on);
        if (login_error) return std::unexpected(*login_error);
        login = on;
        return {};
    }

    std::optional<std::string> answer;
    std::vector<std::optional<std::string>> starts;
    int quit_requests = 0;
    bool tray = true;
    bool current_desktop = false;
    std::optional<bool> login = false;
    std::optional<std::string> login_error;
    std::vector<bool> login_writes;
};

class SettingsViewTest : public ViewTest {
protected:
    explicit SettingsViewTest(ImVec2 display = ImVec2(800, 600)) : ViewTest(display) {
        // These tests make other languages current; the shared catalogues go in first.
        use_test_catalogues();
        ImGui::GetIO().KeyMap[ImGuiKey_Enter] = kEnterKey;
        ImGui::GetIO().KeyMap[ImGuiKey_Backspace] = kBackspaceKey;
    }
    ~SettingsViewTest() override {
        i18n::set_current_language(i18n::languages()[0]);
        ui::set_link_opener({});
    }

    static constexpr int kEnterKey = 13;
    static constexpr int kBackspaceKey = 8;

    const ui::AccessRecord* find(std::string_view label, ui::AccessRole role) const {
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.label == label && record.role == role) return &record;
        return nullptr;
    }
    using ViewTest::find;

    bool shows(std::string_view label, ui::AccessRole role) const { return find(label, role) != nullptr; }

    void click(std::string_view label, ui::AccessRole role) {
        const ui::AccessRecord* record = find(label, role);
        ASSERT_NE(record, nullptr) << label;
        click_at(ImVec2((record->min.x + record->max.x) / 2, (record->min.y + record->max.y) / 2));
    }
    using ViewTest::click;

    // Opens the choice box announced by `caption` and picks the item.
    void pick(std::string_view caption, std::string_view item) {
        click(caption, ui::AccessRole::ComboBox);
        frame();
        click(item, ui::AccessRole::Selectable);
        frame();
    }

    // The items of the open choice box with their selected state.
    std::vector<std::pair<std::string, bool>> choice_items() const {
        std::vector<std::pair<std::string, bool>> items;
        const ImGuiContext& g = *GImGui;
        if (g.OpenPopupStack.empty() || g.OpenPopupStack.back().Window == nullptr) return items;
        const ImGuiWindow* popup = g.OpenPopupStack.back().Window;
        if (popup->Flags & ImGuiWindowFlags_Modal) return items;
        for (const ui::AccessRecord& record : ui::access_records())
            if (record.role == ui::AccessRole::Selectable && popup->Rect().Contains(record.min))
                items.emplace_back(record.label, record.selected.value_or(false));
        return items;
    }

    // Clicks into the field announced by `caption` and types the text.
    void type(std::string_view caption, const char* text) {
        click(caption, ui::AccessRole::TextField);
        ImGui::GetIO().AddInputCharactersUTF8(text);
        frame();
        frame();
    }

    void press_enter() {
        ImGui::GetIO().KeysDown[kEnterKey] = true;
        frame();
        ImGui::GetIO().KeysDown[kEnterKey] = false;
        frame();
    }

    SettingsHost host_services;
};

}  // namespace marovela::testing
