// The reading of English sources out of the code: literal expressions, the calls
// found in a file, the lint over indirect calls, and what the real code yields.
#include "source_scan.hpp"

#include "native/model/catalogue.hpp"
#include "support/build_paths.hpp"
#include "support/scratch_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace marovela::i18n::sources {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the scan from its smallest part to the whole: literal_values and find_calls on bare
// strings, then scan_sources on small trees in a scratch folder, and last on the real sources. The
// fake trees reuse real paths such as ui/text/local_date.cpp, since an indirect call is listed by
// its file and its argument. Such a tree holds few of the listed calls and gets faults for the
// others, so the tests look for single faults and don't count them. Only the last test demands an
// empty fault list.
TEST(SourceScan, ReadsLiteralExpressions) {
    struct Case {
        std::string_view expression;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {R"("Install")", {"Install"}},
        {R"(  ("Open")  )", {"Open"}},
        {R"("Install cancelled. " "The download is kept.")", {"Install cancelled. The download is kept."}},
        {R"("Tab\there\nline \"q\" \\ \x41\101 \u00e9\U0001F600")", {"Tab\there\nline \"q\" \\ AA \xC3\xA9\xF0\x9F\x98\x80"}},
        {R"(u8"Checking…")", {"Checking…"}},
        {R"x(R"(raw "text")")x", {"raw \"text\""}},
        {R"(a ? "Offline" : "Not available")", {"Offline", "Not available"}},
        {R"(launcher ? "Update cancelled" : removing ? "Uninstall cancelled" : "Download cancelled")",
         {"Update cancelled", "Uninstall cancelled", "Download cancelled"}},
        {R"(x == Kind::A ? ("One" " two") : "Three")", {"One two", "Three"}},
        {R"(f(a ? b : c) ? "Yes" : "No")", {"Yes", "No"}},
    };
    for (const Case& c : cases) {
        const auto values = literal_values(c.expression);
        // Ends the test here on an empty result, before *values would read it.
        ASSERT_TRUE(values) << c.expression;
        EXPECT_EQ(*values, c.values) << c.expression;
    }
    // One part that is no literal spoils the whole expression: a ? "Yes" : no gives nothing, not
    // "Yes" alone. A literal wrapped in a call, an empty expression and an unknown escape give
    // nothing either.
    for (std::string_view expression : {"hover", "kStillHere", "a ? \"Yes\" : no", "\"a\" + b", "std::string(\"x\")",
                                        "", "\"bad \\q escape\""})
        EXPECT_FALSE(literal_values(expression)) << expression;
}

TEST(SourceScan, FindsCallsOutsideCommentsAndStrings) {
    // Member calls (row.t, p->t) and names that merely end in t (set) are no lookups. The quote in
    // 1'000 must not open a character literal, or the t call after it would be swallowed.
    const std::string text =
        "// t(\"in a comment\")\n"
        "auto a = t(\"First\");\n"
        "/* tr_ctx(l, \"c\", \"block\")\n t(\"x\") */ auto b = i18n::tr_ctx(language, \"column\",\n"
        "    \"Version\");\n"
        "auto c = \"t(not a call)\"; auto d = row.t(x); auto e = p->t(y); auto f = set(z);\n"
        "auto g = tr_plural(l, n, \"{n} day ago\", \"{n} days ago\"); int h = 1'000; auto i = t(f(a, b));\n"
        "constexpr auto k = source_text(x ? \"A\" : \"B\");\n";
    const std::vector<Call> calls = find_calls(text, "ui/x.cpp");
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].line, 2);
    EXPECT_THAT(calls[0].arguments, ElementsAre("\"First\""));
    EXPECT_EQ(calls[1].function, "tr_ctx");
    EXPECT_EQ(calls[1].line, 4);
    EXPECT_THAT(calls[1].arguments, ElementsAre("language", "\"column\"", "\"Version\""));
    EXPECT_EQ(calls[2].function, "tr_plural");
    EXPECT_EQ(calls[2].line, 7);
    // The comma inside the nested call does not split the argument in two.
    EXPECT_THAT(calls[3].arguments, ElementsAre("f(a, b)"));
    EXPECT_EQ(calls[4].function, "source_text");
    EXPECT_EQ(calls[4].line, 8);
}

