// The details drawer's header and sections.
#include "ui/list/details_panel.hpp"

#include "build_config.hpp"
#include "platform/text/ascii.hpp"
#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/action_button.hpp"
#include "ui/list/app_icons.hpp"
#include "ui/list/list_drawing.hpp"
#include "ui/list/picture_gallery.hpp"
#include "ui/list/release_facts.hpp"
#include "ui/list/table_cells.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace marovela::ui {
namespace {

// The width of the widest word of an app's name as its title draws it.
float widest_title_word(std::string_view name) {
    float widest = 0;
    for (std::size_t at = 0; at <= name.size();) {
        const std::size_t blank = std::min(name.find(' ', at), name.size());
        const Galley word = text_galley(FontFamily::Display, 32, name.substr(at, blank - at), -0.03f * 32);
        widest = std::max(widest, word.size.x);
        at = blank + 1;
    }
    return widest;
}

using i18n::t;

constexpr float kMargin = 24;

// Limits the available width of what follows in a column (the kit measures it).
struct ClipWidth {
    explicit ClipWidth(float right) : saved(ImGui::GetCurrentWindow()->WorkRect.Max.x) {
        ImGui::GetCurrentWindow()->WorkRect.Max.x = right;
        ImGui::GetCurrentWindow()->ContentRegionRect.Max.x = right;
    }
    ~ClipWidth() {
        ImGui::GetCurrentWindow()->WorkRect.Max.x = saved;
        ImGui::GetCurrentWindow()->ContentRegionRect.Max.x = saved;
    }
    float saved;
};

// Content inside a margin on every side, `margin.x` left and right and
// `margin.y` above and below; returns the outer rectangle. The margin holds on
// the right too for what lays itself out from the right edge (the header's
// Close).
template <class Body>
ImRect framed(ImVec2 margin, Body&& body) {
    const ImVec2 start = ImGui::GetCursorScreenPos();
    const float width = ImGui::GetContentRegionAvail().x;
    const float inner = std::max(0.0f, width - 2 * margin.x);
    ImGui::SetCursorScreenPos(ImVec2(start.x + margin.x, start.y + margin.y));
    ImGui::BeginGroup();
    ImGui::PushItemWidth(std::max(1.0f, inner));
    ImGui::Dummy(ImVec2(inner, 0));
    {
        ClipWidth inside(start.x + margin.x + inner);
        body(inner);
    }
    ImGui::PopItemWidth();
    ImGui::EndGroup();
    const float bottom = ImGui::GetItemRectMax().y + margin.y;
    ImGui::SetCursorScreenPos(start);
    ImGui::Dummy(ImVec2(width, bottom - start.y));
    return ImRect(start, ImVec2(start.x + width, bottom));
}

// A top-down column `width` wide at the cursor, ending where it started on the left.
template <class Body>
void column(float width, Body&& body) {
    ImGui::BeginGroup();
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
    ImGui::Dummy(ImVec2(width, 0));
    body();
    ImGui::PopTextWrapPos();
    ImGui::EndGroup();
}

Rgba tint(Rgb colour, std::uint8_t alpha) { return translucent(colour.r, colour.g, colour.b, alpha); }

void details_header(UiApp& app, const AppEntry& entry, const AppDetails& details, AppStatus status,
                    const Palette& palette, const DrawerNeighbours& neighbours, bool wide, float width) {
    const CatalogueEntry& row = *entry.catalogue;
    const ImVec2 row1 = ImGui::GetCursorScreenPos();
    // Previous, Next and Close at the right end, drawn as they read so that Tab
    // meets them so. The sheet still hands the keyboard to Close as it opens:
    // the arrows are passed over when the toolkit looks for its first control.
    // Where the caption and the buttons don't fit side by side (a narrow sheet
    // zoomed far in), the caption is cut with "…" left of them, whole in its
    // tooltip, so that the name below keeps its place.
    std::vector<float> widths(static_cast<std::size_t>(neighbours.previous.has_value()) +
                                  static_cast<std::size_t>(neighbours.next.has_value()) + 1,
                              kRowHeight);
    const float buttons = row_width(widths);
    const float room = available_width() - buttons - ImGui::GetStyle().ItemSpacing.x - kFocusRingGap - kFocusRingWidth;
    begin_row(kRowHeight, false);
    if (room > 0) mono_label_clipped(t("App details"), palette.text_faint, room);
    end_row();
    ImGui::SetCursorScreenPos(row1);
    begin_row_at_end(kRowHeight, buttons);
    ImGui::PushItemFlag(ImGuiItemFlags_NoNavDefaultFocus, true);
    if (neighbours.previous && app_nav_button(true, t("Previous app"), palette).clicked)
        app.selected_app = *neighbours.previous;
    if (neighbours.next && app_nav_button(false, t("Next app"), palette).clicked) app.selected_app = *neighbours.next;
    ImGui::PopItemFlag();
    if (small_button(/*cancel=*/true, t("Close (Esc)")).clicked) app.selected_app.reset();
    end_row();
    ImGui::Dummy(ImVec2(0, 10));

    // Row 2: the icon, the title column and, when wide, the action button beside it.
    const ImVec2 row2 = ImGui::GetCursorScreenPos();
    float title_width = title_column_width(width, wide);
    float column_x = row2.x + 8;
    float icon_bottom = row2.y;
    const ImTextureID icon = app_icon_source(row.id);
    // A narrow sheet (a small window zoomed far in) gives the name its room
    // beside the icon by making the icon smaller, down to 48; where even then a
    // word of the name is wider than the room, the sheet leaves the icon out
    // and the name takes the whole width, where it still shows as the sheet
    // opens.
    float side = 112;
    bool shows_icon = icon != nullptr;
    if (!wide) {
        const float widest = widest_title_word(row.name);
        side = std::clamp(width - 16 - widest, 48.0f, 112.0f);
        shows_icon = shows_icon && widest <= width - side - 16;
        title_width = shows_icon ? std::max(width - side - 16, 40.0f) : std::max(width - 16, 40.0f);
    }
    if (shows_icon) {
        // The icons are square: fitted into a square they fill it.
        ImGui::GetWindowDrawList()->AddImage(icon, row2, ImVec2(row2.x + side, row2.y + side));
        icon_bottom = row2.y + side;
        column_x += side + ImGui::GetStyle().ItemSpacing.x;
    }
    ImGui::SetCursorScreenPos(ImVec2(column_x, row2.y));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 5));
    {
        ClipWidth clip(column_x + title_width);
        column(title_width, [&] {
            app_title(row.name, {opaque(row.accent_light.r, row.accent_light.g, row.accent_light.b),
                                 opaque(row.accent_dark.r, row.accent_dark.g, row.accent_dark.b)},
                      32, true, title_width);
            wrapped_paragraph(details.headline, palette.text, FontFamily::Proportional, 15);
            const std::string line = version_line(label_facts(entry), status);
            if (!text::trim(line).empty())
                wrapped_paragraph(line, palette.text_muted, FontFamily::Proportional, 12.5f);
        });
    }
    ImGui::PopStyleVar();
    const float row2_bottom = std::max(ImGui::GetItemRectMax().y, icon_bottom);
    if (wide) {
        const float top = row2.y + std::max(0.0f, (row2_bottom - row2.y - kRowHeight) * 0.5f);
        ImGui::SetCursorScreenPos(ImVec2(row2.x + width - 300, top));
        begin_row(kRowHeight, false);
        action_button(app, entry, status, 300, /*with_website_item=*/false);
        end_row();
    }
    ImGui::SetCursorScreenPos(ImVec2(row2.x, row2_bottom));
    ImGui::Dummy(ImVec2(0, 0));
    ImGui::Dummy(ImVec2(0, 14));
    if (!wide) {
        begin_row(kRowHeight, false);
        action_button(app, entry, status, width, /*with_website_item=*/false);
        end_row();
    }
    const std::string website = std::string(t("Website")) + " \u2197";
    begin_row(kRowHeight, false);
    const Response site = styled_button(website, ButtonStyle::Secondary, 0);
    tooltip_on_hover(site, build::kWebsiteRoot);
    if (site.clicked) open_link(build::kWebsiteRoot);
    end_row();
}

