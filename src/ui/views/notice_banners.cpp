// The notice banners and the alert body.
#include "ui/views/notice_banners.hpp"

#include "native/model/link_checks.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/keyboard/reading.hpp"
#include "ui/kit/scrollbars.hpp"
#include "ui/kit/theme.hpp"
#include "ui/views/dialog_frame.hpp"
#include "ui/views/framed_block.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace marovela::ui {
namespace {

using i18n::t;

constexpr float kDefaultBodySize = 14;

// A text wrapped to the area's width in one family, size and colour. The feed's
// own texts are shown as written.
void banner_text(std::string_view text, FontFamily family, float size, Rgba colour) {
    ImGui::PushFont(font_for(family, size));
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(to_packed(colour)));
    ImGui::PushTextWrapPos(0.0f);
    const float scale = size / ImGui::GetFontSize();
    ImGui::SetWindowFontScale(scale);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    report_access(AccessRole::Label, text, Response{ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
    ImGui::PopFont();
}

// A link the banner or the alert may offer: only a plain https address.
std::optional<std::string_view> safe_link(const Notice& notice) {
    if (notice.link && is_safe_https_link(*notice.link)) return std::string_view(*notice.link);
    return std::nullopt;
}

void banner(UiApp& app, const Notice& notice) {
    const Palette& palette = effective_palette();
    ImGui::PushID(notice.id.c_str());
    framed_block(palette.surface, palette.hairline, 14, 10, [&] {
        const ImVec2 start = ImGui::GetCursorScreenPos();
        // The actions at the right edge, at the top of the banner, drawn as they
        // read: "Learn more" and then Dismiss, rightmost, so Tab meets them so.
        const std::optional<std::string_view> link = safe_link(notice);
        std::vector<float> widths;
        if (link) widths.push_back(text_link_width(t("Learn more")));
        widths.push_back(kRowHeight);
        const float actions = row_width(widths);
        const float whole = available_width();
        float column = std::max(0.0f, whole - actions - ImGui::GetStyle().ItemSpacing.x);
        // Beside the actions the texts keep room for their longest word (and a
        // few more); where a small window zoomed far in leaves them less, they
        // go under the actions, across the whole banner.
        const float least = std::max({widest_word(FontFamily::Semibold, kDefaultBodySize, notice.title, 0),
                                      widest_word(FontFamily::Proportional, kDefaultBodySize, notice.body, 0), 96.0f});
        const bool under = column < std::min(least, whole);
        if (under) column = whole;
        begin_row_at_end(kRowHeight, actions);
        if (link) text_link(t("Learn more"), *link);
        if (small_button(true, t("Dismiss")).clicked) dismiss_notice(app.settings, notice.id);
        end_row();
        const float end_y = ImGui::GetCursorScreenPos().y;
        // The texts to the left of them, or under them.
        ImGui::SetCursorScreenPos(under ? ImVec2(start.x, end_y) : start);
        ImGui::BeginGroup();
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 2));
        // The texts wrap at the area's right edge, which here stops short of the
        // actions.
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        const float saved_content = window->ContentRegionRect.Max.x;
        const float saved_work = window->WorkRect.Max.x;
        window->ContentRegionRect.Max.x = window->WorkRect.Max.x = start.x + column;
        if (!notice.title.empty()) banner_text(notice.title, FontFamily::Semibold, kDefaultBodySize, palette.text_strong);
        if (!notice.body.empty())
            banner_text(notice.body, FontFamily::Proportional, kDefaultBodySize, palette.text_muted);
        window->ContentRegionRect.Max.x = saved_content;
        window->WorkRect.Max.x = saved_work;
        ImGui::PopStyleVar();
        ImGui::EndGroup();
        // The block is as tall as the taller of the two.
        if (ImGui::GetCursorScreenPos().y < end_y) ImGui::SetCursorScreenPos(ImVec2(start.x, end_y));
        ImGui::Dummy(ImVec2(0, 0));
    });
    ImGui::PopID();
}

}  // namespace

void dismiss_notice(Settings& settings, std::string_view id) { settings.dismissed_notices.emplace(id); }

std::vector<const Notice*> banner_notices(const UiApp& app) {
    std::vector<const Notice*> shown;
    for (const Notice& notice : app.notices) {
        if (shown.size() == kMaxNoticeBanners) break;
        if (!app.settings.dismissed_notices.contains(notice.id)) shown.push_back(&notice);
    }
    return shown;
}

const Notice* pending_alert(const UiApp& app) {
    for (const Notice& alert : app.alerts)
        if (!app.settings.dismissed_notices.contains(alert.id)) return &alert;
    return nullptr;
}

void notice_banners(UiApp& app) {
    // Copies: a dismissal changes the settings while the banners are drawn.
    std::vector<Notice> shown;
    for (const Notice* notice : banner_notices(app)) shown.push_back(*notice);
    for (const Notice& notice : shown) {
        banner(app, notice);
        vertical_space(8);
    }
}

bool alert_dialog(const Notice& alert) {
    const Palette& palette = effective_palette();
    const ImGuiIO& io = ImGui::GetIO();
    const float width = dialog_width();
    claim_dialog_width(width);
    const float left = ImGui::GetCursorPosX();
    ImGui::PushTextWrapPos(left + width);
    banner_text(alert.title, FontFamily::Semibold, 18, palette.text_strong);
    ImGui::Dummy(ImVec2(0, 6));
    // The body scrolls once it is taller than half the window.
    ImGui::PushFont(font_for(FontFamily::Proportional, kDefaultBodySize));
    const float text_height = ImGui::CalcTextSize(alert.body.c_str(), nullptr, false, width).y;
    ImGui::PopFont();
    const float height = std::min(text_height + 2, io.DisplaySize.y * 0.5f);
    ImGui::PopTextWrapPos();
    ImGui::PushStyleColor(ImGuiCol_ChildBg, ImVec4(0, 0, 0, 0));
    const ScrollbarStyle previous_bars = fade_scrollbars(ImGui::GetID("##alert-body"));
    if (ImGui::BeginChild("##alert-body", ImVec2(width, std::max(height, 1.0f)), false)) {
        read_as_text();
        ImGui::PushTextWrapPos(0.0f);
        banner_text(alert.body, FontFamily::Proportional, kDefaultBodySize, palette.text_muted);
        ImGui::PopTextWrapPos();
    }
    ImGui::EndChild();
    restore_scrollbars(previous_bars);
    ImGui::PopStyleColor();
    ImGui::Dummy(ImVec2(0, 14));
    bool acknowledged = false;
    ImGui::PushItemWidth(width);
    // The buttons at the right end, drawn as they read: "Open link", then OK,
    // rightmost.
    const std::optional<std::string_view> link = safe_link(alert);
    std::vector<float> widths;
    if (link) widths.push_back(text_width(t("Open link"), 110));
    widths.push_back(text_width(t("OK"), 90));
    begin_dialog_buttons(widths, width);
    if (link) {
        const Response open = styled_button(t("Open link"), ButtonStyle::Secondary, 110, {}, width);
        tooltip_on_hover(open, *link);
        if (open.clicked) open_link(*link);
    }
    if (styled_button(t("OK"), ButtonStyle::Primary, 90, {}, width).clicked) acknowledged = true;
    ImGui::SetItemDefaultFocus();  // the keyboard starts on the one way out of an alert
    end_row();
    ImGui::PopItemWidth();
    return acknowledged;
}

}  // namespace marovela::ui
