// The toast layer.
#include "ui/views/toast_layer.hpp"

#include "ui/app/toasts.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/requests.hpp"
#include "ui/kit/repaint.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace marovela::ui {
namespace {

constexpr float kWidth = 380;
constexpr float kMarginX = 14;
constexpr float kMarginY = 10;
constexpr float kSquare = 6;
constexpr float kGapAfter = 6;
constexpr float kCornerRight = 20;
constexpr float kCornerBottom = 46;

// How wide the toasts are: kWidth, or, in a window too narrow for that (a
// small window zoomed far in), the window less a corner's margin each side.
float toast_width(ImVec2 display) { return std::clamp(display.x - 2 * kCornerRight, 1.0f, kWidth); }

// The width the text of a toast `width` wide wraps at.
float text_width_in(float width) {
    return std::max(1.0f, width - 2 * kMarginX - kSquare - ImGui::GetStyle().ItemSpacing.x);
}

ImVec2 text_size_of(const std::string& text, float width) {
    return ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), FLT_MAX, text_width_in(width), text.data(),
                                           text.data() + text.size());
}

// How tall the layer may grow: the window's height less the toolkit's safe
// margin each side, in whole points, as the toolkit sizes a window that fits
// itself to what it holds.
float stack_room() {
    return std::max(0.0f, std::floor(ImGui::GetIO().DisplaySize.y - 2 * ImGui::GetStyle().DisplaySafeAreaPadding.y));
}

// What one toast adds to the stack's height besides its row: its margins, the
// gap after it and the spacing around that gap.
float toast_extra() { return 2 * kMarginY + 2 * ImGui::GetStyle().ItemSpacing.y + kGapAfter; }

// The height of one toast's row, its frame without the gap after it: as tall
// as its text, but never so tall that the toast alone would not fit in the
// layer's room (a long text in a small window zoomed far in is cut).
float row_height_of(const ImVec2& text_size) {
    const float natural = std::max({kSquare, text_size.y, ImGui::GetFontSize()});
    const float most = stack_room() - toast_extra() + ImGui::GetStyle().ItemSpacing.y;
    return std::max(kSquare, std::min(natural, most));
}

// The first of the toasts the layer shows: the newest ones, as many as the
// layer's room holds stacked `width` wide, and the newest always. The older
// ones wait, their time running, until there is room for them.
std::size_t first_shown(const std::vector<Toast>& toasts, float width) {
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float room = stack_room();
    float height = -spacing;
    std::size_t first = toasts.size();
    while (first > 0) {
        const float next = row_height_of(text_size_of(toast_text(toasts[first - 1]), width)) + toast_extra();
        if (first < toasts.size() && height + next > room) break;
        height += next;
        --first;
    }
    return first;
}

// How tall the stack of the toasts from `first` on is once drawn `width` wide,
// as the layer sizes itself to it: known before it is drawn, so that it is
// placed where it will lie.
float stack_height(const std::vector<Toast>& toasts, std::size_t first, float width) {
    float height = -ImGui::GetStyle().ItemSpacing.y;
    for (std::size_t i = first; i < toasts.size(); ++i)
        height += row_height_of(text_size_of(toast_text(toasts[i]), width)) + toast_extra();
    return std::clamp(height, 0.0f, stack_room());
}

// One toast's frame at the layout cursor, `width` wide; true when it was clicked.
bool toast_frame(const Toast& toast, float width, const Palette& palette) {
    const std::string text = toast_text(toast);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float text_width = text_width_in(width);
    ImFont* font = ImGui::GetFont();
    const float font_size = ImGui::GetFontSize();
    const ImVec2 text_size = text_size_of(text, width);
    const float row_height = row_height_of(text_size);

    // Each toast keeps its identity while others come and go (the keyboard's
    // ring stays on it): two with the same text differ by when they expire.
    const char* key = reinterpret_cast<const char*>(&toast.expires_at);
    ImGui::PushID(key, key + sizeof(toast.expires_at));
    const Response frame = allocate(ImVec2(width, row_height + 2 * kMarginY), widget_id("toast", text), Sense::Click);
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
    // A text cut to its row starts at the row's top and stops at its end.
    const float text_y = std::max(frame.min.y + kMarginY, middle - text_size.y * 0.5f);
    const ImVec2 text_at(square_min.x + kSquare + spacing, text_y);
    const ImVec4 text_clip(frame.min.x, frame.min.y + kMarginY, frame.max.x, frame.max.y - kMarginY);
    draw->AddText(font, font_size, text_at, to_packed(palette.text), text.data(), text.data() + text.size(), text_width,
                  &text_clip);

    ImGui::Dummy(ImVec2(0, kGapAfter));
    return frame.clicked;
}

constexpr const char* kLayer = "##toasts";
constexpr float kClearance = 8;

// Where the stack goes: its corner at the window's lower right (lower, where
// the window is shorter than the stack), or, when the stack there would lie
// over the control with the keyboard's ring, above that control, else below
// it, else to its left; none, while no place leaves the control clear (a
// window zoomed so far in that the stack and the control don't both fit):
// the toasts wait, their time running. `pivot` says which corner of the stack
// `at` is; `stack` is the stack's size as it will be drawn.
struct Placement {
    ImVec2 at;
    ImVec2 pivot{1, 1};
};

std::optional<Placement> place_toasts(ImVec2 display, ImVec2 stack) {
    const Placement corner{
        ImVec2(display.x - kCornerRight, std::clamp(display.y - kCornerBottom, std::min(stack.y, display.y), display.y))};
    const ImGuiWindow* layer = ImGui::FindWindowByName(kLayer);
    const std::optional<KeyboardRing> found = keyboard_ring_outside(layer != nullptr ? layer->ID : 0);
    if (!found) return corner;
    const ImRect ring(found->min, found->max);
    const auto clear = [&](const Placement& place) {
        const ImVec2 min(place.at.x - stack.x * place.pivot.x, place.at.y - stack.y * place.pivot.y);
        return !ImRect(min, ImVec2(min.x + stack.x, min.y + stack.y)).Overlaps(ring);
    };
    if (clear(corner)) return corner;
    if (ring.Min.y - kClearance - stack.y >= 0) return Placement{ImVec2(corner.at.x, ring.Min.y - kClearance)};
    if (ring.Max.y + kClearance + stack.y <= display.y)
        return Placement{ImVec2(corner.at.x, ring.Max.y + kClearance), ImVec2(1, 0)};
    if (ring.Min.x - kClearance - stack.x >= 0) return Placement{ImVec2(ring.Min.x - kClearance, corner.at.y)};
    return std::nullopt;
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
    const float width = toast_width(display);
    const std::size_t first = first_shown(app.toasts, width);
    const ImVec2 stack(width, stack_height(app.toasts, first, width));
    const std::optional<Placement> place = place_toasts(display, stack);
    if (!place) return;
    // Placed by its top left corner, from the stack's size as it will be drawn:
    // the toolkit would take a corner by the size the layer had in the last
    // frame, and as a toast went, the smaller stack lay partly above the window.
    ImGui::SetNextWindowPos(ImVec2(place->at.x - stack.x * place->pivot.x, place->at.y - stack.y * place->pivot.y));
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, FLT_MAX));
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
        for (std::size_t i = first; i < app.toasts.size(); ++i)
            if (toast_frame(app.toasts[i], width, palette) && !clicked) clicked = i;

    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    if (clicked) app.toasts.erase(app.toasts.begin() + static_cast<std::ptrdiff_t>(*clicked));
}

}  // namespace marovela::ui
