// The catalogue rows, the launcher's own entry and the lookups over them.
#include "native/model/catalogue.hpp"

#include <array>

namespace marovela {
namespace {

// Defines the fifteen catalogue rows and the launcher's own entry as compile-time data, with
// lookups over them. `app` builds a plain row, and the two `with_` functions add former names to
// it. The lookups return pointers, references or spans into this static data, except that the
// bundle names are built anew and the install folder points into the caller's locations.
constexpr std::string_view kPianoLegacyIds[] = {"wenda-piano", "wendapiano"};
constexpr std::string_view kPianoLegacyNames[] = {"Wenda Piano", "QIV Wenda Piano"};
constexpr std::string_view kZeltLegacyPlugins[] = {"TirnZelt"};
constexpr std::string_view kBeatBoxLegacyPlugins[] = {"TirnBeatBox"};

// One empty span serves wherever an app has no former ids, names or plug-in names, so loops over
// those fields simply do nothing.
constexpr std::span<const std::string_view> kNone;

// An app without former ids, names or plug-in names.
constexpr CatalogueEntry app(std::string_view id, std::string_view name, std::string_view tagline,
                             std::optional<std::string_view> plugin_name, std::uint32_t accent,
                             std::uint32_t accent_light, std::uint32_t accent_dark) {
    // Filled by position: after the tagline come former ids and former names, then the plug-in
    // name and its former names, then the three colours. The order must follow the fields of
    // CatalogueEntry.
    return CatalogueEntry{id,          name,        tagline,      kNone,          kNone,
                          plugin_name, kNone,       rgb(accent),  rgb(accent_light), rgb(accent_dark)};
}

// The entry is taken by value, changed and returned, which lets the call wrap `app` inside the
// constant table.
constexpr CatalogueEntry with_legacy_plugins(CatalogueEntry entry, std::span<const std::string_view> names) {
    entry.legacy_plugin_names = names;
    return entry;
}

// Ids and names have the same type, so swapped arguments would compile. The ids matter beyond
// display: asset_stems offers them as beginnings of release file names.
constexpr CatalogueEntry with_legacy_ids(CatalogueEntry entry, std::span<const std::string_view> ids,
                                         std::span<const std::string_view> names) {
    entry.legacy_ids = ids;
    entry.legacy_names = names;
    return entry;
}

// The count is part of the type, so a sixteenth row needs it raised. The details table in
// app_details.cpp has the same ids in the same order; a new app needs a record there too, or
// app_details_for returns null for it.
constexpr std::array<CatalogueEntry, 15> kCatalogue = {
    with_legacy_ids(app("marovela-piano", "Marovela Piano", "Learn the piano, song by song", std::nullopt,
                        0x2F7BF5, 0x1A5BC4, 0x7FB0FF),
                    kPianoLegacyIds, kPianoLegacyNames),
    app("trackloom", "Trackloom", "Recording, editing and mixing music", std::nullopt, 0xE8573F, 0xB83A24,
        0xFF8A70),
    app("qiv-piano", "QIV Piano", "Acoustic and electric pianos", "QivPiano", 0x3F5FE0, 0x2A44B8, 0x8EA2FF),
    app("qiv-organ", "QIV Organ", "Tonewheel and pipe organs", "YarxSoundOrgan", 0x8B5CF6, 0x6A3FD6, 0xB69CFF),
    app("qiv-brass", "QIV Brass", "Trumpets, trombones and horns", "YarxSoundCuivres", 0xF2A516, 0x8A5800,
        0xFFC14D),
    with_legacy_plugins(
        app("qiv-zelt", "QIV Zelt", "Wavetable synthesizer", "QivZelt", 0xE0368F, 0xB0206C, 0xFF7AB8),
        kZeltLegacyPlugins),
    app("qiv-quillor-k", "QIV Quillor-K", "Semi-modular analog synthesizer", "QivQuillorK", 0xF07A1E, 0xA84F0A,
        0xFFA060),
    app("qiv-quillor-m", "QIV Quillor-M", "A rack of classic Eurorack modules", "QivQuillorM", 0x12A58A,
        0x0A7563, 0x3FD6B8),
    with_legacy_plugins(
        app("qiv-beat-box", "QIV Beat Box", "Drum machine", "QivBeatBox", 0x7BB51C, 0x457008, 0xA6E04A),
        kBeatBoxLegacyPlugins),
    app("qiv-rack", "QIV Rack", "Modular synthesis rack", "QivRack", 0x1FA5C9, 0x0E7290, 0x5FD0EE),
    app("qiv-rack-fx", "QIV Rack FX", "Modular effects rack", "QivRackFx", 0x3EA6E8, 0x1A6FA8, 0x7CC8FF),
    app("quillor-modular", "Quillor Modular", "Modular synthesizer", "QuillorModular", 0x02DA96, 0x047A56,
        0x4FE8B6),
    app("qiv-chassis", "QIV Chassis", "One rack for every module and plugin", "QivChassis", 0x1F9D55, 0x12703A,
        0x4FD68A),
    app("qiv-scope", "QIV Scope", "Oscilloscope and signal analyser", "QivScope", 0x6B7280, 0x4B5260, 0xA8B0BE),
    app("marovela-drums", "Marovela Drums", "Learn the drums, groove by groove", std::nullopt, 0xD94F2B,
        0xA83616, 0xFF8F6B),
};

// Kept out of the array, so walking the catalogue doesn't meet the launcher and
// catalogue_entry_for doesn't find it; launcher_entry is the way to it.
constexpr CatalogueEntry kLauncherEntry = app("marovela-launcher", "Marovela Launcher",
                                              "Installs and updates the Marovela range", std::nullopt, 0x0B0B0C,
                                              0x0B0B0C, 0xF2F1EE);

}  // namespace

std::span<const CatalogueEntry> catalogue() { return kCatalogue; }

const CatalogueEntry& launcher_entry() { return kLauncherEntry; }

// Matches current ids only: "marovela-piano" is found, while its former id "wenda-piano" gives
// null.
const CatalogueEntry* catalogue_entry_for(std::string_view id) {
    for (const CatalogueEntry& entry : kCatalogue)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// The current bundle name comes first, then the former ones: qiv-zelt gives QivZelt.vst3 and
// TirnZelt.vst3. An entry without a plug-in name, such as trackloom, gives an empty list.
std::vector<std::string> vst3_bundle_names(const CatalogueEntry& entry) {
    std::vector<std::string> names;
    if (!entry.plugin_name)
        return names;
    names.push_back(std::string(*entry.plugin_name) + ".vst3");
    for (std::string_view former : entry.legacy_plugin_names)
        names.push_back(std::string(former) + ".vst3");
    return names;
}

// The app's own folder wins over the common root, and null means neither is set. The pointer leads
// into `locations`, so it must not be used after that object is changed or destroyed.
const std::string* install_folder_for(const InstallLocations& locations, std::string_view app_id) {
    if (const auto it = locations.per_app.find(std::string(app_id)); it != locations.per_app.end())
        return &it->second;
    if (locations.root)
        return &*locations.root;
    return nullptr;
}

}  // namespace marovela
