// The expected content of each catalogue; see catalogue_expectations.hpp.
#include "catalogue_expectations.hpp"

#include "ui/i18n/languages.hpp"
#include "ui/i18n/message_sources.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace marovela::i18n::sources {
namespace {

// The command ids every catalogue names (no lookup reads them).
constexpr std::string_view kCommandIds[] = {
    "app.install", "app.update", "app.open", "app.download", "app.reveal", "app.reinstall", "app.uninstall",
    "app.notes", "app.website", "app.github", "app.releases", "launcher.update", "launcher.download",
    "launcher.notes", "launcher.dismiss", "settings.open", "settings.quit", "view.grid", "view.table",
    "filter.all", "filter.installed", "filter.updates", "filter.notinstalled", "sort.suite", "sort.name",
    "sort.inspired", "sort.status", "sort.installed", "sort.latest", "sort.released", "help.discord",
    "help.github", "help.website", "update.check", "update.check_auto", "update.notify", "update.prereleases",
    "linux.preferred_kind", "tray.close_to_tray", "tray.show_on_current_desktop", "tray.login_item",
    "appearance.theme",
};
// The Russian and Chinese catalogues carry no "sort.inspired".
constexpr std::string_view kWithoutInspired[] = {"ru", "zh-CN"};

// Each key is the English singular and plural joined by "|", and has to match the catalogue's
// source field exactly. Both halves are needed even where they are the same, as in "{n} min ago".
// catalogue_faults() takes the half after the "|" as its model for placeholders.
constexpr std::string_view kPluralKeys[] = {
    "{n} app|{n} apps",
    "{n} min ago|{n} min ago",
    "{n} h ago|{n} h ago",
    "{n} day ago|{n} days ago",
    "Marovela Launcher · {n} update available|Marovela Launcher · {n} updates available",
    "Show {n} more change|Show {n} more changes",
};

// The context is part of an entry's identity: "Installed" appears under both "column" and
// "filter", and a catalogue must translate it twice.
constexpr std::pair<std::string_view, std::string_view> kNamedContexts[] = {
    {"month", "Jan"}, {"month", "Feb"}, {"month", "Mar"}, {"month", "Apr"}, {"month", "May"},
    {"month", "Jun"}, {"month", "Jul"}, {"month", "Aug"}, {"month", "Sep"}, {"month", "Oct"},
    {"month", "Nov"}, {"month", "Dec"},
    {"column", "App"}, {"column", "Installed"}, {"column", "Latest"}, {"column", "Released"},
    {"column", "Version"},
    {"filter", "Installed"},
};

// Stands in the place of a source location for fixed keys the scan didn't find, and so shows up in
// the skeleton and in "missing" faults.
constexpr std::string_view kFixed = "(every catalogue)";

}  // namespace

// The list is built on the first call and held in a static, so the returned span stays valid after
// the call. English is left out because its texts are the sources themselves.
std::span<const std::string_view> catalogue_codes() {
    static const std::vector<std::string_view> codes = [] {
        std::vector<std::string_view> out;
        for (const Language& language : languages())
            if (language.code != "en") out.push_back(language.code);
        return out;
    }();
    return codes;
}

