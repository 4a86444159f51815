// What each cell of the apps table shows, decided apart from drawing: the status
// chip's text, tone and hover text, the version text and its ink, the release
// date with its relative time, and the sort marker of a header title. The table
// only paints these, so every row state can be checked without the toolkit. UI
// thread (texts come from the current language); nothing is cached.
#pragma once

#include "ui/app/ui_app.hpp"
#include "ui/kit/palette.hpp"
#include "ui/text/display_texts.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace marovela::ui {

// The facts the status and version labels read of one entry.
AppLabelFacts label_facts(const AppEntry& entry);

// The palette colour of a status tone.
Rgba tone_colour(StatusTone tone, const Palette& palette);

// The app's own accent for the palette's theme, opaque.
Rgba app_theme_accent(const CatalogueEntry& entry, const Palette& palette);

// The status chip: an up-to-date app without a job or kept download reads plainly
// "Installed", so the column stays quiet; otherwise the job or status label.
StatusLabel table_status(const UiApp& app, const AppEntry& entry, AppStatus status);

// "Couldn't check for updates: {f}" while the release check failed.
std::optional<std::string> table_status_hover(const AppEntry& entry);

enum class CellInk : std::uint8_t { Text, Faint, AppAccent };

struct VersionCell {
    std::string text;
    CellInk ink = CellInk::Faint;
    friend bool operator==(const VersionCell&, const VersionCell&) = default;
};

// "1.2.0 → 1.3.0" in the app's colour for an update; the installed version; the
// release's version, faint; else "—", faint.
VersionCell version_cell(const AppEntry& entry, AppStatus status);

struct ReleasedCell {
    std::string text;
    std::optional<std::string> hover;  // how long ago, from `now`
    friend bool operator==(const ReleasedCell&, const ReleasedCell&) = default;
};

// The local date of a dated release with its relative time; else "—".
ReleasedCell released_cell(const AppEntry& entry, std::int64_t now);

// The triangle beside a sortable header title.
struct SortMarker {
    bool shown = false;
    bool down = false;
    bool current = false;  // in accent_text; a hover preview is faint
    friend bool operator==(const SortMarker&, const SortMarker&) = default;
};

// The current column shows its direction; a hovered other column previews the
// direction its click would choose; every other column shows none.
SortMarker sort_marker(const Settings& settings, SortKey column, bool hovered);

// The three corners of the marker whose horizontal centre is x, around the
// vertical centre cy of the cell: base 2 above the centre and tip 3 below it when
// pointing down, the mirror image when pointing up.
struct Triangle {
    float ax, ay, bx, by, cx, cy;
    friend bool operator==(const Triangle&, const Triangle&) = default;
};
Triangle sort_marker_triangle(float x, float centre_y, bool down);

}  // namespace marovela::ui
