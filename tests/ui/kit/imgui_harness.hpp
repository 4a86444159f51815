// A Dear ImGui context without a window: fonts built, a display size, and frames
// driven by hand with the pointer where the test puts it.
#pragma once

#include "ui/kit/fonts.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui.h>

#include <gtest/gtest.h>

#include <vector>

namespace marovela::testing {

class ImGuiHarness {
public:
    explicit ImGuiHarness(ThemeChoice choice = ThemeChoice::Dark, ImVec2 display = ImVec2(800, 600))
        : m_context(ImGui::CreateContext()) {
        ImGui::SetCurrentContext(m_context);
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = display;
        io.IniFilename = nullptr;
        io.DeltaTime = 1.0f / 60;
        ui::install_fonts(m_context, nullptr);
        ui::bake_every_size();
        ui::apply_theme(m_context, choice);
    }
    ~ImGuiHarness() { ImGui::DestroyContext(m_context); }
    ImGuiHarness(const ImGuiHarness&) = delete;
    ImGuiHarness& operator=(const ImGuiHarness&) = delete;

    // Runs one frame with the body inside a full-screen window at (0, 0) whose
    // content starts at (4, 4); returns the window's draw list vertices.
    template <class Body>
    std::vector<ImDrawVert> frame(Body&& body, ImVec2 mouse = ImVec2(-1000, -1000), bool down = false,
                                  float width = 0) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = mouse;
        io.MouseDown[0] = down;
        ImGui::NewFrame();
        ui::use_effective_style();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width > 0 ? width : io.DisplaySize.x, io.DisplaySize.y));
        // No window border, so that the widgets' own outlines are all there is.
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
        ImGui::Begin("harness", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        ImGui::PopStyleVar();
        body();
        ImDrawList* draw = ImGui::GetWindowDrawList();
        std::vector<ImDrawVert> vertices(draw->VtxBuffer.begin(), draw->VtxBuffer.end());
        ImGui::End();
        ImGui::Render();
        return vertices;
    }

    // Presses and releases the pointer at a point over three frames; true when the
    // body's widget reported a click in any of them.
    template <class Body>
    bool click(Body&& body, ImVec2 at) {
        bool clicked = false;
        frame([&] { clicked |= body(); }, at, false);
        frame([&] { clicked |= body(); }, at, true);
        frame([&] { clicked |= body(); }, at, false);
        return clicked;
    }

private:
    ImGuiContext* m_context;
};

inline bool has_colour(const std::vector<ImDrawVert>& vertices, ImU32 colour) {
    for (const ImDrawVert& vertex : vertices) {
        if (vertex.col == colour) return true;
    }
    return false;
}

// The horizontal extent of the vertices of one colour; {0, 0} when there are none.
inline std::pair<float, float> x_extent(const std::vector<ImDrawVert>& vertices, ImU32 colour) {
    float low = 1e9f;
    float high = -1e9f;
    for (const ImDrawVert& vertex : vertices) {
        if (vertex.col != colour) continue;
        low = std::min(low, vertex.pos.x);
        high = std::max(high, vertex.pos.x);
    }
    return low > high ? std::pair<float, float>{0, 0} : std::pair<float, float>{low, high};
}

}  // namespace marovela::testing
