// The translation lookups: plain texts, texts under a context, counted texts,
// backend messages matched against templates, and the filling of "{name}"
// placeholders. None of them fails: a missing translation gives the English text.
// Safe from any thread; `message` serialises its callers on its one-entry cache.
#pragma once

#include "native/core/source_text.hpp"
#include "ui/i18n/languages.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace marovela::i18n {

using Placeholder = std::pair<std::string_view, std::string_view>;

// The plain translation of the text in the language, if the catalogue has one.
std::optional<std::string_view> catalog_lookup(const Language& language, std::string_view english);

// The plain translation in the current language, else the text itself. The text
// must outlive the returned view (callers pass string literals). A text that
// reaches t through a variable is marked with source_text where it is written.
std::string_view t(std::string_view english);

// The translation under a named context, else the plain one, else the text itself.
std::string_view tr_ctx(const Language& language, std::string_view context, std::string_view english);

// The plural form for the count, with "{n}" replaced by the count's digits.
std::string tr_plural(const Language& language, std::uint64_t n, std::string_view one, std::string_view other);

// Replaces every "{name}" of each pair, pair after pair, left to right.
std::string fill_placeholders(std::string_view text, std::span<const Placeholder> pairs);
std::string fill_placeholders(std::string_view text, std::initializer_list<Placeholder> pairs);

// A backend message in the current language, through the one-entry cache.
std::string message(std::string_view english);
// The uncached translation of a backend message.
std::string translate_message_in(const Language& language, std::string_view english);

// The shop's account page for a language code.
std::string account_page_url(std::string_view code);

}  // namespace marovela::i18n
