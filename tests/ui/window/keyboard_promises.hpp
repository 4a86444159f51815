// The keyboard's promises, written down as checks over two looks at the main
// window: one taken before a step (a key, the wheel, a resize, a zoom, a toast,
// a few frames of nothing) and one once the frames after it have settled. Each
// check answers with what broke, in words, or nothing when the promise held.
//
//   arrow      an arrow never moves the ring against its direction: Down never
//              above where it starts, Up never below, Left and Right never to a
//              row above their own (nor back along it); "where it starts" is the
//              ring's control if it shows, else the edge of its view the arrow
//              leaves from
//   act        Space and Enter act only on a control that shows, and on one
//              with the ring that shows (whole, or as much of it as its view can
//              hold) within two presses
//   ends       Home and End take the keyboard's scrolled region to its ends, and
//              so does a page key held until nothing moves; going down, one
//              stops short by what shows the ring's control from its top
//   tab        Tab leaves a ring on a control that shows, wherever the window
//              part with the keyboard has a control it may take
//   scroll     a key scrolls only the regions around the control it moved to (and
//              a page key its own region), and never one the wrong way but to
//              show the ring of a control it moved to that showed whole
//   toast      no toast lies over the ring's control where the window leaves the
//              stack room beside it, and none is drawn outside the window
//   still      nothing moves the ring when no key is pressed, unless its control
//              went away
//   page       PageUp, PageDown, Home and End leave the ring on a control shown
//              whole (one taller than what its view shows: a line of it from
//              its top), or, past a list's last control going down, out of view
//   beside     Left and Right take the control beside the ring's in its row,
//              shown or not, before any other row
//   typing     a text field Tab or Shift+Tab reaches is being edited, so that
//              what is typed goes in
//   landing    the control Tab, Shift+Tab or Ctrl+Tab lands on, and the one a
//              dialog or sheet opened by a key starts on, shows with its ring
//   resize     after a resize or a zoom, the ring stays on the control it
//              showed on while that is drawn, and the control shows in view
//   moves      Up and Down move the ring, or scroll, wherever a control of its
//              window part lies that way
//   every end  Home and End take every scrolled region inside the one the
//              keyboard reads to that end, wherever the ring is
//   end ring   Home and End leave a ring shown whole on the first (last) control
//              of its window part shown whole, a row read left to right
//   field      Up or Down in a one-line text field being edited leaves it, with
//              its text as it was
//   menu ends  in a menu Home and End go to its first and last entries
//
// What an action did is read from the app's state, the fake backend's recorded
// commands, the links opened, the window's requests and the toolkit's open
// menus, never guessed from the ring.
#pragma once

#include "support/fake_backend.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/kit/keyboard/arrows.hpp"
#include "ui/kit/keyboard/reading.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/keyboard/view.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/window/window_control.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace marovela::testing::keyboard_promises {

// One scrolled (or scrollable) window of a frame.
struct Region {
    ImGuiID id = 0;
    ImGuiID parent = 0;  // 0 for a window part
    std::string name;
    ImVec2 scroll;
    ImVec2 scroll_max;
    ImRect view;
    ImRect frame;  // the whole window, shown or not
    // What shows of the view below a table's row of titles, which stays as
    // the rest scrolls and hides what scrolls under it; the view where none.
    ImRect below_titles;
};

// The control with the keyboard, as a frame left it.
struct Ring {
    ImGuiID id = 0;         // the toolkit's keyboard control; 0 for none
    bool drawn = false;     // a record of it was made in the frame
    bool showing = false;   // its record says the ring shows
    std::string label;
    ui::AccessRole role = ui::AccessRole::Label;
    ui::AccessArea area = ui::AccessArea::Main;
    std::optional<bool> selected;
    bool enabled = true;
    bool covered = false;
    ImRect rect;            // the whole control
    ImRect shown;           // what of it shows; empty when nothing
    ImRect view;            // what its window showed around it
    ImGuiID window = 0;     // the window it was drawn in (else the keyboard's window)
    ImGuiID part = 0;       // the window part
    bool in_menu = false;
    float line = 0;         // a line of its window's text, with the spacing after it
    ImRect can_show;        // what can show of its window's view through those around it
    float own_view_height = 0;  // its window's own view, below a table's row of titles, however cut
    float titles = 0;           // the height of that row of titles, where its window is a table's
    bool scrolls_left = false;   // its window can scroll that way, to show what its edge cuts
    bool scrolls_right = false;

    bool shows() const { return shown.GetWidth() > 0 && shown.GetHeight() > 0; }
    // Shown whole, or as much of it as its view can hold, give or take a point.
    bool shows_enough() const {
        return shows() && shown.GetWidth() >= std::min(rect.GetWidth(), view.GetWidth()) - 1 &&
               shown.GetHeight() >= std::min(rect.GetHeight(), view.GetHeight()) - 1;
    }
    // Shown for the keys that place the keyboard: whole, or, where it is
    // taller than what can show of its view, by a line of it at least; across,
    // as much of its width as what can show holds. For the page keys
    // (`from_top`), from its top where it fits its window's own view below a
    // table's titles and only the windows around cut it: a table's row at the
    // main area's end shows its name, not its lower, empty part, as the main
    // area can show its top.
    bool shows_for_keys(bool from_top = false) const {
        if (!shows()) return false;
        // Across: whole, or as wide as what can show, or, wider than that,
        // from its start to the view's far edge; or cut only at a side its
        // window can't scroll towards (a bar laid out past the window's edge).
        const bool cut_left = shown.Min.x > rect.Min.x + 1, cut_right = shown.Max.x < rect.Max.x - 1;
        const bool across = (!cut_left && !cut_right) || shown.GetWidth() >= can_show.GetWidth() - 1 ||
                            (rect.GetWidth() > can_show.GetWidth() && !cut_left &&
                             shown.Max.x >= can_show.Max.x - 1) ||
                            ((!cut_left || !scrolls_left) && (!cut_right || !scrolls_right)) ||
                            // with its ring wider than what can show, from its start
                            (rect.GetWidth() + 2 * (ui::kFocusRingGap + ui::kFocusRingWidth + 1) >
                                 can_show.GetWidth() && !cut_left && shown.Max.x >= can_show.Max.x - 1);
        if (!across) return false;
        if (shown.GetHeight() >= rect.GetHeight() - 1) return true;
        const bool fits_own_view = rect.GetHeight() <= own_view_height + 0.5f;
        return rect.GetHeight() > can_show.GetHeight() + 0.5f &&
               (!from_top || !fits_own_view || shown.Min.y <= rect.Min.y + 1) &&
               shown.GetHeight() >= std::min(line, can_show.GetHeight()) - 1;
    }
};

