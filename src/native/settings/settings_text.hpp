// The stored form of the Settings record: one line of struct notation, written
// field by field in declaration order and read back all or nothing.
#pragma once

#include "native/settings/settings.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace marovela {

// The settings text, e.g. for the default record the 330-character line
// (install_locations:(root:None,per_app:{}),view:Grid,...,launches:{}).
// Cannot fail for a record that the type allows; the result type leaves room for
// a writer error.
std::expected<std::string, std::string> encode_settings(const Settings& settings);

// The record from a settings text. Fields may come in any order; missing ones
// take their defaults and unknown ones are read over. Fails as a whole, with the
// reader's message and position, on a text that is not one record, a record name
// other than Settings / InstallLocations, a repeated field, a value of the wrong
// type or range, or an unknown variant name. "InspiredBy" reads as SortKey::Suite.
std::expected<Settings, std::string> decode_settings(std::string_view text);

std::string_view view_mode_name(ViewMode value);
std::string_view filter_name(Filter value);
std::string_view sort_key_name(SortKey value);
std::string_view theme_choice_name(ThemeChoice value);
std::string_view check_every_name(CheckEvery value);

}  // namespace marovela
