// The translation lookups over a language's Catalog.
#include "ui/i18n/lookup.hpp"

#include "build_config.hpp"

#include <mutex>

namespace marovela::i18n {
namespace {

// Turns English source texts into a language's wording and falls back to the English when the
// catalogue has no entry. Lookups get their data through catalog_of, so the first one for a
// language also parses its catalogue. Plain and context lookups return views, while counted texts
// and messages build new strings. A message is tried as a whole sentence, then against the
// templates, and the last result is kept in a cache guarded by its mutex.
struct MessageCache {
    std::mutex mutex;
    bool filled = false;
    std::string english;
    std::string code;
    std::string result;
};

MessageCache& message_cache() {
    static MessageCache cache;
    return cache;
}

// Splits the text by the template's pieces; false when it doesn't fit.
bool match_template(const MessageTemplate& compiled, std::string_view text, std::vector<std::string_view>& captures) {
    captures.clear();
    // The k placeholders sit between k + 1 fixed pieces: pieces[0] opens the text and pieces[k]
    // closes it.
    const std::size_t k = compiled.names.size();
    if (!text.starts_with(compiled.pieces[0])) return false;
    std::string_view rest = text.substr(compiled.pieces[0].size());
    for (std::size_t i = 1; i < k; ++i) {
        if (rest.empty()) return false;
        // Searching from offset 1 keeps a capture from being empty, and the earliest hit ends it.
        // With "{name} updated to {version}", the text "Foo updated to 1.2" gives "Foo" here and
        // leaves "1.2" for the last capture.
        const std::size_t at = rest.find(compiled.pieces[i], 1);
        if (at == std::string_view::npos) return false;
        captures.push_back(rest.substr(0, at));
        rest = rest.substr(at + compiled.pieces[i].size());
    }
    const std::string& last = compiled.pieces[k];
    // The last piece is anchored at the end, so the last capture may itself contain that piece's
    // text. The size test refuses an empty capture.
    if (rest.size() <= last.size() || !rest.ends_with(last)) return false;
    captures.push_back(rest.substr(0, rest.size() - last.size()));
    return true;
}

}  // namespace

std::optional<std::string_view> catalog_lookup(const Language& language, std::string_view english) {
    const Catalog& catalog = catalog_of(language);
    const auto found = catalog.plain.find(english);
    if (found == catalog.plain.end()) return std::nullopt;
    // The view points into the Catalog, which stays unchanged once parsed.
    return std::string_view(found->second);
}

std::string_view t(std::string_view english) {
    return catalog_lookup(current_language(), english).value_or(english);
}

std::string_view tr_ctx(const Language& language, std::string_view context, std::string_view english) {
    const Catalog& catalog = catalog_of(language);
    // An unknown context and a context without this text both fall through to the plain lookup.
    if (const auto map = catalog.contexts.find(context); map != catalog.contexts.end()) {
        if (const auto found = map->second.find(english); found != map->second.end()) return found->second;
    }
    return catalog_lookup(language, english).value_or(english);
}

std::string tr_plural(const Language& language, std::uint64_t n, std::string_view one, std::string_view other) {
    const Catalog& catalog = catalog_of(language);
    // The key is both English forms joined by a bar, such as "{n} file|{n} files", so changing
    // either form in the caller loses the translation.
    std::string key(one);
    key += '|';
    key += other;
    std::string_view form = n == 1 ? one : other;
    if (const auto found = catalog.plurals.find(key); found != catalog.plurals.end() && !found->second.empty()) {
        const std::size_t index = language.plural_rule(n);
        const std::vector<std::string>& forms = found->second;
        // A catalogue entry with fewer forms than the rule expects uses its last one: index 2 with
        // two forms gives the second.
        form = index < forms.size() ? forms[index] : forms.back();
    }
    const std::string digits = std::to_string(n);
    return fill_placeholders(form, {Placeholder{"n", digits}});
}

std::string fill_placeholders(std::string_view text, std::span<const Placeholder> pairs) {
    std::string current(text);
    // Each pair works on the result of the pairs before it, so order matters: "{a}" with a = "{b}"
    // and then b = "x" ends as "x". Within one pair the inserted value isn't scanned again.
    for (const auto& [name, value] : pairs) {
        const std::string braced = "{" + std::string(name) + "}";
        std::string next;
        std::size_t start = 0;
        for (;;) {
            const std::size_t at = current.find(braced, start);
            if (at == std::string::npos) break;
            next.append(current, start, at - start);
            next += value;
            start = at + braced.size();
        }
        next.append(current, start);
        current = std::move(next);
    }
    return current;
}

std::string fill_placeholders(std::string_view text, std::initializer_list<Placeholder> pairs) {
    return fill_placeholders(text, std::span<const Placeholder>(pairs.begin(), pairs.size()));
}

std::string translate_message_in(const Language& language, std::string_view english) {
    const Catalog& catalog = catalog_of(language);
    // A sentence without changing parts is found here, before the slower walk through the
    // templates.
    if (const auto found = catalog.messages.find(english); found != catalog.messages.end()) return found->second;
    std::vector<std::string_view> captures;
    // The first template that fits wins, so their order matters where a text fits two: "{name}
    // updated to {version}" also fits the longer sentence about the missing checksum, with its
    // ending caught in the version.
    for (const MessageTemplate& compiled : catalog.templates) {
        if (!match_template(compiled, english, captures)) continue;
        // A name that repeats takes its first capture everywhere, so later pairs
        // for the same name find nothing left to replace.
        std::vector<Placeholder> pairs;
        for (std::size_t i = 0; i < captures.size(); ++i) pairs.emplace_back(compiled.names[i], captures[i]);
        return fill_placeholders(compiled.translation, pairs);
    }
    return std::string(english);
}

std::string message(std::string_view english) {
    MessageCache& cache = message_cache();
    // Held during the translation too, so a second caller waits. The result is returned as a copy
    // because the next message may overwrite the entry.
    const std::scoped_lock lock(cache.mutex);
    const Language& language = current_language();
    // The language code is part of the match, so a language switch makes the cached text miss.
    if (cache.filled && cache.code == language.code && cache.english == english) return cache.result;
    std::string result = translate_message_in(language, english);
    cache.filled = true;
    cache.english = english;
    cache.code = language.code;
    cache.result = result;
    return result;
}

std::string account_page_url(std::string_view code) {
    // Keeps the part before the region: "pt-BR" gives "pt". The comparison is case-sensitive, and
    // a language without its own page, such as "cs", gets the English path.
    const std::string_view primary = code.substr(0, code.find_first_of("_-"));
    std::string_view path = "/en/my-account/";
    if (primary == "fr") path = "/mon-compte/";
    else if (primary == "es") path = "/es/mi-cuenta/";
    else if (primary == "pt") path = "/pt/minha-conta/";
    else if (primary == "de") path = "/de/mein-konto/";
    else if (primary == "pl") path = "/pl/moje-konto/";
    std::string_view root = build::kShopRoot;
    // The paths begin with a slash, so one at the end of the root would be doubled.
    if (root.ends_with('/')) root.remove_suffix(1);
    return std::string(root) + std::string(path);
}

}  // namespace marovela::i18n
