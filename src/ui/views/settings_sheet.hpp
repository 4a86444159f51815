// The settings window: a tinted header with the brand mark, the title and the
// version line; a scrolling body with the sections in two columns from a sheet
// width of 760, else in one; a footer with "Quit Marovela Launcher" and "Done".
// Every control writes its Settings field in the frame it changes: there is no
// apply step and no cancel, and "Done" only closes the window. The dialog host
// draws the sheet in its modal with no inner margin. UI thread only.
#pragma once

#include "ui/app/host_services.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/kit/palette.hpp"

#include <imgui.h>

#include <functional>
#include <string_view>

namespace marovela::ui {

inline constexpr float kTwoColumnWidth = 760;

// The sheet's geometry for a window content size; `quit_width` and `done_width`
// are the widths of the footer's buttons, `spacing` the style's item spacing.
struct SettingsLayout {
    float width = 0;       // min(max(w - margin, 1), 1000), the margin 64 narrowing to 16 below 304
    float min_height = 0;  // min(max(h - margin, 1), 820), the margin 48 narrowing to 16 below 288
    bool two_columns = false;
    bool stacked_footer = false;
    float footer_height = 0;  // the estimate the body's height is taken from
    float body_padding = 24;  // the header's, body's and footer's, narrowing to 8 in a sheet under 240 wide
};
SettingsLayout settings_layout(ImVec2 content, float quit_width, float done_width, bool installs_apps,
                               ImVec2 spacing);

// Draws the sheet; true in the frame in which "Done" was clicked.
bool settings_sheet(UiApp& app, HostServices& host);

// The dialog host's body for dialogs::Settings: the sheet, closing on "Done".
void settings_dialog_body(bool& close, UiApp& app, HostServices& host);

// The frame of every section: a 1-point hairline outline with 14 points of margin
// left and right and 12 at the top and bottom, the title as a faint mono caption,
// 8 points of space, the rows; then 14 points of space after the card.
void section_card(std::string_view title, const Palette& palette, const std::function<void()>& rows);

// Limits the layout of the current window to [left, right] until destroyed, so
// that available widths, wrapping and rows keep inside a column or a margin.
class AreaLimits {
public:
    AreaLimits(float left, float right);
    ~AreaLimits();
    AreaLimits(const AreaLimits&) = delete;
    AreaLimits& operator=(const AreaLimits&) = delete;

private:
    float m_work_min;
    float m_work_max;
    float m_content_min;
    float m_content_max;
    float m_indent;
};

}  // namespace marovela::ui
