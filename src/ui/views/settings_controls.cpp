// The settings window's toolkit controls.
#include "ui/views/settings_controls.hpp"

#include "ui/kit/access.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/theme.hpp"

#include <imgui_internal.h>

#include <imgui.h>

#include <algorithm>
#include <string>
#include <vector>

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

}  // namespace

bool text_field(std::string_view id, std::string& text, std::string_view hint, float width, std::string_view caption) {
    const std::string label = "##" + std::string(id);
    const std::string hint_text(hint);
    // Never wider than the room it has (a card in a small window zoomed far in).
    const float room = std::max(1.0f, available_width());
    const float field_width = width > 0 ? std::min(width, room) : room;
    place_in_row(ImVec2(field_width, ImGui::GetFrameHeight()));
    ImGui::SetNextItemWidth(field_width);
    // A client's text goes in as the user's typing would, and the caller sees
    // it as a change the same way.
    const bool set = take_access_text(ImGui::GetID(label.c_str()), text, kTextFieldLimit);
    const bool changed = ImGui::InputTextWithHint(label.c_str(), hint_text.c_str(), text.data(), text.capacity() + 1,
                                                  ImGuiInputTextFlags_CallbackResize, grow_string, &text) ||
                         set;
    note_toolkit_stop();
    report_text_field(caption, toolkit_item_response(), text);
    return changed;
}

// The toolkit's check box with its label beside it as a text of its own, which
// wraps at the area's right edge (a settings card is narrower than some labels)
// and toggles the box when clicked, as the toolkit's own label does.
bool check_box(std::string_view label, bool& value) {
    const std::string hidden = "##" + std::string(label);
    bool toggled = ImGui::Checkbox(hidden.c_str(), &value);
    note_toolkit_stop();
    const Response square = toolkit_item_response();
    if (take_access_invocation(square.id)) {
        value = !value;
        toggled = true;
    }
    ImGui::SameLine(0, ImGui::GetStyle().ItemInnerSpacing.x);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(label.data(), label.data() + label.size());
    ImGui::PopTextWrapPos();
    const Response text = toolkit_item_response();
    if (interact(text.min, text.max, widget_id("check-box-label", label), Sense::PointerClick).clicked) {
        value = !value;
        toggled = true;
    }
    widen_keyboard_stop(square.id, text.min, text.max);
    const ImVec2 max(std::max(square.max.x, text.max.x), std::max(square.max.y, text.max.y));
    report_access(AccessRole::CheckBox, label, Response{square.min, max, false, false, square.focused, square.id}, value);
    return toggled;
}

namespace {

bool open_choice(std::string_view id, std::string_view caption, std::string_view closed_text, float width,
                 ImGuiComboFlags flags) {
    const std::string label = "##" + std::string(id);
    const std::string preview(closed_text);
    // As a text field, never wider than the room it has.
    width = std::min(width, std::max(1.0f, available_width()));
    const ImVec2 size(width, ImGui::GetFrameHeight());
    place_in_row(size);
    // Noted before it opens: an open box's list is the current window after.
    const ImVec2 at = ImGui::GetCursorScreenPos();
    note_keyboard_stop(ImGui::GetID(label.c_str()), at, ImVec2(at.x + size.x, at.y + size.y));
    ImGui::SetNextItemWidth(width);
    // Announced by its caption; the closed text is what it holds.
    return begin_reported_combo(label.c_str(), caption, preview, flags);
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
    bool picked = ImGui::Selectable(text.c_str(), selected);
    if (selected) ImGui::SetItemDefaultFocus();
    const Response item = toolkit_item_response();
    report_access(AccessRole::Selectable, label, item, selected);
    if (!picked && take_access_invocation(item.id)) {
        picked = true;
        ImGui::CloseCurrentPopup();  // as the toolkit closes the list on a click
    }
    return picked;
}

void end_choice() { ImGui::EndCombo(); }

Response hyperlink(std::string_view label, std::string_view url) {
    const Palette& palette = effective_palette();
    // Wider than its room (a narrow card), the link goes on over further lines
    // between its words, and a word wider than a line, such as a host name, is
    // cut with "…": its tooltip then tells the whole link before its address.
    const std::vector<Galley> lines =
        wrapped_lines(FontFamily::Proportional, 14, label, 0, std::max(1.0f, available_width()));
    ImVec2 extent(0, 0);
    for (const Galley& line : lines) extent = ImVec2(std::max(extent.x, line.size.x), extent.y + line.size.y);
    const Response r = allocate(extent, widget_id("hyperlink", label), Sense::Click);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    float y = r.min.y;
    for (const Galley& line : lines) {
        paint_galley(draw, line, ImVec2(r.min.x, y), palette.accent_text);
        y += line.size.y;
        if (r.hovered) hairline_h(draw, r.min.x, r.min.x + line.size.x, y - 1, palette.accent_text);
    }
    hand_cursor_on_hover(r);
    tooltip_on_hover(r, lines_cut(lines, label) ? std::string(label) + "\n" + std::string(url) : std::string(url));
    if (r.clicked) open_link(url);
    report_access(AccessRole::Link, label, r);
    return r;
}

void hint(std::string_view text) {
    hint_text(text);
    report_access(AccessRole::Label, text, toolkit_item_response());
}

Response plain_text(std::string_view text, Rgba colour) {
    return wrapped_text(text, FontFamily::Proportional, 14, 0, colour);
}

Response wrapped_text(std::string_view text, FontFamily family, float size, float letter_spacing, Rgba colour) {
    const std::vector<Galley> lines =
        wrapped_lines(family, size, text, letter_spacing, std::max(1.0f, available_width()));
    ImVec2 extent(0, 0);
    std::size_t kept = 0;  // the characters the lines hold, with a blank between two
    for (const Galley& line : lines) {
        extent = ImVec2(std::max(extent.x, line.size.x), extent.y + line.size.y);
        kept += line.text.size() + 1;
    }
    if (lines.empty()) extent.y = text_galley(family, size, "", letter_spacing).size.y;
    const Response r = allocate(extent, place_id("text"), Sense::Hover);
    float y = r.min.y;
    bool cut = false;
    for (const Galley& line : lines) {
        paint_galley(ImGui::GetWindowDrawList(), line, ImVec2(r.min.x, y), colour);
        y += line.size.y;
        cut = cut || line.text.ends_with("…");
    }
    // A line that ends in "…" where the text has none was cut.
    if (cut && kept != text.size() + 1) tooltip_on_hover(r, text);
    report_access(AccessRole::Label, text, r);
    return r;
}

}  // namespace marovela::ui