// What the user's actions change: compared before and after Space or Enter.
struct Effects {
    Settings settings;
    int dialog = -1;  // the open dialog's kind; -1 for none
    std::optional<std::string> sheet;
    bool lightbox = false;
    std::size_t notices = 0;
    std::vector<std::pair<std::string, double>> toasts;  // text and when it expires
    std::size_t commands = 0;                            // asked by the user, not the automatic feed check
    std::size_t links = 0;
    std::size_t window_requests = 0;  // with the host's: a folder picker, quitting
    int popups = 0;
    std::string search;
    std::string search_folder;  // the install dialog's folder
    bool use_other_address = false;
    ImGuiID editing = 0;  // the text field being edited
    std::size_t listed = 0;  // the apps the list shows, each with its controls
};

// Whether anything the user could notice was done between the two, a toast
// that merely expired by `now` aside.
inline bool acted(const Effects& before, const Effects& after, double now) {
    if (!(before.settings == after.settings) || before.dialog != after.dialog || before.sheet != after.sheet ||
        before.lightbox != after.lightbox || before.notices != after.notices || before.commands != after.commands ||
        before.links != after.links || before.window_requests != after.window_requests ||
        before.popups != after.popups || before.search != after.search || before.search_folder != after.search_folder ||
        before.use_other_address != after.use_other_address || before.editing != after.editing)
        return true;
    for (const auto& toast : before.toasts)
        if (toast.second > now && std::find(after.toasts.begin(), after.toasts.end(), toast) == after.toasts.end())
            return true;
    return false;
}

// One look at the window after a frame.
struct Look {
    ImVec2 display;
    double now = 0;
    Ring ring;
    std::vector<Region> regions;
    std::vector<ui::AccessRecord> records;
    std::vector<ImRect> toasts;  // each toast's frame
    ImRect toast_ink;            // all the toast layer drew, shadows aside; empty for none
    ImGuiID keyboard_window = 0;
    ImGuiID keyboard_part = 0;
    ImGuiID reading_region = 0;  // the scrolled region the page keys read, around the keyboard
    ImGuiID reading_down = 0;    // the one Down reads: inside that one where it is at its end
    ImGuiID reading_up = 0;
    bool menu_open = false;
    bool editing_text = false;
    ImGuiID editing = 0;  // the text field being edited
    Effects effects;
    // The controls the keyboard can take, as the frame drew them.
    struct Stop {
        ImGuiID id = 0;
        ImGuiID window = 0;
        ImGuiID part = 0;
        ImRect rect;
        bool text_field = false;
    };
    std::vector<Stop> stops;
    const Stop* stop(ImGuiID id) const {
        for (const Stop& s : stops)
            if (s.id == id) return &s;
        return nullptr;
    }

    const Region* region(ImGuiID id) const {
        for (const Region& r : regions)
            if (r.id == id) return &r;
        return nullptr;
    }
    const ui::AccessRecord* record(ImGuiID id) const {
        for (const ui::AccessRecord& r : records)
            if (r.id == id) return &r;
        return nullptr;
    }
    // Whether the region holds no control at all, drawn or not: the list
    // with no app to show (its last hidden), whose range's cells of apps to
    // come hold none.
    bool holds_no_control(const Region& r) const {
        return r.name.find("##app-list") != std::string::npos && effects.listed == 0;
    }
    // Whether `inner` is `outer` or lies inside it.
    bool within(ImGuiID inner, ImGuiID outer) const {
        for (const Region* r = region(inner); r != nullptr; r = region(r->parent))
            if (r->id == outer) return true;
        return false;
    }
};

inline bool is_menu_window(const ImGuiWindow& window) {
    return (window.Flags & ImGuiWindowFlags_Popup) != 0 && (window.Flags & ImGuiWindowFlags_Modal) == 0;
}

