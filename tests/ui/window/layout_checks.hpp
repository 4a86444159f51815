// What a frame of the main window promises about its layout, checked from the
// window's own records (the kit's accessibility records, its drawn lines and
// offered tooltips, the toolkit's windows) once the frame has ended. Each check
// answers with what broke, in words that stay the same from run to run, or
// nothing when the promise held.
//
//   window     every window lies inside the program's window, and every pane
//              inside the part of its parent that scrolls to show it
//   past       no control, text or content reaches past its window but where
//              the window scrolls to show it (up and down always, sideways only
//              where the window has a sideways scroll), nor past the clip the
//              control or text was drawn under within its window (its box: a
//              card, a table's column)
//   overlap    no two controls overlap, but for one inside the other (a card
//              and its buttons), and no text lies over a control it isn't
//              part of
//   cut        a text shortened with "…" offers its whole text as its tooltip
//              and carries it as its accessible name
//   wrap       a text broken over lines breaks where a line may break: between
//              its words, or between Japanese and Chinese characters by the
//              kit's rule (ui/kit/line_breaks.hpp), never inside a word or a
//              number
//   body       a dialog or sheet, as it opens, shows whole at least a line of
//              a text of its body, not only its header and footer (checked by
//              the sweep as a case opens, with body_shows)
#pragma once

#include "ui/kit/line_breaks.hpp"
#include "ui/kit/text_records.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <algorithm>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::testing::layout_checks {

// Sizes are told in whole points and places not at all, so that a message
// reads the same in every run of the same layout, however far it is scrolled.
inline std::string size_words(const ImRect& rect) {
    return std::to_string(std::lround(rect.GetWidth())) + " x " + std::to_string(std::lround(rect.GetHeight()));
}

// How far a rectangle reaches past another on each side, in points; a point
// of slack for the toolkit's rounding.
struct Overhang {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool any() const { return left > 1 || top > 1 || right > 1 || bottom > 1; }
    std::string sides() const {
        std::string s;
        const auto side = [&](float by, const char* name) {
            if (by > 1) s += (s.empty() ? "" : ", ") + std::string(name) + " by " + std::to_string(std::lround(by));
        };
        side(left, "left");
        side(top, "top");
        side(right, "right");
        side(bottom, "bottom");
        return s;
    }
};

inline Overhang overhang(ImVec2 min, ImVec2 max, const ImRect& room) {
    return {room.Min.x - min.x, room.Min.y - min.y, max.x - room.Max.x, max.y - room.Max.y};
}

