// The language table, plural rules, the current language and language detection.
#include "ui/i18n/languages.hpp"

#include "platform/environment.hpp"
#include "platform/internal_error.hpp"
#include "platform/languages.hpp"
#include "platform/thread_name.hpp"
#include "platform/text/unicode.hpp"
#include "ui/i18n/embedded_catalogues.hpp"
#include "ui/i18n/lookup.hpp"
#include "platform/text/ascii.hpp"

#include <exception>
#include <thread>
#include <vector>

namespace marovela::i18n {
namespace {

// Holds the fixed table of UI languages and works out which row applies. Each row pairs a
// catalogue text with a plural rule that turns a count into a zero-based form index. The text is
// parsed under the row's once-flag on first use, so a replacement text has to arrive before that.
// Settings and locale tags resolve to rows inside the table; the detected row is kept for the
// whole process, while the current language is a separate index.
std::size_t one_other(std::uint64_t n) { return n == 1 ? 0 : 1; }
std::size_t french(std::uint64_t n) { return n >= 2 ? 1 : 0; }
// Unlike the Polish rule, this one looks at the whole number: 3 gives form 1, but 23 gives form 2,
// as does 0.
std::size_t czech(std::uint64_t n) {
    if (n == 1) return 0;
    return n >= 2 && n <= 4 ? 1 : 2;
}
std::size_t polish(std::uint64_t n) {
    if (n == 1) return 0;
    const std::uint64_t tens = n % 100;
    const std::uint64_t ones = n % 10;
    // The tens test keeps 12 to 14 out of the middle form: 22 gives form 1, 12 gives form 2. 21
    // also gives form 2, since form 0 is for exactly 1.
    return ones >= 2 && ones <= 4 && (tens < 12 || tens > 14) ? 1 : 2;
}
std::size_t russian(std::uint64_t n) {
    const std::uint64_t tens = n % 100;
    const std::uint64_t ones = n % 10;
    // Has to come before the tests on the last digit: 11 ends in 1 yet takes form 2, while 21 goes
    // on to the next line and takes form 0.
    if (tens >= 11 && tens <= 14) return 2;
    if (ones == 1) return 0;
    return ones >= 2 && ones <= 4 ? 1 : 2;
}
std::size_t single(std::uint64_t) { return 0; }

// The form count in a row must stay above the highest index its plural rule returns. A row holds a
// once-flag and so can't be copied, which is why rows are passed by reference or pointer. Row 0 is
// the fallback of the functions below.
Language g_table[kLanguageCount] = {
    {"en", "English", "English", {}, 2, one_other, CjkScript::None, {}, {}},
    {"ru", "Русский", "Russian", embedded_catalogue("ru"), 3, russian, CjkScript::None, {}, {}},
    {"zh-CN", "简体中文", "Simplified Chinese", embedded_catalogue("zh-CN"), 1, single, CjkScript::Chinese, {}, {}},
    {"de", "Deutsch", "German", embedded_catalogue("de"), 2, one_other, CjkScript::None, {}, {}},
    {"fr", "Français", "French", embedded_catalogue("fr"), 2, french, CjkScript::None, {}, {}},
    {"pt-BR", "Português (Brasil)", "Portuguese (Brazil)", embedded_catalogue("pt-BR"), 2, one_other,
     CjkScript::None, {}, {}},
    {"es", "Español", "Spanish", embedded_catalogue("es"), 2, one_other, CjkScript::None, {}, {}},
    {"cs", "Čeština", "Czech", embedded_catalogue("cs"), 3, czech, CjkScript::None, {}, {}},
    {"pl", "Polski", "Polish", embedded_catalogue("pl"), 3, polish, CjkScript::None, {}, {}},
    {"hu", "Magyar", "Hungarian", embedded_catalogue("hu"), 2, one_other, CjkScript::None, {}, {}},
    {"ja", "日本語", "Japanese", embedded_catalogue("ja"), 1, single, CjkScript::Japanese, {}, {}},
};

std::size_t g_current = 0;  // UI thread only

// g_detected is written only inside this flag's call and read after it, so readers need no lock of
// their own.
std::once_flag g_detect_once;
const Language* g_detected = nullptr;

Language& row(std::size_t index) { return g_table[index]; }

}  // namespace


std::span<const Language> languages() { return g_table; }

const Catalog& catalog_of(const Language& language) {
    // Threads that arrive during the parse wait for it to finish. If the parse throws, the flag
    // stays unset and the next call tries again.
    std::call_once(language.catalog_once, [&] { language.catalog = parse_catalog(language.catalogue_text); });
    return language.catalog;
}

bool use_catalogue_text(std::string_view code, std::string_view text) {
    for (Language& language : g_table) {
        if (language.code != code) continue;
        // Stays false when the flag is already spent, whether by catalog_of or by an earlier
        // replacement. Sharing catalog_of's flag means a Catalog that is already handed out never
        // changes.
        bool replaced = false;
        std::call_once(language.catalog_once, [&] {
            language.catalogue_text = text;
            language.catalog = parse_catalog(text);
            replaced = true;
        });
        return replaced;
    }
    return false;
}

const Language& current_language() { return row(g_current < kLanguageCount ? g_current : 0); }

void set_current_language(const Language& language) {
    // Set first, so that a code with no row leaves English selected.
    g_current = 0;
    for (std::size_t i = 0; i < kLanguageCount; ++i) {
        if (g_table[i].code == language.code) {
            g_current = i;
            return;
        }
    }
}

const Language* language_by_code(std::string_view code) {
    for (const Language& language : g_table) {
        if (text::equals_ignoring_ascii_case(language.code, code)) return &language;
    }
    return nullptr;
}

const Language* match_locale_tag(std::string_view tag) {
    // Drops the encoding and modifier: "de_AT.UTF-8" becomes "de_AT". With neither present the
    // whole tag stays.
    tag = tag.substr(0, tag.find_first_of("@."));
    std::string normalised;
    // Lower case and hyphens let the comparisons below use plain lower-case literals.
    for (char c : tag) normalised += c == '_' ? '-' : text::ascii_lower(c);

    std::vector<std::string> subtags;
    std::size_t start = 0;
    // Empty pieces are skipped, so "de__AT" still gives "de" and "at". The last round sets start
    // past the size, which ends the loop.
    while (start <= normalised.size()) {
        std::size_t end = normalised.find('-', start);
        if (end == std::string::npos) end = normalised.size();
        if (end > start) subtags.push_back(normalised.substr(start, end - start));
        start = end + 1;
    }
    if (subtags.empty()) return nullptr;

    const auto has = [&](std::string_view wanted) {
        for (const std::string& subtag : subtags) {
            if (subtag == wanted) return true;
        }
        return false;
    };
    const std::string& primary = subtags.front();
    if (primary == "zh") {
        // Tested before the region, so "zh-Hant-CN" gets no row although it names "cn". Other tags
        // need "hans", a mainland or Singapore region, or no subtag at all: "zh-TW" gets none.
        if (has("hant")) return nullptr;
        if (has("hans") || subtags.size() == 1 || has("cn") || has("sg")) return language_by_code("zh-CN");
        return nullptr;
    }
    // Any region is accepted here, so "pt-PT" also gets the Brazilian row.
    if (primary == "pt") return language_by_code("pt-BR");
    // Counts as a match for English, so the caller stops here instead of trying its next
    // preference.
    if (primary == "c" || primary == "posix") return &g_table[0];

    // Tries the longest prefix first and drops one subtag a round: "de-at" finds no row, then "de"
    // does.
    for (std::size_t k = subtags.size(); k >= 1; --k) {
        std::string candidate;
        for (std::size_t i = 0; i < k; ++i) {
            if (i > 0) candidate += '-';
            candidate += subtags[i];
        }
        if (const Language* found = language_by_code(candidate)) return found;
    }
    return nullptr;
}

const Language& choose_system_language(std::optional<std::string_view> variable,
                                       std::span<const std::string> preferred) {
    // The variable may list several tags separated by colons, tried in order: "xx:de_AT" skips
    // "xx" and gives German. If none matches, the preferred languages are tried next.
    if (variable && text::is_valid_utf8(*variable)) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = variable->find(':', start);
            const std::string_view piece =
                variable->substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (const Language* found = match_locale_tag(piece)) return *found;
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }
    for (const std::string& name : preferred) {
        if (const Language* found = match_locale_tag(name)) return *found;
    }
    return g_table[0];
}

