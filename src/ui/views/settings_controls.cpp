// The settings window's toolkit controls.
#include "ui/views/settings_controls.hpp"

#include "ui/kit/hairlines.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/theme.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace marovela::ui {
namespace {

// Lets the toolkit grow the string while the user types.
int grow_string(ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
        auto* text = static_cast<std::string*>(data->UserData);
        text->resize(static_cast<std::size_t>(data->BufTextLen));
        data->Buf = text->data();
    }
    return 0;
}

Response last_item() { return Response{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}; }

}  // namespace

bool text_field(std::string_view id, std::string& text, std::string_view hint, float width, std::string_view caption) {
    const std::string label = "##" + std::string(id);
    const std::string hint_text(hint);
    const float field_width = width > 0 ? width : available_width();
    place_in_row(ImVec2(field_width, ImGui::GetFrameHeight()));
    ImGui::SetNextItemWidth(field_width);
    const bool changed = ImGui::InputTextWithHint(label.c_str(), hint_text.c_str(), text.data(), text.capacity() + 1,
                                                  ImGuiInputTextFlags_CallbackResize, grow_string, &text);
    report_access(AccessRole::TextField, caption, last_item());
    return changed;
}

// The toolkit's check box, drawn the same way, except that its label wraps at
// the area's right edge: a settings card is narrower than some labels.
bool check_box(std::string_view label, bool& value) {
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    if (window->SkipItems) return false;
    const ImGuiStyle& style = ImGui::GetStyle();
    const char* begin = label.data();
    const char* end = begin + label.size();
    const ImGuiID id = window->GetID(begin, end);
    const float square = ImGui::GetFrameHeight();
    const ImVec2 pos = window->DC.CursorPos;
    const float text_left = pos.x + square + style.ItemInnerSpacing.x;
    const float wrap = std::max(1.0f, window->WorkRect.Max.x - text_left);
    const ImVec2 text = ImGui::CalcTextSize(begin, end, false, wrap);
    const ImRect whole(pos, ImVec2(text_left + text.x, pos.y + std::max(square, text.y + style.FramePadding.y * 2)));
    ImGui::ItemSize(whole, style.FramePadding.y);
    if (!ImGui::ItemAdd(whole, id)) return false;
    bool hovered = false;
    bool held = false;
    const bool toggled = ImGui::ButtonBehavior(whole, id, &hovered, &held);
    if (toggled) {
        value = !value;
        ImGui::MarkItemEdited(id);
    }
    const ImRect box(pos, ImVec2(pos.x + square, pos.y + square));
    ImGui::RenderNavHighlight(whole, id);
    const ImGuiCol fill = held && hovered ? ImGuiCol_FrameBgActive : hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg;
    ImGui::RenderFrame(box.Min, box.Max, ImGui::GetColorU32(fill), true, style.FrameRounding);
    if (value) {
        const float pad = std::max(1.0f, std::floor(square / 6.0f));
        ImGui::RenderCheckMark(window->DrawList, ImVec2(box.Min.x + pad, box.Min.y + pad),
                               ImGui::GetColorU32(ImGuiCol_CheckMark), square - pad * 2);
    }
    ImGui::RenderTextWrapped(ImVec2(text_left, pos.y + style.FramePadding.y), begin, end, wrap);
    report_access(AccessRole::CheckBox, label, Response{whole.Min, whole.Max}, value);
    return toggled;
}

namespace {

bool open_choice(std::string_view id, std::string_view caption, std::string_view closed_text, float width,
                 ImGuiComboFlags flags) {
    const std::string label = "##" + std::string(id);
    const std::string preview(closed_text);
    place_in_row(ImVec2(width, ImGui::GetFrameHeight()));
    ImGui::SetNextItemWidth(width);
    const bool open = ImGui::BeginCombo(label.c_str(), preview.c_str(), flags);
    // Announced by its caption; the closed text is what it holds.
    report_access(AccessRole::ComboBox, caption, last_item());
    return open;
}

}  // namespace

bool begin_choice(std::string_view id, std::string_view caption, std::string_view closed_text, float width) {
    return open_choice(id, caption, closed_text, width, ImGuiComboFlags_None);
}

bool begin_long_choice(std::string_view id, std::string_view caption, std::string_view closed_text, float width) {
    return open_choice(id, caption, closed_text, width, ImGuiComboFlags_HeightLargest);
}

bool choice_item(std::string_view label, bool selected) {
    const std::string text(label);
    const bool picked = ImGui::Selectable(text.c_str(), selected);
    if (selected) ImGui::SetItemDefaultFocus();
    report_access(AccessRole::Selectable, label, last_item(), selected);
    return picked;
}

void end_choice() { ImGui::EndCombo(); }

Response hyperlink(std::string_view label, std::string_view url) {
    const Palette& palette = effective_palette();
    const Galley galley = text_galley(FontFamily::Proportional, 14, label, 0);
    const Response r = allocate(galley.size, widget_id("hyperlink", label), Sense::Click);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    paint_galley(draw, galley, r.min, palette.accent_text);
    if (r.hovered)
        hairline_h(draw, r.min.x, r.max.x, r.max.y - 1, palette.accent_text);
    hand_cursor_on_hover(r);
    tooltip_on_hover(r, url);
    if (r.clicked) open_link(url);
    report_access(AccessRole::Link, label, r);
    return r;
}

void hint(std::string_view text) {
    hint_text(text);
    report_access(AccessRole::Label, text, last_item());
}

Response plain_text(std::string_view text, Rgba colour) {
    const Galley galley = text_galley(FontFamily::Proportional, 14, text, 0);
    const Response r = allocate(galley.size, widget_id("text", text), Sense::Hover);
    paint_galley(ImGui::GetWindowDrawList(), galley, r.min, colour);
    report_access(AccessRole::Label, text, r);
    return r;
}

}  // namespace marovela::ui
