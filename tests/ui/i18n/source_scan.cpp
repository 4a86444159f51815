// Reads the English sources out of the code; see source_scan.hpp.
#include "source_scan.hpp"

#include "native/model/catalogue.hpp"
#include "platform/files.hpp"
#include "platform/text/unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace marovela::i18n::sources {

// Gathers the translatable English texts from a source tree and reports each lookup it can't trace
// to a text. scan_sources has find_calls cut the lookup calls out of each file, and literal_values
// turns an argument into the strings it may evaluate to. An argument that isn't literal must equal
// a row of this table, by file and by exact argument text; the row says whether its texts come
// from source_text marks in another file or from the app catalogue. Marks are paired with their
// contexts only after all files are read. Problems are collected as faults, so one bad call
// doesn't end the scan.
const std::vector<IndirectCall>& indirect_calls() {
    static const std::vector<IndirectCall> calls = {
        {"ui/kit/caption_button.cpp", "english_name(kind)", Origin::Marks, "ui/kit/caption_button.cpp"},
        {"ui/views/settings_system.cpp", "package_kind_label(*kind)", Origin::Marks, "ui/views/settings_system.cpp"},
        {"ui/app/toasts.cpp", "toast.text", Origin::Marks, "ui/app/tick.cpp"},
        {"ui/list/range_cell.cpp", "details->headline", Origin::Headlines, {}},
        {"ui/list/apps_table.cpp", "row.tagline", Origin::Taglines, {}},
        {"ui/list/app_card.cpp", "row.tagline", Origin::Taglines, {}},
        {"ui/list/action_row.cpp", "hover", Origin::Marks, "ui/list/action_row.cpp"},
        {"ui/list/action_row.cpp", "english", Origin::Marks, "ui/list/action_row.cpp"},
        {"ui/list/app_menu_entries.cpp", "app.capabilities.reveal_label", Origin::Marks, "native/backend/backend.cpp"},
        {"ui/text/local_date.cpp", "kMonths[date.month - 1]", Origin::Marks, "ui/text/local_date.cpp"},
        {"launcher/shell/tray_step.cpp", "english", Origin::Marks, "launcher/shell/shell_state.hpp"},
    };
    return calls;
}

