// The language table, locale-tag matching, the detection order and plural rules.
#include "ui/i18n/languages.hpp"

#include "ui/test_catalogues.hpp"

#include <gtest/gtest.h>

namespace marovela::i18n {
namespace {

// Exercises how a language is picked: from an exact code, from a locale tag, or from the
// environment variable's value and the system's list, and then what the picked language supplies
// in plural forms and picker labels. Picked languages are mostly compared by code, and this helper
// turns a null result into "none", so a failed match shows up as readable text instead of a crash.
// The current language is shared by the whole process, so a test that changes it has to leave it
// in a known state.
std::string code_of(const Language* language) { return language == nullptr ? "none" : std::string(language->code); }

TEST(Languages, TableOrderAndNames) {
    // The fixed indexes below (2, 7 and 10) rely on this order, and the loop reads one entry here
    // for each of the kLanguageCount languages.
    const char* codes[] = {"en", "ru", "zh-CN", "de", "fr", "pt-BR", "es", "cs", "pl", "hu", "ja"};
    // An ASSERT, because the loop would index past a shorter table.
    ASSERT_EQ(languages().size(), kLanguageCount);
    for (std::size_t i = 0; i < kLanguageCount; ++i) EXPECT_EQ(languages()[i].code, codes[i]);
    EXPECT_EQ(languages()[7].native_name, "Čeština");
    EXPECT_EQ(languages()[2].cjk_script, CjkScript::Chinese);
    EXPECT_EQ(languages()[10].cjk_script, CjkScript::Japanese);
}

TEST(Languages, ByCodeIgnoresAsciiCase) {
    EXPECT_EQ(code_of(language_by_code("ZH-cn")), "zh-CN");
    EXPECT_EQ(code_of(language_by_code("PT-br")), "pt-BR");
    EXPECT_EQ(code_of(language_by_code("DE")), "de");
    // "auto" is a setting, not a row of the table; effective_language is what resolves it.
    EXPECT_EQ(code_of(language_by_code("auto")), "none");
    EXPECT_EQ(code_of(language_by_code("")), "none");
}

TEST(Languages, MatchesLocaleTags) {
    // For Chinese the script outranks the region: zh-Hant-CN has no match although zh-CN does. A
    // lone pt or pt-PT still gets the Brazilian entry, and C and POSIX count as English.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "zh-CN"}, {"zh-Hans", "zh-CN"}, {"zh-Hans-CN", "zh-CN"}, {"zh", "zh-CN"},
        {"zh-SG", "zh-CN"},       {"zh-TW", "none"},    {"zh-Hant-CN", "none"},  {"zh-HK", "none"},
        {"pt", "pt-BR"},          {"pt-PT", "pt-BR"},   {"pt_BR", "pt-BR"},      {"C", "en"},
        {"C.UTF-8", "en"},        {"POSIX", "en"},      {"en-GB", "en"},         {"es-419", "es"},
        {"fr-CA", "fr"},          {"ja-JP", "ja"},      {"nl-NL", "none"},       {"-", "none"},
        {".", "none"},            {"", "none"},         {"de_AT.UTF-8", "de"},   {"sr@latin", "none"},
        {"ZH-cn", "zh-CN"},       {"de-DE@euro", "de"},
    };
    for (const auto& [tag, expected] : cases) EXPECT_EQ(code_of(match_locale_tag(tag)), expected) << tag;
}

TEST(Languages, VariableFirstThenSystemListThenEnglish) {
    // Dutch is not in the table, so a match here proves that the search goes on past the first
    // entry.
    const std::vector<std::string> german_second = {"nl-NL", "de-DE"};
    const std::vector<std::string> dutch = {"nl-NL"};
    const std::vector<std::string> none;
    // The variable holds a colon-separated list: xx matches nothing, de_AT.UTF-8 does, and the
    // system list is not needed.
    EXPECT_EQ(choose_system_language("xx:de_AT.UTF-8", dutch).code, "de");
    EXPECT_EQ(choose_system_language("xx::yy", german_second).code, "de");
    EXPECT_EQ(choose_system_language("", german_second).code, "de");
    EXPECT_EQ(choose_system_language(std::nullopt, german_second).code, "de");
    EXPECT_EQ(choose_system_language(std::nullopt, dutch).code, "en");
    EXPECT_EQ(choose_system_language("\xFF\xFE", german_second).code, "de");  // not Unicode: ignored
    EXPECT_EQ(choose_system_language("fr", none).code, "fr");
}

TEST(Languages, SetCurrentByCode) {
    set_current_language(*language_by_code("pl"));
    EXPECT_EQ(current_language().code, "pl");
    // A code outside the table: setting it selects English, which is also what this test leaves
    // behind.
    const Language stranger{"xx", "", "", {}, 2, nullptr, CjkScript::None, {}, {}};
    set_current_language(stranger);
    EXPECT_EQ(current_language().code, "en");
}

// form is the zero-based index of the plural form expected for the count n.
struct PluralCase {
    const char* code;
    std::uint64_t n;
    std::size_t form;
};

TEST(Languages, PluralFamilies) {
    // Russian treats 21 like 1 but 11 and 111 like 5, while Polish gives 21 the last form. Zero is
    // singular in French and plural in English.
    const PluralCase cases[] = {
        {"ru", 1, 0},  {"ru", 2, 1},   {"ru", 5, 2},  {"ru", 11, 2}, {"ru", 12, 2}, {"ru", 21, 0},
        {"ru", 22, 1}, {"ru", 111, 2}, {"ru", 0, 2},  {"pl", 1, 0},  {"pl", 2, 1},  {"pl", 5, 2},
        {"pl", 12, 2}, {"pl", 21, 2},  {"pl", 22, 1}, {"pl", 0, 2},  {"cs", 0, 2},  {"cs", 1, 0},
        {"cs", 4, 1},  {"cs", 5, 2},   {"fr", 0, 0},  {"fr", 1, 0},  {"fr", 2, 1},  {"en", 0, 1},
        {"en", 1, 0},  {"ja", 7, 0},   {"zh-CN", 1, 0}, {"hu", 2, 1},
    };
    for (const PluralCase& c : cases) {
        // Dereferenced unchecked, so the codes above must all be in the table.
        const Language& language = *language_by_code(c.code);
        EXPECT_EQ(language.plural_rule(c.n), c.form) << c.code << " " << c.n;
        EXPECT_LT(language.plural_rule(c.n), language.plural_forms);
    }
}

TEST(Languages, ChoiceLabels) {
    testing::CurrentLanguage german("de");
    EXPECT_EQ(language_choice_label("auto", nullptr), "Automatisch");
    EXPECT_EQ(language_choice_label("hu", nullptr), "Magyar");
    const Language* japanese = language_by_code("ja");
    const Language* chinese = language_by_code("zh-CN");
    // A name in Chinese or Japanese script is added only when the second argument is that same
    // language; null or the other one leaves the English name alone.
    EXPECT_EQ(language_choice_label("ja", japanese), "Japanese (日本語)");
    EXPECT_EQ(language_choice_label("ja", nullptr), "Japanese");
    EXPECT_EQ(language_choice_label("ja", chinese), "Japanese");
    EXPECT_EQ(language_choice_label("zh-CN", chinese), "Simplified Chinese (简体中文)");
}

TEST(Languages, DetectionIsKept) {
    const Language& first = detect_system_language();
    spawn_locale_probe();
    // Compares addresses: the second detection must return the very same object, even after the
    // probe call in between.
    EXPECT_EQ(&detect_system_language(), &first);
    EXPECT_EQ(&effective_language("auto"), &first);
    EXPECT_EQ(effective_language("PL").code, "pl");
}

}  // namespace
}  // namespace marovela::i18n
