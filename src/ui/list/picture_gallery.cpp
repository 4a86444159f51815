// The gallery, its thumbnails and the picture placeholder.
#include "ui/list/picture_gallery.hpp"

#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/pointer_shape.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/picture_textures.hpp"
#include "ui/list/pictures.hpp"

#include <algorithm>
#include <cfloat>

namespace marovela::ui {
namespace {

using i18n::t;

// Draws the large picture first, lays the arrows over it, then adds the caption and the thumbnail
// strip below. The selection lives in app.picture_index: picture_gallery and thumbnails read it
// through current_picture, and the arrows and thumbnails write it. The large picture is chosen
// before any click is handled, so a new selection reaches it on the next pass. Pixels come from
// loaded_picture and go through draw_picture; where that yields nothing, a placeholder or a plain
// fill takes the same box, so the layout does not jump.
constexpr float kShape = 0.625f;  // 16:10
constexpr float kArrow = 36;

// A border of `width` whole pixels inside the rectangle's edge, a hairline each.
void border_inside(ImDrawList* draw, ImVec2 min, ImVec2 max, Rgba colour, int width) {
    for (int i = 0; i < width; ++i) {
        const auto inset = static_cast<float>(i);
        hairline_rect(draw, ImVec2(min.x + inset, min.y + inset), ImVec2(max.x - inset, max.y - inset), colour);
    }
}

std::string placeholder_message(const std::optional<std::string>& error) {
    return std::string(error ? t("Pictures couldn't be loaded. Reopen this page to try again.")
                             : t("Loading pictures…"));
}

// Only paints; the pointer is handled by sense_placeholder, so that the gallery can put its arrows
// between the two. The lightbox style ignores both colours passed in.
void paint_placeholder(ImVec2 min, ImVec2 max, const std::string& message, Rgba fill, Rgba text_colour,
                       bool lightbox_style) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(min, max, to_packed(lightbox_style ? Rgba{14, 14, 14, 14} : fill));
    ImFont* font = font_for(FontFamily::Proportional, 13.5f);
    // Leaves 16 pixels at either side. The floor of 1 matters in a very narrow box, because ImGui
    // takes a wrap width of 0 or less as no wrapping. Measuring and drawing must use the same
    // width, or the text would not be centred.
    const float wrap = std::max(max.x - min.x - 32, 1.0f);
    const ImVec2 size = font->CalcTextSizeA(13.5f, FLT_MAX, wrap, message.c_str());
    const ImVec2 at((min.x + max.x - size.x) * 0.5f, (min.y + max.y - size.y) * 0.5f);
    draw->AddText(font, 13.5f, at, to_packed(lightbox_style ? Rgba{190, 190, 190, 190} : text_colour),
                  message.c_str(), nullptr, wrap);
}

// Reports the same sentence that was painted; the error's own text appears only in the tooltip.
void sense_placeholder(ImVec2 min, ImVec2 max, std::string_view id, const std::optional<std::string>& error,
                       const std::string& message) {
    const Response r = interact(min, max, widget_id("picture-placeholder", id), Sense::Hover);
    report_access(AccessRole::Label, message, r);
    if (error) tooltip_on_hover(r, *error);
}

void thumbnails(UiApp& app, const AppDetails& details, const Palette& palette, Rgba app_colour, float width) {
    const std::size_t n = details.pictures.size();
    const float w = thumbnail_width(width, n);
    const ImVec2 size(w, w * kShape);
    // Fixed before the loop, so a click on a thumbnail moves the highlight on the next pass and
    // two thumbnails are not marked in one.
    const std::size_t current = current_picture(app.picture_index, n);
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, ImGui::GetStyle().ItemSpacing.y));
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) ImGui::SameLine();
        const std::string_view name = details.pictures[i];
        // The corner is read before `allocate` claims the space, because the picture is painted at
        // this place first and the veil and border go on top of it.
        const ImVec2 min = ImGui::GetCursorScreenPos();
        const ImVec2 max(min.x + size.x, min.y + size.y);
        ImDrawList* draw = ImGui::GetWindowDrawList();
        bool drawn = false;
        if (const std::optional<LoadedPicture> loaded = loaded_picture(app, details.id, name))
            drawn = draw_picture(loaded->address, *loaded->bytes, min, max).has_value();
        // Covers both a picture that is not loaded and one that is loaded but yields no texture.
        if (!drawn) draw->AddRectFilled(min, max, to_packed(palette.surface));
        const Response r = allocate(size, widget_id("thumbnail", name), Sense::Click);
        if (i == current) {
            border_inside(draw, min, max, app_colour, 2);
        } else {
            // Thumbnails other than the current one are veiled with the window's colour, more
            // thinly under the pointer (0.25 against 0.55), so the current one stands out.
            draw->AddRectFilled(min, max, to_packed(fade(palette.window_fill, r.hovered ? 0.25f : 0.55f)));
            border_inside(draw, min, max, palette.hairline, 1);
        }
        hand_cursor_on_hover(r);
        report_access(AccessRole::Button, name, r);
        if (r.clicked) app.picture_index = i;
    }
    ImGui::PopStyleVar();
}

}  // namespace