namespace {

// ASCII only: the bytes of a UTF-8 character count as neither word nor blank.
bool is_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// Compared by hand because std::isspace is undefined for the negative char values that UTF-8 bytes
// can have.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Returns a view into s, so the text behind it must outlive the result.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Turns each run of blanks into one space, so an argument broken over several lines still equals
// its one-line spelling in indirect_calls.
std::string squeezed(std::string_view s) {
    std::string out;
    bool blank = false;
    for (char c : trimmed(s)) {
        if (is_blank(c)) {
            blank = true;
            continue;
        }
        // The space is written only once another character follows.
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// Where a raw string literal starting at i (at the R) ends, one past its last quote.
std::size_t skip_raw_string(std::string_view s, std::size_t i) {
    // i + 2 steps over the R and the quote; what lies between there and the parenthesis is the
    // delimiter.
    const std::size_t open = s.find('(', i + 2);
    if (open == std::string_view::npos) return s.size();
    // For R"x(a)x" the closing sequence is )x" and a plain )" inside the body doesn't end the
    // literal.
    const std::string close = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
    const std::size_t end = s.find(close, open + 1);
    return end == std::string_view::npos ? s.size() : end + close.size();
}

// Expects i at the R itself, with an encoding prefix lying before it.
bool raw_string_at(std::string_view s, std::size_t i) {
    if (i + 1 >= s.size() || s[i] != 'R' || s[i + 1] != '"') return false;
    // R", u8R", LR", uR", UR" as a token of its own.
    std::size_t start = i;
    while (start > 0 && is_word(s[start - 1])) --start;
    // An identifier that merely ends in R, as in FooR"...", leaves the prefix "Foo" and is
    // refused.
    const std::string_view prefix = s.substr(start, i - start);
    return prefix.empty() || prefix == "u8" || prefix == "L" || prefix == "u" || prefix == "U";
}

// Index one past a quoted literal (string or character) that starts at i.
std::size_t skip_quoted(std::string_view s, std::size_t i) {
    const char quote = s[i];
    for (std::size_t j = i + 1; j < s.size(); ++j) {
        if (s[j] == '\\') {
            ++j;
            continue;
        }
        // A line break also ends it, so a stray quote hides no more than the rest of its line. The
        // caller can't tell the two endings apart from the result; joined_literals checks the last
        // character for that.
        if (s[j] == quote || s[j] == '\n') return j + 1;
    }
    return s.size();
}

// A single quote that separates digits (1'000) rather than opening a character.
bool digit_separator(std::string_view s, std::size_t i) {
    // Taken for an opening quote, the separator would swallow code up to the next quote or line
    // end.
    return i > 0 && s[i] == '\'' && s[i - 1] >= '0' && s[i - 1] <= '9';
}

// Index one past the string or character literal (raw or quoted) that starts at
// i; i itself when none starts there.
std::size_t literal_end(std::string_view s, std::size_t i) {
    // Must come before the test for a plain quote: a raw string is recognised at its R, and its
    // body may hold quotes and backslashes that mean nothing there.
    if (raw_string_at(s, i)) return skip_raw_string(s, i);
    if (s[i] == '"' || (s[i] == '\'' && !digit_separator(s, i))) return skip_quoted(s, i);
    // A literal is at least one character long, so callers test for one with end != i.
    return i;
}

// The text with its comments blanked out (line breaks kept, so lines still count).
std::string without_comments(std::string_view s) {
    // Works on a copy of equal length, so a position in s is the same position in out.
    std::string out(s);
    std::size_t i = 0;
    while (i < s.size()) {
        if (const std::size_t end = literal_end(s, i); end != i) {
            i = end;
        } else if (s.substr(i, 2) == "//") {
            while (i < s.size() && s[i] != '\n') out[i++] = ' ';
        } else if (s.substr(i, 2) == "/*") {
            const std::size_t close = s.find("*/", i + 2);
            const std::size_t after = close == std::string_view::npos ? s.size() : close + 2;
            for (; i < after; ++i)
                if (s[i] != '\n') out[i] = ' ';
        } else {
            ++i;
        }
    }
    return out;
}

// Returns -1 for anything but a hex digit; decoded uses that both to find where an escape ends and
// to refuse a short one.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes the body of an ordinary string literal; nothing for a malformed escape.
std::optional<std::string> decoded(std::string_view body) {
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\') {
            out += body[i];
            continue;
        }
        // A backslash with nothing after it is malformed.
        if (++i >= body.size()) return std::nullopt;
        const char e = body[i];
        switch (e) {
        case 'n': out += '\n'; continue;
        case 't': out += '\t'; continue;
        case 'r': out += '\r'; continue;
        case 'a': out += '\a'; continue;
        case 'b': out += '\b'; continue;
        case 'f': out += '\f'; continue;
        case 'v': out += '\v'; continue;
        case '\\': case '"': case '\'': case '?': out += e; continue;
        default: break;
        }
        if (e >= '0' && e <= '7') {
            // At most three digits, the first being e itself: \101 gives 1, then 8, then 65, which
            // is 'A'.
            unsigned value = 0;
            std::size_t n = 0;
            for (; n < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++n, ++i)
                value = value * 8 + static_cast<unsigned>(body[i] - '0');
            // The loop above stops one past the last digit, and the for loop is about to step
            // forward again.
            --i;
            out += static_cast<char>(value);
        } else if (e == 'x') {
            unsigned value = 0;
            std::size_t n = 0;
            // Takes as many hex digits as follow, as C++ does. It looks one ahead, so i ends on
            // the last digit and needs no step back.
            for (; i + 1 < body.size() && hex_value(body[i + 1]) >= 0; ++n, ++i)
                value = value * 16 + static_cast<unsigned>(hex_value(body[i + 1]));
            if (n == 0) return std::nullopt;
            out += static_cast<char>(value);
        } else if (e == 'u' || e == 'U') {
            const std::size_t digits = e == 'u' ? 4 : 8;
            std::uint32_t value = 0;
            for (std::size_t n = 0; n < digits; ++n) {
                const int h = i + 1 < body.size() ? hex_value(body[i + 1]) : -1;
                if (h < 0) return std::nullopt;
                value = value * 16 + static_cast<std::uint32_t>(h);
                ++i;
            }
            text::append_utf8(out, static_cast<char32_t>(value));
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Strips parentheses that enclose the whole expression.
std::string_view unwrapped(std::string_view s) {
    for (;;) {
        s = trimmed(s);
        // Also the way out once the last enclosing pair is gone; the result is already trimmed.
        if (s.size() < 2 || s.front() != '(' || s.back() != ')') return s;
        int depth = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Parentheses inside a literal must not count towards the depth.
            if (const std::size_t end = literal_end(s, i); end != i) {
                i = end - 1;
                continue;
            }
            if (s[i] == '(') ++depth;
            // Depth back at zero before the last character means the first parenthesis doesn't
            // pair with the last: (a) + (b) is left as it is.
            if (s[i] == ')' && --depth == 0 && i + 1 != s.size()) return s;
        }
        s = s.substr(1, s.size() - 2);
    }
}

// The positions of the top-level "?" and its matching ":" of a conditional operator.
std::optional<std::pair<std::size_t, std::size_t>> conditional(std::string_view s) {
    int depth = 0;
    // Counts the questions still waiting for their colon. In a ? b ? 1 : 2 : 3 the count reaches
    // 2, the first colon lowers it to 1, and the second makes it 0 and is the match.
    int open_questions = 0;
    std::size_t question = std::string_view::npos;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (const std::size_t end = literal_end(s, i); end != i) {
            i = end - 1;
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (depth == 0 && c == '?') {
            if (question == std::string_view::npos) question = i;
            ++open_questions;
        } else if (depth == 0 && c == ':') {
            // A scope operator such as Kind::A is no colon of a conditional; both characters are
            // stepped over.
            if (i + 1 < s.size() && s[i + 1] == ':') {
                ++i;
                continue;
            }
            // A colon before the first question is ignored and leaves the count alone.
            if (question != std::string_view::npos && --open_questions == 0) return std::pair{question, i};
        }
    }
    return std::nullopt;
}

// The concatenation of adjacent string literals, or nothing.
std::optional<std::string> joined_literals(std::string_view s) {
    std::string out;
    // Tells an expression with no literal at all from the literal "", since out is empty for both.
    bool any = false;
    std::size_t i = 0;
    for (;;) {
        while (i < s.size() && is_blank(s[i])) ++i;
        if (i == s.size()) break;
        // A prefix is dropped only when a quote or an R follows, so a name such as Label keeps its
        // L and is refused below.
        for (std::string_view prefix : {"u8", "L", "u", "U"})
            if (s.substr(i, prefix.size()) == prefix && i + prefix.size() < s.size() &&
                (s[i + prefix.size()] == '"' || s[i + prefix.size()] == 'R')) {
                i += prefix.size();
                break;
            }
        if (raw_string_at(s, i)) {
            const std::size_t open = s.find('(', i + 2);
            const std::size_t end = skip_raw_string(s, i);
            if (open == std::string_view::npos) return std::nullopt;
            // For R"x(a)x" at i = 0, open is 3 and end is 8, so the delimiter is 1 long and the
            // body is 8 - 4 - 1 - 2 = 1 character.
            const std::size_t delimiter = open - i - 2;
            // The body lies between "delimiter(" and ")delimiter\"".
            if (end < open + 1 + delimiter + 2) return std::nullopt;
            out.append(s.substr(open + 1, end - (open + 1) - delimiter - 2));
            i = end;
        } else if (s[i] == '"') {
            const std::size_t end = skip_quoted(s, i);
            // skip_quoted also stops at a line break or the end of the text, so the closing quote
            // has to be confirmed before the body is cut out.
            if (end - i < 2 || s[end - 1] != '"') return std::nullopt;
            const std::optional<std::string> body = decoded(s.substr(i + 1, end - i - 2));
            if (!body) return std::nullopt;
            // Each literal is decoded before joining, so an escape at the end of one can't take
            // digits from the start of the next.
            out += *body;
            i = end;
        } else {
            // A name, an operator or a call among the literals makes the whole expression not
            // literal.
            return std::nullopt;
        }
        any = true;
    }
    if (!any) return std::nullopt;
    return out;
}

// Whole names, compared exactly. A name added here also needs its argument count and its handling
// in scan_sources, where any name not singled out is expected to have four arguments.
constexpr std::string_view kFunctions[] = {"t", "tr_ctx", "tr_plural", "source_text"};

}  // namespace

// Lists the strings an expression can evaluate to: on ? "On" : "Off" gives both, in that order.
// Each branch is evaluated by the same function, so nested conditionals and parentheses work as
// well.
std::optional<std::vector<std::string>> literal_values(std::string_view expression) {
    const std::string_view s = unwrapped(expression);
    if (const auto split = conditional(s)) {
        auto yes = literal_values(s.substr(split->first + 1, split->second - split->first - 1));
        auto no = literal_values(s.substr(split->second + 1));
        // One branch that isn't literal spoils the whole result; returning the other alone would
        // hide a text from the scan.
        if (!yes || !no) return std::nullopt;
        yes->insert(yes->end(), no->begin(), no->end());
        return yes;
    }
    std::optional<std::string> value = joined_literals(s);
    if (!value) return std::nullopt;
    return std::vector<std::string>{std::move(*value)};
}

std::vector<Call> find_calls(std::string_view original, std::string_view file) {
    // Kept in a local because the views below point into it; what goes into a Call is copied to
    // strings. Comments are blanked beforehand so that a call mentioned in one isn't found.
    const std::string text = without_comments(original);
    const std::string_view s = text;
    std::vector<Call> calls;
    int line = 1;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            continue;
        }
        if (const std::size_t end = literal_end(s, i); end != i) {
            // A raw string may span lines, and the jump over it would otherwise lose them from the
            // count.
            line += static_cast<int>(std::count(s.begin() + static_cast<std::ptrdiff_t>(i),
                                                s.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
            // One short of the end, since the loop's own step makes up the rest.
            i = end - 1;
            continue;
        }
        // Looks at a word only from its first character, so the t at the end of "count" isn't
        // taken for a lookup.
        if (!is_word(c) || (i > 0 && is_word(s[i - 1]))) continue;
        std::size_t end = i;
        while (end < s.size() && is_word(s[end])) ++end;
        const std::string_view name = s.substr(i, end - i);
        const bool wanted = std::find(std::begin(kFunctions), std::end(kFunctions), name) != std::end(kFunctions);
        // A member of something else (x.t(...), p->t(...)) is not a lookup.
        std::size_t before = i;
        while (before > 0 && is_blank(s[before - 1])) --before;
        const bool member = before > 0 && (s[before - 1] == '.' || (s[before - 1] == '>' && before > 1 && s[before - 2] == '-'));
        std::size_t open = end;
        while (open < s.size() && is_blank(s[open])) ++open;
        // A wanted name without a parenthesis after it is some other use of the word, such as a
        // variable.
        if (!wanted || member || open >= s.size() || s[open] != '(') {
            i = end - 1;
            continue;
        }
        // The arguments, split at the top-level commas.
        Call call{std::string(file), line, std::string(name), {}};
        int depth = 0;
        std::size_t piece = open + 1;
        // Starts on the opening parenthesis, which raises the depth to 1; the commas that separate
        // this call's arguments are those at depth 1.
        std::size_t j = open;
        for (; j < s.size(); ++j) {
            const char d = s[j];
            if (const std::size_t end = literal_end(s, j); end != j) {
                j = end - 1;
            } else if (d == '(' || d == '[' || d == '{') {
                ++depth;
            } else if (d == ')' || d == ']' || d == '}') {
                if (--depth == 0) break;
            } else if (d == ',' && depth == 1) {
                // In t(f(a, b)) the comma is at depth 2, so the call keeps a single argument.
                call.arguments.push_back(squeezed(s.substr(piece, j - piece)));
                piece = j + 1;
            }
        }
        const std::string last = squeezed(s.substr(piece, j - piece));
        // t() yields no argument, while an empty piece after a comma is kept, so the argument
        // count shows the comma.
        if (!last.empty() || !call.arguments.empty()) call.arguments.push_back(last);
        calls.push_back(std::move(call));
        // Goes on right after the name, not after the call: lookups nested in the arguments are
        // found too, and the line breaks among the arguments still get counted.
        i = end - 1;
    }
    return calls;
}

// Tabs separate the fields of a catalogue line and a line break ends it, so neither may appear
// raw. The backslash is escaped as well, which keeps a typed \n of two characters distinct from a
// real line break.
std::string escape_field(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

Scan scan_sources(const std::filesystem::path& src) {
    Scan scan;
    // Keyed by context and source, so a text used in five places becomes one entry with five
    // places, and the entries come out sorted.
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> found;
    auto add = [&](std::string context, std::string source, std::string where) {
        found[{std::move(context), std::move(source)}].push_back(std::move(where));
    };

    // One source_text call, with every value its argument can take.
    struct Mark {
        std::string file;
        int line;
        std::vector<std::string> values;
    };
    // Held back until all files are read, because the file that shows a marked text may come after
    // the one that marks it.
    std::vector<Mark> marks;
    std::map<std::string, std::set<std::string>> mark_contexts;  // marks file -> contexts it feeds
    // Runs parallel to indirect_calls: the flag at an index belongs to the row at that index.
    std::vector<bool> used(indirect_calls().size(), false);

    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(src)) {
        const std::string extension = item.path().extension().string();
        if (item.is_regular_file() && (extension == ".cpp" || extension == ".hpp")) files.push_back(item.path());
    }
    // Directory iteration has no specified order; sorting keeps places and faults in the same
    // order from run to run.
    std::sort(files.begin(), files.end());

    for (const auto& path : files) {
        // Relative and with forward slashes on every platform, as the paths in indirect_calls are
        // written.
        const std::string file = path.lexically_relative(src).generic_string();
        // The lookups' own declarations and the mark's definition are not uses.
        if (file == "ui/i18n/lookup.hpp" || file == "ui/i18n/lookup.cpp" || file == "native/core/source_text.hpp")
            continue;
        const auto contents = platform::read_file(path);
        if (!contents) {
            scan.faults.push_back(file + ": couldn't read it: " + contents.error().text);
            continue;
        }
        for (const Call& call : find_calls(*contents, file)) {
            const std::string where = file + ":" + std::to_string(call.line);
            const std::string shown = call.function + "(" + [&] {
                std::string a;
                for (const auto& argument : call.arguments) a += (a.empty() ? "" : ", ") + argument;
                return a;
            }() + ")";
            const std::size_t wanted = call.function == "t" || call.function == "source_text" ? 1
                                       : call.function == "tr_ctx"                          ? 3
                                                                                            : 4;
            // Has to come before the branches below, which index the arguments up to [3] without
            // checking.
            if (call.arguments.size() != wanted) {
                scan.faults.push_back(where + ": " + shown + ": expected " + std::to_string(wanted) + " argument(s)");
                continue;
            }
            if (call.function == "source_text") {
                auto values = literal_values(call.arguments[0]);
                if (!values)
                    scan.faults.push_back(where + ": " + shown + ": source_text marks only literal texts");
                else
                    marks.push_back({file, call.line, std::move(*values)});
                continue;
            }
            // The two forms are joined by a bar into one key. A conditional in either place would
            // give two values and leave the pairing open, so it is a fault.
            if (call.function == "tr_plural") {
                const auto one = literal_values(call.arguments[2]);
                const auto other = literal_values(call.arguments[3]);
                if (!one || !other || one->size() != 1 || other->size() != 1)
                    scan.faults.push_back(where + ": " + shown + ": the singular and plural must be single literals");
                else
                    add("@plural", (*one)[0] + "|" + (*other)[0], where);
                continue;
            }
            // tr_ctx takes the language, the context and the text, in that order.
            const std::string& argument = call.function == "t" ? call.arguments[0] : call.arguments[2];
            // Unset means the context isn't a literal; an empty string means a plain lookup. The
            // two must stay distinct for the faults below.
            std::optional<std::string> context;
            if (call.function == "t") {
                context = "";
            } else if (const auto values = literal_values(call.arguments[1]); values && values->size() == 1) {
                context = (*values)[0];
            }
            if (const auto values = literal_values(argument)) {
                if (!context) {
                    scan.faults.push_back(where + ": " + shown + ": the context must be a literal");
                    continue;
                }
                // "{n}" is the count of a plural text; filled in by hand it reads "1 more changes".
                if (std::any_of(values->begin(), values->end(),
                                [](const std::string& value) { return value.find("{n}") != std::string::npos; })) {
                    scan.faults.push_back(where + ": " + shown + ": a text with {n} is counted: give tr_plural its two forms");
                    continue;
                }
                // A conditional argument files each of its texts separately, all with this place.
                for (const auto& value : *values) add(*context, value, where);
                continue;
            }
            const auto& listed = indirect_calls();
            // Both file and argument must agree, so the same expression in another file needs a
            // row of its own.
            const auto row = std::find_if(listed.begin(), listed.end(), [&](const IndirectCall& c) {
                return c.file == file && c.argument == argument;
            });
            if (row == listed.end()) {
                scan.faults.push_back(where + ": " + shown +
                                      ": the translated text is neither a literal nor a listed indirect call "
                                      "(mark its origin with source_text and list the call)");
                continue;
            }
            // Set before the context is checked, so a call with a faulty context isn't also
            // reported as gone from the code.
            used[static_cast<std::size_t>(row - listed.begin())] = true;
            switch (row->origin) {
            case Origin::Marks:
                if (!context) {
                    scan.faults.push_back(where + ": " + shown + ": the context must be a literal");
                    continue;
                }
                // A set, because several calls may read the same file's marks under different
                // contexts or repeat one.
                mark_contexts[std::string(row->marks_file)].insert(*context);
                break;
            case Origin::Taglines:
                // Each tagline is filed under its app's id as the context; the context argument of
                // the call isn't used.
                for (const CatalogueEntry& entry : catalogue()) add(std::string(entry.id), std::string(entry.tagline), where);
                break;
            case Origin::Headlines:
                // Apps without details add nothing, and a context that isn't a literal counts as
                // none here.
                for (const CatalogueEntry& entry : catalogue())
                    if (const AppDetails* details = app_details_for(entry.id))
                        add(context.value_or(""), std::string(details->headline), where);
                break;
            }
        }
    }

    // Keeps the table from outliving the code: a row that no call matched is a fault.
    for (std::size_t i = 0; i < used.size(); ++i)
        if (!used[i])
            scan.faults.push_back(std::string(indirect_calls()[i].file) + ": the listed indirect call of " +
                                  std::string(indirect_calls()[i].argument) + " is no longer in the code");
    std::set<std::string> marked_files;
    for (const Mark& mark : marks) {
        marked_files.insert(mark.file);
        const auto contexts = mark_contexts.find(mark.file);
        // Without a reading call there is no context to file the text under, so the mark is
        // reported and skipped.
        if (contexts == mark_contexts.end()) {
            scan.faults.push_back(mark.file + ":" + std::to_string(mark.line) +
                                  ": a text marked with source_text in a file that no listed indirect call reads");
            continue;
        }
        // Every value goes under every context that reads the file: two contexts and three values
        // make six additions.
        for (const auto& context : contexts->second)
            for (const auto& value : mark.values) add(context, value, mark.file + ":" + std::to_string(mark.line));
    }
    // The opposite check: a listed call reads marks from this file, but none were found in it.
    for (const auto& [file, contexts] : mark_contexts)
        if (!marked_files.contains(file))
            scan.faults.push_back(file + ": no text is marked with source_text, yet a listed call reads its marks");

    // The places are moved out, so found is spent afterwards; the key of a map is const and gets
    // copied.
    for (auto& [key, where] : found) scan.texts.push_back({key.first, key.second, std::move(where)});
    return scan;
}

}  // namespace marovela::i18n::sources
