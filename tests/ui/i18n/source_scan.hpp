// The English texts the code hands to the translation lookups, read from the
// sources themselves: the literal arguments of t, tr_ctx and tr_plural, the texts
// marked with source_text where they are written, and the app catalogue's
// taglines and headlines, which the UI translates from its data tables. Every
// call whose translated argument is not a literal must be one of the listed
// indirect calls, so a text can't reach a lookup unseen; a text counted with
// "{n}" must reach tr_plural, which has its singular and plural.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::i18n::sources {

// One text a catalogue must translate: context ("" for a plain text, "@plural"
// with the "one|other" pair, "month", an app id ...), the English source, and
// where the code uses it ("ui/list/app_card.cpp:195", first use first).
struct SourceText {
    std::string context;
    std::string source;
    std::vector<std::string> where;
};

// A lookup call (t, tr_ctx, tr_plural) or a source_text mark found in a file.
struct Call {
    std::string file;  // relative to src/, with forward slashes
    int line = 0;
    std::string function;
    std::vector<std::string> arguments;  // as written, blanks squeezed
};

// A lookup call whose translated argument is a variable, and where its texts come
// from: the source_text marks of one file, or one of the app tables.
enum class Origin { Marks, Taglines, Headlines };
struct IndirectCall {
    std::string_view file;
    std::string_view argument;  // the translated argument as written, blanks squeezed
    Origin origin;
    std::string_view marks_file;  // for Origin::Marks
};

// The listed indirect calls of the code.
const std::vector<IndirectCall>& indirect_calls();

struct Scan {
    std::vector<SourceText> texts;    // sorted by context, then source
    std::vector<std::string> faults;  // "file:line: what is wrong"
};

// The values of an expression made only of string literals: adjacent literals
// joined, escapes decoded, each branch of a conditional operator one value.
// Nothing when any part of it is not a literal.
std::optional<std::vector<std::string>> literal_values(std::string_view expression);

// The calls of t, tr_ctx, tr_plural and source_text in one file's text, comments
// skipped.
std::vector<Call> find_calls(std::string_view text, std::string_view file);

// Reads every .cpp and .hpp under the folder (the repository's src/) and gathers
// the texts, with the app tables of the built program for the taglines and headlines.
Scan scan_sources(const std::filesystem::path& src);

// One catalogue field written back in the catalogue's escaped form.
std::string escape_field(std::string_view text);

}  // namespace marovela::i18n::sources
