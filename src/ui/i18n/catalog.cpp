// Catalogue text parsing: line splitting, unescaping, the kinds of entries and the
// ordering of message templates.
#include "ui/i18n/catalog.hpp"

#include "platform/text/unicode.hpp"
#include "platform/log.hpp"

#include <algorithm>
#include <numeric>

namespace marovela::i18n {
namespace {

void warn(std::size_t line, std::string_view what) {
    platform::log(platform::LogLevel::Warn, kCatalogLogTarget,
                  "i18n catalog: line " + std::to_string(line) + ": " + std::string(what));
}

// The line without the White_Space characters at its end; its start is kept.
std::string_view trim_end(std::string_view line) {
    // One past the last character that is not white space. The scan runs forward because
    // characters vary in length in UTF-8: "a b" followed by two spaces leaves end at 3.
    std::size_t end = 0;
    std::size_t pos = 0;
    while (pos < line.size()) {
        char32_t code_point = 0;
        std::size_t length = text::decode_at(line, pos, code_point);
        if (length == 0) {
            length = 1;  // an ill-formed byte is not white space
            end = pos + 1;
        } else if (!text::is_white_space(code_point)) {
            end = pos + length;
        }
        pos += length;
    }
    return line.substr(0, end);
}

// Gives one part more than there are separators, empty parts included, so an empty text yields one
// empty part. The parts view the given text, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Runs on single fields after the split at tabs, so an escaped tab can stand inside a field
// without ending it.
std::string unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char next = field[i + 1];
        if (next == 'n') {
            out += '\n';
        } else if (next == 't') {
            out += '\t';
        } else if (next == '\\') {
            out += '\\';
        } else {
            // An unknown escape keeps its backslash, so \q stays two characters.
            out += '\\';
            out += next;
        }
        ++i;
    }
    return out;
}

template <class Value>
void insert(TextMap<Value>& map, std::string key, Value value, std::size_t line, std::string_view context) {
    // try_emplace leaves its arguments untouched when the key exists, so value can still be moved
    // below. The later line of the catalogue wins, with a warning.
    auto [it, inserted] = map.try_emplace(std::move(key), std::move(value));
    if (inserted) return;
    it->second = std::move(value);
    warn(line, "duplicate key " + std::string(context) + " " + it->first);
}

// Counts the bytes outside the placeholders: "{count} updates" has the pieces "" and " updates",
// which makes 8.
std::size_t literal_length(const MessageTemplate& compiled) {
    return std::accumulate(compiled.pieces.begin(), compiled.pieces.end(), std::size_t{0},
                           [](std::size_t sum, const std::string& piece) { return sum + piece.size(); });
}

}  // namespace

// Text and placeholders alternate, starting and ending with text: "Hi {name}, {v}!" gives the
// pieces "Hi ", ", " and "!" and the names name and v. On false, out is left partly filled and
// must not be used.
bool compile_message_template(std::string_view source, MessageTemplate& out) {
    out.pieces.clear();
    out.names.clear();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t open = source.find('{', pos);
        if (open == std::string_view::npos) {
            out.pieces.emplace_back(source.substr(pos));
            break;
        }
        out.pieces.emplace_back(source.substr(pos, open - pos));
        const std::size_t close = source.find('}', open + 1);
        if (close == std::string_view::npos) return false;
        out.names.emplace_back(source.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    // Only the inner pieces are tested. An empty first or last piece just means the source starts
    // or ends with a placeholder, but an empty one between two would leave no mark where the first
    // value stops.
    for (std::size_t i = 1; i + 1 < out.pieces.size(); ++i) {
        if (out.pieces[i].empty()) return false;
    }
    return true;
}

Catalog parse_catalog(std::string_view text) {
    Catalog catalog;
    std::size_t line_number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; next then lands on the end of the text and stops the
        // loop.
        const std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = next;
        ++line_number;

        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Tabs count as white space here, so a line whose translation is empty loses its last tab,
        // has two fields and is skipped with a warning. A leading tab stays, since it marks an
        // empty context.
        line = trim_end(line);
        if (line.empty() || line.front() == '#') continue;

        const std::vector<std::string_view> fields = split(line, '\t');
        if (fields.size() != 3) {
            warn(line_number, "expected 3 tab-separated fields, got " + std::to_string(fields.size()));
            continue;
        }
        const std::string context = unescape(fields[0]);
        std::string source = unescape(fields[1]);
        std::string translation = unescape(fields[2]);

        if (context.empty()) {
            insert(catalog.plain, std::move(source), std::move(translation), line_number, context);
        } else if (context == "@id") {
            insert(catalog.ids, std::move(source), std::move(translation), line_number, context);
        } else if (context == "@msg") {
            // Only sources with a brace need matching. They also go into messages below, even when
            // they cannot be compiled, so the exact text remains a key.
            if (source.find('{') != std::string::npos) {
                MessageTemplate compiled;
                if (compile_message_template(source, compiled)) {
                    // Copied, not moved, because the insert into messages below still needs the
                    // translation.
                    compiled.translation = translation;
                    catalog.templates.push_back(std::move(compiled));
                } else {
                    warn(line_number, "@msg template can't be matched: " + source);
                }
            }
            insert(catalog.messages, std::move(source), std::move(translation), line_number, context);
        } else if (context == "@plural") {
            std::vector<std::string> forms;
            // The translation is already unescaped here, so a bar always separates forms: "a|b|c"
            // gives three. More than three rejects the line.
            for (std::string_view form : split(translation, '|')) forms.emplace_back(form);
            if (forms.size() > 3) {
                warn(line_number, "@plural expects 1 to 3 forms separated by '|', got " + std::to_string(forms.size()));
                continue;
            }
            insert(catalog.plurals, std::move(source), std::move(forms), line_number, context);
        } else {
            // Any other context gets a map of its own on first use, including one that starts with
            // @ but is none of the kinds above.
            insert(catalog.contexts[context], std::move(source), std::move(translation), line_number, context);
        }
    }
    // More literal text means a more specific template: "{a} is ready" (9) comes before "{a} is
    // {b}" (4), which would fit the same sentence. The stable sort keeps equal lengths in
    // catalogue order.
    std::stable_sort(catalog.templates.begin(), catalog.templates.end(),
                     [](const MessageTemplate& a, const MessageTemplate& b) {
                         return literal_length(a) > literal_length(b);
                     });
    return catalog;
}

}  // namespace marovela::i18n