void description(const AppDetails& details, const Palette& palette) {
    for (const std::string_view paragraph : description_paragraphs(details.description))
        wrapped_paragraph(paragraph, palette.text, FontFamily::Proportional, 14.5f);
}

void features_heading(const AppDetails& details, const CatalogueEntry& row, const Palette& palette) {
    numbered_heading("01", t("Features"));
    ImGui::Dummy(ImVec2(0, 4));
    for (std::size_t i = 0; i < details.features.size(); ++i) {
        const AppFeature& feature = details.features[i];
        ImGui::PushID(static_cast<int>(i));
        const ImRect box = framed(ImVec2(0, 0), [&](float width) {
            const ImVec2 start = ImGui::GetCursorScreenPos();
            ImGui::SetCursorScreenPos(ImVec2(start.x + 14, start.y + 12));
            ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 3));
            ClipWidth clip(start.x + width - 14);
            column(std::max(1.0f, width - 28), [&] {
                begin_row(20, false);
                mono_label(feature_number(i), app_theme_accent(row, palette));
                // The title goes on over further lines beside its number where
                // the box is narrower (a narrow sheet zoomed far in), and under
                // it where the room beside it is narrower than its longest word.
                if (widest_word(FontFamily::Semibold, 15, feature.title, 0) > available_width()) {
                    end_row();
                    begin_row(20, false);
                }
                const std::vector<Galley> lines =
                    wrapped_lines(FontFamily::Semibold, 15, feature.title, 0, std::max(1.0f, available_width()));
                ImVec2 size(0, 0);
                for (const Galley& line : lines) size = ImVec2(std::max(size.x, line.size.x), size.y + line.size.y);
                const Response r = allocate(size, widget_id("feature", feature.title), Sense::Hover);
                float y = r.min.y;
                for (const Galley& line : lines) {
                    paint_galley(ImGui::GetWindowDrawList(), line, ImVec2(r.min.x, y), palette.text_strong);
                    y += line.size.y;
                }
                if (lines_cut(lines, feature.title)) {
                    report_access(AccessRole::Label, feature.title, r);
                    tooltip_on_hover(r, feature.title);
                }
                end_row();
                wrapped_paragraph(feature.text, palette.text_muted, FontFamily::Proportional, 13.5f);
            });
            ImGui::PopStyleVar();
            ImGui::Dummy(ImVec2(0, 12 - ImGui::GetStyle().ItemSpacing.y));
        });
        hairline_rect(ImGui::GetWindowDrawList(), box.Min, box.Max, palette.hairline);
        ImGui::PopID();
    }
}

