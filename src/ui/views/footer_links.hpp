// The footer's link icons: one small icon button per link that has an icon,
// with its tooltip, opening the link's address in the browser when clicked.
// UI thread only.
#pragma once

#include <span>
#include <string>

namespace marovela::ui {

struct FooterLink {
    std::string label;    // translated; the button's accessible name
    std::string tooltip;  // translated
    std::string name;     // "Website", "GitHub", "Discord": picks the icon; never translated
    std::string url;
};

// Draws the buttons into the current row (left to right or right to left; either
// way the first link ends up leftmost). Each is icon_size + 12 square with the
// icon inset by 6.
void footer_link_icons(std::span<const FooterLink> links, float icon_size);

}  // namespace marovela::ui
