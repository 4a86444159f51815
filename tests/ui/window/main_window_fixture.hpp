// The main window drawn whole, frame by frame, by the frame function in a headless
// toolkit context: a UiApp over the fake backend, a host whose desktop kind the
// test picks, the window's requests as the windowing layer would take them, and
// pointer helpers that find items by their label.
#pragma once

#include "ui/app/ui_app_fixture.hpp"
#include "ui/kit/imgui_harness.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/window/update_ui.hpp"
#include "ui/window/window_control.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace marovela::testing {

class WindowHost final : public ui::HostServices {
public:
    ui::DesktopKind desktop_kind() const override { return kind; }
    void notify(std::string_view, std::string_view) override {}
    bool reduced_motion() override {
        ++motion_questions;
        return reduce_motion;
    }
    ui::FolderPick pick_folder(std::optional<std::string_view>) override {
        ++folder_picks;
        return std::nullopt;
    }
    std::string_view discord_link() const override { return discord; }
    void request_quit() override { ++quit_requests; }

    ui::DesktopKind kind = ui::DesktopKind::Windows;
    bool reduce_motion = false;
    int motion_questions = 0;
    int folder_picks = 0;
    int quit_requests = 0;
    std::string discord;
};

// The default size of the main window.
inline const ImVec2 kDefaultWindow(1120, 760);

class MainWindowTest : public UiAppTest {
protected:
    explicit MainWindowTest(ImVec2 display = kDefaultWindow) : harness(ThemeChoice::Dark, display) {
        ui::window_control() = {};
        ImGui::GetIO().IniFilename = nullptr;
        make();
        app->settings.language = "en";
        app->settings.theme = ThemeChoice::Dark;
        links.clear();
        ui::set_link_opener([this](std::string_view url) { links.emplace_back(url); });
    }
    ~MainWindowTest() override {
        ui::set_link_opener(nullptr);
        ui::window_control() = {};
    }

    // One frame at the pointer; the requests of the frame are kept in `requests`.
    void frame(ImVec2 mouse = ImVec2(-1000, -1000), bool down = false, float wheel = 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        io.MouseWheel = wheel;
        draw();
    }

    // One frame over the input the toolkit already holds.
    void draw() {
        ImGui::NewFrame();
        (void)ui::access_records();  // starts this frame's records even when nothing reports
        ui::PassContext context;
        context.ui_time = ImGui::GetTime();
        ui::update_ui(*app, context, host);
        repaint_after = context.repaint_after;
        ImGui::Render();
        requests = ui::window_control().take_requests();
        all_requests.push_back(requests);
    }

    // Past the blank first frame, then two more so that sizes settle.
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

    static ImVec2 centre(const ui::AccessRecord& record) {
        return ImVec2((record.min.x + record.max.x) / 2, (record.min.y + record.max.y) / 2);
    }

    void click_at(ImVec2 at) {
        frame(at, false);
        frame(at, true);
        frame(at, false);
    }

    void click(std::string_view label) {
        const ui::AccessRecord* record = find(label);
        ASSERT_NE(record, nullptr) << label;
        click_at(centre(*record));
    }

    void resize(ImVec2 display) { ImGui::GetIO().DisplaySize = display; }

    ImGuiHarness harness;
    WindowHost host;
    std::optional<double> repaint_after;
    ui::WindowRequests requests;
    std::vector<ui::WindowRequests> all_requests;
    std::vector<std::string> links;
};

}  // namespace marovela::testing