void details_sections(UiApp& app, const AppEntry& entry, const AppDetails& details, const Palette& palette,
                      bool wide, float width) {
    const CatalogueEntry& row = *entry.catalogue;
    const Rgba app_colour = opaque(row.accent.r, row.accent.g, row.accent.b);
    if (!wide) {
        picture_gallery(app, details, palette, app_colour);
        ImGui::Dummy(ImVec2(0, 8 - ImGui::GetStyle().ItemSpacing.y));
        description(details, palette);
        ImGui::Dummy(ImVec2(0, 14 - ImGui::GetStyle().ItemSpacing.y));
        features_heading(details, row, palette);
        ImGui::Dummy(ImVec2(0, 14 - ImGui::GetStyle().ItemSpacing.y));
        release_facts(app, entry, details, palette, 2);
        return;
    }
    const auto [left, right] = section_columns(width);
    const bool pictures = !details.pictures.empty();
    const ImVec2 start = ImGui::GetCursorScreenPos();
    float bottom = start.y;
    {
        ClipWidth clip(start.x + left);
        column(left, [&] {
            if (pictures) {
                picture_gallery(app, details, palette, app_colour);
                ImGui::Dummy(ImVec2(0, 8 - ImGui::GetStyle().ItemSpacing.y));
                description(details, palette);
            } else {
                description(details, palette);
                ImGui::Dummy(ImVec2(0, 14 - ImGui::GetStyle().ItemSpacing.y));
                features_heading(details, row, palette);
            }
        });
        bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    ImGui::SetCursorScreenPos(ImVec2(start.x + left + 32, start.y));
    {
        ClipWidth clip(start.x + width);
        column(right, [&] {
            if (pictures)
                features_heading(details, row, palette);
            else
                release_facts(app, entry, details, palette, 2);
        });
        bottom = std::max(bottom, ImGui::GetItemRectMax().y);
    }
    ImGui::SetCursorScreenPos(ImVec2(start.x, bottom));
    ImGui::Dummy(ImVec2(0, 0));
    if (!pictures) return;
    const float y = ImGui::GetCursorScreenPos().y;
    ImGui::Dummy(ImVec2(0, 22));
    hairline_h(ImGui::GetWindowDrawList(), start.x, start.x + width, y + 11, palette.hairline);
    release_facts(app, entry, details, palette, 4);
}

}  // namespace