inline std::string window_name(const ImGuiWindow& window) {
    std::string name = window.Name;
    // A child's name is its parent's path and its own: the last part tells it.
    if (const std::size_t slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    if (const std::size_t hash = name.find("##"); hash != std::string::npos && hash > 0) name = name.substr(0, hash);
    // A child window's name ends in its identity, "_5CA23BCF".
    if (name.size() > 9 && name[name.size() - 9] == '_' &&
        name.find_first_not_of("0123456789ABCDEF", name.size() - 8) == std::string::npos)
        name.resize(name.size() - 9);
    return name;
}

// Windows drawn in the last frame that are part of the program's drawing.
inline bool counts(const ImGuiWindow& window) {
    if (!window.Active || window.Hidden) return false;
    const std::string_view name = window.Name;
    return !name.starts_with("Debug##") && !name.starts_with("##Tooltip");
}

inline bool scrolls_sideways(const ImGuiWindow& window) {
    return (window.Flags & (ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysHorizontalScrollbar)) != 0 &&
           window.ScrollMax.x > 0;
}

// All that the window shows or scrolls to show: its inner rectangle, grown by
// how far it scrolls each way.
// A window without a sideways scroll that the keyboard scrolled sideways all
// the same holds its content where it would lie unscrolled: what reaches past
// its right edge is told once, by what it holds.
inline ImRect scroll_room(const ImGuiWindow& window) {
    ImRect room = window.InnerRect;
    room.Min.y -= window.Scroll.y;
    room.Max.y += window.ScrollMax.y - window.Scroll.y;
    room.Min.x -= window.Scroll.x;
    if (scrolls_sideways(window)) room.Max.x += window.ScrollMax.x - window.Scroll.x;
    else room.Max.x -= window.Scroll.x;
    return room;
}

// The room a thing drawn under `clip` in `window` has: the window's scroll
// room, narrowed on each side where the clip lies inside the window's own
// (a clip of the thing's box).
inline ImRect box_room(const ImGuiWindow& window, ImVec2 clip_min, ImVec2 clip_max) {
    ImRect room = scroll_room(window);
    const ImRect own = window.InnerClipRect;
    if (clip_min.x > own.Min.x + 1) room.Min.x = clip_min.x;
    if (clip_min.y > own.Min.y + 1) room.Min.y = clip_min.y;
    if (clip_max.x < own.Max.x - 1) room.Max.x = clip_max.x;
    if (clip_max.y < own.Max.y - 1) room.Max.y = clip_max.y;
    return room;
}

inline bool is_control(ui::AccessRole role) {
    switch (role) {
    case ui::AccessRole::Link:
    case ui::AccessRole::Button:
    case ui::AccessRole::CheckBox:
    case ui::AccessRole::ComboBox:
    case ui::AccessRole::TextField:
    case ui::AccessRole::Selectable: return true;
    default: return false;
    }
}

inline const char* role_word(ui::AccessRole role) {
    switch (role) {
    case ui::AccessRole::Label: return "text";
    case ui::AccessRole::Link: return "link";
    case ui::AccessRole::Button: return "button";
    case ui::AccessRole::ProgressIndicator: return "progress";
    case ui::AccessRole::Image: return "image";
    case ui::AccessRole::CheckBox: return "check box";
    case ui::AccessRole::ComboBox: return "drop-down";
    case ui::AccessRole::TextField: return "field";
    case ui::AccessRole::Selectable: return "item";
    }
    return "?";
}

inline std::string in_quotes(std::string_view text) {
    constexpr std::size_t kLongest = 60;
    std::string s(text.substr(0, kLongest));
    if (text.size() > kLongest) s += "...";
    return "\"" + s + "\"";
}

// Whether a line of a wrapped text is a run of it that starts and ends where a
// line may break, the blanks it was broken at aside.
inline bool breaks_where_lines_may(std::string_view text, std::string_view line) {
    std::string bare_text, bare_line;
    std::vector<std::size_t> place;  // where each byte of bare_text stands in the text
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] != ' ' && text[i] != '\n') bare_text += text[i], place.push_back(i);
    for (const char c : line)
        if (c != ' ' && c != '\n') bare_line += c;
    if (bare_line.empty()) return true;
    for (std::size_t at = bare_text.find(bare_line); at != std::string::npos; at = bare_text.find(bare_line, at + 1)) {
        const std::size_t begin = place[at], end = place[at + bare_line.size() - 1] + 1;
        if (ui::line_may_break_at(text, begin) && ui::line_may_break_at(text, end)) return true;
    }
    return false;
}