// The rectangle returned is usually smaller than the box in one direction; callers use it to keep
// borders and clicks on the picture itself.
std::optional<PictureRect> draw_picture(std::string_view address, std::span<const std::uint8_t> bytes, ImVec2 min,
                                        ImVec2 max) {
    const std::optional<PictureTexture> texture = picture_texture(address, bytes);
    if (!texture) return std::nullopt;
    PictureRect rect;
    fit_picture(texture->size, min, max, rect.min, rect.max);
    ImGui::GetWindowDrawList()->AddImage(texture->texture, rect.min, rect.max);
    return rect;
}

// Paints and senses in one go, for a caller that has nothing to lay over the box.
void picture_placeholder(ImVec2 min, ImVec2 max, std::string_view id, const std::optional<std::string>& error,
                         Rgba fill, Rgba text_colour, bool lightbox_style) {
    const std::string message = placeholder_message(error);
    paint_placeholder(min, max, message, fill, text_colour, lightbox_style);
    sense_placeholder(min, max, id, error, message);
}

Response lightbox_close_button() { return small_button(/*cancel=*/true, t("Close (Esc)")); }

void picture_gallery(UiApp& app, const AppDetails& details, const Palette& palette, Rgba app_colour) {
    const std::size_t n = details.pictures.size();
    if (n == 0) return;
    const std::size_t index = current_picture(app.picture_index, n);
    const std::string_view name = details.pictures[index];
    const float width = available_width();
    const ImVec2 min = ImGui::GetCursorScreenPos();
    // The box keeps 16:10 whatever the picture's shape: a width of 400 gives a height of 250.
    const ImVec2 max(min.x + width, min.y + width * kShape);
    ImDrawList* draw = ImGui::GetWindowDrawList();

    // Painted first, sensed last: the arrows over the picture take the pointer first.
    const std::optional<LoadedPicture> loaded = loaded_picture(app, details.id, name);
    std::optional<PictureRect> shown;
    if (loaded) shown = draw_picture(loaded->address, *loaded->bytes, min, max);
    // The error is looked up only without a loaded picture; an empty one means the message says it
    // is still loading.
    const std::optional<std::string> error = loaded ? std::nullopt : picture_error(app, details.id, name);
    const std::string message = placeholder_message(error);
    if (!loaded) paint_placeholder(min, max, message, palette.surface, palette.text_faint, false);
    // Loaded bytes that give no texture leave a plain box without a message, and it gets no click
    // area below.
    if (loaded && !shown) draw->AddRectFilled(min, max, to_packed(palette.surface));
    // The border follows the picture's own edges when one was drawn, otherwise the whole box.
    const PictureRect frame = shown.value_or(PictureRect{min, max});
    border_inside(draw, frame.min, frame.max, palette.hairline, 1);

    if (n >= 2) {
        // Centres the arrows vertically: in a box from 0 to 250 they start at 125 − 18 = 107.
        const float top = (min.y + max.y) * 0.5f - kArrow * 0.5f;
        if (picture_nav_button(ImVec2(min.x + 10, top), ImVec2(min.x + 10 + kArrow, top + kArrow), "gallery-prev",
                               true, t("Previous picture (←)"), palette)
                .clicked)
            app.picture_index = previous_picture(app.picture_index, n);
        if (picture_nav_button(ImVec2(max.x - 10 - kArrow, top), ImVec2(max.x - 10, top + kArrow), "gallery-next",
                               false, t("Next picture (→)"), palette)
                .clicked)
            app.picture_index = next_picture(app.picture_index, n);
    }

    if (loaded && shown) {
        // Only the picture's own rectangle takes the click, not the empty bars a narrower or
        // flatter shape leaves in the box.
        const Response r = interact(shown->min, shown->max, widget_id("gallery-picture", name), Sense::Click);
        // The magnifying glass says what a click does: it enlarges the picture.
        if (r.hovered) request_pointer_shape(platform::PointerShape::ZoomIn);
        tooltip_on_hover(r, t("Click to enlarge"));
        report_access(AccessRole::Button, t("Enlarge picture"), r);
        if (r.clicked) app.lightbox_open = true;
    } else if (!loaded) {
        sense_placeholder(min, max, "gallery-placeholder", error, message);
    }
    // The parts above sit at explicit coordinates, so this reserves the box in the layout and the
    // caption starts below it.
    ImGui::Dummy(ImVec2(width, max.y - min.y));

    // The catalogue lists the pictures by name only, so the caption is the position.
    if (n >= 2) {
        // The index is read again because an arrow may just have changed it, so the caption can be
        // one pass ahead of the large picture. Positions count from 1: index 1 of 5 reads "2/5".
        mono_label(std::to_string(current_picture(app.picture_index, n) + 1) + "/" + std::to_string(n),
                   palette.text_faint);
        thumbnails(app, details, palette, app_colour, width);
    }
}

}  // namespace marovela::ui