float sheet_header_margin(float sheet_height) {
    return std::clamp(std::floor((sheet_height - 72) / 5), 4.0f, kMargin);
}

float title_column_width(float width, bool wide) {
    return wide ? std::max(width - 112 - 16 - 300 - 24, 200.0f) : std::max(width - 112 - 16, 40.0f);
}

std::pair<float, float> section_columns(float width) {
    const float left = std::floor(0.58f * (width - 32));
    return {left, width - 32 - left};
}

std::vector<std::string_view> description_paragraphs(std::string_view description) {
    std::vector<std::string_view> paragraphs;
    while (true) {
        const std::size_t at = description.find("\n\n");
        const std::string_view piece = text::trim(description.substr(0, at));
        if (!piece.empty()) paragraphs.push_back(piece);
        if (at == std::string_view::npos) break;
        description.remove_prefix(at + 2);
    }
    return paragraphs;
}

std::string feature_number(std::size_t index) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02zu", index + 1);
    return digits;
}

void details_panel(UiApp& app, const AppEntry& entry, const AppDetails& details, const Palette& palette,
                   const DrawerNeighbours& neighbours, bool wide) {
    const AppStatus status = entry_status(app, entry);
    const CatalogueEntry& row = *entry.catalogue;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 8));
    ImDrawList* draw = ImGui::GetWindowDrawList();

    // The header's tint lies under its content: drawn into a lower channel.
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    // Above and below the header the margin narrows in a short sheet (a small
    // window zoomed far in), so that the name under the sheet's buttons shows
    // as it opens.
    const ImRect header = framed(ImVec2(kMargin, sheet_header_margin(ImGui::GetWindowHeight())), [&](float width) {
        details_header(app, entry, details, status, palette, neighbours, wide, width);
    });
    draw->ChannelsSetCurrent(0);
    draw->AddRectFilled(header.Min, header.Max, to_packed(tint(row.accent, palette.dark ? 23 : 18)));
    draw->ChannelsMerge();
    draw->AddRectFilled(header.Min, ImVec2(header.Max.x, header.Min.y + 2),
                        to_packed(opaque(row.accent.r, row.accent.g, row.accent.b)));
    hairline_h(draw, header.Min.x, header.Max.x, header.Max.y - 1, palette.hairline);
    ImGui::SetCursorScreenPos(ImVec2(header.Min.x, header.Max.y));

    framed(ImVec2(kMargin, kMargin), [&](float width) { details_sections(app, entry, details, palette, wide, width); });
    ImGui::PopStyleVar();
}

}  // namespace marovela::ui