// The faults of the frame just ended, each as "check: what", in the order the
// checks met them.
inline std::vector<std::string> check_frame() {
    std::vector<std::string> faults;
    const ImGuiContext& g = *GImGui;
    const ImRect program(ImVec2(0, 0), g.IO.DisplaySize);

    // window
    for (const ImGuiWindow* window : g.Windows) {
        if (!counts(*window)) continue;
        const bool child = (window->Flags & ImGuiWindowFlags_ChildWindow) != 0 && window->ParentWindow != nullptr;
        const ImRect room = child ? scroll_room(*window->ParentWindow) : program;
        const Overhang past = overhang(window->Rect().Min, window->Rect().Max, room);
        if (past.any())
            faults.push_back("window: " + in_quotes(window_name(*window)) + ", " + size_words(window->Rect()) +
                             ", reaches past " +
                             (child ? "what " + in_quotes(window_name(*window->ParentWindow)) + " scrolls to"
                                    : std::string("the program's window")) +
                             " (" + past.sides() + ")");
        // What the window's items took, which it does not scroll to.
        const ImRect scrolled = scroll_room(*window);
        const ImVec2 content = window->DC.CursorMaxPos;
        if (content.x > scrolled.Max.x + 1)
            faults.push_back("past: what " + in_quotes(window_name(*window)) + " holds reaches " +
                             std::to_string(std::lround(content.x - scrolled.Max.x)) +
                             " past its right edge, which doesn't scroll sideways");
    }

    // past, overlap
    const std::span<const ui::AccessRecord> records = ui::access_records();
    for (const ui::AccessRecord& r : records) {
        const ImGuiWindow* window = ImGui::FindWindowByID(r.window);
        if (window == nullptr || !counts(*window) || r.max.x - r.min.x <= 0 || r.max.y - r.min.y <= 0) continue;
        const Overhang past = overhang(r.min, r.max, box_room(*window, r.clip_min, r.clip_max));
        if (past.any())
            faults.push_back("past: the " + std::string(role_word(r.role)) + " " + in_quotes(r.label) +
                             " reaches past its room in " + in_quotes(window_name(*window)) +
                             " (" + past.sides() + ")");
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        const ui::AccessRecord& a = records[i];
        if (!is_control(a.role) || a.covered) continue;
        for (std::size_t j = i + 1; j < records.size(); ++j) {
            const ui::AccessRecord& b = records[j];
            if (!is_control(b.role) || b.covered || b.window != a.window) continue;
            const ImRect ra(a.min, a.max), rb(b.min, b.max);
            ImRect both = ra;
            both.ClipWithFull(rb);
            if (both.GetWidth() <= 1 || both.GetHeight() <= 1) continue;
            const auto holds = [](const ImRect& outer, const ImRect& inner) {
                return inner.Min.x >= outer.Min.x - 1 && inner.Min.y >= outer.Min.y - 1 &&
                       inner.Max.x <= outer.Max.x + 1 && inner.Max.y <= outer.Max.y + 1;
            };
            if (holds(ra, rb) || holds(rb, ra)) continue;
            faults.push_back("overlap: the " + std::string(role_word(a.role)) + " " + in_quotes(a.label) + " and the " +
                             role_word(b.role) + " " + in_quotes(b.label) + " overlap by " + size_words(both));
        }
    }

    // overlap: a text over a control it isn't part of
    const auto text_over_control = [&](std::string_view text, ImVec2 min, ImVec2 max, ImGuiID window) {
        const ImRect line(min, max);
        for (const ui::AccessRecord& c : records) {
            if (!is_control(c.role) || c.covered || c.window != window) continue;
            const ImRect control(c.min, c.max);
            ImRect both = line;
            both.ClipWithFull(control);
            if (both.GetWidth() <= 1 || both.GetHeight() <= 1) continue;
            const bool part = line.Min.x >= control.Min.x - 1 && line.Min.y >= control.Min.y - 1 &&
                              line.Max.x <= control.Max.x + 1 && line.Max.y <= control.Max.y + 1;
            if (part || c.label.find(text) != std::string::npos) continue;
            faults.push_back("overlap: the text " + in_quotes(text) + " and the " + role_word(c.role) + " " +
                             in_quotes(c.label) + " overlap by " + size_words(both));
        }
    };
    for (const ui::DrawnLine& line : ui::drawn_lines())
        if (line.ink_max.x > line.ink_min.x) text_over_control(line.line, line.ink_min, line.ink_max, line.window);

    // past, cut, wrap: the texts
    for (const ui::DrawnLine& line : ui::drawn_lines()) {
        const ImGuiWindow* window = ImGui::FindWindowByID(line.window);
        if (window != nullptr && counts(*window) && line.ink_max.x > line.ink_min.x) {
            const Overhang past = overhang(line.ink_min, line.ink_max, box_room(*window, line.clip_min, line.clip_max));
            if (past.any())
                faults.push_back("past: the text " + in_quotes(line.line) + " reaches past its room in " + in_quotes(window_name(*window)) + " (" + past.sides() +
                                 ")");
        }
        if (line.fit == ui::TextFit::Cut) {
            bool tooltip = false;
            // A link's tooltip goes on with its address.
            for (const ui::OfferedTooltip& t : ui::offered_tooltips())
                tooltip = tooltip || t.text == line.text || t.text.starts_with(line.text + "\n");
            bool named = false;
            for (const ui::AccessRecord& r : records)
                named = named || r.label == line.text || r.label == line.text + " \u2197";
            if (!tooltip || !named)
                faults.push_back("cut: the text " + in_quotes(line.text) + ", shortened to " + in_quotes(line.line) + ", " +
                                 (!tooltip && !named ? "neither offers it as its tooltip nor carries it as its name"
                                  : !tooltip         ? "doesn't offer it as its tooltip"
                                                     : "doesn't carry it as its name"));
        }
        if (line.fit == ui::TextFit::Wrapped && line.line != line.text && !breaks_where_lines_may(line.text, line.line))
            faults.push_back("wrap: the text " + in_quotes(line.text) + " breaks inside a word, in the line " +
                             in_quotes(line.line));
    }
    return faults;
}

