// The screenshot gallery of the details drawer: one large picture that opens the
// lightbox, arrows and a position caption when there are several, and a strip
// of thumbnails; the placeholder for a picture not (yet) loaded, shared with the
// lightbox, and the lightbox's close button. UI thread, between NewFrame and Render.
#pragma once

#include "native/model/catalogue.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/kit/palette.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marovela::ui {

// Draws nothing and takes no space when the details list no pictures. May set
// app.picture_index (always to a position inside the list) and app.lightbox_open.
void picture_gallery(UiApp& app, const AppDetails& details, const Palette& palette, Rgba app_colour);

// The box shown in place of a missing picture: "Loading pictures…", or with an
// error the sentence that offers a retry and the error as hover text. The
// lightbox style paints it in white tints for the dark backdrop.
void picture_placeholder(ImVec2 min, ImVec2 max, std::string_view id, const std::optional<std::string>& error,
                         Rgba fill, Rgba text_colour, bool lightbox_style);

// The lightbox's "Close (Esc)" button at the layout cursor of the current area.
Response lightbox_close_button();

// Draws the picture at `address` fitted into the box, keeping its shape. Returns
// the rectangle it took, or none when it can't be shown (it doesn't decode).
struct PictureRect {
    ImVec2 min;
    ImVec2 max;
};
std::optional<PictureRect> draw_picture(std::string_view address, std::span<const std::uint8_t> bytes, ImVec2 min,
                                        ImVec2 max);

}  // namespace marovela::ui
