// Writing and reading the settings text.
#include "native/settings/settings_text.hpp"

#include "native/settings/struct_notation.hpp"

#include <array>
#include <set>
#include <utility>

namespace marovela {
namespace {

using notation::Reader;

// Turns a Settings record into one line of text and back. encode_settings appends the fields in a
// fixed order, while decode_settings runs a Reader over the text and hands each field name to
// read_settings_field, which picks the reading helper for its type. The name tables serve both
// directions, so a written variant can be read again. Reading helpers report trouble by throwing
// through Reader::fail, and decode_settings alone turns that into an error result. A new field has
// to be added to both the writer and the field reader under the same name.
template <typename Enum, std::size_t N>
using VariantNames = std::array<std::pair<Enum, std::string_view>, N>;

// The strings in these tables are the stored form. Changing one makes texts that hold the old
// spelling fail as a whole with an unknown variant, unless the old name stays listed after the new
// one, as is done for the sort keys.
constexpr VariantNames<ViewMode, 2> kViewModes = {{{ViewMode::Grid, "Grid"}, {ViewMode::Table, "Table"}}};
constexpr VariantNames<Filter, 5> kFilters = {{{Filter::All, "All"},
                                               {Filter::Installed, "Installed"},
                                               {Filter::Updates, "Updates"},
                                               {Filter::NotInstalled, "NotInstalled"},
                                               {Filter::Hidden, "Hidden"}}};
// "InspiredBy" is an older name of Suite: read, never written.
constexpr VariantNames<SortKey, 8> kSortKeys = {{{SortKey::Suite, "Suite"},
                                                 {SortKey::Name, "Name"},
                                                 {SortKey::Status, "Status"},
                                                 {SortKey::Installed, "Installed"},
                                                 {SortKey::Latest, "Latest"},
                                                 {SortKey::Released, "Released"},
                                                 {SortKey::Frequent, "Frequent"},
                                                 {SortKey::Suite, "InspiredBy"}}};
constexpr VariantNames<ThemeChoice, 3> kThemes = {
    {{ThemeChoice::System, "System"}, {ThemeChoice::Dark, "Dark"}, {ThemeChoice::Light, "Light"}}};
constexpr VariantNames<CheckEvery, 4> kCheckEvery = {{{CheckEvery::Hour, "Hour"},
                                                      {CheckEvery::FourHours, "FourHours"},
                                                      {CheckEvery::Day, "Day"},
                                                      {CheckEvery::Never, "Never"}}};

// Takes the first entry that matches, so the order of a table matters: SortKey::Suite is listed
// twice and gives "Suite" because that entry stands before "InspiredBy".
template <typename Enum, std::size_t N>
std::string_view name_of(const VariantNames<Enum, N>& names, Enum value) {
    for (const auto& [variant, name] : names)
        if (variant == value)
            return name;
    return names[0].second;  // unreachable: every variant is listed
}

// The reverse of name_of, comparing names exactly, upper and lower case included. The identifier
// is consumed before the lookup, so the error's position lies just behind the unknown name.
template <typename Enum, std::size_t N>
Enum read_variant(Reader& reader, const VariantNames<Enum, N>& names) {
    const std::string_view name = reader.identifier();
    for (const auto& [variant, variant_name] : names)
        if (variant_name == name)
            return variant;
    reader.fail("unknown variant `" + std::string(name) + "`");
}

// ---- writing ----

void write_text_list(std::string& out, const std::set<std::string>& texts) {
    out += '[';
    bool first = true;
    for (const std::string& text : texts) {
        // std::exchange returns the old value and clears the flag, so the comma is left out before
        // the first element only. The set is sorted, which makes the same content give the same
        // text.
        if (!std::exchange(first, false))
            out += ',';
        out += notation::quote_text(text);
    }
    out += ']';
}

// Writes "{key:value,...}" with the keys quoted. The callback must append the value to the same
// output string, because it runs right after the colon has been written.
template <typename Map, typename WriteValue>
void write_map(std::string& out, const Map& map, WriteValue write_value) {
    out += '{';
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!std::exchange(first, false))
            out += ',';
        out += notation::quote_text(key);
        out += ':';
        write_value(value);
    }
    out += '}';
}

// Returns a std::string so that callers can join it to a literal with a plus sign; two character
// pointers couldn't be added.
std::string bool_text(bool value) {
    return value ? "true" : "false";
}

// ---- reading ----

PackageKind read_package_kind(Reader& reader) {
    // Package kinds have no table here: their names come from package_kind_from_name, and
    // encode_settings writes them with package_kind_name. The two must agree for a stored list to
    // be read back.
    const std::string_view name = reader.identifier();
    if (std::optional<PackageKind> kind = package_kind_from_name(name))
        return *kind;
    reader.fail("unknown variant `" + std::string(name) + "`");
}

