// The frame's records turned into what accessibility clients see.
#include "launcher/shell/access_snapshot.hpp"

#include "ui/i18n/lookup.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace marovela {
namespace {

using platform::AccessAreaKind;
using platform::AccessControl;

AccessControl control_of(ui::AccessRole role) {
    switch (role) {
    case ui::AccessRole::Label: return AccessControl::Text;
    case ui::AccessRole::Link: return AccessControl::Hyperlink;
    case ui::AccessRole::Button: return AccessControl::Button;
    case ui::AccessRole::ProgressIndicator: return AccessControl::ProgressBar;
    case ui::AccessRole::Image: return AccessControl::Image;
    case ui::AccessRole::CheckBox: return AccessControl::CheckBox;
    case ui::AccessRole::ComboBox: return AccessControl::ComboBox;
    case ui::AccessRole::TextField: return AccessControl::Edit;
    case ui::AccessRole::Selectable: return AccessControl::ListItem;
    }
    // Reached only by a value outside the listed roles, which is then shown as plain text.
    return AccessControl::Text;
}

AccessAreaKind kind_of(ui::AccessArea area) {
    switch (area) {
    case ui::AccessArea::TopBar: return AccessAreaKind::TopBar;
    case ui::AccessArea::Main: return AccessAreaKind::Main;
    case ui::AccessArea::StatusBar: return AccessAreaKind::StatusBar;
    case ui::AccessArea::Dialog: return AccessAreaKind::Dialog;
    case ui::AccessArea::Sheet: return AccessAreaKind::Sheet;
    case ui::AccessArea::Menu: return AccessAreaKind::Menu;
    }
    return AccessAreaKind::Main;
}

// area_id and area_index both rely on this answer: a fixed area ignores the toolkit window, so
// records from several windows drawn into it meet in one area with one identity.
bool is_fixed(ui::AccessArea area) {
    return area == ui::AccessArea::TopBar || area == ui::AccessArea::Main || area == ui::AccessArea::StatusBar;
}

// Area identities lie above the toolkit's 32-bit ones of the controls; the
// three fixed areas are known by their kind alone, what opens over them also
// by its toolkit window.
std::uint64_t area_id(ui::AccessArea area, ImGuiID window) {
    // Adding one keeps the upper half from being zero, even for an enumerator of value 0. For that
    // one, a fixed area gets 1 << 32 = 4294967296, just above the largest 32-bit control identity.
    const std::uint64_t kind = static_cast<std::uint64_t>(area) + 1;
    return kind << 32 | (is_fixed(area) ? 0 : window);
}

// A dialog or sheet goes by its title, the first text drawn in it.
std::string area_name(ui::AccessArea area, ImGuiID window, std::span<const ui::AccessRecord> records) {
    switch (area) {
    case ui::AccessArea::TopBar: return std::string(i18n::t("Top bar"));
    case ui::AccessArea::Main: return std::string(i18n::t("Main area"));
    case ui::AccessArea::StatusBar: return std::string(i18n::t("Status bar"));
    case ui::AccessArea::Menu: return std::string(i18n::t("Menu"));
    case ui::AccessArea::Dialog:
    case ui::AccessArea::Sheet: break;
    }
    // Matching the window as well as the area keeps two open dialogs from taking each other's
    // title. Labels that name a control are passed over, and if no text is left the generic name
    // below is used.
    for (const ui::AccessRecord& record : records)
        if (record.area == area && record.area_window == window && record.role == ui::AccessRole::Label &&
            !record.names_control && !record.label.empty())
            return record.label;
    return std::string(area == ui::AccessArea::Dialog ? i18n::t("Dialog") : i18n::t("Details"));
}

platform::AccessRect scaled(ImVec2 min, ImVec2 max, float scale) {
    // An empty or inverted rectangle becomes the default one instead of scaled edges in the wrong
    // order. Otherwise each edge is multiplied: (10, 20) to (110, 60) at scale 1.5 gives 15, 30,
    // 165, 90.
    if (max.x <= min.x || max.y <= min.y) return {};
    return {min.x * scale, min.y * scale, max.x * scale, max.y * scale};
}

platform::AccessElement element_of(const ui::AccessRecord& record, std::size_t area, float scale) {
    platform::AccessElement element;
    element.id = record.id;
    element.area = area;
    element.control = control_of(record.role);
    element.name = record.label;
    // The full bounds are scaled directly, not through scaled(), so an element without width or
    // height keeps its position; only the visible part collapses to the default rectangle.
    element.left = record.min.x * scale;
    element.top = record.min.y * scale;
    element.right = record.max.x * scale;
    element.bottom = record.max.y * scale;
    element.visible = scaled(record.visible_min, record.visible_max, scale);
    element.enabled = record.enabled;
    element.covered = record.covered;
    element.focusable = record.focusable;
    element.focused = record.focused;
    // A check box always reports a toggle state, off when the record carries none. Other roles
    // report a selection only when the record has one, so a plain button is not presented as
    // unselected.
    if (record.role == ui::AccessRole::CheckBox)
        element.toggled = record.selected.value_or(false);
    else if (record.selected)
        element.selected = record.selected;
    element.value = record.value;
    element.expanded = record.expanded;
    if (record.progress)
        element.range = *record.progress;
    return element;
}

}  // namespace

