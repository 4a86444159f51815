// The content of the details drawer: a tinted header with the app's identity,
// its action button and the buttons to the neighbouring apps, then the sections
// with the description, the features, the screenshot gallery and the release
// facts, in one column or, when the drawer is wide, two. The details overlay owns
// the drawer and calls this once per pass. UI thread, between NewFrame and Render.
#pragma once

#include "native/model/catalogue.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/kit/palette.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::ui {

struct DrawerNeighbours {
    std::optional<std::string> previous;
    std::optional<std::string> next;
};

// A drawer this wide or wider lays its header and sections out side by side.
inline constexpr float kWideDrawer = 900;

// The margin above and below the header in a sheet that tall: 24 from 192
// points up, narrowing with the height to 4 at 92 and below, where the full
// margins and the row of buttons would leave no room for the name under them.
float sheet_header_margin(float sheet_height);

// The width of the header's title column for the header's inner width.
float title_column_width(float width, bool wide);

// The two columns of the wide sections: floor(0.58 (width − 32)) and the rest.
std::pair<float, float> section_columns(float width);

// The description's paragraphs: split at every blank line pair ("\n\n"),
// trimmed, empty pieces skipped.
std::vector<std::string_view> description_paragraphs(std::string_view description);

// "01", "09", "10": a feature's number with at least two digits.
std::string feature_number(std::size_t index);

// Draws the drawer's content. Close, Previous app and Next app change
// app.selected_app; the gallery may change the picture index and the lightbox.
void details_panel(UiApp& app, const AppEntry& entry, const AppDetails& details, const Palette& palette,
                   const DrawerNeighbours& neighbours, bool wide);

}  // namespace marovela::ui