// Reads "None" or "Some(value)". The wrapper is required: "Some(5)" gives 5, while a bare 5 fails
// because an identifier is expected first. The callback reads only what stands between the
// parentheses.
template <typename ReadValue>
auto read_optional(Reader& reader, ReadValue read_value) -> std::optional<decltype(read_value())> {
    const std::string_view name = reader.identifier();
    if (name == "None")
        return std::nullopt;
    if (name != "Some")
        reader.fail("expected None or Some");
    reader.expect('(');
    auto value = read_value();
    reader.expect(')');
    return value;
}

// "[" elements "]", with an optional comma after the last.
template <typename ReadElement>
void read_settings_list(Reader& reader, ReadElement read_element) {
    reader.expect('[');
    // Testing for the closing bracket at the start of each round covers both the empty list and a
    // comma after the last element. An element without a comma behind it must be the last.
    while (!reader.accept(']')) {
        read_element();
        if (!reader.accept(',')) {
            reader.expect(']');
            return;
        }
    }
}

// Reads "{key:value,...}" with quoted keys and an optional comma at the end. A repeated key isn't
// an error: the later value replaces the earlier one, unlike a repeated field of a record.
template <typename Value, typename ReadValue>
std::map<std::string, Value> read_map(Reader& reader, ReadValue read_value) {
    std::map<std::string, Value> map;
    reader.expect('{');
    while (!reader.accept('}')) {
        std::string key = reader.text();
        reader.expect(':');
        map.insert_or_assign(std::move(key), read_value());
        if (!reader.accept(',')) {
            reader.expect('}');
            break;
        }
    }
    return map;
}

// Repeated texts collapse into one entry, and their order in the text is lost.
std::set<std::string> read_text_set(Reader& reader) {
    std::set<std::string> texts;
    read_settings_list(reader, [&] { texts.insert(reader.text()); });
    return texts;
}

// "(" fields ")" after an optional record name; `read_field` reads the value of a
// known field and answers false for an unknown name, whose value is then read over.
template <typename ReadField>
void read_settings_record(Reader& reader, std::string_view record_name, int depth, ReadField read_field) {
    // The name may be left out, so "(view:Grid)" and "Settings(view:Grid)" read alike. It is
    // peeked at first, so that an error about a wrong name points to its start.
    if (std::optional<std::string_view> name = reader.peek_identifier()) {
        if (*name != record_name)
            reader.fail("expected the record " + std::string(record_name) + ", found `" + std::string(*name) + "`");
        reader.identifier();
    }
    reader.expect('(');
    // std::less<> lets the set compare string views with its strings. Only known fields are
    // entered, so an unknown name may occur more than once.
    std::set<std::string, std::less<>> seen;
    while (!reader.accept(')')) {
        const std::string_view field = reader.identifier();
        reader.expect(':');
        // The callback must read the complete value when it answers true and nothing at all when
        // it answers false, since the skipping below starts at the value. A repeat is noticed
        // after its value has been stored, which does no harm because the failure discards the
        // whole record.
        if (read_field(field)) {
            if (!seen.emplace(field).second)
                reader.fail("duplicate field `" + std::string(field) + "`");
        } else {
            // The value lies one level below this record. For the outer record at depth 1 it
            // starts at 2, which lets the reader's nesting limit count from the top of the text.
            reader.skip_value(depth + 1);
        }
        if (!reader.accept(',')) {
            reader.expect(')');
            return;
        }
    }
}

InstallLocations read_install_locations(Reader& reader) {
    InstallLocations locations;
    // Depth 2, because this record is itself a field value of the Settings record at depth 1.
    read_settings_record(reader, "InstallLocations", 2, [&](std::string_view field) {
        if (field == "root")
            locations.root = read_optional(reader, [&] { return reader.text(); });
        else if (field == "per_app")
            locations.per_app = read_map<std::string>(reader, [&] { return reader.text(); });
        else
            return false;
        return true;
    });
    return locations;
}

