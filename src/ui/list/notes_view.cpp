// The release-notes renderer.
#include "ui/list/notes_view.hpp"

#include "native/model/link_checks.hpp"
#include "platform/text/ascii.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/stops.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"

#include <imgui_internal.h>

#include <cmath>
#include <string>

namespace marovela::ui {
namespace {

using i18n::t;

// Turns release notes into ImGui items, top to bottom, on each pass. The text is parsed into
// blocks; the first `shown` of them are drawn at once, the rest only while a collapsible header is
// open, and the changelog links follow. Headings, paragraphs and items draw their text through
// note_text and links through note_hyperlink. Both set their size with ScaledFont, which changes
// the current window's font state for as long as it lives. Whether the header is open is kept in
// ImGui's state storage, not here.
constexpr float kBodySize = 14;  // the body text style's size
constexpr float kHeadingSize = 16;
constexpr float kLinkSize = 12;

// A font of a family drawn at exactly `size` for the items that follow, through
// the window's font scale, which is put back afterwards.
class ScaledFont {
public:
    // SetWindowFontScale replaces the window's scale and does not multiply it, so the old value is
    // saved before anything changes. The factor is the wanted size over the font's own layout
    // size: 21 asked of a font laid out at 14 gives 1.5. A size that is zero, negative or not
    // finite gives factor 1.
    ScaledFont(FontFamily family, float size) : m_previous(ImGui::GetCurrentWindow()->FontWindowScale) {
        ImFont* font = font_for(family, size);
        ImGui::PushFont(font);
        const float base = font->FontSize > 0 ? font->FontSize * font->Scale : size;  // its layout size
        ImGui::SetWindowFontScale(std::isfinite(size) && size > 0 ? size / base : 1.0f);
    }
    ~ScaledFont() {
        ImGui::SetWindowFontScale(m_previous);
        ImGui::PopFont();
    }
    // A copy would restore the scale and pop the font a second time.
    ScaledFont(const ScaledFont&) = delete;
    ScaledFont& operator=(const ScaledFont&) = delete;

private:
    float m_previous;
};

// A wrap position of 0 means the right edge of the content area. The returned rectangle runs from
// the cursor before the text to the far corner after it, so it encloses all the lines of wrapped
// text; item_row reads its height and right edge to place a link.
Response note_text(std::string_view text, Rgba colour, FontFamily family, float size) {
    ScaledFont font(family, size);
    ImGui::PushStyleColor(ImGuiCol_Text, to_packed(colour));
    ImGui::PushTextWrapPos(0.0f);
    const ImVec2 start = ImGui::GetCursorScreenPos();
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    Response r{start, ImGui::GetItemRectMax()};
    report_access(AccessRole::Label, text, r);
    return r;
}

// A hyperlink in the accent text colour, underlined while hovered; only a safe
// https address opens.
void note_hyperlink(std::string_view label, std::string_view url, float size, const Palette& palette) {
    // The font stays set until the end because CalcTextSize and AddText both use the current font
    // and size; that way the click area matches the drawn label.
    ScaledFont font(FontFamily::Proportional, size);
    const ImVec2 extent = ImGui::CalcTextSize(label.data(), label.data() + label.size());
    const Response r = allocate(extent, widget_id("notes-link", url), Sense::Click);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImU32 colour = to_packed(palette.accent_text);
    draw->AddText(r.min, colour, label.data(), label.data() + label.size());
    if (r.hovered) hairline_h(draw, r.min.x, r.max.x, r.max.y, palette.accent_text);
    hand_cursor_on_hover(r);
    tooltip_on_hover(r, url);
    report_access(AccessRole::Link, label, r);
    if (r.clicked && is_safe_https_link(url)) open_link(url);
}

void item_row(const NotesBlock& block, const Palette& palette, float scale) {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(4, ImGui::GetStyle().ItemSpacing.y));
    // Taken before the bullet moves the cursor, while the remaining width is still that of the
    // whole row.
    const float right = ImGui::GetCursorScreenPos().x + ImGui::GetContentRegionAvail().x;
    {
        ScaledFont font(FontFamily::Proportional, kBodySize * scale);
        ImGui::PushStyleColor(ImGuiCol_Text, to_packed(palette.text_faint));
        ImGui::TextUnformatted("\u2022");
        ImGui::PopStyleColor();
    }
    ImGui::SameLine();
    const float line = kBodySize * scale;
    const Response text = note_text(item_display_text(block.text), palette.text, FontFamily::Proportional,
                                       kBodySize * scale);
    if (!block.link.empty() && is_safe_https_link(block.link)) {
        const std::string label = item_link_label(block.link);
        float link_width = 0;
        {
            ScaledFont font(FontFamily::Proportional, kLinkSize * scale);
            // Measured in the link's own smaller font, so that the fit test below uses the width
            // that will be drawn.
            link_width = ImGui::CalcTextSize(label.c_str()).x;
        }
        // At scale 1 the limit is 22.4, above one line of about 14 and below two of about 28. A
        // link goes beside one-line text only if it fits after the 4 pixels of item spacing;
        // otherwise it gets a row of its own, aligned with the text and not with the bullet.
        const bool one_line = text.size().y < line * 1.6f;
        if (one_line && text.max.x + 4 + link_width <= right)
            ImGui::SameLine();
        else
            ImGui::SetCursorScreenPos(ImVec2(text.min.x, ImGui::GetCursorScreenPos().y));
        note_hyperlink(label, block.link, kLinkSize * scale, palette);
    }
    ImGui::PopStyleVar();
}

}  // namespace