platform::AccessSnapshot access_snapshot(std::span<const ui::AccessRecord> records, float scale) {
    platform::AccessSnapshot snapshot;
    struct Area {
        ui::AccessArea area;
        ImGuiID window;
        platform::AccessRect bounds;
        bool covers_window = false;
        std::vector<ImGuiID> windows;  // the toolkit windows whose rectangles make up the bounds
    };
    // The three fixed areas come first and exist even when no record belongs to them, so indexes 0
    // to 2 are the same in each snapshot.
    std::vector<Area> areas = {{ui::AccessArea::TopBar, 0, {}}, {ui::AccessArea::Main, 0, {}},
                               {ui::AccessArea::StatusBar, 0, {}}};
    auto area_index = [&](const ui::AccessRecord& record) {
        const ImGuiID window = is_fixed(record.area) ? 0 : record.area_window;
        const auto found = std::find_if(areas.begin(), areas.end(),
                                        [&](const Area& a) { return a.area == record.area && a.window == window; });
        if (found != areas.end())
            return static_cast<std::size_t>(found - areas.begin());
        // An index is returned and not a reference, because a later push_back may move the
        // vector's contents.
        areas.push_back({record.area, window, {}});
        return areas.size() - 1;
    };
    // An area covers what its windows cover: one for a dialog, sheet or menu,
    // and for a fixed area every window drawn into it.
    auto take_bounds = [&](Area& area, const ui::AccessRecord& record) {
        // The flag is merged before the early return below, so one record that sets it is enough,
        // even if its window has been seen already.
        area.covers_window = area.covers_window || record.area_covers_window;
        // Each toolkit window counts once, with the rectangle of its first record in this area.
        if (std::find(area.windows.begin(), area.windows.end(), record.area_window) != area.windows.end())
            return;
        area.windows.push_back(record.area_window);
        const platform::AccessRect bounds = scaled(record.area_min, record.area_max, scale);
        // An empty rectangle must not join the union, as its zero edges would pull the area's
        // corner towards the origin.
        if (bounds.empty())
            return;
        if (area.bounds.empty()) {
            area.bounds = bounds;
            return;
        }
        // The bounds grow to the smallest rectangle around both: (0, 0, 800, 40) joined with (700,
        // 0, 900, 60) becomes (0, 0, 900, 60).
        area.bounds.left = std::min(area.bounds.left, bounds.left);
        area.bounds.top = std::min(area.bounds.top, bounds.top);
        area.bounds.right = std::max(area.bounds.right, bounds.right);
        area.bounds.bottom = std::max(area.bounds.bottom, bounds.bottom);
    };
    std::vector<std::vector<platform::AccessElement>> by_area(3);
    for (const ui::AccessRecord& record : records) {
        const std::size_t index = area_index(record);
        // The bounds are taken before the skip below, so a window that holds nothing but control
        // labels still counts towards its area.
        take_bounds(areas[index], record);
        // A text drawn as a control's own label is met as that control's name.
        if (record.names_control)
            continue;
        // areas may have grown by more than one since the last resize, because skipped labels can
        // open an area too; resizing to its full size makes index valid, and lists already filled
        // are kept.
        by_area.resize(areas.size());
        by_area[index].push_back(element_of(record, index, scale));
    }
    // Areas are added in the order of their indexes, so the area number stored in each element is
    // also its position in snapshot.areas.
    for (const Area& area : areas)
        snapshot.areas.push_back({area_id(area.area, area.window), kind_of(area.area),
                                  area_name(area.area, area.window, records), area.bounds, area.covers_window});
    // Elements come out grouped by area, in record order within each. Records from the top bar,
    // main area and top bar again become two top bar elements followed by the main one.
    for (std::vector<platform::AccessElement>& elements : by_area)
        for (platform::AccessElement& element : elements)
            snapshot.elements.push_back(std::move(element));
    return snapshot;
}

}  // namespace marovela