// Takes a look at the window as the frame just drawn left it; the effects are
// the caller's, who knows the fakes.
inline Look look_now(Effects effects) {
    const ImGuiContext& g = *GImGui;
    Look look;
    look.display = g.IO.DisplaySize;
    look.now = g.Time;
    look.effects = std::move(effects);
    for (ImGuiWindow* window : g.Windows) {
        if (!window->Active) continue;
        Region r;
        r.id = window->ID;
        r.parent = window->ParentWindow != nullptr && (window->Flags & ImGuiWindowFlags_ChildWindow) != 0
                       ? window->ParentWindow->ID
                       : 0;
        r.name = window->Name;
        r.scroll = window->Scroll;
        r.scroll_max = window->ScrollMax;
        r.view = window->InnerClipRect;
        r.frame = window->Rect();
        r.below_titles = r.view;
        for (int i = 0; i < g.Tables.GetMapSize(); ++i)
            if (const ImGuiTable* table = GImGui->Tables.TryGetMapData(i);
                table != nullptr && table->InnerWindow == window && table->FreezeRowsCount > 0)
                r.below_titles.Min.y = std::clamp(table->Bg2ClipRectForDrawCmd.Min.y, r.view.Min.y, r.view.Max.y);
        look.regions.push_back(std::move(r));
        if (is_menu_window(*window)) look.menu_open = true;
    }
    const auto records = ui::access_records();
    look.records.assign(records.begin(), records.end());

    const ImGuiWindow* layer = ImGui::FindWindowByName("##toasts");
    if (layer != nullptr && layer->Active) {
        for (const ui::AccessRecord& record : look.records)
            if (record.area_window == layer->ID) look.toasts.emplace_back(record.min, record.max);
        for (const ImRect& toast : look.toasts) {
            if (look.toast_ink.GetWidth() <= 0) look.toast_ink = toast;
            else look.toast_ink.Add(toast);
        }
    }

    const ImGuiWindow* nav = g.NavWindow;
    look.keyboard_window = nav != nullptr ? nav->ID : 0;
    look.keyboard_part = nav != nullptr ? nav->RootWindow->ID : 0;
    look.editing_text = g.ActiveId != 0 && g.InputTextState.ID == g.ActiveId;
    look.editing = look.editing_text ? g.ActiveId : 0;
    for (const ui::KeyboardStop& stop : ui::drawn_stops())
        if (stop.may_take_keyboard())
            look.stops.push_back({stop.id, stop.window->ID, stop.window->RootWindow->ID, stop.rect,
                                  (stop.item_flags & ImGuiItemFlags_Inputable) != 0});
    if (nav != nullptr) {
        if (ImGuiWindow* region = ui::reading_region(*GImGui, g.NavWindow, g.FrameCount)) look.reading_region = region->ID;
        if (ImGuiWindow* region = ui::arrow_region(*GImGui, /*down=*/true)) look.reading_down = region->ID;
        if (ImGuiWindow* region = ui::arrow_region(*GImGui, /*down=*/false)) look.reading_up = region->ID;
    }

    Ring& ring = look.ring;
    ring.id = g.NavId;
    ring.in_menu = nav != nullptr && is_menu_window(*nav->RootWindow);
    if (nav != nullptr) {
        ring.view = nav->InnerClipRect;
        ring.window = nav->ID;
        ring.part = nav->RootWindow->ID;
    }
    if (ring.id == 0) return look;
    if (const ui::KeyboardStop* stop = ui::drawn_stop(ring.id)) {
        // Across, the clip the control was drawn in (a table's cell); down,
        // its window's view: a card clips what it draws to itself, and an
        // arrow leaves from the edge of the list's view, not of the card.
        ring.view = stop->clip;
        ring.view.Min.y = stop->window->InnerClipRect.Min.y;
        ring.view.Max.y = stop->window->InnerClipRect.Max.y;
        ring.window = stop->window->ID;
        ring.part = stop->window->RootWindow->ID;
        ring.line = stop->window->CalcFontSize() + g.Style.ItemSpacing.y;
        ring.scrolls_left = stop->window->Scroll.x > 0.5f;
        ring.scrolls_right = stop->window->Scroll.x < stop->window->ScrollMax.x - 0.5f;
        ring.can_show = ui::view_that_shows(*stop->window);
        ring.own_view_height = stop->window->InnerRect.GetHeight();
        for (int i = 0; i < g.Tables.GetMapSize(); ++i)
            if (const ImGuiTable* table = GImGui->Tables.TryGetMapData(i);
                table != nullptr && table->InnerWindow == stop->window && table->FreezeRowsRequest > 0)
                ring.titles += std::max(0.0f, table->LastFirstRowHeight);
        ring.own_view_height -= ring.titles;
        ring.can_show.Min.x = std::max(ring.can_show.Min.x, stop->clip.Min.x);
        ring.can_show.Max.x = std::max(ring.can_show.Min.x, std::min(ring.can_show.Max.x, stop->clip.Max.x));
    }
    if (const ui::AccessRecord* record = look.record(ring.id)) {
        ring.drawn = true;
        ring.showing = record->focused;
        ring.label = record->label;
        ring.role = record->role;
        ring.area = record->area;
        ring.selected = record->selected;
        ring.enabled = record->enabled;
        ring.covered = record->covered;
        ring.rect = ImRect(record->min, record->max);
        ring.shown = ImRect(record->visible_min, record->visible_max);
    }
    return look;
}

// Where a control drawn in `window` in the second look would have lain in the
// first: moved back by how far each region around it scrolled in between.
inline ImRect as_before(const Look& before, const Look& after, ImGuiID window, ImRect rect) {
    for (const Region* r = after.region(window); r != nullptr; r = after.region(r->parent)) {
        if (const Region* then = before.region(r->id)) {
            const ImVec2 moved(r->scroll.x - then->scroll.x, r->scroll.y - then->scroll.y);
            rect.Translate(moved);
        }
    }
    return rect;
}

inline std::string describe(const ImRect& r) {
    std::ostringstream out;
    out << "(" << r.Min.x << "," << r.Min.y << ")-(" << r.Max.x << "," << r.Max.y << ")";
    return out.str();
}

inline std::string describe(const Ring& ring) {
    if (ring.id == 0) return "no control";
    if (!ring.drawn) return "a control not drawn";
    return "\"" + ring.label + "\" at " + describe(ring.rect) + (ring.shows() ? "" : " (hidden)");
}

// Whether the ring went from one column of controls to another: no part of
// the control it landed on lies level, across, with the one it left.
inline bool across_columns(const Look& before, const Look& after) {
    if (before.ring.id == 0 || after.ring.id == 0 || !after.ring.drawn || !before.ring.shows()) return false;
    const ImRect landed = as_before(before, after, after.ring.window, after.ring.rect);
    return landed.Min.x >= before.ring.rect.Max.x - 1 || landed.Max.x <= before.ring.rect.Min.x + 1;
}

