// The table of sentences that reach `message`: each compiles, and the sentences the
// account code really produces are each found through it.
#include "ui/i18n/message_sources.hpp"

#include "native/account/account_error.hpp"
#include "native/account/sign_in_checks.hpp"
#include "ui/i18n/catalog.hpp"
#include "ui/i18n/lookup.hpp"

#include <gtest/gtest.h>

#include <set>

namespace marovela::i18n {
namespace {

// A language outside the table whose catalogue translates the n-th sentence of the
// table as "#n", so a lookup shows which entry it found.
struct NumberedMessages {
    NumberedMessages() : text(numbered()), language{"xx", "", "", text, 2, language_by_code("de")->plural_rule,
                                                    CjkScript::None, {}, {}} {}
    static std::string numbered() {
        std::string out;
        std::size_t n = 0;
        for (std::string_view sentence : message_sources())
            out.append("@msg\t").append(sentence).append("\t#").append(std::to_string(n++)).append("\r\n");
        return out;
    }
    std::string number_of(std::string_view sentence) const { return translate_message_in(language, sentence); }
    std::string text;
    Language language;
};

std::string number_of_source(std::string_view source) {
    std::size_t n = 0;
    for (std::string_view sentence : message_sources()) {
        if (sentence == source) return "#" + std::to_string(n);
        ++n;
    }
    return "(not in the table)";
}

TEST(MessageSources, TemplatesCompileAndNoSentenceRepeats) {
    std::set<std::string_view> seen;
    for (std::string_view sentence : message_sources()) {
        EXPECT_TRUE(seen.insert(sentence).second) << sentence;
        if (sentence.find('{') != std::string_view::npos) {
            MessageTemplate compiled;
            EXPECT_TRUE(compile_message_template(sentence, compiled)) << sentence;
        }
    }
}

// What the sign-in page shows through `message`: the shop's answers (one of them
// naming the built-in shop host) and the checks of what was typed.
TEST(MessageSources, CoverTheSignInPagesErrors) {
    const NumberedMessages table;
    using Kind = AccountError::Kind;
    const std::pair<std::string, std::string_view> cases[] = {
        {account_error_text({Kind::CodeInvalid, {}}), "The code is wrong or has expired. Ask for a new one."},
        {account_error_text({Kind::TooManyAttempts, {}}), "Too many attempts. Wait a few minutes, then try again."},
        {account_error_text({Kind::AccountUnknown, {}}),
         "No account uses this address. Create your account on {host}, then sign in here."},
        {account_error_text({Kind::EmailDisposable, {}}),
         "Disposable e-mail addresses aren't accepted. Use your usual address."},
        {validate_email("no at sign").error(), "Enter your e-mail address"},
        {validate_email("a@nodot").error(), "This doesn't look like an e-mail address"},
        {normalize_sign_in_code("12 34").error(), "Enter the 6-digit code from the e-mail"},
        {check_link_code("short").error(), "Enter the activation code shown in My account on {host}"},
    };
    for (const auto& [sentence, source] : cases)
        EXPECT_EQ(table.number_of(sentence), number_of_source(source)) << sentence;
}

// The backend's sentences in the shapes the install engines write them: the most
// specific entry wins, whatever the app name, version or path holds.
TEST(MessageSources, MatchTheBackendsSentences) {
    const NumberedMessages table;
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"Trackloom updated to 2.1 (this release publishes no checksum, so only its size was checked)",
         "{name} updated to {version} (this release publishes no checksum, so only its size was checked)"},
        {"Trackloom updated to 2.1", "{name} updated to {version}"},
        {"QIV Piano installed: 1.0", "{name} installed: {version}"},
        {"Couldn't open Pad: couldn't start it: no such file", "Couldn't open {name}: {e}"},
        {"Trackloom was installed from the AUR (trackloom-bin). Update it with paru -S trackloom-bin",
         "{name} was installed from the AUR ({pkg}). Update it with {cmd}"},
        {"Trackloom was installed from the AUR (trackloom-bin). Update it with your AUR helper (for example: yay -S "
         "trackloom-bin)",
         "{name} was installed from the AUR ({pkg}). Update it with your AUR helper (for example: yay -S {pkg})"},
        {"Download cancelled", "Download cancelled"},
    };
    for (const auto& [sentence, source] : cases)
        EXPECT_EQ(table.number_of(sentence), number_of_source(source)) << sentence;
}

}  // namespace
}  // namespace marovela::i18n
