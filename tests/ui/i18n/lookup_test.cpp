// The translation lookups, placeholder filling and message templates.
#include "ui/i18n/lookup.hpp"

#include "ui/test_catalogues.hpp"

#include <gtest/gtest.h>

namespace marovela::i18n {
namespace {

// A language outside the table with its own catalogue.
struct FixtureLanguage {
    // Builds language from m_text, not from the parameter, which has been moved from by then.
    // Without a rule it takes the Polish one, which picks among three forms: 1 gives form 0, 2
    // gives form 1 and 5 gives form 2.
    explicit FixtureLanguage(std::string text, PluralRule rule = nullptr)
        : m_text(std::move(text)),
          language{"xx", "", "", m_text, 3, rule != nullptr ? rule : language_by_code("pl")->plural_rule,
                   CjkScript::None, {}, {}} {}
    // Must stay declared before language: members are initialised in declaration order, and
    // language is built from this text.
    std::string m_text;
    Language language;
};

TEST(Lookup, PlainFallsBackToEnglish) {
    testing::use_test_catalogues();
    EXPECT_EQ(t("Settings"), "Settings");  // English is current
    testing::CurrentLanguage german("de");
    EXPECT_EQ(t("Settings"), "Einstellungen");
    // A miss gives back the English source itself, whereas catalog_lookup below reports it as
    // nullopt.
    EXPECT_EQ(t("Not in the catalogue"), "Not in the catalogue");
    EXPECT_EQ(catalog_lookup(current_language(), "Nothing"), std::nullopt);
}

TEST(Lookup, ContextBeforePlain) {
    testing::use_test_catalogues();
    // tr_ctx is handed its language, so the current one plays no part until the guard further
    // down.
    const Language& german = *language_by_code("de");
    EXPECT_EQ(tr_ctx(german, "month", "Mar"), "März");
    EXPECT_EQ(tr_ctx(german, "column", "Installed"), "Lokal");
    EXPECT_EQ(tr_ctx(german, "filter", "Installed"), "Installiert");  // no such context: plain
    EXPECT_EQ(tr_ctx(german, "month", "Apr"), "Apr");
    testing::CurrentLanguage current("de");
    // The plain lookup must not pick up "Lokal", which belongs to the "column" context.
    EXPECT_EQ(t("Installed"), "Installiert");
}

TEST(Lookup, PluralForms) {
    // The key is the English singular and plural joined by a bar. Just two of the three Polish
    // forms are given.
    FixtureLanguage polish("@plural\t{n} app|{n} apps\t{n} aplikacja|{n} aplikacje\n");
    EXPECT_EQ(tr_plural(polish.language, 5, "{n} app", "{n} apps"), "5 aplikacje");  // form 2 missing: last
    EXPECT_EQ(tr_plural(polish.language, 1, "{n} app", "{n} apps"), "1 aplikacja");
    // Without an entry the English pair is used with the English choice: 1 takes the singular, 0
    // and 2 the plural.
    EXPECT_EQ(tr_plural(polish.language, 1, "{n} day", "{n} days"), "1 day");
    EXPECT_EQ(tr_plural(polish.language, 0, "{n} day", "{n} days"), "0 days");
    EXPECT_EQ(tr_plural(polish.language, 2, "{n} day", "{n} days"), "2 days");
    EXPECT_EQ(tr_plural(polish.language, 1234567, "{n} day", "{n} days"), "1234567 days");
}

TEST(Lookup, FillPlaceholders) {
    EXPECT_EQ(fill_placeholders("{a} and {a}", {{"a", "x"}}), "x and x");
    // Pairs are applied in the order given, so a value may bring in a placeholder that a later
    // pair fills: first "<{b}> {b}", then "<B> B".
    EXPECT_EQ(fill_placeholders("{a} {b}", {{"a", "<{b}>"}, {"b", "B"}}), "<B> B");
    EXPECT_EQ(fill_placeholders("{a} {b}", {{"b", "<{a}>"}, {"a", "A"}}), "A <A>");
    // A placeholder without a value stays as written, and a value without a placeholder is
    // ignored.
    EXPECT_EQ(fill_placeholders("{a} {missing}", {{"a", "x"}, {"unused", "y"}}), "x {missing}");
    // A value that contains its own placeholder is not filled again, which would otherwise never
    // end.
    EXPECT_EQ(fill_placeholders("{a}", {{"a", "{a}{a}"}}), "{a}{a}");
}

TEST(Lookup, MessageTemplatesTakeTheShortestCaptures) {
    FixtureLanguage german(
        "@msg\tCouldn't open {name}: {e}\t{name} ließ sich nicht öffnen: {e}\n"
        "@msg\t{name} updated to {version}\t{name} auf {version} aktualisiert\n"
        "@msg\t{name} updated to {version} (this release publishes no checksum, so only its size was "
        "checked)\t{name} auf {version} aktualisiert (ohne Prüfsumme)\n"
        "@msg\t{a} and {a}\t[{a}]\n"
        "@msg\tDownload cancelled\tDownload abgebrochen\n");
    const Language& language = german.language;
    // {name} stops at the first ": " and captures "Pad"; {e} takes the rest, including its own
    // colon.
    EXPECT_EQ(translate_message_in(language, "Couldn't open Pad: access denied: try again"),
              "Pad ließ sich nicht öffnen: access denied: try again");
    // A capture may not be empty, so neither this sentence nor the next one matches and both come
    // back unchanged.
    EXPECT_EQ(translate_message_in(language, "Couldn't open : error"), "Couldn't open : error");
    EXPECT_EQ(translate_message_in(language, "Couldn't open Pad: "), "Couldn't open Pad: ");
    // The shorter template would match too, with everything after "to " as its version; the more
    // specific one has to win.
    EXPECT_EQ(translate_message_in(language,
                                   "Pad updated to 1.2.0 (this release publishes no checksum, so only its size was "
                                   "checked)"),
              "Pad auf 1.2.0 aktualisiert (ohne Prüfsumme)");
    EXPECT_EQ(translate_message_in(language, "Pad updated to 1.2.0"), "Pad auf 1.2.0 aktualisiert");
    // With a repeated placeholder the first capture is the one filled in, even though the second
    // differs.
    EXPECT_EQ(translate_message_in(language, "x and y"), "[x]");
    EXPECT_EQ(translate_message_in(language, "Download cancelled"), "Download abgebrochen");
    EXPECT_EQ(translate_message_in(language, "something else"), "something else");
}

TEST(Lookup, MessageFollowsTheCurrentLanguage) {
    testing::use_test_catalogues();
    EXPECT_EQ(message("Pad was removed"), "Pad was removed");
    {
        testing::CurrentLanguage german("de");
        EXPECT_EQ(message("Pad was removed"), "Pad wurde entfernt");
        // Asked twice on purpose: a repeated lookup must give the same answer, and the one after
        // this block must be back in English.
        EXPECT_EQ(message("Pad was removed"), "Pad wurde entfernt");
    }
    EXPECT_EQ(message("Pad was removed"), "Pad was removed");
}

TEST(Lookup, AccountPageByLanguage) {
    // Codes are matched with their case, so "PT-br" gets the English page, while pl_PL is
    // recognised by its language part. Chinese, Japanese and an empty code also get the English
    // page.
    const std::pair<const char*, const char*> cases[] = {
        {"pt-BR", "/pt/minha-conta/"}, {"PT-br", "/en/my-account/"}, {"fr", "/mon-compte/"},
        {"zh-CN", "/en/my-account/"},  {"ja", "/en/my-account/"},    {"de", "/de/mein-konto/"},
        {"es", "/es/mi-cuenta/"},      {"pl_PL", "/pl/moje-konto/"}, {"", "/en/my-account/"},
    };
    for (const auto& [code, path] : cases) {
        const std::string url = account_page_url(code);
        EXPECT_TRUE(url.starts_with("https://")) << url;
        EXPECT_TRUE(url.ends_with(path)) << code << " " << url;
        EXPECT_EQ(url.find("//", 8), std::string::npos) << url;
    }
}

}  // namespace
}  // namespace marovela::i18n