// The arrows. `dir` is the arrow's; `columns` where the part lays its controls
// in columns, Down going on from a column's last to the next one's first.
inline std::optional<std::string> check_arrow(ImGuiDir dir, const Look& before, const Look& after, bool columns) {
    const Ring& from = before.ring;
    const Ring& to = after.ring;
    if (from.id == 0 || to.id == 0 || !to.drawn || from.id == to.id) return std::nullopt;
    if (before.menu_open || after.menu_open || before.editing_text || from.in_menu) return std::nullopt;
    if (from.part != to.part) return std::nullopt;  // a sheet closing hands the keyboard over
    // The control went as the key came (a toast that timed out): the keyboard
    // went to the one standing in for it, wherever that lies.
    if (std::ranges::none_of(after.records, [&](const ui::AccessRecord& r) { return r.id == from.id; }))
        return std::nullopt;
    ImRect landed = as_before(before, after, to.window, to.rect);
    // An arrow entering another scrolled region (Up from a dialog's footer into
    // its body) lands on the control nearest that way, scrolled into view: it
    // lay where the region's view showed it, however far beyond its edge.
    if (const Region* region = before.region(to.window); region != nullptr && to.window != from.window) {
        const float height = landed.GetHeight();
        landed.Min.y = std::clamp(landed.Min.y, region->view.Min.y - height, region->view.Max.y);
        landed.Max.y = landed.Min.y + height;
    }
    const ImVec2 mid = landed.GetCenter();
    std::ostringstream broke;
    // Left and Right keep to the row of the ring's control, shown or not: the
    // control beside it in its row is theirs to take even where the wheel hid
    // both. Up and Down from a control that shows nothing leave from the view.
    const bool sideways = dir == ImGuiDir_Left || dir == ImGuiDir_Right;
    if (from.shows() || (sideways && from.drawn)) {
        const ImRect& start = from.rect;
        // In columns the arrows go on in drawing order from one column to the
        // next, whose controls lie level with none of this one's.
        const bool other_column = columns && (landed.Min.x >= start.Max.x - 1 || landed.Max.x <= start.Min.x + 1);
        switch (dir) {
        case ImGuiDir_Down:
            if (mid.y < start.Min.y - 0.5f && !other_column) broke << "Down went above";
            break;
        case ImGuiDir_Up:
            if (mid.y > start.Max.y + 0.5f && !other_column) broke << "Up went below";
            break;
        case ImGuiDir_Left:
        case ImGuiDir_Right: {
            const bool right = dir == ImGuiDir_Right;
            if (other_column) break;
            // A row above lies wholly above this one's top: a card around
            // the controls of the row beside reaches above it and is no row.
            if (landed.Max.y <= start.Min.y + 0.5f)
                broke << (right ? "Right" : "Left") << " went to a row above";
            else if (mid.y <= start.Max.y && (right ? mid.x < start.Min.x : mid.x > start.Max.x))
                broke << (right ? "Right" : "Left") << " went back along its row";
            break;
        }
        default: break;
        }
        if (broke.tellp() > 0) broke << ": from " << describe(from) << " to " << describe(to) << " (before the scroll "
                                     << describe(landed) << ")";
    } else {
        // The ring's control shows nothing: the arrow leaves from the edge of
        // the view it lay in, and lands in that view or beyond that edge. A
        // view squeezed to nothing (banners taking the whole main area) has no
        // edge to leave from.
        const ImRect& view = from.view;
        if (view.GetWidth() <= 0 || view.GetHeight() <= 0) return std::nullopt;
        const char* name = dir == ImGuiDir_Down ? "Down" : dir == ImGuiDir_Up ? "Up" : dir == ImGuiDir_Left ? "Left" : "Right";
        // A control taller than the view that spans all of it lies in it,
        // wherever its middle is (a check box whose label wraps over more
        // lines than a strip of a sheet's body shows).
        const bool spans = landed.Min.y <= view.Min.y + 0.5f && landed.Max.y >= view.Max.y - 0.5f;
        const bool wrong = spans ? false
                           : dir == ImGuiDir_Down ? mid.y < view.Min.y - 0.5f
                           : dir == ImGuiDir_Up   ? mid.y > view.Max.y + 0.5f
                                                  : mid.y < view.Min.y - 0.5f || mid.y > view.Max.y + 0.5f;
        if (wrong)
            broke << name << " from " << describe(from) << " out of view " << describe(view) << " went to "
                  << describe(to) << " (before the scroll " << describe(landed) << ")";
    }
    if (broke.tellp() == 0) return std::nullopt;
    return broke.str();
}

// Whether Space or Enter must act on the ring's control: it shows enough, may
// take the keyboard, and doing it again would change something (a chosen radio
// button or list item is chosen already).
inline bool must_act(const Ring& ring) {
    if (ring.id == 0 || !ring.drawn || !ring.showing || !ring.enabled || ring.covered) return false;
    // A chosen radio button, view switch or list item is chosen already.
    if (ring.selected.value_or(false) && ring.role != ui::AccessRole::CheckBox) return false;
    return ring.shows_enough();
}

inline std::optional<std::string> check_acted_only_on_shown(const Look& before, const Look& after) {
    if (!acted(before.effects, after.effects, after.now)) return std::nullopt;
    if (before.ring.id != 0 && before.ring.drawn && before.ring.shows()) return std::nullopt;
    return "Space or Enter acted with the ring on " + describe(before.ring);
}

// Tab and Shift+Tab.
inline std::optional<std::string> check_tab(const Look& after) {
    if (after.menu_open) return std::nullopt;
    if (after.ring.id != 0 && after.ring.drawn && after.ring.showing && after.ring.shows()) return std::nullopt;
    for (const ui::AccessRecord& record : after.records)
        if (record.focusable && record.enabled && !record.covered &&
            (after.keyboard_part == 0 || record.area_window == after.keyboard_part))
            return "no ring after Tab (on " + describe(after.ring) + ") with \"" + record.label + "\" to take it";
    return std::nullopt;
}

// Whether a region's scroll by `dy` only showed the ring of the control the
// keyboard moved to, which showed whole before (give or take a point) but with
// its ring past the region's edge (a button at the view's lower edge taken by
// Up from below; a table's row whose ring its titles cut, taken by Down): the
// ring shows whole, with the toolkit's item spacing beyond it at most.
inline bool showed_only_the_ring(const Look& before, const Look& after, const Region& now, float dy) {
    const Ring& to = after.ring;
    const Region* then = before.region(now.id);
    if (to.id == 0 || !to.drawn || to.id == before.ring.id || then == nullptr || !after.within(to.window, now.id))
        return false;
    const ImRect was = as_before(before, after, to.window, to.rect);
    const ImRect& view = then->below_titles;
    if (was.Min.y < view.Min.y - 1 || was.Max.y > view.Max.y + 1) return false;
    const float reach = ui::kFocusRingGap + ui::kFocusRingWidth + 1;
    const float past = std::max(view.Min.y - (was.Min.y - reach), was.Max.y + reach - view.Max.y);
    return past > 0 && std::fabs(dy) <= past + ImGui::GetStyle().ItemSpacing.y + 0.5f;
}

// An arrow that started from a control hidden past the edge it leaves from
// (Up from below the view) took the control that edge cut, or cut its ring
// (the first row below a table's titles), its middle in view: the region
// scrolled back only as far as shows that control whole with its ring.
// Showing the control the arrow moved to whole wins there over the arrow's
// way, since the scroll goes towards where the keyboard was and passes
// nothing unseen.
inline bool showed_a_control_cut_at_the_edge_left(const Look& before, const Look& after, const Region& now, float dy,
                                                  int way) {
    const Ring& from = before.ring;
    const Ring& to = after.ring;
    const Region* then = before.region(now.id);
    if (way == 0 || from.id == 0 || to.id == 0 || !to.drawn || to.id == from.id || then == nullptr ||
        !before.within(from.window, now.id) || !after.within(to.window, now.id))
        return false;
    // A control not drawn lies where its window's view does (a list scrolled
    // out of the main area's view below).
    const Region* from_window = before.region(from.window);
    if (!from.drawn && from_window == nullptr) return false;
    const ImRect left = from.drawn ? from.rect : from_window->view;
    const ImRect was = as_before(before, after, to.window, to.rect);
    const float middle = (was.Min.y + was.Max.y) / 2;
    const float reach = ui::kFocusRingGap + ui::kFocusRingWidth + 1;
    const float spacing = ImGui::GetStyle().ItemSpacing.y + 0.5f;
    const ImRect& view = then->below_titles;
    if (way < 0)
        return left.Min.y >= view.Max.y - 1 && middle <= view.Max.y && was.Max.y + reach > view.Max.y + 1 && dy > 0 &&
               dy <= was.Max.y + reach - view.Max.y + spacing;
    return left.Max.y <= view.Min.y + 1 && middle >= view.Min.y && was.Min.y - reach < view.Min.y - 1 && dy < 0 &&
           -dy <= view.Min.y - (was.Min.y - reach) + spacing;
}

