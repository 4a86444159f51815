// The footer's link icons.
#include "ui/views/footer_links.hpp"

#include "native/model/link_checks.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/views/brand_art.hpp"

#include <ranges>

namespace marovela::ui {
namespace {

void link_icon(const FooterLink& link, float icon_size) {
    const Palette& palette = effective_palette();
    // With an icon_size of 16 the side is 28, and the 6 taken off at both edges below leaves the
    // picture its 16.
    const float side = icon_size + 12;
    // The id is built from the untranslated name, so a change of language leaves it as it is.
    const Response r = allocate(ImVec2(side, side), widget_id("footer-link", link.name), Sense::Click);
    const Rgba tint = r.hovered ? (palette.dark ? opaque(255, 255, 255) : opaque(0, 0, 0)) : palette.text_faint;
    paint_link_icon(ImGui::GetWindowDrawList(), link.name, ImVec2(r.min.x + 6, r.min.y + 6),
                    ImVec2(r.max.x - 6, r.max.y - 6), tint);
    report_access(AccessRole::Button, link.label, r);
    tooltip_on_hover(r, link.tooltip);
    hand_cursor_on_hover(r);
    // The address is checked only here: a link that fails is still drawn and reported, but its
    // click opens nothing.
    if (r.clicked && is_safe_https_link(link.url)) open_link(link.url);
}

}  // namespace

void footer_link_icons(std::span<const FooterLink> links, float icon_size) {
    const bool reverse = row_is_right_to_left();
    auto draw = [&](const FooterLink& link) {
        // A link without an icon takes no room in the row.
        if (has_link_icon(link.name)) link_icon(link, icon_size);
    };
    // A right-to-left row fills from its right end, so the last link has to be drawn first.
    if (reverse)
        for (const FooterLink& link : std::views::reverse(links)) draw(link);
    else
        for (const FooterLink& link : links) draw(link);
}

}  // namespace marovela::ui
