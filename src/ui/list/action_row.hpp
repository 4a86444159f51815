// What an app's action button shows, decided apart from drawing: which row (job
// progress, resume, status or download link), each widget's translated label,
// hover text and width, and what a click does. The drawing code only follows this
// description, so every state and threshold can be checked without the toolkit.
// UI thread (labels come from the current language); nothing is cached.
#pragma once

#include "ui/app/ui_app.hpp"

#include "native/model/app_status.hpp"
#include "native/model/asset_choice.hpp"

#include <optional>
#include <span>
#include <string>

namespace marovela::ui {

// The side of the square icon buttons and of the "…" button that share the row.
inline constexpr float kActionSquare = 34.0f;

struct ActionWidths {
    float main = 0;    // the main button, inactive label, download button and plain bars
    float resume = 0;  // the Resume button
    float bar = 0;     // the bar of a download, which shares its row with two buttons
    friend bool operator==(const ActionWidths&, const ActionWidths&) = default;
};

// The widths for a row `avail` wide whose widgets are `spacing` apart: each
// takes what the row leaves it, down to a square.
ActionWidths action_widths(float avail, float spacing);
// The narrowest row whose widgets, `spacing` apart, all fit in it at the widths
// action_widths gives: in a narrower one they reach past its end.
float narrowest_action_row(float spacing);

enum class ActionRowKind : std::uint8_t { Job, Resume, Status, Download };

// What the main widget of the row is.
enum class ActionWidget : std::uint8_t {
    Progress,  // a progress bar in the app's accent colour
    Button,    // a primary button
    Inactive,  // a secondary button in a disabled scope
};

// What a click on the main widget does.
enum class ActionClick : std::uint8_t {
    None,
    RequestInstall,  // install, update, retry or resume
    Launch,          // open the app, counting the launch
    OpenLink,        // open `link` in the system browser
};

struct ActionRow {
    ActionRowKind kind = ActionRowKind::Status;
    ActionWidget widget = ActionWidget::Inactive;
    std::string label;
    std::string hover;  // empty: none
    float width = 0;
    ActionClick click = ActionClick::None;
    std::string link;                // ActionClick::OpenLink
    std::optional<float> fraction;   // a determinate bar's share done; none sweeps
    bool pause_button = false;       // submits Pause
    std::optional<std::string> cancel_button;  // its hover text; it submits Cancel
    bool menu_button = false;        // the "…" button ends the row
};

// The least width that holds this row's widgets, `spacing` apart, each a square
// (the main one no narrower).
float least_action_row(const ActionRow& row, float spacing);

// The file of the entry's release for this computer in one of `kinds` (tried in
// order); none while the system is unknown or the release is not a Release.
std::optional<MatchedAsset> download_for_here(const UiApp& app, const AppEntry& entry,
                                              std::span<const PackageKind> kinds);

// The row for the entry in `status`, as the caller computed that status.
ActionRow action_row(const UiApp& app, const AppEntry& entry, AppStatus status, float avail, float spacing);

}  // namespace marovela::ui