// What showed of the view of the window the ring moved into was shorter than
// the control with its ring (a sheet's body in a small window zoomed far in,
// cut by the sheet around it; a table's view covered by its titles): a region
// around that window scrolled, either way, to make room, no further than
// shows the ring at the edge it scrolled towards, and the control shows whole.
// The sheet scrolls as a whole where it must.
inline bool made_room_around_a_short_view(const Look& before, const Look& after, const Region& now, float dy) {
    const Ring& to = after.ring;
    if (to.id == 0 || !to.drawn || to.window == now.id || !after.within(to.window, now.id)) return false;
    const Region* view_then = before.region(to.window);
    if (view_then == nullptr) return false;
    const float reach = ui::kFocusRingGap + ui::kFocusRingWidth + 1;
    const float ring = to.rect.GetHeight() + 2 * reach;
    if (view_then->below_titles.GetHeight() >= ring - 0.5f || to.shown.GetHeight() < to.rect.GetHeight() - 0.5f)
        return false;
    // The toolkit's item spacing beyond the ring, and a point more for each of
    // the two windows' scrolls, which land on whole points.
    const float slack = ImGui::GetStyle().ItemSpacing.y + 2;
    return dy > 0 ? to.rect.Max.y + reach >= now.view.Max.y - slack : to.rect.Min.y - reach <= now.view.Min.y + slack;
}

// The regions a key scrolled: only the ones around the control the ring is on
// and `own` (the region the key reads: the page keys' region, or the one an
// arrow reads on into where that one is at its end), each the way the key goes (`way`: +1 down,
// -1 up, 0 either); Home and End (`to_end`) take the regions inside `own` to
// that end too, also where the ring stays outside them (nothing of the
// settings' body shows below the sheet's top at 500 %). An arrow leaving a
// region that way may show the rest of it, scrolling it to its end: `left` is
// the window of the control it left and `leaving` the arrow's way (+1 down,
// -1 up).
inline std::optional<std::string> check_scroll(const Look& before, const Look& after, int way, ImGuiID own,
                                               ImGuiID left = 0, int leaving = 0, bool to_end = false) {
    for (const Region& now : after.regions) {
        const Region* then = before.region(now.id);
        if (then == nullptr) continue;
        // A region whose range shrank under it is clamped, not scrolled: as
        // the range shrinks, or as the region is next drawn where it was out
        // of sight then (a list keeps its scroll past its range until then).
        const auto clamped = [](float was, float is, float range_then, float range_now) {
            return (range_now < range_then - 0.5f || was > range_then + 0.5f) && is >= range_now - 0.5f;
        };
        if (clamped(then->scroll.y, now.scroll.y, then->scroll_max.y, now.scroll_max.y)) continue;
        const float dy = now.scroll.y - then->scroll.y;
        const float dx = clamped(then->scroll.x, now.scroll.x, then->scroll_max.x, now.scroll_max.x)
                             ? 0
                             : now.scroll.x - then->scroll.x;
        if (std::fabs(dy) < 0.5f && std::fabs(dx) < 0.5f) continue;
        // A region the ring entered from outside (Up from a dialog's footer
        // into its body) scrolls to show the control nearest the side it came
        // from, whichever way that is from where the region stood.
        const bool entered = after.ring.id != 0 && after.within(after.ring.window, now.id) &&
                             !(before.ring.id != 0 && before.within(before.ring.window, now.id));
        std::ostringstream broke;
        if (way != 0 && dy * static_cast<float>(way) < 0 && !entered && !showed_only_the_ring(before, after, now, dy) &&
            !showed_a_control_cut_at_the_edge_left(before, after, now, dy, way) &&
            !made_room_around_a_short_view(before, after, now, dy))
            broke << now.name << " scrolled " << (dy < 0 ? "up" : "down") << " by " << std::fabs(dy);
        else if (!(after.ring.id != 0 && after.ring.drawn && after.within(after.ring.window, now.id)) &&
                 !(own != 0 && after.within(own, now.id)) &&
                 !(to_end && own != 0 && after.within(now.id, own) &&
                   (way > 0 ? now.scroll.y >= now.scroll_max.y - 0.5f : now.scroll.y <= 0.5f)) &&
                 !(left != 0 && leaving != 0 && dy * static_cast<float>(leaving) > 0 && before.within(left, now.id) &&
                   (leaving > 0 ? now.scroll.y >= now.scroll_max.y - 0.5f : now.scroll.y <= 0.5f)))
            broke << now.name << " scrolled by " << dy << " around neither the ring's control ("
                  << describe(after.ring) << ") nor the region read";
        if (broke.tellp() > 0) return broke.str();
    }
    return std::nullopt;
}

// Whether the region stopped short of its end going down to show the ring's
// control from its top, with its ring, at the region's top edge, or under the
// row of titles of its table there: at its end the region would leave the top
// above its view (a table's row at the end of a main area zoomed far in, its
// name at the row's top).
inline bool stopped_short_for_the_ring(const Look& after, const Region& region) {
    const Ring& ring = after.ring;
    if (ring.id == 0 || !ring.drawn || !after.within(ring.window, region.id) || !ring.shows_for_keys(true) ||
        ring.shown.Min.y > ring.rect.Min.y + 1)
        return false;
    const float rest = region.scroll_max.y - region.scroll.y;
    const float reach = ui::kFocusRingGap + ui::kFocusRingWidth + 1;
    return ring.rect.Min.y - rest < region.view.Min.y - 0.5f &&
           ring.rect.Min.y <= region.view.Min.y + ring.titles + reach + ImGui::GetStyle().ItemSpacing.y + 1;
}