void notes_block(const NotesBlock& block, const Palette& palette, float scale) {
    switch (block.kind) {
    case NotesBlock::Kind::Heading:
        ImGui::Dummy(ImVec2(0, 6));
        note_text(block.text, palette.text_strong, FontFamily::Display, kHeadingSize * scale);
        return;
    case NotesBlock::Kind::Item: item_row(block, palette, scale); return;
    case NotesBlock::Kind::Paragraph:
        note_text(block.text, palette.text_muted, FontFamily::Proportional, kBodySize * scale);
        return;
    case NotesBlock::Kind::Gap: ImGui::Dummy(ImVec2(0, 2)); return;
    }
}

std::string more_changes_label(std::uint64_t hidden_items) {
    return i18n::tr_plural(i18n::current_language(), hidden_items, "Show {n} more change", "Show {n} more changes");
}

void notes_view(float scale, std::string_view notes) {
    const Palette& palette = effective_palette();
    // NaN, infinity, zero and negative scales are drawn as 1.
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    if (text::trim(notes).empty()) {
        note_text(t("No notes were published with this release."), palette.text_muted, FontFamily::Proportional,
                     kBodySize * scale);
        return;
    }
    const ParsedNotes parsed = parse_notes(notes);
    for (std::size_t i = 0; i < parsed.shown; ++i)
        notes_block(parsed.blocks[i], palette, scale);
    if (parsed.shown < parsed.blocks.size()) {
        const std::string header = more_changes_label(parsed.hidden_items);
        // The notes' length is part of the header's id, so notes of another length have an open
        // state of their own.
        ImGui::PushID(static_cast<int>(notes.size()));
        bool open = false;
        {
            ScaledFont font(FontFamily::Proportional, kBodySize * scale);
            // A quiet header: text on the page, a light tint only under the pointer.
            ImGui::PushStyleColor(ImGuiCol_Text, to_packed(palette.text_muted));
            ImGui::PushStyleColor(ImGuiCol_Header, IM_COL32(0, 0, 0, 0));
            ImGui::PushStyleColor(ImGuiCol_HeaderHovered, to_packed(palette.surface));
            ImGui::PushStyleColor(ImGuiCol_HeaderActive, to_packed(palette.surface));
            // A client's invocation opens or closes the header as a click does.
            const ImGuiID header_id = ImGui::GetID("###more-changes");
            // The stored state is 0 while closed, so an invocation asks for open at 0 and for
            // closed otherwise. This has to come before the header is submitted, and the id has to
            // be taken inside the PushID above to match the header's.
            if (take_access_invocation(header_id))
                ImGui::SetNextItemOpen(ImGui::GetStateStorage()->GetInt(header_id, 0) == 0);
            // The toolkit lays the header out as wide as its label: in a pane
            // narrower than that (a small window zoomed far in) the label is
            // cut with "…", whole in its tooltip and its name.
            const ImGuiStyle& style = ImGui::GetStyle();
            // An ImGui header starts its label after an arrow one font size wide and three frame
            // paddings: of 200 pixels, size 14 and padding 4 leave 174. The font size must be read
            // while the scaled font is set.
            const float room = ImGui::GetContentRegionAvail().x - ImGui::GetFontSize() - 3 * style.FramePadding.x;
            bool cut = false;
            const Galley shown =
                clip_galley(text_galley(FontFamily::Proportional, kBodySize * scale, header, 0), room, cut);
            // ImGui hashes such a label from the ### on, so a changed count or a cut label keeps
            // the same id and open state.
            open = ImGui::CollapsingHeader((shown.text + "###more-changes").c_str());
            note_toolkit_stop();
            ImGui::PopStyleColor(4);
            const Response r = toolkit_item_response();
            report_access(AccessRole::Button, header, r);
            if (cut)
                tooltip_on_hover(r, header);
        }
        ImGui::PopID();
        if (open)
            for (std::size_t i = parsed.shown; i < parsed.blocks.size(); ++i)
                notes_block(parsed.blocks[i], palette, scale);
    }
    for (const std::string_view link : parsed.changelog_links) {
        if (!is_safe_https_link(link)) continue;
        ImGui::Dummy(ImVec2(0, 6));
        note_hyperlink(t("Full changelog"), link, kBodySize * scale, palette);
    }
}

// The id scope keeps the header's id apart from others in the window, and the group makes the
// notes one item in the caller's layout.
void scoped_notes_view(std::string_view notes, float scale) {
    ImGui::PushID("notes");
    ImGui::BeginGroup();
    notes_view(scale, notes);
    ImGui::EndGroup();
    ImGui::PopID();
}

}  // namespace marovela::ui
