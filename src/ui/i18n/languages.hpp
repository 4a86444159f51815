// The eleven UI languages: the language table with each language's catalogue and
// plural rule, the process-wide current language, the detected system language and
// the matching of locale tags.
//
// The table is constant except for each row's Catalog, which is parsed once on its
// first use under a once-guard and then only read, from any thread. The current
// language is an index that only the UI thread reads and writes.
#pragma once

#include "ui/i18n/catalog.hpp"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marovela::i18n {

enum class CjkScript : std::uint8_t { None, Chinese, Japanese };

using PluralRule = std::size_t (*)(std::uint64_t n);

struct Language {
    std::string_view code;
    std::string_view native_name;
    std::string_view english_name;
    std::string_view catalogue_text;
    std::size_t plural_forms = 2;
    PluralRule plural_rule = nullptr;
    CjkScript cjk_script = CjkScript::None;

    // Parsed on first use; see catalog_of.
    mutable std::once_flag catalog_once;
    mutable Catalog catalog;
};

inline constexpr std::size_t kLanguageCount = 11;

// The table in its fixed order; index 0 is English.
std::span<const Language> languages();

// The language's Catalog, parsed from its catalogue text on the first call.
const Catalog& catalog_of(const Language& language);

// Replaces the catalogue text of the table row with this code before that row's
// first lookup, for hosts that bring their own catalogues (the test programs).
// The text must outlive the process. False when the code has no row or the row's
// Catalog was already parsed.
bool use_catalogue_text(std::string_view code, std::string_view text);

// The current UI language (index 11 or more reads as English).
const Language& current_language();
// Makes the row with this code (byte for byte) current; an unknown code selects English.
void set_current_language(const Language& language);

// The first row whose code equals the text ignoring ASCII case.
const Language* language_by_code(std::string_view code);

// The row one locale tag (de_AT.UTF-8, zh-Hans-CN, ...) stands for, if any.
const Language* match_locale_tag(std::string_view tag);

// The language of MAROVELA_LAUNCHER_LOCALE, else of the system's preferred UI
// languages, else English. Computed once per process; later calls return it.
const Language& detect_system_language();
// The same choice from explicit inputs; `variable` is none when the variable is unset.
const Language& choose_system_language(std::optional<std::string_view> variable,
                                       std::span<const std::string> preferred);

// The effective language of the Language setting: its row, else the system's.
const Language& effective_language(std::string_view setting);

// Starts the "locale-probe" thread that runs detect_system_language once.
// A failure to start it is ignored.
void spawn_locale_probe();

// The label of one choice of the Language setting. `installed_cjk` is the
// language whose CJK face is installed now, if any.
std::string language_choice_label(std::string_view code, const Language* installed_cjk);

}  // namespace marovela::i18n
