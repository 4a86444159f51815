// The parsed translation catalogue of one UI language and its parser. A catalogue
// text is lines of "context<TAB>source<TAB>translation"; the English source text
// is the key of every lookup. A Catalog is built once and only read afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace marovela::i18n {

// Hash maps keyed by the exact bytes of a text, searchable with a string_view.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class Value>
using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// A compiled "@msg" source with placeholders: pieces.size() == names.size() + 1.
struct MessageTemplate {
    std::vector<std::string> pieces;
    std::vector<std::string> names;
    std::string translation;
};

struct Catalog {
    std::vector<MessageTemplate> templates;  // longest literal text first
    TextMap<std::string> plain;
    TextMap<TextMap<std::string>> contexts;
    TextMap<std::string> ids;
    TextMap<std::vector<std::string>> plurals;
    TextMap<std::string> messages;
};

inline constexpr std::string_view kCatalogLogTarget = "marovela_launcher_ui::i18n::catalog";

// Parses one catalogue text. Never fails: each faulty line is logged at warn level
// and skipped. An empty text gives an empty Catalog.
Catalog parse_catalog(std::string_view text);

// Compiles a "@msg" source into its pieces and names; false when it can't be
// matched (an unclosed brace, or two placeholders with nothing between them).
bool compile_message_template(std::string_view source, MessageTemplate& out);

}  // namespace marovela::i18n