// Matches the name and reads the value straight into the record. Fields that never turn up keep
// the defaults of Settings. An unknown name returns false before anything is read, as
// read_settings_record requires.
bool read_settings_field(Reader& reader, Settings& s, std::string_view field) {
    if (field == "install_locations") s.install_locations = read_install_locations(reader);
    else if (field == "view") s.view = read_variant(reader, kViewModes);
    else if (field == "filter") s.filter = read_variant(reader, kFilters);
    else if (field == "sort") s.sort = read_variant(reader, kSortKeys);
    else if (field == "sort_descending") s.sort_descending = reader.boolean();
    else if (field == "theme") s.theme = read_variant(reader, kThemes);
    else if (field == "language") s.language = reader.text();
    else if (field == "close_to_tray") s.close_to_tray = reader.boolean();
    else if (field == "show_on_current_desktop") s.show_on_current_desktop = reader.boolean();
    else if (field == "check_every") s.check_every = read_variant(reader, kCheckEvery);
    else if (field == "auto_update_v2") s.auto_update_v2 = reader.boolean();
    else if (field == "notify") s.notify = reader.boolean();
    else if (field == "prereleases") s.prereleases = reader.boolean();
    else if (field == "preferred_kinds") {
        // Starts from an empty list so that only the stored kinds remain. Their order and any
        // duplicates are kept, since this is a vector and not a set.
        s.preferred_kinds.clear();
        read_settings_list(reader, [&] { s.preferred_kinds.push_back(read_package_kind(reader)); });
    }
    else if (field == "dismissed_notices") s.dismissed_notices = read_text_set(reader);
    else if (field == "notified") s.notified = read_map<std::string>(reader, [&] { return reader.text(); });
    else if (field == "last_check") s.last_check = read_optional(reader, [&] { return reader.int64(); });
    else if (field == "hidden") s.hidden = read_text_set(reader);
    else if (field == "launches") s.launches = read_map<std::uint32_t>(reader, [&] { return reader.uint32(); });
    else return false;
    return true;
}

}  // namespace

std::string_view view_mode_name(ViewMode value) { return name_of(kViewModes, value); }
std::string_view filter_name(Filter value) { return name_of(kFilters, value); }
std::string_view sort_key_name(SortKey value) { return name_of(kSortKeys, value); }
std::string_view theme_choice_name(ThemeChoice value) { return name_of(kThemes, value); }
std::string_view check_every_name(CheckEvery value) { return name_of(kCheckEvery, value); }

// The pieces are joined without spaces or line breaks, and quote_text escapes line breaks inside
// texts, so the result stays on one line. The outer record is written without its name, which the
// reader accepts.
std::expected<std::string, std::string> encode_settings(const Settings& s) {
    std::string out = "(install_locations:(root:";
    // An unset root becomes None and a set one "Some(...)" around the quoted text, the form
    // read_optional takes apart.
    out += s.install_locations.root ? "Some(" + notation::quote_text(*s.install_locations.root) + ")" : "None";
    out += ",per_app:";
    write_map(out, s.install_locations.per_app, [&](const std::string& folder) { out += notation::quote_text(folder); });
    // The parenthesis closes the inner install_locations record; the fields after it belong to the
    // outer record again.
    out += "),view:";
    out += view_mode_name(s.view);
    out += ",filter:";
    out += filter_name(s.filter);
    out += ",sort:";
    out += sort_key_name(s.sort);
    out += ",sort_descending:" + bool_text(s.sort_descending);
    out += ",theme:";
    out += theme_choice_name(s.theme);
    out += ",language:" + notation::quote_text(s.language);
    out += ",close_to_tray:" + bool_text(s.close_to_tray);
    out += ",show_on_current_desktop:" + bool_text(s.show_on_current_desktop);
    out += ",check_every:";
    out += check_every_name(s.check_every);
    out += ",auto_update_v2:" + bool_text(s.auto_update_v2);
    out += ",notify:" + bool_text(s.notify);
    out += ",prereleases:" + bool_text(s.prereleases);
    out += ",preferred_kinds:[";
    // Written in the order of the vector, which read_settings_field restores by appending.
    for (std::size_t i = 0; i < s.preferred_kinds.size(); ++i) {
        if (i > 0)
            out += ',';
        out += package_kind_name(s.preferred_kinds[i]);
    }
    out += "],dismissed_notices:";
    write_text_list(out, s.dismissed_notices);
    out += ",notified:";
    write_map(out, s.notified, [&](const std::string& version) { out += notation::quote_text(version); });
    out += ",last_check:";
    // A time of 0 is written as "Some(0)" and so stays distinct from a time that was never set.
    out += s.last_check ? "Some(" + std::to_string(*s.last_check) + ")" : "None";
    out += ",hidden:";
    write_text_list(out, s.hidden);
    out += ",launches:";
    write_map(out, s.launches, [&](std::uint32_t count) { out += std::to_string(count); });
    out += ')';
    return out;
}

std::expected<Settings, std::string> decode_settings(std::string_view text) {
    try {
        // Built inside the try block because the constructor itself throws when the text isn't
        // valid UTF-8.
        Reader reader(text);
        Settings settings;
        // The record is filled in place, but it leaves this function only after the end of the
        // text has been reached, so a caller never sees one that is half read.
        read_settings_record(reader, "Settings", 1,
                    [&](std::string_view field) { return read_settings_field(reader, settings, field); });
        // Without this, a complete record followed by other text would be accepted. White space
        // after the record is allowed.
        reader.expect_end();
        return settings;
    } catch (const notation::ReadError& error) {
        return std::unexpected(error.what());
    }
}

}  // namespace marovela
