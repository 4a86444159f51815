// The release-notes dialog body.
#include "ui/list/notes_dialog.hpp"

#include "ui/app/app_entry.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/hairlines.hpp"
#include "ui/kit/keyboard/reading.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/scrollbars.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/app_icons.hpp"
#include "ui/list/notes_view.hpp"
#include "ui/text/local_date.hpp"
#include "ui/views/dialog_frame.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace marovela::ui {
namespace {

using i18n::t;

constexpr Rgba kAccent = opaque(121, 84, 214);

// The header row: the icon at 44 x 44, 6 points, then the title in the Display
// role at 26 and the date below it.
void sheet_header(ImTextureID icon, std::string_view title, std::string_view subtitle, const Palette& palette) {
    const Galley head = text_galley(FontFamily::Display, 26, title, -0.03f * 26);
    const Galley sub = text_galley(FontFamily::Monospace, 11, subtitle, 1.65f);
    const float height = head.size.y + (subtitle.empty() ? 0 : 4 + sub.size.y);
    begin_row(std::max(icon != nullptr ? 44.0f : 0.0f, height), false);
    if (icon != nullptr) {
        const Response picture = allocate(ImVec2(44, 44), widget_id("notes-icon", title), Sense::Hover);
        ImGui::GetWindowDrawList()->AddImage(icon, picture.min, picture.max);
    }
    place_in_row(ImVec2(6 - ImGui::GetStyle().ItemSpacing.x, 0));
    const Response r = allocate(ImVec2(std::max(head.size.x, sub.size.x), height), widget_id("notes-header", title),
                                Sense::Hover);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    paint_galley(draw, head, r.min, palette.text_strong);
    report_access(AccessRole::Label, title, Response{r.min, ImVec2(r.min.x + head.size.x, r.min.y + head.size.y)});
    if (!subtitle.empty()) {
        const ImVec2 at(r.min.x, r.min.y + head.size.y + 4);
        paint_galley(draw, sub, at, palette.text_faint);
        report_access(AccessRole::Label, subtitle, Response{at, ImVec2(at.x + sub.size.x, at.y + sub.size.y)});
    }
    end_row();
}

}  // namespace

NotesDialogSize notes_dialog_size(float window_width, float window_height) {
    return {std::min(std::max(window_width - 64, 1.0f), 880.0f), std::min(std::max(window_height - 48, 1.0f), 760.0f)};
}

void notes_dialog(bool& close, UiApp& app, std::string_view app_id) {
    const AppEntry* found = app.find_app(app_id);
    if (found == nullptr || found->release.as_release() == nullptr) {
        close = true;
        return;
    }
    const AppEntry entry = clone_app_entry(*found);
    const Release& release = *entry.release.as_release();
    const Palette& palette = effective_palette();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const NotesDialogSize size = notes_dialog_size(display.x, display.y);
    const float zoom = std::isfinite(app.zoom) ? std::clamp(app.zoom, 0.5f, 3.0f) : 1.0f;

    const std::string subtitle =
        release.published_at
            ? i18n::fill_placeholders(t("Released {date}"), {{"date", format_local_date(*release.published_at)}})
            : std::string();
    const std::string title = std::string(entry.catalogue->name) + " " + release_version_text(release);

    claim_dialog_width(size.width);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));

    // Header: the tint under the row, then the accent bar and the hairline over it.
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->ChannelsSplit(2);
    draw->ChannelsSetCurrent(1);
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 24, origin.y + 18));
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const float saved_right = window->ContentRegionRect.Max.x;
    window->ContentRegionRect.Max.x = origin.x + size.width - 24;  // the header's row spans the dialog
    sheet_header(app_icon_source(entry.catalogue->id), title, subtitle, palette);
    window->ContentRegionRect.Max.x = saved_right;
    const float header_bottom = ImGui::GetCursorScreenPos().y + 18;
    draw->ChannelsSetCurrent(0);
    const ImVec2 header_max(origin.x + size.width, header_bottom);
    draw->AddRectFilled(origin, header_max, to_packed(palette.dark ? Rgba{11, 8, 19, 23} : Rgba{9, 6, 15, 18}));
    draw->ChannelsMerge();
    draw->AddRectFilled(origin, ImVec2(header_max.x, origin.y + 2), to_packed(kAccent));
    hairline_h(draw, origin.x, header_max.x, header_bottom - 1, palette.hairline);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, header_bottom));

    // Body.
    const float body_height = std::max(0.0f, size.height - (header_bottom - origin.y) - 68);
    const ScrollbarStyle previous =
        thin_scrollbars(ImGui::GetID("notes-dialog-scroll"), palette.window_fill, palette.dark, kAccent);
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(24, 24));
    open_pane_at_top(ImGui::GetID("notes-dialog-scroll"));
    ImGui::BeginChild("notes-dialog-scroll", ImVec2(size.width, body_height), false,
                      ImGuiWindowFlags_AlwaysUseWindowPadding | ImGuiWindowFlags_NavFlattened);
    read_as_text();
    ImGui::PopStyleVar();
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
    if (release.notes.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, to_packed(palette.text_muted));
        ImGui::PushTextWrapPos(0);
        const std::string_view sentence =
            t("These notes weren't fetched (GitHub's request limit was reached). They're on the release page.");
        ImGui::TextUnformatted(sentence.data(), sentence.data() + sentence.size());
        report_access(AccessRole::Label, sentence, Response{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
    } else {
        scoped_notes_view(release.notes, zoom);
    }
    ImGui::Dummy(ImVec2(0, 20));  // the bottom margin inside the scrolled content
    ImGui::PopStyleVar();
    ImGui::EndChild();
    ImGui::PopStyleColor();
    restore_scrollbars(previous);

    // Footer.
    const float footer_top = ImGui::GetCursorScreenPos().y;
    hairline_h(draw, origin.x, origin.x + size.width, footer_top, palette.hairline);
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 24, footer_top + 16));
    const float inner = size.width - 48;
    ImGui::PushItemWidth(inner);
    begin_row(kRowHeight, false);
    text_link(t("What's new"), release.html_url);
    end_row();
    ImGui::SetCursorScreenPos(ImVec2(origin.x + 24, footer_top + 16));
    {
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        const float saved = window->WorkRect.Max.x;
        const float saved_region = window->ContentRegionRect.Max.x;
        window->WorkRect.Max.x = origin.x + 24 + inner;
        window->ContentRegionRect.Max.x = origin.x + 24 + inner;
        begin_row(kRowHeight, true);
        if (styled_button(t("Close"), ButtonStyle::Secondary, 90).clicked) close = true;
        ImGui::SetItemDefaultFocus();
        end_row();
        window->WorkRect.Max.x = saved;
        window->ContentRegionRect.Max.x = saved_region;
    }
    ImGui::PopItemWidth();
    ImGui::Dummy(ImVec2(size.width - 24, 16));
    ImGui::PopStyleVar();
}

}  // namespace marovela::ui
