// The toast layer.
#include "ui/views/toast_layer.hpp"

#include "ui/app/toasts.hpp"
#include "ui/kit/context_state.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/requests.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <utility>

namespace marovela::ui {
namespace {

constexpr float kWidth = 380;
constexpr float kMarginX = 14;
constexpr float kMarginY = 10;
constexpr float kSquare = 6;
constexpr float kGapAfter = 6;
constexpr float kCornerRight = 20;
constexpr float kCornerBottom = 46;

// One toast's frame at the layout cursor; true when it was clicked.
bool toast_frame(const Toast& toast, std::size_t index, const Palette& palette) {
    const std::string text = toast_text(toast);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float text_width = kWidth - 2 * kMarginX - kSquare - spacing;
    ImFont* font = ImGui::GetFont();
    const float font_size = ImGui::GetFontSize();
    const ImVec2 text_size = font->CalcTextSizeA(font_size, FLT_MAX, text_width, text.data(), text.data() + text.size());
    const float row_height = std::max({kSquare, text_size.y, font_size});

    ImGui::PushID(static_cast<int>(index));
    const Response frame = allocate(ImVec2(kWidth, row_height + 2 * kMarginY), widget_id("toast", text), Sense::Click);
    ImGui::PopID();
    report_access(AccessRole::Button, text, frame);

    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRectFullScreen();  // the shadow reaches past the area
    draw_drop_shadow(draw, frame.min, frame.max, palette.dark);
    draw->PopClipRect();
    draw->AddRectFilled(frame.min, frame.max, to_packed(palette.window_fill));
    hairline_rect(draw, frame.min, frame.max, palette.border);

    const float middle = frame.min.y + kMarginY + row_height * 0.5f;
    const ImVec2 square_min(frame.min.x + kMarginX, middle - kSquare * 0.5f);
    draw->AddRectFilled(square_min, ImVec2(square_min.x + kSquare, square_min.y + kSquare),
                        to_packed(toast.error ? palette.danger : palette.positive));
    const ImVec2 text_at(square_min.x + kSquare + spacing, middle - text_size.y * 0.5f);
    draw->AddText(font, font_size, text_at, to_packed(palette.text), text.data(), text.data() + text.size(), text_width);

    ImGui::Dummy(ImVec2(0, kGapAfter));
    return frame.clicked;
}

constexpr const char* kLayer = "##toasts";
constexpr float kClearance = 8;

// Where the stack goes: its corner at the window's lower right, or, when the
// stack there (as tall as it was last drawn) would lie over the control with the
// keyboard's ring, above that control, else below it, else to its left; `pivot`
// says which corner of the stack `at` is.
struct Placement {
    ImVec2 at;
    ImVec2 pivot{1, 1};
};

// The control with the keyboard's ring, ring and all, as the layer found it
// when it was last drawn; none when the ring showed on no control outside it.
struct Clearing {
    std::optional<ImRect> ring;
};

Placement place_toasts(ImVec2 display) {
    const Placement corner{ImVec2(display.x - kCornerRight, display.y - kCornerBottom)};
    Clearing& clearing = context_state<Clearing>();
    const std::optional<ImRect> ring = std::exchange(clearing.ring, std::nullopt);
    const ImGuiWindow* layer = ImGui::FindWindowByName(kLayer);
    if (!ring || layer == nullptr) return corner;
    const float height = layer->Size.y;
    const ImRect at_corner(corner.at.x - kWidth, corner.at.y - height, corner.at.x, corner.at.y);
    if (!at_corner.Overlaps(*ring)) return corner;
    if (ring->Min.y - kClearance - height >= 0) return {ImVec2(corner.at.x, ring->Min.y - kClearance)};
    if (ring->Max.y + kClearance + height <= display.y) return {ImVec2(corner.at.x, ring->Max.y + kClearance), ImVec2(1, 0)};
    if (ring->Min.x - kClearance - kWidth >= 0) return {ImVec2(ring->Min.x - kClearance, corner.at.y)};
    return corner;
}

// Notes, as the layer is drawn, where the control with the keyboard's ring lies,
// wherever that is, for the next frame's placement; when the stack drawn now lies
// over it, asks for that frame at once, so that the ring never stays covered.
void keep_clear_of_keyboard() {
    const std::optional<KeyboardRing> found = keyboard_ring_outside_this_window();
    if (!found) return;
    const ImRect ring(found->min, found->max);
    const ImGuiWindow* layer = ImGui::GetCurrentWindow();
    const ImRect stack(layer->Pos, ImVec2(layer->Pos.x + layer->Size.x, layer->Pos.y + layer->Size.y));
    context_state<Clearing>().ring = ring;
    if (stack.Overlaps(ring)) request_frame_at_once();
}

}  // namespace

void draw_drop_shadow(ImDrawList* draw, ImVec2 min, ImVec2 max, bool dark) {
    // Blur approximated by stacked translucent rings whose alphas add up to the
    // shadow's alpha in the middle and fade out over the blur radius.
    constexpr int kLayers = 8;
    constexpr float kBlur = 24;
    constexpr float kOffsetY = 8;
    const float alpha = dark ? 140.0f : 36.0f;
    const auto step_alpha = static_cast<std::uint8_t>(std::max(1.0f, alpha / kLayers));
    for (int layer = 0; layer < kLayers; ++layer) {
        const float grow = kBlur * 0.5f * (static_cast<float>(kLayers - layer) / kLayers);
        draw->AddRectFilled(ImVec2(min.x - grow, min.y - grow + kOffsetY), ImVec2(max.x + grow, max.y + grow + kOffsetY),
                            to_packed(Rgba{0, 0, 0, step_alpha}), grow);
    }
}

void draw_toasts(UiApp& app, const Palette& palette, double now) {
    std::erase_if(app.toasts, [now](const Toast& toast) { return now >= toast.expires_at; });
    if (app.toasts.empty()) return;
    for (const Toast& toast : app.toasts) request_frame_after(toast.expires_at - now);

    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const Placement place = place_toasts(display);
    ImGui::SetNextWindowPos(place.at, ImGuiCond_Always, place.pivot);
    ImGui::SetNextWindowSizeConstraints(ImVec2(kWidth, 0), ImVec2(kWidth, FLT_MAX));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    constexpr ImGuiWindowFlags kFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                        ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoFocusOnAppearing;
    std::optional<std::size_t> clicked;
    // The toasts never take the keyboard by appearing; the toolkit's window
    // switching (Ctrl+Tab) reaches them, and Space or Enter dismisses one.
    if (ImGui::Begin(kLayer, nullptr, kFlags)) {
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        for (std::size_t i = 0; i < app.toasts.size(); ++i)
            if (toast_frame(app.toasts[i], i, palette) && !clicked) clicked = i;
    }
    keep_clear_of_keyboard();
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (clicked) app.toasts.erase(app.toasts.begin() + static_cast<std::ptrdiff_t>(*clicked));
}

}  // namespace marovela::ui
