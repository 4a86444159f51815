// The toolkit controls of the settings window, each reporting its role and label
// to the access records: one-line text fields bound to a string, check boxes,
// choice boxes with selectable items, and the plain hyperlink. UI thread only.
#pragma once

#include "ui/kit/widget_core.hpp"

#include <string>
#include <string_view>

namespace marovela::ui {

// Toolkit controls take their place in the current row when one is open.
// A one-line field of the given width (the area's width when 0) editing `text`,
// announced by `caption`. True in the frame the text changed. Enter submits nothing.
bool text_field(std::string_view id, std::string& text, std::string_view hint, float width, std::string_view caption);

// A check box bound to `value`; true in the frame the user toggled it.
bool check_box(std::string_view label, bool& value);

// A choice box of the given width showing `closed_text`, announced by `caption`;
// while it is open, true and the items go between begin_choice and end_choice.
bool begin_choice(std::string_view id, std::string_view caption, std::string_view closed_text, float width);
// The same with the whole list open at once, for lists longer than a few items.
bool begin_long_choice(std::string_view id, std::string_view caption, std::string_view closed_text, float width);
// One item of an open choice box; true when the user picked it.
bool choice_item(std::string_view label, bool selected);
void end_choice();

// The toolkit's hyperlink: the label in the accent text colour, underlined while
// hovered; a click opens the address in the system's browser.
Response hyperlink(std::string_view label, std::string_view url);

// The kit's hint text (body 12, muted, wrapped), reported as a label.
void hint(std::string_view text);

// The body text laid out as a plain label in the colour given, reported as a label.
Response plain_text(std::string_view text, Rgba colour);

// A text in that family, size and letter spacing, broken between words onto as
// many lines as the area's width asks, reported as a label; a word wider than
// the area is cut with "…", and the whole text is then its tooltip.
Response wrapped_text(std::string_view text, FontFamily family, float size, float letter_spacing, Rgba colour);

}  // namespace marovela::ui