// Home (`end` false) or End, or a page key held: the region read is at that
// end, or, going down, stopped short of it to show the ring's control from
// its top.
inline std::optional<std::string> check_end(const Look& after, ImGuiID region_id, bool end) {
    const Region* region = after.region(region_id);
    if (region == nullptr) return std::nullopt;
    const bool there = end ? region->scroll.y >= region->scroll_max.y - 1 : region->scroll.y <= 1;
    if (there || (end && stopped_short_for_the_ring(after, *region))) return std::nullopt;
    std::ostringstream broke;
    broke << region->name << " stopped at " << region->scroll.y << " of " << region->scroll_max.y << ", not at its "
          << (end ? "end" : "top");
    return broke.str();
}

// The toasts: inside the window, and clear of the ring's control where the
// window has room for the stack above, below or to the left of it.
inline std::optional<std::string> check_toasts(const Look& after) {
    for (const ImRect& toast : after.toasts)
        if (toast.Min.x < -0.5f || toast.Min.y < -0.5f || toast.Max.x > after.display.x + 0.5f ||
            toast.Max.y > after.display.y + 0.5f)
            return "a toast at " + describe(toast) + " is drawn outside the window of " +
                   describe(ImRect(ImVec2(0, 0), after.display));
    const Ring& ring = after.ring;
    if (after.toasts.empty() || ring.id == 0 || !ring.drawn || !ring.showing || !ring.shows()) return std::nullopt;
    bool covered = false;
    for (const ImRect& toast : after.toasts) {
        if (toast.Contains(ring.rect)) return std::nullopt;  // the ring is on a toast
        covered = covered || toast.Overlaps(ring.shown);
    }
    if (!covered) return std::nullopt;
    constexpr float kClearance = 8;
    const float h = after.toast_ink.GetHeight(), w = after.toast_ink.GetWidth();
    const ImRect& r = ring.shown;
    const bool room = r.Min.y - kClearance - h >= 0 || r.Max.y + kClearance + h <= after.display.y ||
                      r.Min.x - kClearance - w >= 0;
    if (!room) return std::nullopt;
    return "a toast at " + describe(after.toast_ink) + " covers the ring's control " + describe(ring);
}

// Whether the control encloses others (a card around its buttons).
inline bool encloses_others(const Look& look, const Look::Stop& held) {
    return std::ranges::any_of(look.stops, [&](const Look::Stop& s) {
        return s.id != held.id && held.rect.Contains(s.rect);
    });
}

// The page keys: the ring rests on a control shown whole (a line of one taller
// than what its view shows), or, going down, out of view on the last control
// of a list scrolled to its end past it (the range's cells of apps to come),
// or where the region read is text and no control shows whole.
inline std::optional<std::string> check_page_landing(const char* key, bool down, const Look& after) {
    const Ring& ring = after.ring;
    if (after.menu_open || ring.id == 0 || !ring.drawn || ring.covered) return std::nullopt;
    if (ring.shows_for_keys(/*from_top=*/true)) return std::nullopt;
    // Every region around it at the key's end, the control cut only at the
    // view's far edge: no scroll that way shows more of it (the toolbar's
    // buttons at 500 % in a main area shorter than its top margin and a
    // button, after Home; a card taller than the list's own view at the
    // list's end, after End). One that fits its window's own view shows from
    // its top all the same (a table's row whose name the main area's end
    // left above its view after End): the regions around can show it.
    bool at_end = true;
    for (const Region* r = after.region(ring.window); r != nullptr; r = after.region(r->parent))
        at_end = at_end && (down ? r->scroll.y >= r->scroll_max.y - 1 : r->scroll.y <= 1);
    const bool from_top = ring.shown.Min.y <= ring.rect.Min.y + 1;
    if (at_end && ring.shows() && (down ? ring.shown.Max.y >= ring.rect.Max.y - 1 : from_top) &&
        (from_top || ring.rect.GetHeight() > ring.own_view_height + 0.5f))
        return std::nullopt;
    if (!ring.shows()) {
        // At that end no control of the part shows whole (a list that ends in
        // cells without a control; the settings' top at 400 %, all heading):
        // the ring rests out of view, as after the wheel.
        const bool none_shows = std::ranges::none_of(after.records, [&](const ui::AccessRecord& r) {
            return r.focusable && r.enabled && !r.covered && r.area_window == after.keyboard_part &&
                   r.visible_max.x - r.visible_min.x >= r.max.x - r.min.x - 1 &&
                   r.visible_max.y - r.visible_min.y >= r.max.y - r.min.y - 1 && r.max.y > r.min.y;
        });
        // Going down, a list that ends without controls (the range's cells of
        // apps to come), shown to its end, rests the ring on its last
        // control, out of view, whatever the main area around it does.
        bool list_at_end = false;
        for (const Region* r = after.region(ring.window); r != nullptr && !list_at_end; r = after.region(r->parent))
            list_at_end = r->scroll_max.y > 0.5f && r->scroll.y >= r->scroll_max.y - 1;
        if ((down && list_at_end) || (at_end && none_shows)) return std::nullopt;
        // Text read page by page may leave the ring out of view, but only
        // where the page shows no control whole to take it.
        if (const Region* read = after.region(after.reading_region); read != nullptr && none_shows)
            if (const ImGuiWindow* w = ImGui::FindWindowByID(read->id); w != nullptr && ui::is_read_as_text(*GImGui, *w))
                return std::nullopt;
        // A view squeezed to nothing (the banners taking the whole main area)
        // shows no control at all.
        if (ring.can_show.GetHeight() <= 0.5f) return std::nullopt;
    }
    return std::string(key) + " left the ring on " + describe(ring) + ", which shows " + describe(ring.shown) +
           " of what its view can show " + describe(ring.can_show);
}