// A small src/ tree holding the given files.
class FakeSources {
public:
    void write(std::string_view file, std::string_view text) { testing::write_test_file(folder / file, text); }
    // Reads the tree as it is now, so each write has to come first.
    Scan scan() const { return scan_sources(folder.path()); }
    testing::ScratchFolder folder;
};

// Matches a piece of the message, so a test can pin the place and the start of a fault and leave
// its end free.
bool has_fault(const Scan& scan, std::string_view part) {
    return std::any_of(scan.faults.begin(), scan.faults.end(),
                       [&](const std::string& fault) { return fault.find(part) != std::string::npos; });
}

TEST(SourceScan, FaultsAnUnlistedVariableAndAStrayMark) {
    FakeSources src;
    src.write("ui/views/a.cpp", "void f(std::string_view label) {\n  show(t(label));\n  show(t(\"Fine\"));\n}\n");
    src.write("ui/views/b.hpp", "constexpr auto kName =\n  source_text(\"Stray\");\n");
    // Both calls hold one literal, "Text" and "b", but a variable context or a variable first form
    // is enough for a fault.
    src.write("ui/views/c.cpp", "auto x = tr_ctx(language, context_name, \"Text\");\nauto y = tr_plural(l, n, one, \"b\");\n");
    const Scan scan = src.scan();
    EXPECT_TRUE(has_fault(scan, "ui/views/a.cpp:2: t(label): the translated text is neither a literal nor a listed"));
    EXPECT_TRUE(has_fault(scan, "ui/views/b.hpp:2: a text marked with source_text in a file that no listed"));
    EXPECT_TRUE(has_fault(scan, "ui/views/c.cpp:1: tr_ctx(language, context_name, \"Text\"): the context must be"));
    EXPECT_TRUE(has_fault(scan, "ui/views/c.cpp:2: tr_plural"));
    // Every listed indirect call is missing from this tree, and each is named.
    EXPECT_TRUE(has_fault(scan, "ui/kit/caption_button.cpp: the listed indirect call of english_name(kind) is no longer"));
    // The stray mark and the literal parts of the faulty calls are left out, so "Fine" is alone.
    ASSERT_EQ(scan.texts.size(), 1u);
    EXPECT_EQ(scan.texts[0].source, "Fine");
    EXPECT_THAT(scan.texts[0].where, ElementsAre("ui/views/a.cpp:3"));
}

// The other misuses of the lookups and the mark, each named where it is.
TEST(SourceScan, FaultsWrongCallsAndAListedCallWithoutMarks) {
    FakeSources src;
    src.write("ui/views/d.cpp", "auto a = t(\"One\", \"Two\");\n");
    src.write("ui/views/e.cpp", "constexpr auto b = source_text(name);\n");
    // The file and the argument are those of a listed call, as the test of the marks below shows,
    // so the only thing wrong here is the variable context.
    src.write("ui/text/local_date.cpp", "auto m = tr_ctx(language, context_name, kMonths[date.month - 1]);\n");
    src.write("ui/kit/caption_button.cpp", "auto c = t(english_name(kind));\n");
    // In the second call just one branch of the conditional has {n}, and that is enough to fault
    // the whole call.
    src.write("ui/list/f.cpp", "auto d = fill_placeholders(t(\"Show {n} more changes\"), pairs);\n"
                               "auto e = tr_ctx(l, \"notes\", x ? \"None\" : \"{n} hidden\");\n");
    const Scan scan = src.scan();
    const std::string_view faults[] = {
        "ui/list/f.cpp:1: t(\"Show {n} more changes\"): a text with {n} is counted: give tr_plural its two forms",
        "ui/list/f.cpp:2: tr_ctx(l, \"notes\", x ? \"None\" : \"{n} hidden\"): a text with {n} is counted",
        "ui/views/d.cpp:1: t(\"One\", \"Two\"): expected 1 argument(s)",
        "ui/views/e.cpp:1: source_text(name): source_text marks only literal texts",
        "ui/text/local_date.cpp:1: tr_ctx(language, context_name, kMonths[date.month - 1]): the context must be a literal",
        "ui/kit/caption_button.cpp: no text is marked with source_text, yet a listed call reads its marks",
    };
    for (const std::string_view fault : faults) EXPECT_TRUE(has_fault(scan, fault)) << fault;
    // A faulty call gives no text at all: even "None", the branch without {n}, stays out.
    EXPECT_THAT(scan.texts, IsEmpty());
}

