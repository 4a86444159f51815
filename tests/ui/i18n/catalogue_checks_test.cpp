// The embedded translation catalogues against the code: each one present, parsed
// without a warning, holding exactly the texts the code translates and the fixed
// key sets, with its placeholders, ellipses and plural forms intact.
#include "catalogue_expectations.hpp"

#include "support/build_paths.hpp"
#include "support/log_capture.hpp"
#include "ui/i18n/catalog.hpp"
#include "ui/i18n/embedded_catalogues.hpp"
#include "ui/i18n/languages.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace marovela::i18n::sources {
namespace {

using ::testing::IsEmpty;

// Scans the source tree on the first call and keeps the result for the life of the process, so the
// tests per language and FixedKeySets share one reading of the files.
const Scan& code_scan() {
    static const Scan scan = scan_sources(testing::source_folder());
    return scan;
}

// Every one of the ten languages has its catalogue built in. This fails, naming
// the codes, until each assets/i18n/<code>.tsv exists.
TEST(EmbeddedCatalogues, AllTenAreBuiltIn) {
    // Gathers the codes before asserting, so one failure names the whole list instead of stopping
    // at the first.
    std::vector<std::string> missing;
    for (std::string_view code : catalogue_codes())
        if (embedded_catalogue(code).empty()) missing.emplace_back(code);
    EXPECT_THAT(missing, IsEmpty()) << "no assets/i18n/<code>.tsv for these codes";
}

// A skip in SetUp() keeps the test body from running. A language without a catalogue therefore
// fails once, in AllTenAreBuiltIn, and its tests here don't go on to parse empty text.
class EmbeddedCatalogue : public ::testing::TestWithParam<std::string_view> {
protected:
    void SetUp() override {
        text = embedded_catalogue(GetParam());
        if (text.empty()) GTEST_SKIP() << "no catalogue built in for " << GetParam();
    }
    std::string_view text;
};

TEST_P(EmbeddedCatalogue, ParsesWithoutWarning) {
    // The capture must exist before parse_catalog() runs, or the warnings would go past it.
    testing::LogCapture log;
    const Catalog catalog = parse_catalog(text);
    EXPECT_THAT(log.messages(), IsEmpty());
    // Without this, a parse that yields no plain texts and logs nothing would pass.
    EXPECT_FALSE(catalog.plain.empty());
}

TEST_P(EmbeddedCatalogue, HoldsWhatTheCodeAsksFor) {
    // A scan with faults may lack texts that the code does translate, and the comparison would
    // then call their entries stale. The test stops here instead.
    ASSERT_THAT(code_scan().faults, IsEmpty());
    // The unchecked dereference relies on the code being in the language table; catalogue_codes()
    // takes its codes from languages().
    const Language& language = *language_by_code(GetParam());
    testing::LogCapture quiet;  // the warnings are the test above's
    const Catalog catalog = parse_catalog(text);
    const std::vector<std::string> faults =
        catalogue_faults(GetParam(), text, catalog, expected_entries(GetParam(), code_scan()), language.plural_forms,
                         language.english_name, language.native_name);
    EXPECT_TRUE(faults.empty()) << GetParam() << ", " << faults.size() << " fault(s):" << listed(faults);
}

// GoogleTest takes only letters, digits and underscores in a parameter's test name, so a code with
// a hyphen has to go through test_name_of().
INSTANTIATE_TEST_SUITE_P(Codes, EmbeddedCatalogue, ::testing::ValuesIn(catalogue_codes()),
                         [](const ::testing::TestParamInfo<std::string_view>& info) { return test_name_of(info.param); });

// The checks themselves, on a small catalogue with one fault of each kind.
TEST(CatalogueFaults, NameEachFault) {
    // "Open" is the entry with nothing wrong, and "Forgotten" has no line in the text below.
    const std::vector<SourceText> expected = {
        {"", "Open", {"ui/a.cpp:1"}},
        {"", "Checking…", {"ui/a.cpp:2"}},
        {"", "Version {version}", {"ui/a.cpp:3"}},
        {"", "Forgotten", {"ui/a.cpp:4"}},
        {"month", "Mar", {"ui/b.cpp:1"}},
        {"@msg", "{name} was removed", {"x"}},
        {"@plural", "{n} app|{n} apps", {"x"}},
        {"@plural", "{n} day ago|{n} days ago", {"x"}},
    };
    // The month line is the fifth and the only one ending in a bare LF. "fe" stands in a literal
    // of its own because f and e are hex digits, which the escape \xBC would otherwise swallow.
    const std::string text =
        "# Testisch (xx): context<TAB>source<TAB>translation\r\n"
        "\tOpen\tAuf\r\n"
        "\tChecking\xE2\x80\xA6\tPr\xC3\xBC" "fe\r\n"
        "\tVersion {version}\tFassung {versoin}\r\n"
        "month\tMar\tM\xC3\xA4rz\n"
        "@msg\t{name} was removed\t{name} {name} entfernt\r\n"
        "@plural\t{n} app|{n} apps\t{n} App|{n} Apps|{n} Appen\r\n"
        "@plural\t{n} day ago|{n} days ago\tvor {n} Tag|vor Tagen\r\n"
        "\tLeftover\tRest\r\n";
    testing::LogCapture log;
    const Catalog catalog = parse_catalog(text);
    ASSERT_THAT(log.messages(), IsEmpty());
    // The comment block holds "Testisch" but not "Testish": one of the two names is enough,
    // together with the code.
    const auto faults = catalogue_faults("xx", text, catalog, expected, 2, "Testish", "Testisch");
    // The matcher accepts these eight faults and no further ones. The three forms of "{n} app" all
    // hold {n}, so only their number is named; "{n} day ago" has the right number, but its second
    // form lost {n}.
    EXPECT_THAT(faults, ::testing::UnorderedElementsAre(
                            "1 line(s) end in LF without CR, the first is line 5",
                            "missing: \tForgotten  (ui/a.cpp:4)",
                            "stale: \tLeftover",
                            "trailing \xE2\x80\xA6 lost: \tChecking\xE2\x80\xA6 -> Pr\xC3\xBC" "fe",
                            "placeholders: \tVersion {version} -> Fassung {versoin}",
                            "placeholders: @msg\t{name} was removed -> {name} {name} entfernt",
                            "plural forms: @plural\t{n} app|{n} apps has 3, the language has 2",
                            "placeholders: @plural\t{n} day ago|{n} days ago -> vor Tagen"));
    // Without its comment block, or with one that names another language.
    const std::string headless = text.substr(text.find('\n') + 1);
    // With the first line cut off, the text starts with an entry, so no header is collected at
    // all.
    const auto without = catalogue_faults("xx", headless, parse_catalog(headless), expected, 2, "Testish", "Testisch");
    EXPECT_THAT(without, ::testing::Contains("the catalogue doesn't begin with a comment block naming Testish and "
                                             "the code xx"));
    // Here the block exists but holds neither the code "yy" nor either name.
    const auto other = catalogue_faults("yy", text, catalog, expected, 2, "Other", "Andere");
    EXPECT_THAT(other, ::testing::Contains(::testing::HasSubstr("comment block")));
}

// Every catalogue's expected set carries the fixed keys, and the languages whose
// catalogues don't name "sort.inspired" don't get it.
TEST(CatalogueExpectations, FixedKeySets) {
    auto count = [](const std::vector<SourceText>& entries, std::string_view context) {
        return std::count_if(entries.begin(), entries.end(), [&](const SourceText& e) { return e.context == context; });
    };
    const auto german = expected_entries("de", code_scan());
    const auto russian = expected_entries("ru", code_scan());
    // These counts follow the tables in catalogue_expectations.cpp: 42 command ids, one fewer for
    // Russian. Adding or removing a key there means changing the number here.
    EXPECT_EQ(count(german, "@id"), 42);
    EXPECT_EQ(count(russian, "@id"), 41);
    EXPECT_EQ(count(german, "@plural"), 6);
    EXPECT_EQ(count(german, "month"), 12);
    EXPECT_EQ(count(german, "column"), 5);
    EXPECT_EQ(count(german, "filter"), 1);
    EXPECT_EQ(count(german, "@msg"), 26);
    // No fixed table has this context, so the entry shows that scanned texts reach the expected
    // set too.
    EXPECT_EQ(count(german, "marovela-piano"), 1);
    EXPECT_EQ(german.size() - russian.size(), 1u);
}

}  // namespace
}  // namespace marovela::i18n::sources
