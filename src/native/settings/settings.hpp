// The user's preferences and what the launcher keeps across runs on the user's
// behalf. One live record per process, owned by the UI state; see settings_text.hpp
// for its stored form.
#pragma once

#include "native/core/install_locations.hpp"
#include "native/model/package_kind.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace marovela {

// The enums are stored by variant name; each value's index is its position.
enum class ViewMode : std::uint8_t { Grid, Table };
enum class Filter : std::uint8_t { All, Installed, Updates, NotInstalled, Hidden };
enum class SortKey : std::uint8_t { Suite, Name, Status, Installed, Latest, Released, Frequent };
enum class ThemeChoice : std::uint8_t { System, Dark, Light };
enum class CheckEvery : std::uint8_t { Hour, FourHours, Day, Never };

struct Settings {
    InstallLocations install_locations;
    ViewMode view = ViewMode::Grid;
    Filter filter = Filter::All;
    SortKey sort = SortKey::Suite;
    bool sort_descending = false;
    ThemeChoice theme = ThemeChoice::System;
    std::string language = "auto";
    bool close_to_tray = true;
    bool show_on_current_desktop = true;
    CheckEvery check_every = CheckEvery::Hour;
    bool auto_update_v2 = true;
    bool notify = true;
    bool prereleases = false;
    std::vector<PackageKind> preferred_kinds;
    std::set<std::string> dismissed_notices;
    std::map<std::string, std::string> notified;  // app id -> version already announced
    std::optional<std::int64_t> last_check;       // Unix seconds
    std::set<std::string> hidden;
    std::map<std::string, std::uint32_t> launches;

    friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace marovela