// Left and Right: where a control lies level with the ring's, on that side, in
// its window, the nearest of them (or one inside it or around it: a card and
// its buttons) takes the keyboard, whether the ring's control shows or not.
inline std::optional<std::string> check_beside(bool right, const Look& before, const Look& after) {
    const Ring& from = before.ring;
    if (from.id == 0 || before.menu_open || after.menu_open || before.editing_text || from.in_menu) return std::nullopt;
    const Look::Stop* held = before.stop(from.id);
    if (held == nullptr || after.ring.part != from.part) return std::nullopt;
    if (after.record(from.id) == nullptr) return std::nullopt;  // it went as the key came
    const ImRect& at = held->rect;
    const Look::Stop* nearest = nullptr;
    float nearest_gap = 0;
    for (const Look::Stop& s : before.stops) {
        if (s.id == held->id || s.window != held->window || s.rect.Contains(at)) continue;
        const ImRect& r = s.rect;
        // Not level: cards one above the other share a point of their borders.
        if (r.Min.y >= at.Max.y - 1.5f || r.Max.y <= at.Min.y + 1.5f) continue;
        // Cards side by side share a point of their borders.
        if (right ? r.Min.x < at.Max.x - 1.5f : r.Max.x > at.Min.x + 1.5f) continue;
        const float g = right ? r.Min.x - at.Max.x : at.Min.x - r.Max.x;
        if (nearest == nullptr || g < nearest_gap) nearest = &s, nearest_gap = g;
    }
    if (nearest == nullptr) return std::nullopt;
    const Look::Stop* landed = before.stop(after.ring.id);
    if (landed != nullptr && landed != held) {
        const ImRect& r = landed->rect;
        const bool level = r.Min.y < at.Max.y - 1.5f && r.Max.y > at.Min.y + 1.5f && landed->window == held->window;
        const float g = right ? r.Min.x - at.Max.x : at.Min.x - r.Max.x;
        if (level && g >= -1.5f && (g <= nearest_gap + 0.5f || nearest->rect.Contains(r) || r.Contains(nearest->rect)))
            return std::nullopt;
    }
    const ui::AccessRecord* beside = before.record(nearest->id);
    return std::string(right ? "Right" : "Left") + " from " + describe(from) + " went to " + describe(after.ring) +
           ", not to \"" + (beside != nullptr ? beside->label : std::string("?")) + "\" beside it at " +
           describe(nearest->rect);
}

// A text field the keyboard lands on by Tab is being edited, its caret in it.
inline std::optional<std::string> check_typing(const Look& after) {
    const Look::Stop* field = after.stop(after.ring.id);
    if (after.menu_open || field == nullptr || !field->text_field) return std::nullopt;
    if (after.editing == after.ring.id) return std::nullopt;
    return "Tab landed on the text field " + describe(after.ring) + ", which takes no typing";
}

// The control a key landed the keyboard on shows with its ring, wherever the
// window part with the keyboard has a control it may take.
inline std::optional<std::string> check_landing(const char* how, const Look& after) {
    if (after.menu_open) return std::nullopt;
    const Ring& ring = after.ring;
    if (ring.id != 0 && ring.drawn && ring.showing && (ring.shows_for_keys() || ring.covered)) return std::nullopt;
    if (ring.id != 0 && ring.drawn && ring.can_show.GetHeight() <= 0.5f) return std::nullopt;
    for (const ui::AccessRecord& record : after.records)
        if (record.focusable && record.enabled && !record.covered &&
            (after.keyboard_part == 0 || record.area_window == after.keyboard_part))
            return std::string(how) + " left the ring on " + describe(ring) + (ring.showing ? "" : ", no ring showing") +
                   ", which shows " + describe(ring.shown) + " of " + describe(ring.can_show);
    return std::nullopt;
}

// A resize or a zoom: the ring stays on its control while it is drawn, and a
// control that showed for the keys still does.
inline std::optional<std::string> check_resize(const Look& before, const Look& after) {
    const Ring& was = before.ring;
    if (was.id == 0 || !was.drawn || before.menu_open || after.menu_open) return std::nullopt;
    if (after.record(was.id) == nullptr) return std::nullopt;  // it went
    if (!was.showing || !was.shows_for_keys()) return std::nullopt;
    // The keyboard stays on its control, a card around its buttons too.
    if (after.ring.id != was.id)
        return "the ring's control " + describe(was) + " is still drawn, but the ring went to " + describe(after.ring);
    const Ring& is = after.ring;
    if (is.covered || is.can_show.GetHeight() <= 0.5f) return std::nullopt;
    if (is.shows_for_keys()) return std::nullopt;
    return "the ring's control " + describe(is) + " showed before and now shows " + describe(is.shown) + " of " +
           describe(is.can_show);
}

// Home and End: every region inside the one read, with a range, is at that end.
inline std::optional<std::string> check_every_end(const Look& after, ImGuiID region_id, bool end) {
    if (region_id == 0) return std::nullopt;
    for (const Region& r : after.regions) {
        if (r.id == region_id || r.scroll_max.y <= 0.5f || !after.within(r.id, region_id)) continue;
        const bool there = end ? r.scroll.y >= r.scroll_max.y - 1 : r.scroll.y <= 1;
        if (there) continue;
        std::ostringstream broke;
        broke << r.name << " inside the region read stopped at " << r.scroll.y << " of " << r.scroll_max.y
              << ", not at its " << (end ? "end" : "top") << " (the ring on " << describe(after.ring) << ")";
        return broke.str();
    }
    return std::nullopt;
}

// Whether `a` reads before `b`, top to bottom and a row left to right: two
// controls level with each other, the middle of one within the other's
// height, by their left edges, whatever their tops.
inline bool reads_before(const ImRect& a, const ImRect& b) {
    const auto middle_within = [](const ImRect& r, const ImRect& span) {
        return r.GetCenter().y >= span.Min.y && r.GetCenter().y <= span.Max.y;
    };
    if ((middle_within(a, b) || middle_within(b, a)) && a.Min.x != b.Min.x) return a.Min.x < b.Min.x;
    return a.Min.y != b.Min.y ? a.Min.y < b.Min.y : a.Min.x < b.Min.x;
}

// Home (`end` false) and End: where they moved the ring onto a control shown
// whole, no other control of its window part shown whole reads before it
// (after it, for End): the keys go to the first and last control in view, a
// row's controls read left to right.
inline std::optional<std::string> check_end_landing(bool end, const Look& before, const Look& after) {
    const Ring& ring = after.ring;
    if (ring.id == before.ring.id || after.menu_open || ring.id == 0 || !ring.drawn || ring.covered || !ring.shows_enough()) return std::nullopt;
    const auto whole = [](const ui::AccessRecord& r) {
        return r.max.y > r.min.y && r.visible_max.x - r.visible_min.x >= r.max.x - r.min.x - 1 &&
               r.visible_max.y - r.visible_min.y >= r.max.y - r.min.y - 1;
    };
    for (const ui::AccessRecord& r : after.records) {
        if (r.id == ring.id || !r.focusable || !r.enabled || r.covered || r.area_window != after.keyboard_part ||
            !whole(r) || after.stop(r.id) == nullptr)
            continue;
        const ImRect rect(r.min, r.max);
        if (rect.Contains(ring.rect) || ring.rect.Contains(rect)) continue;  // a card and its buttons
        if (end ? reads_before(ring.rect, rect) : reads_before(rect, ring.rect))
            return std::string(end ? "End" : "Home") + " left the ring on " + describe(ring) + ", with \"" + r.label +
                   "\" at " + describe(rect) + " shown whole " + (end ? "after" : "before") + " it";
    }
    return std::nullopt;
}

