// What each embedded catalogue must hold: the texts the code translates (read
// from the sources), every sentence that can reach `message`, and the fixed key
// sets that every catalogue carries (command ids, plural keys, named contexts).
#pragma once

#include "source_scan.hpp"

#include "ui/i18n/catalog.hpp"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::i18n::sources {

// The ten languages with a catalogue, in the language table's order.
std::span<const std::string_view> catalogue_codes();

// A language code as a test's name ("pt-BR" becomes "pt_BR").
std::string test_name_of(std::string_view code);

// Lines for a failure message, each on a line of its own after the first.
std::string listed(const std::vector<std::string>& lines);

// The entries a catalogue of this code must hold, exactly: the scanned texts, the
// message sentences ("@msg"), the command ids ("@id") and the fixed plural keys
// and named contexts. Sorted by context, then source.
std::vector<SourceText> expected_entries(std::string_view code, const Scan& scan);

// The catalogue skeleton: one "context<TAB>source<TAB># where" line per entry,
// fields escaped as in a catalogue.
std::string skeleton(const std::vector<SourceText>& entries);

// One entry of a parsed catalogue, its plural forms joined again with "|".
struct CatalogueEntryText {
    std::string context;
    std::string source;
    std::string translation;
};
std::vector<CatalogueEntryText> entries_of(const Catalog& catalog);

// What is wrong with a catalogue of the language: entries missing or stale against
// the expected ones, plural entries without exactly `plural_forms` forms,
// translations whose placeholders differ from the source's (as a multiset of
// names) or that lost the source's trailing "…", a missing comment block naming
// the language, and line breaks without their CR. One readable line per fault.
std::vector<std::string> catalogue_faults(std::string_view code, std::string_view text, const Catalog& catalog,
                                          const std::vector<SourceText>& expected, std::size_t plural_forms,
                                          std::string_view english_name, std::string_view native_name);


}  // namespace marovela::i18n::sources