// What a text of a pane shows: its box clipped by its window's view and the
// views of the windows around it, and by the program's window.
inline ImRect shown_part(const ui::AccessRecord& r) {
    ImRect shown(r.min, r.max);
    for (const ImGuiWindow* w = ImGui::FindWindowByID(r.window); w != nullptr;
         w = (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? w->ParentWindow : nullptr)
        shown.ClipWithFull(w->InnerClipRect);
    shown.ClipWithFull(ImRect(ImVec2(0, 0), GImGui->IO.DisplaySize));
    return shown;
}

// The height of a line of a dialog's body text, at the least: a line shows
// whole where this much of its text shows, or all of a shorter text.
constexpr float kBodyLineHeight = 14;

// Whether the open dialog or sheet shows at least a line of its body whole.
// Its header is its first text and the texts set under it in the same column
// (the title and its subtitle or date); its footer holds only controls, whose
// words are not texts of the body. A dialog or sheet without a text besides
// its header passes. Nothing when it shows one, else what it shows instead.
inline std::optional<std::string> body_shows() {
    const std::span<const ui::AccessRecord> records = ui::access_records();
    const ui::AccessRecord* title = nullptr;
    ImRect header;
    bool has_body = false;
    for (const ui::AccessRecord& r : records) {
        if ((r.area != ui::AccessArea::Dialog && r.area != ui::AccessArea::Sheet) || r.role != ui::AccessRole::Label ||
            r.max.x - r.min.x <= 0 || r.max.y - r.min.y <= 0)
            continue;
        if (title == nullptr) {
            title = &r;
            header = ImRect(r.min, r.max);
            continue;
        }
        // A text starting where the header's column starts, right under it.
        if (std::fabs(r.min.x - header.Min.x) <= 1 && r.min.y >= header.Max.y - 1 && r.min.y <= header.Max.y + 8) {
            header.Add(ImRect(r.min, r.max));
            continue;
        }
        has_body = true;
        const ImRect shown = shown_part(r);
        const float line = std::min(r.max.y - r.min.y, kBodyLineHeight);
        if (shown.GetWidth() >= r.max.x - r.min.x - 1 && shown.GetHeight() >= line - 1) return std::nullopt;
    }
    if (!has_body) return std::nullopt;
    return std::string("body: as the ") + (title->area == ui::AccessArea::Dialog ? "dialog" : "sheet") +
           " opens, it shows no line of its body whole, only its header " + in_quotes(title->label) +
           " and its footer";
}

}  // namespace marovela::testing::layout_checks
