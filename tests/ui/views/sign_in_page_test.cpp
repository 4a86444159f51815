/*
 * Takes the account section through its three views, which ask for an address, ask for the sent
 * code or show who is signed in, and checks the command each button yields. On each frame the
 * fixture's view gives the section an empty command slot and logs what it finds there as text, so
 * tests compare plain strings. Nothing answers those commands: a test plays the backend by handing
 * an account snapshot to receive. Field texts live in the app; after setting one directly, a test
 * must settle so that the buttons are drawn to match before it clicks.
 */
#include "ui/views/sign_in_page.hpp"

#include "settings_test_fixture.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/theme.hpp"

#include <gtest/gtest.h>

namespace marovela::testing {
namespace {

using ui::AccessRole;

// The quotes keep leading and trailing blanks visible in a comparison, and a missing language
// reads as a dash. A command of another kind becomes "other", so it makes the comparison fail
// instead of passing unnoticed.
std::string describe_account(const BackendCommand& command) {
    if (const auto* c = std::get_if<commands::RequestCode>(&command))
        return "RequestCode '" + c->email + "' " + c->lang.value_or("-");
    if (const auto* c = std::get_if<commands::VerifyCode>(&command)) return "VerifyCode '" + c->code + "'";
    if (const auto* c = std::get_if<commands::LinkComputer>(&command)) return "LinkComputer '" + c->code + "'";
    if (std::holds_alternative<commands::SignOut>(command)) return "SignOut";
    return "other";
}

class SignInPageTest : public SettingsViewTest {
protected:
    SignInPageTest() {
        make();
        view = [this] {
            // The slot is new on each frame, so a command from one click isn't logged again by the
            // frames that follow.
            std::optional<BackendCommand> command;
            ui::account_section(*app, command);
            if (command) commands.push_back(describe_account(*command));
        };
        ui::set_link_opener([this](std::string_view url) { opened.emplace_back(url); });
    }

    // The account as an Account event delivers it, through the tick.
    void receive(AccountSnapshot snapshot) {
        // The snapshot stands for the whole account: fields a test leaves out take their defaults,
        // so an empty one means signed out, with nothing pending and no error.
        pass({events::Account{std::move(snapshot)}});
        settle();
    }

    // Finds out by clicking, so a true answer leaves the button's command in the list and later
    // comparisons must count it. A click that yields no command answers false.
    bool enabled(std::string_view button) {
        const std::size_t before = commands.size();
        click(button, AccessRole::Button);
        return commands.size() > before;
    }

