// The built-in catalogue of the Marovela range: one entry per app with its names,
// former names, plug-in bundle names and colours, the launcher's own entry, and
// the texts of each app's details drawer.
//
// Every table is constant and lives for the whole process, so entries and details
// are handed out by reference and their views never dangle. Any thread may read
// them. The texts are English source texts; the UI translates them at display time.
#pragma once

#include "native/core/install_locations.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// An RGB colour from its hexadecimal form, written as 0xRRGGBB.
constexpr Rgb rgb(std::uint32_t hex) {
    return Rgb{static_cast<std::uint8_t>(hex >> 16), static_cast<std::uint8_t>(hex >> 8),
               static_cast<std::uint8_t>(hex)};
}

struct CatalogueEntry {
    std::string_view id;  // the app's key everywhere: records, settings, feed, icons
    std::string_view name;
    std::string_view tagline;  // translated with the app's id as context
    std::span<const std::string_view> legacy_ids;    // former ids, in order
    std::span<const std::string_view> legacy_names;  // former display names, in order
    std::optional<std::string_view> plugin_name;     // VST3 bundle base name (plug-ins only)
    std::span<const std::string_view> legacy_plugin_names;
    Rgb accent;        // the app's base colour
    Rgb accent_light;  // its shade on the light theme
    Rgb accent_dark;   // its shade on the dark theme
};

struct AppFeature {
    std::string_view title;
    std::string_view text;
};

// The texts of one app's details drawer.
struct AppDetails {
    std::string_view id;
    std::string_view headline;
    std::string_view description;  // paragraphs separated by "\n\n"
    std::span<const AppFeature> features;
    std::span<const std::string_view> pictures;  // screenshot names to fetch
    std::string_view platforms;
};

// The 15 apps in catalogue order, which is also the UI's suite sort order.
std::span<const CatalogueEntry> catalogue();

// The launcher's own entry; not part of catalogue() and not found by
// catalogue_entry_for().
const CatalogueEntry& launcher_entry();

// The catalogue entry whose id is `id`, byte for byte; former ids and the
// launcher's id find nothing. nullptr when there is none.
const CatalogueEntry* catalogue_entry_for(std::string_view id);

// The details texts of the catalogue app `id`; nullptr when there are none.
const AppDetails* app_details_for(std::string_view id);

// The app's VST3 bundle file names, current first ("QivZelt.vst3", then
// "TirnZelt.vst3"); empty for an app without a plug-in.
std::vector<std::string> vst3_bundle_names(const CatalogueEntry& entry);

// The folder the user chose for the app: its own folder when one is set, else the
// common root when one is set. nullptr when neither is; otherwise a pointer into
// `locations`, valid while it lives unchanged.
const std::string* install_folder_for(const InstallLocations& locations, std::string_view app_id);

}  // namespace marovela