// Up and Down: where a control of the ring's window part lies wholly that way
// from the ring's control, the arrow moves the ring or scrolls a region.
inline std::optional<std::string> check_moves(bool down, const Look& before, const Look& after) {
    const Ring& from = before.ring;
    if (from.id == 0 || before.menu_open || after.menu_open || before.editing_text || from.in_menu) return std::nullopt;
    const Look::Stop* held = before.stop(from.id);
    if (held == nullptr || after.ring.id != from.id) return std::nullopt;
    // A card around its buttons is left by the arrows from its edges, which
    // this check doesn't follow (under wine, Up from a card at 400 % below
    // the banner's Dismiss stays).
    if (encloses_others(before, *held)) return std::nullopt;
    // From a control that shows nothing the arrow leaves from the edge of its
    // view, so that Down never goes up.
    ImRect at = held->rect;
    if (!from.shows()) {
        if (from.view.GetHeight() <= 0) return std::nullopt;
        at.Min.y = at.Max.y = down ? from.view.Max.y : from.view.Min.y;
    }
    for (const Region& r : after.regions)
        if (const Region* then = before.region(r.id);
            then != nullptr && (std::fabs(r.scroll.y - then->scroll.y) >= 0.5f || std::fabs(r.scroll.x - then->scroll.x) >= 0.5f))
            return std::nullopt;
    for (const Look::Stop& s : before.stops) {
        if (s.id == held->id || s.part != held->part || s.rect.Contains(held->rect)) continue;
        // A control that shows, where it shows: one scrolled out of a view
        // lies wherever the scroll took it.
        const ui::AccessRecord* record = before.record(s.id);
        if (record == nullptr || record->covered || record->visible_max.y - record->visible_min.y < 1 ||
            record->visible_max.x - record->visible_min.x < 1)
            continue;
        const bool that_way = down ? record->visible_min.y >= at.Max.y - 0.5f : record->visible_max.y <= at.Min.y + 0.5f;
        if (!that_way) continue;
        return std::string(down ? "Down" : "Up") + " from " + describe(from) + " moved nothing, with \"" +
               (record != nullptr ? record->label : std::string("?")) + "\" at " + describe(s.rect) + " that way";
    }
    // A scrolled region of the part that way whose controls its view, cut to
    // nothing by the sheet around it, never drew (the settings' body above
    // their footer at 259 %).
    for (const Region& r : before.regions) {
        if (r.id == held->window || r.scroll_max.y <= 0.5f || !before.within(r.id, held->part) ||
            before.within(held->window, r.id) || r.view.GetHeight() < 1 || before.holds_no_control(r))
            continue;
        // Text read line by line stays where none of its controls shows.
        if (const ImGuiWindow* w = ImGui::FindWindowByID(r.id); w == nullptr || ui::is_read_as_text(*GImGui, *w))
            continue;
        const bool that_way = down ? r.view.Min.y >= at.Max.y - 0.5f : r.view.Max.y <= at.Min.y + 0.5f;
        if (that_way)
            return std::string(down ? "Down" : "Up") + " from " + describe(from) + " moved nothing, with the region " +
                   r.name + " " + describe(r.view) + " that way";
    }
    // A region of the part lying wholly out of sight that way, which a region
    // around it can still scroll towards (the list below the toolbar at 314 %
    // in 720 x 500, the toolbar filling the main area's view): nothing of it
    // was drawn, and the arrow goes on into it.
    for (const Region& r : before.regions) {
        if (r.parent == 0 || r.id == held->window || !before.within(r.id, held->part) ||
            before.within(held->window, r.id) || r.frame.GetHeight() < 1 || before.holds_no_control(r))
            continue;
        if (const ImGuiWindow* w = ImGui::FindWindowByID(r.id); w == nullptr || ui::is_read_as_text(*GImGui, *w))
            continue;
        const bool that_way = down ? r.frame.Min.y >= std::max(at.Max.y, r.view.Max.y) - 0.5f
                                   : r.frame.Max.y <= std::min(at.Min.y, r.view.Min.y) + 0.5f;
        if (!that_way || r.view.GetHeight() >= 1) continue;
        bool scrolls_on = false;
        for (const Region* around = before.region(r.parent); around != nullptr; around = before.region(around->parent))
            scrolls_on = scrolls_on || (down ? around->scroll.y < around->scroll_max.y - 0.5f : around->scroll.y > 0.5f);
        if (scrolls_on)
            return std::string(down ? "Down" : "Up") + " from " + describe(from) + " moved nothing, with the region " +
                   r.name + " at " + describe(r.frame) + " out of sight that way";
    }
    return std::nullopt;
}

// Up or Down in a one-line text field being edited: the editing ends and the
// text stays as typed.
inline std::optional<std::string> check_field_left(bool down, const Look& before, const Look& after) {
    if (!before.editing_text || before.menu_open || after.menu_open) return std::nullopt;
    const char* key = down ? "Down" : "Up";
    if (after.editing == before.editing)
        return std::string(key) + " left the text field " + describe(before.ring) + " being edited";
    if (after.effects.search != before.effects.search || after.effects.search_folder != before.effects.search_folder)
        return std::string(key) + " from the text field " + describe(before.ring) + " changed its text from \"" +
               before.effects.search + before.effects.search_folder + "\" to \"" + after.effects.search +
               after.effects.search_folder + "\"";
    return std::nullopt;
}

// Home (`end` false) and End in an open menu: the ring goes to its first
// (last) entry.
inline std::optional<std::string> check_menu_end(bool end, const Look& before, const Look& after) {
    if (!before.menu_open || !after.menu_open || !before.ring.in_menu || !after.ring.in_menu) return std::nullopt;
    const ui::AccessRecord* entry = nullptr;
    for (const ui::AccessRecord& r : after.records)
        if (r.focusable && r.enabled && r.area_window == after.keyboard_part &&
            (entry == nullptr || (end ? r.min.y > entry->min.y : r.min.y < entry->min.y)))
            entry = &r;
    if (entry == nullptr || entry->id == after.ring.id) return std::nullopt;
    return std::string(end ? "End" : "Home") + " in a menu left the ring on " + describe(after.ring) + ", not on \"" +
           entry->label + "\" at " + describe(ImRect(entry->min, entry->max));
}

}  // namespace marovela::testing::keyboard_promises