    std::vector<std::string> commands;
    std::vector<std::string> opened;
};

TEST_F(SignInPageTest, TheAddressIsSentAsTypedWithTheInterfaceLanguage) {
    settle();
    EXPECT_FALSE(enabled("Send me a code"));  // empty
    app->email_text = "   ";
    settle();
    EXPECT_FALSE(enabled("Send me a code"));  // blanks only
    app->email_text = "  ada@example.com ";
    settle();
    EXPECT_TRUE(enabled("Send me a code"));
    // Blanks matter only for deciding whether there is an address at all; the text itself goes out
    // untrimmed, with two blanks before and one after. The two earlier clicks added nothing.
    EXPECT_EQ(commands, (std::vector<std::string>{"RequestCode '  ada@example.com ' en"}));
}

TEST_F(SignInPageTest, TypingFillsTheFieldAndEnterSubmitsNothing) {
    settle();
    type("E-mail", "ada@example.com");
    // The field holds a full address by now, so it isn't an empty field that keeps Enter from
    // sending.
    press_enter();
    EXPECT_EQ(app->email_text, "ada@example.com");
    EXPECT_TRUE(commands.empty());
}

TEST_F(SignInPageTest, EachViewShowsItsStepsAndSubmitsItsCommand) {
    // Address view: the address step and the link-code step.
    settle();
    EXPECT_TRUE(shows("E-mail", AccessRole::TextField));
    EXPECT_TRUE(shows("Activation code", AccessRole::TextField));
    EXPECT_FALSE(shows("Code", AccessRole::TextField));
    app->link_code_text = "ABCD-2345";
    settle();
    EXPECT_TRUE(enabled("Link this computer"));

    // Code view once a code was sent.
    receive({.pending = "ada@example.com"});
    EXPECT_FALSE(shows("E-mail", AccessRole::TextField));
    EXPECT_TRUE(shows("Code", AccessRole::TextField));
    EXPECT_TRUE(shows("Activation code", AccessRole::TextField));
    // No code is entered yet, so this click must yield nothing; the list at the end holds one
    // VerifyCode, not two.
    EXPECT_FALSE(enabled("Sign in"));
    app->code_text = "123456";
    settle();
    EXPECT_TRUE(enabled("Sign in"));

    // Signed in: the line in the positive colour and Sign out only.
    receive({.signed_in = "ada@example.com"});
    const ui::AccessRecord* line = find("Signed in as ada@example.com", AccessRole::Label);
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(shows("Activation code", AccessRole::TextField));
    EXPECT_FALSE(shows("Code", AccessRole::TextField));
    EXPECT_TRUE(enabled("Sign out"));
    EXPECT_EQ(commands, (std::vector<std::string>{"LinkComputer 'ABCD-2345'", "VerifyCode '123456'", "SignOut"}));
}

TEST_F(SignInPageTest, TheSignedInLineIsDrawnInThePositiveColour) {
    app->account.signed_in = "ada@example.com";
    std::vector<ImDrawVert> vertices;
    // Draws the section in the harness's own frame because the window's draw list has to be read
    // while that window is current. The vertices are copied out, since the list is refilled by
    // later frames.
    harness.frame([&] {
        std::optional<BackendCommand> command;
        ui::account_section(*app, command);
        vertices.assign(ImGui::GetWindowDrawList()->VtxBuffer.begin(), ImGui::GetWindowDrawList()->VtxBuffer.end());
    });
    EXPECT_TRUE(has_colour(vertices, ui::to_packed(ui::kDarkPalette.positive)));
}

TEST_F(SignInPageTest, WhileBusyEveryButtonShowsItsBusyLabelAndNothingIsSent) {
    struct Case {
        AccountSnapshot account;
        std::vector<std::string> buttons;
    };
    // The first case is the address view, the second the code view. Linking is offered in both, so
    // its busy label appears twice.
    const Case cases[] = {
        {{.busy = true}, {"Sending…", "Linking…"}},
        {{.pending = "ada@example.com", .busy = true}, {"Signing in…", "Linking…"}},
    };
    // All three texts are filled in, so being busy is the one reason left for a button to refuse
    // the click.
    app->email_text = "ada@example.com";
    app->code_text = "123456";
    app->link_code_text = "ABCD-2345";
    for (const Case& c : cases) {
        app->account = c.account;
        settle();
        for (const std::string& button : c.buttons) EXPECT_FALSE(enabled(button)) << button;
        EXPECT_FALSE(shows("Send me a code", AccessRole::Button));
        EXPECT_FALSE(shows("Link this computer", AccessRole::Button));
        // The fields take no typing.
        const std::string before = app->link_code_text;
        type("Activation code", "X");
        EXPECT_EQ(app->link_code_text, before);
    }
    EXPECT_TRUE(commands.empty());
}

TEST_F(SignInPageTest, AnotherAddressKeepsTheOldOneUntilANewCodeIsSent) {
    app->email_text = "ada@example.com";
    receive({.pending = "ada@example.com"});
    app->code_text = "99";
    settle();
    // This changes which step is drawn but not email_text, so the address field comes back holding
    // the old address.
    click("Use another address", AccessRole::Button);
    EXPECT_TRUE(app->use_other_address);
    settle();
    EXPECT_TRUE(shows("E-mail", AccessRole::TextField));
    EXPECT_EQ(app->email_text, "ada@example.com");

    app->email_text = "grace@example.com";
    // A code sent to the new address ends the detour: the flag clears, and the 99 entered for the
    // old address is dropped because it can't belong to the new code.
    receive({.pending = "grace@example.com"});
    EXPECT_FALSE(app->use_other_address);
    EXPECT_EQ(app->code_text, "");
    EXPECT_NE(find("A 6-digit code was sent to grace@example.com.", AccessRole::Label), nullptr);
}

TEST_F(SignInPageTest, AWrongCodeShowsTheSentenceAndKeepsTheCode) {
    receive({.pending = "ada@example.com"});
    app->code_text = "111111";
    // The pending address is the same as before, so the entered code survives, unlike after a code
    // went to another address. The user can correct it instead of typing it again.
    receive({.pending = "ada@example.com", .error = "The code is wrong or has expired. Ask for a new one."});
    EXPECT_TRUE(shows("The code is wrong or has expired. Ask for a new one.", AccessRole::Label));
    EXPECT_TRUE(shows("Code", AccessRole::TextField));
    EXPECT_EQ(app->code_text, "111111");
}

TEST_F(SignInPageTest, AnUnknownAccountOffersTheShopsAccountPageInTheInterfaceLanguage) {
    const std::string create = "Create your account on " + ui::shop_host_name();
    receive({.error = "No account uses this address.", .account_unknown = true});
    ASSERT_TRUE(shows(create, AccessRole::Link));
    click(create, AccessRole::Link);
    // The settle draws the section in the new language before the click. The link is then found by
    // the host name alone, as the English sentence is no longer its label. The fixture's
    // destructor sets the first language again for the next test.
    i18n::set_current_language(*i18n::language_by_code("fr"));
    settle();
    click(ui::shop_host_name(), AccessRole::Link);
    EXPECT_EQ(opened, (std::vector<std::string>{i18n::account_page_url("en"), i18n::account_page_url("fr")}));
    // Without this, the check above would also pass if the page's address ignored the language.
    EXPECT_NE(opened[0], opened[1]);

    // The link goes by the latest snapshot. Neither of these two reports an unknown account, so it
    // is absent when signed in and stays absent when the address view returns.
    receive({.signed_in = "ada@example.com"});
    EXPECT_FALSE(shows(create, AccessRole::Link));
    receive({});
    EXPECT_FALSE(shows(create, AccessRole::Link));
}

TEST_F(SignInPageTest, SigningOutBringsBackTheAddressWithTheLastAddress) {
    app->email_text = "ada@example.com";
    receive({.signed_in = "ada@example.com"});
    // The click only sends the command; the address view returns with the empty snapshot that
    // follows, as the backend's answer. Neither step clears email_text.
    click("Sign out", AccessRole::Button);
    receive({});
    EXPECT_TRUE(shows("E-mail", AccessRole::TextField));
    EXPECT_TRUE(shows("Send me a code", AccessRole::Button));
    EXPECT_EQ(app->email_text, "ada@example.com");
    EXPECT_EQ(commands, (std::vector<std::string>{"SignOut"}));
}

}  // namespace
}  // namespace marovela::testing
