// The sign-in page.
#include "ui/views/sign_in_page.hpp"

#include "build_config.hpp"
#include "platform/text/unicode.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/theme.hpp"
#include "ui/views/settings_controls.hpp"

#include <imgui.h>

namespace marovela::ui {
namespace {

using i18n::t;

// Text of nothing but white space counts as blank, so spaces typed into a field don't enable its
// submit button.
bool is_blank(std::string_view text) { return text::trim_white_space(text).empty(); }

// A submit button that is drawn disabled unless `enabled`; true when clicked.
// Never wider than `line`, its card's line: a long label goes on over further
// lines.
bool submit_button(std::string_view label, ButtonStyle style, bool enabled, float line) {
    ImGui::BeginDisabled(!enabled);
    const bool clicked = styled_button(label, style, 0, {}, line).clicked;
    ImGui::EndDisabled();
    // Tests `enabled` again, so a click can't yield a command while the button is drawn disabled,
    // whatever styled_button reports.
    return clicked && enabled;
}

void address_step(UiApp& app, std::optional<BackendCommand>& command, bool busy) {
    setting_row(t("E-mail"), 240, [&] {
        ImGui::BeginDisabled(busy);
        text_field("account-email", app.email_text, "you@example.com", 240, t("E-mail"));
        ImGui::EndDisabled();
    });
    // Measured before the row begins, while the layout still spans the card's full line; it caps
    // the button's width.
    const float line = available_width();
    begin_row(kRowHeight, false);
    // While a request runs, the same button stays in place with its progress text, disabled, so
    // that a second click can't send the request again.
    if (submit_button(busy ? t("Sending…") : t("Send me a code"), ButtonStyle::Primary,
                      !busy && !is_blank(app.email_text), line))
        command = commands::RequestCode{app.email_text, std::string(i18n::current_language().code)};
    end_row();
}

void code_step(UiApp& app, std::optional<BackendCommand>& command, bool busy, std::string_view pending) {
    hint(i18n::fill_placeholders(t("A 6-digit code was sent to {email}."), {{"email", pending}}));
    setting_row(t("Code"), 120, [&] {
        ImGui::BeginDisabled(busy);
        text_field("account-code", app.code_text, "123456", 120, t("Code"));
        ImGui::EndDisabled();
    });
    // Where the card has no room for both, the second goes under the first.
    const float line = available_width();
    begin_wrapping_row(kRowHeight);
    if (submit_button(busy ? t("Signing in…") : t("Sign in"), ButtonStyle::Primary, !busy && !is_blank(app.code_text),
                      line))
        command = commands::VerifyCode{app.code_text};
    // Works while busy too, since it sends nothing. The flag is set after account_section has
    // chosen this step, so the address step shows from the next frame on.
    if (styled_button(t("Use another address"), ButtonStyle::Secondary, 0, {}, line).clicked)
        app.use_other_address = true;
    end_row();
}

void link_code_step(UiApp& app, std::optional<BackendCommand>& command, bool busy) {
    const std::string host = shop_host_name();
    hint(i18n::fill_placeholders(t("Or open My account on {host}, click “Show a code” and enter it here:"),
                                      {{"host", host}}));
    hyperlink(host, i18n::account_page_url(i18n::current_language().code));
    setting_row(t("Activation code"), 140, [&] {
        ImGui::BeginDisabled(busy);
        text_field("account-link-code", app.link_code_text, "ABCD-2345", 140, t("Activation code"));
        ImGui::EndDisabled();
    });
    const float line = available_width();
    begin_row(kRowHeight, false);
    if (submit_button(busy ? t("Linking…") : t("Link this computer"), ButtonStyle::Secondary,
                      !busy && !is_blank(app.link_code_text), line))
        command = commands::LinkComputer{app.link_code_text};
    end_row();
}

}  // namespace

std::string shop_host_name() {
    std::string_view root = build::kShopRoot;
    if (const std::size_t scheme = root.find("://"); scheme != std::string_view::npos) root.remove_prefix(scheme + 3);
    return std::string(root.substr(0, root.find('/')));
}

void account_section(UiApp& app, std::optional<BackendCommand>& command) {
    const AccountSnapshot& account = app.account;
    const Palette& palette = effective_palette();
    const bool busy = account.busy;
    if (!account.signed_in) {
        ImGui::Dummy(ImVec2(0, 4));
        // The code step needs the address a code was sent to, so it is drawn only with `pending`
        // set, which makes the dereference below valid. `use_other_address` goes back to the
        // address step even while a code is pending.
        if (!account.pending || app.use_other_address)
            address_step(app, command, busy);
        else
            code_step(app, command, busy, *account.pending);
        ImGui::Dummy(ImVec2(0, 8));
        // Offered under either step, so a link code can be entered whether or not an e-mailed code
        // is pending.
        link_code_step(app, command, busy);
    } else {
        plain_text(i18n::fill_placeholders(t("Signed in as {email}"), {{"email", *account.signed_in}}),
                   palette.positive);
    }
    // Outside the branches above, so an error shows both when signed in and when signed out, for
    // example after a failed sign-out.
    if (account.error) {
        const std::string text = i18n::message(*account.error);
        // Taken before the text is drawn, because drawing moves the cursor; with the item's lower
        // right corner it forms the rectangle reported for accessibility below.
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::PushFont(font_for(FontFamily::Proportional, 12));
        ImGui::PushStyleColor(ImGuiCol_Text, to_packed(palette.danger));
        // Zero wraps at the right edge of the window's content region, so a long message goes on
        // over further lines inside the card.
        ImGui::PushTextWrapPos(0.0f);
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        ImGui::PopFont();
        report_access(AccessRole::Label, text, Response{at, ImGui::GetItemRectMax()});
    }
    if (account.account_unknown)
        hyperlink(i18n::fill_placeholders(t("Create your account on {host}"), {{"host", shop_host_name()}}),
                  i18n::account_page_url(i18n::current_language().code));
    // Tested a second time so that the error and the account link come between the signed-in line
    // and this button.
    if (account.signed_in) {
        ImGui::Dummy(ImVec2(0, 4));
        begin_row(kRowHeight, false);
        if (styled_button(t("Sign out"), ButtonStyle::Secondary, 0, {}, available_width()).clicked)
            command = commands::SignOut{};
        end_row();
    }
}

}  // namespace marovela::ui