// Codes that differ only in "-" against "_" would get the same test name, which GoogleTest doesn't
// allow within a suite.
std::string test_name_of(std::string_view code) {
    std::string name(code);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The break comes before each line, so the list can follow a heading directly, and an empty list
// adds nothing.
std::string listed(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

// The map merges the scan with the fixed keys: a text found in both gives one entry, and the order
// of the keys gives the sorting by context, then source. Plain texts, with their empty context,
// come first.
std::vector<SourceText> expected_entries(std::string_view code, const Scan& scan) {
    std::map<std::pair<std::string, std::string>, std::vector<std::string>> entries;
    for (const SourceText& text : scan.texts) entries[{text.context, text.source}] = text.where;
    // Adds the key if it is new, and fills in the location only when there is none. A scanned
    // "month"/"Mar" keeps its file and line, so the scanned texts must be entered before this is
    // called.
    auto fixed = [&](std::string_view context, std::string_view source, std::string_view where) {
        auto& at = entries[{std::string(context), std::string(source)}];
        if (at.empty()) at.emplace_back(where);
    };
    for (std::string_view sentence : message_sources()) fixed("@msg", sentence, "ui/i18n/message_sources.cpp");
    const bool inspired = std::find(std::begin(kWithoutInspired), std::end(kWithoutInspired), code) ==
                          std::end(kWithoutInspired);
    for (std::string_view id : kCommandIds)
        if (inspired || id != "sort.inspired") fixed("@id", id, kFixed);
    for (std::string_view key : kPluralKeys) fixed("@plural", key, kFixed);
    for (const auto& [context, source] : kNamedContexts) fixed(context, source, kFixed);
    std::vector<SourceText> out;
    // The map's keys are const and have to be copied; only the locations can be moved out.
    for (auto& [key, where] : entries) out.push_back({key.first, key.second, std::move(where)});
    return out;
}

// For example, "Mar" in the context "month", found at ui/b.cpp:1, becomes "month<TAB>Mar<TAB>#
// ui/b.cpp:1". With more than three locations the first three are written, then an ellipsis.
std::string skeleton(const std::vector<SourceText>& entries) {
    std::string out;
    for (const SourceText& entry : entries) {
        out += escape_field(entry.context);
        out += '\t';
        out += escape_field(entry.source);
        out += "\t#";
        for (std::size_t i = 0; i < entry.where.size() && i < 3; ++i) out += (i ? ", " : " ") + entry.where[i];
        if (entry.where.size() > 3) out += ", …";
        out += '\n';
    }
    return out;
}

// Flattens the separate maps of a Catalog into one list, giving ids, messages and plurals the same
// context names that expected_entries() uses. Without that, the two sides couldn't be compared.
std::vector<CatalogueEntryText> entries_of(const Catalog& catalog) {
    std::vector<CatalogueEntryText> out;
    for (const auto& [source, translation] : catalog.plain) out.push_back({"", source, translation});
    for (const auto& [context, map] : catalog.contexts)
        for (const auto& [source, translation] : map) out.push_back({context, source, translation});
    for (const auto& [source, translation] : catalog.ids) out.push_back({"@id", source, translation});
    for (const auto& [source, translation] : catalog.messages) out.push_back({"@msg", source, translation});
    for (const auto& [source, forms] : catalog.plurals) {
        std::string joined;
        for (std::size_t i = 0; i < forms.size(); ++i) joined += (i ? "|" : "") + forms[i];
        out.push_back({"@plural", source, joined});
    }
    // Puts the entries from the different maps into one order, the same as that of
    // expected_entries(), so faults are listed steadily.
    std::sort(out.begin(), out.end(), [](const CatalogueEntryText& a, const CatalogueEntryText& b) {
        return std::tie(a.context, a.source) < std::tie(b.context, b.source);
    });
    return out;
}

namespace {

// The "{name}" placeholder names of a text, sorted.
std::vector<std::string> placeholder_names(std::string_view text) {
    // Repeated names are kept and the order in the text is lost: "{b} {a} {a}" gives a, a, b. A
    // translation may thus move its placeholders, but not drop or double one.
    std::vector<std::string> names;
    for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1)) {
        const std::size_t close = text.find('}', open + 1);
        // An opening brace that is never closed ends the search and gives no name.
        if (close == std::string_view::npos) break;
        names.emplace_back(text.substr(open + 1, close - open - 1));
        open = close;
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Header and line ends are checked on the raw `text`, the entries on the parsed `catalog`, so both
// must come from the same catalogue. Faults are collected, not thrown, and an empty result means
// none was found.
std::vector<std::string> catalogue_faults(std::string_view code, std::string_view text, const Catalog& catalog,
                                          const std::vector<SourceText>& expected, std::size_t plural_forms,
                                          std::string_view english_name, std::string_view native_name) {
    std::vector<std::string> faults;
    auto shown = [](std::string_view context, std::string_view source) {
        return escape_field(context) + "\t" + escape_field(source);
    };

    // The comment block at the top names the language and its code.
    std::string header;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        // A last line without a break runs to the end of the text; `at` then passes the size and
        // the loop ends.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line == "\r") continue;
        // The first line that is neither blank nor a comment closes the block, so comments further
        // down don't count.
        if (line.front() != '#') break;
        header.append(line).push_back('\n');
    }
    if (header.empty() || header.find(code) == std::string::npos ||
        (header.find(english_name) == std::string::npos && header.find(native_name) == std::string::npos))
        faults.push_back("the catalogue doesn't begin with a comment block naming " + std::string(english_name) +
                         " and the code " + std::string(code));

    // CR LF line ends throughout.
    std::size_t line_number = 1;
    std::size_t bare = 0;
    std::size_t first_bare = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') continue;
        // A break at the very start has no character before it and counts as bare. In "a\r\nb\nc"
        // the second break is bare, and the first line reported is 2.
        if (i == 0 || text[i - 1] != '\r') {
            if (bare++ == 0) first_bare = line_number;
        }
        ++line_number;
    }
    if (bare != 0)
        faults.push_back(std::to_string(bare) + " line(s) end in LF without CR, the first is line " +
                         std::to_string(first_bare));

    const std::vector<CatalogueEntryText> entries = entries_of(catalog);
    // The sets serve only for lookup. The loops below run over the vectors, which keeps the faults
    // in the vectors' order.
    std::set<std::pair<std::string, std::string>> wanted;
    for (const SourceText& e : expected) wanted.insert({e.context, e.source});
    std::set<std::pair<std::string, std::string>> present;
    for (const CatalogueEntryText& e : entries) present.insert({e.context, e.source});
    for (const SourceText& e : expected)
        if (!present.contains({e.context, e.source}))
            faults.push_back("missing: " + shown(e.context, e.source) + (e.where.empty() ? "" : "  (" + e.where[0] + ")"));
    for (const CatalogueEntryText& e : entries)
        if (!wanted.contains({e.context, e.source})) faults.push_back("stale: " + shown(e.context, e.source));

    constexpr std::string_view kEllipsis = "\u2026";
    // Stale entries pass through these checks as well, since each translation is compared with its
    // own source and not with the expected list.
    for (const CatalogueEntryText& e : entries) {
        if (e.context == "@plural") {
            const auto forms = catalog.plurals.at(e.source);
            if (forms.size() != plural_forms)
                faults.push_back("plural forms: " + shown(e.context, e.source) + " has " + std::to_string(forms.size()) +
                                 ", the language has " + std::to_string(plural_forms));
            const std::string_view source = e.source;
            // For "{n} app|{n} apps" this is "{n} apps". Without a "|", find() gives npos, adding
            // 1 wraps to 0, and the whole source is used.
            const std::string_view other = source.substr(source.find('|') + 1);
            // Each form is held to the placeholders of the English plural, the singular form
            // included.
            for (const std::string& form : forms)
                if (placeholder_names(form) != placeholder_names(other))
                    faults.push_back("placeholders: " + shown(e.context, e.source) + " -> " + escape_field(form));
            // The general check mustn't see plural entries: a joined source holds {n} twice, so a
            // language with three forms would fail it even when each form is right.
            continue;
        }
        if (placeholder_names(e.translation) != placeholder_names(e.source))
            faults.push_back("placeholders: " + shown(e.context, e.source) + " -> " + escape_field(e.translation));
        // Works one way only: an ellipsis that the translation adds is not reported. Three full
        // stops don't count as the single character.
        if (e.source.ends_with(kEllipsis) && !e.translation.ends_with(kEllipsis))
            faults.push_back("trailing \u2026 lost: " + shown(e.context, e.source) + " -> " + escape_field(e.translation));
    }
    return faults;
}

}  // namespace marovela::i18n::sources