const Language& detect_system_language() {
    std::call_once(g_detect_once, [] {
        // A value that is not valid Unicode reads as unset.
        const std::optional<std::string> value = platform::environment_variable("MAROVELA_LAUNCHER_LOCALE");
        // This view points into `value`, which must live until the choice is made. The chosen row
        // lies in the table and outlives both.
        std::optional<std::string_view> variable;
        if (value) variable = *value;
        g_detected = &choose_system_language(variable, platform::preferred_ui_languages());
    });
    return *g_detected;
}

const Language& effective_language(std::string_view setting) {
    // Only a table code counts here, not a locale tag: "DE" gives German, but "de_AT" falls
    // through to the detected language.
    if (const Language* found = language_by_code(setting)) return *found;
    return detect_system_language();
}

void spawn_locale_probe() {
    // The outer handler covers a failure to start the thread. The inner one is needed because an
    // exception leaving a thread's function ends the process. Nobody joins the thread; a caller
    // that needs the language meanwhile waits on the once-flag.
    try {
        // The "locale-probe" thread: its only work is the detection.
        std::thread([] {
            platform::name_current_thread("locale-probe");
            try {
                detect_system_language();
            } catch (...) {
                // Reported like any thread's failure; the detection happens
                // again on first use.
                platform::report_caught_failure("locale-probe");
            }
        }).detach();
    } catch (const std::exception&) {
        // Without the thread the first user detects the language.
    }
}

std::string language_choice_label(std::string_view code, const Language* installed_cjk) {
    const Language* language = language_by_code(code);
    if (language == nullptr) return std::string(t("Auto"));
    if (language->cjk_script == CjkScript::None) return std::string(language->native_name);
    // The native name needs that language's own face: with Japanese installed, "ja" reads
    // "Japanese (日本語)" and "zh-CN" just "Simplified Chinese".
    if (installed_cjk != nullptr && installed_cjk->code == language->code) {
        return std::string(language->english_name) + " (" + std::string(language->native_name) + ")";
    }
    return std::string(language->english_name);
}

}  // namespace marovela::i18n