TEST(SourceScan, MarksTakeTheContextOfTheCallThatReadsThem) {
    FakeSources src;
    // The marks carry no context of their own and come a line before the call that supplies
    // "month".
    src.write("ui/text/local_date.cpp",
              "constexpr std::string_view kMonths[] = {source_text(\"Jan\"), source_text(\"Feb\")};\n"
              "auto m = i18n::tr_ctx(language, \"month\", kMonths[date.month - 1]);\n");
    // Context and text are both variables here. The call passes because it is listed, and its
    // texts come from the built program's app table, so this tree needs no copy of them.
    src.write("ui/list/apps_table.cpp", "auto tagline = i18n::tr_ctx(i18n::current_language(), row.id, row.tagline);\n");
    const Scan scan = src.scan();
    auto has = [&](std::string_view context, std::string_view source) {
        return std::any_of(scan.texts.begin(), scan.texts.end(),
                           [&](const SourceText& s) { return s.context == context && s.source == source; });
    };
    EXPECT_TRUE(has("month", "Jan"));
    EXPECT_TRUE(has("month", "Feb"));
    // A text kept under the empty context as well would ask the catalogues for a translation that
    // no call looks up.
    EXPECT_FALSE(has("", "Jan"));
    EXPECT_TRUE(has("marovela-piano", "Learn the piano, song by song"));
    // Only faults of this file are ruled out, as the tree lacks other listed calls and has faults
    // for those.
    EXPECT_FALSE(has_fault(scan, "local_date.cpp:"));
}

// The real code: no lookup of an unseen text, and the indirect texts are found.
TEST(SourceScan, TheCodeTranslatesOnlyTextsItCanName) {
    const Scan scan = scan_sources(testing::source_folder());
    EXPECT_THAT(scan.faults, IsEmpty());
    auto count = [&](std::string_view context) {
        return std::count_if(scan.texts.begin(), scan.texts.end(), [&](const SourceText& s) { return s.context == context; });
    };
    auto has = [&](std::string_view context, std::string_view source) {
        return std::any_of(scan.texts.begin(), scan.texts.end(),
                           [&](const SourceText& s) { return s.context == context && s.source == source; });
    };
    EXPECT_EQ(count("month"), 12);
    for (const CatalogueEntry& entry : catalogue()) {
        // An app id is the context of that app's tagline alone, hence one text. The headline is
        // looked up as a plain text, under the empty context.
        EXPECT_EQ(count(entry.id), 1) << entry.id;
        EXPECT_TRUE(has(entry.id, entry.tagline)) << entry.id;
        const AppDetails* details = app_details_for(entry.id);
        ASSERT_NE(details, nullptr) << entry.id;
        EXPECT_TRUE(has("", details->headline)) << entry.id;
    }
    // An empty fault list would also come from a scan that overlooks calls, so some texts are
    // asked for by name.
    for (std::string_view text : {"Minimize", "Restore", "Installer (.msi)", "VST3 plugin (.zip)", "Update cancelled",
                                  "Install cancelled", "Show in Finder", "Offline", "Checking…",
                                  "The download is still here. It's checked again, then installed."})
        EXPECT_TRUE(has("", text)) << text;
    EXPECT_TRUE(has("@plural", "{n} day ago|{n} days ago"));
    EXPECT_TRUE(has("column", "Version"));
}

}  // namespace
}  // namespace marovela::i18n::sources
