// The built-in catalogue: its rows and order, the lookups by id, the details
// texts, VST3 bundle names, install folders and platform display names.
#include "native/model/catalogue.hpp"
#include "native/model/platform.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace marovela {
namespace {

// Pins the built-in catalogue and what is derived from it. The rows are compared in order, then
// the id lookups, which must hand back the catalogue's own entries, and the details records, which
// must exist for each row. The rest covers the VST3 bundle names built from an entry's current and
// former plugin names, the choice of install folder from the user's settings, and the display
// names of platforms. The launcher has an entry of its own that the lookups by id don't find.
TEST(Catalogue, HoldsTheFifteenAppsInSuiteOrder) {
    const std::vector<std::string_view> expected = {
        "marovela-piano", "trackloom",     "qiv-piano", "qiv-organ",   "qiv-brass",
        "qiv-zelt",       "qiv-quillor-k", "qiv-quillor-m", "qiv-beat-box", "qiv-rack",
        "qiv-rack-fx",    "quillor-modular", "qiv-chassis", "qiv-scope", "marovela-drums",
    };
    std::vector<std::string_view> ids;
    // The comparison is by position, so moving a row fails the test just as adding or removing one
    // does.
    for (const CatalogueEntry& entry : catalogue())
        ids.push_back(entry.id);
    EXPECT_EQ(ids, expected);
}

// Takes the first row by position, so the piano must stay at the front. The other tests that skip
// it with subspan(1) rely on the same place.
TEST(Catalogue, PianoRowCarriesItsFormerIdsAndNames) {
    const CatalogueEntry& piano = catalogue().front();
    EXPECT_EQ(piano.name, "Marovela Piano");
    EXPECT_EQ(piano.tagline, "Learn the piano, song by song");
    // The former ids are copied into a vector because vectors compare element by element. The
    // order counts too: asset_stems lists them in this sequence.
    EXPECT_EQ(std::vector<std::string_view>(piano.legacy_ids.begin(), piano.legacy_ids.end()),
              (std::vector<std::string_view>{"wenda-piano", "wendapiano"}));
    EXPECT_EQ(std::vector<std::string_view>(piano.legacy_names.begin(), piano.legacy_names.end()),
              (std::vector<std::string_view>{"Wenda Piano", "QIV Wenda Piano"}));
    EXPECT_EQ(piano.plugin_name, std::nullopt);
    EXPECT_EQ(piano.accent, rgb(0x2F7BF5));
    EXPECT_EQ(piano.accent_light, (Rgb{0x1A, 0x5B, 0xC4}));
    EXPECT_EQ(piano.accent_dark, (Rgb{0x7F, 0xB0, 0xFF}));
}

// Only the first row may carry former ids or names; giving one to another app means changing this
// test as well.
TEST(Catalogue, OtherRowsHaveNoFormerIds) {
    for (const CatalogueEntry& entry : catalogue().subspan(1)) {
        EXPECT_TRUE(entry.legacy_ids.empty()) << entry.id;
        EXPECT_TRUE(entry.legacy_names.empty()) << entry.id;
    }
}

TEST(Catalogue, LauncherEntryStandsApart) {
    const CatalogueEntry& launcher = launcher_entry();
    EXPECT_EQ(launcher.id, "marovela-launcher");
    EXPECT_EQ(launcher.name, "Marovela Launcher");
    EXPECT_EQ(launcher.tagline, "Installs and updates the Marovela range");
    EXPECT_TRUE(launcher.legacy_ids.empty());
    EXPECT_EQ(launcher.plugin_name, std::nullopt);
    EXPECT_EQ(launcher.accent, rgb(0x0B0B0C));
    EXPECT_EQ(launcher.accent_light, rgb(0x0B0B0C));
    EXPECT_EQ(launcher.accent_dark, rgb(0xF2F1EE));
    // The launcher must not turn up as an app in the list, so its id gives no entry although
    // launcher_entry() has one.
    EXPECT_EQ(catalogue_entry_for("marovela-launcher"), nullptr);
}

TEST(Catalogue, LooksUpCurrentIdsByExactBytes) {
    // Compares addresses, not contents: the lookup returns a pointer to the row itself, and
    // repeated calls to catalogue() must refer to the same storage. Index 14 is the last of the
    // fifteen rows.
    EXPECT_EQ(catalogue_entry_for("marovela-piano"), &catalogue()[0]);
    EXPECT_EQ(catalogue_entry_for("marovela-drums"), &catalogue()[14]);
    // No trimming, case folding or prefix matching takes place, and former ids aren't resolved
    // here. A caller holding an old id such as wendapiano gets nullptr.
    for (const char* id : {"marovela-piano ", " marovela-piano", "MAROVELA-PIANO", "Marovela-piano", "wendapiano",
                           "wenda-piano", "marovela-launcher", "", "marovela"})
        EXPECT_EQ(catalogue_entry_for(id), nullptr) << id;
}

TEST(AppDetails, EveryCatalogueAppHasItsRecord) {
    struct Expected {
        std::string_view id;
        std::string_view headline;
        std::size_t features;
    };
    // The rows may stand in any order, since each is looked up by its id. The number is the count
    // of features the record must have.
    const Expected expected[] = {
        {"marovela-piano", "Learn the piano with the songs you want to play.", 4},
        {"marovela-drums", "Learn the drums with the grooves you want to play.", 1},
        {"trackloom", "A studio for recording, arranging and mixing.", 2},
        {"qiv-piano", "Fifteen pianos in one plugin.", 2},
        {"qiv-organ", "Tonewheel and pipe organs.", 1},
        {"qiv-brass", "A brass section in a plugin.", 1},
        {"qiv-zelt", "A modern wavetable synthesizer.", 1},
        {"qiv-quillor-k", "A semi-modular analog synthesizer.", 1},
        {"qiv-quillor-m", "A rack of classic Eurorack modules.", 1},
        {"qiv-beat-box", "A drum machine.", 1},
        {"qiv-rack", "A modular synthesis rack.", 1},
        {"qiv-rack-fx", "A modular effects rack.", 1},
        {"quillor-modular", "A modular synthesizer with our own modules.", 1},
        {"qiv-chassis", "One rack for every module and plugin.", 1},
        {"qiv-scope", "See and measure your sound.", 1},
    };
    // Collects the ids checked below so that the catalogue can be compared with them afterwards. A
    // new catalogue row without a line in the table then fails, instead of going unnoticed.
    std::set<std::string_view> covered;
    for (const Expected& e : expected) {
        const AppDetails* details = app_details_for(e.id);
        // Stops the test on a missing record, because the lines after it dereference the pointer.
        ASSERT_NE(details, nullptr) << e.id;
        EXPECT_EQ(details->id, e.id);
        EXPECT_EQ(details->headline, e.headline);
        EXPECT_EQ(details->features.size(), e.features) << e.id;
        EXPECT_TRUE(details->pictures.empty()) << e.id;
        EXPECT_EQ(details->platforms, "Windows");
        EXPECT_FALSE(details->description.empty()) << e.id;
        for (const AppFeature& feature : details->features) {
            EXPECT_FALSE(feature.title.empty()) << e.id;
            // An empty text fails here too, as it has no final full stop.
            EXPECT_TRUE(feature.text.ends_with('.')) << e.id << ": " << feature.text;
        }
        covered.insert(e.id);
    }
    for (const CatalogueEntry& entry : catalogue())
        EXPECT_TRUE(covered.contains(entry.id)) << entry.id;
    // Details follow the same rule as the catalogue lookup: neither the launcher nor a former id
    // has a record.
    EXPECT_EQ(app_details_for("marovela-launcher"), nullptr);
    EXPECT_EQ(app_details_for("wenda-piano"), nullptr);
}

// Skips the piano, whose description has two paragraphs separated by a blank line. In the other
// records a single newline is enough to fail.
TEST(AppDetails, OtherAppsDescribeThemselvesInOneParagraph) {
    for (const CatalogueEntry& entry : catalogue().subspan(1)) {
        const AppDetails* details = app_details_for(entry.id);
        ASSERT_NE(details, nullptr) << entry.id;
        EXPECT_EQ(details->description.find('\n'), std::string_view::npos) << entry.id;
    }
}

TEST(AppDetails, PianoRecordInFull) {
    const AppDetails* piano = app_details_for("marovela-piano");
    ASSERT_NE(piano, nullptr);
    EXPECT_EQ(piano->description,
              "Marovela Piano listens to your keyboard and follows you through songs, exercises and improvisation, "
              "hand by hand, at your own pace.\n\nIt speaks 46 languages and plays with its own piano sound, your "
              "keyboard's, or both.");
    const std::pair<std::string_view, std::string_view> features[] = {
        {"Play along", "Wait mode stops for you; flowing mode keeps the beat."},
        {"Hand by hand", "Work the right hand, the left hand or both, with fingerings."},
        {"Exercises", "Scales, arpeggios, chords and rhythm, sorted by level."},
        {"Improvise", "A loop to play over, and a judge that listens to the free hand."},
    };
    // The sizes must agree before the loop, which indexes both lists with the same counter and
    // would otherwise read past the shorter one.
    ASSERT_EQ(piano->features.size(), std::size(features));
    for (std::size_t i = 0; i < std::size(features); ++i) {
        EXPECT_EQ(piano->features[i].title, features[i].first);
        EXPECT_EQ(piano->features[i].text, features[i].second);
    }
}

// The order of the result is part of the contract: the current bundle name comes first and former
// ones follow.
TEST(Vst3BundleNames, CurrentNameFirstThenFormerNames) {
    struct Case {
        std::string_view id;
        std::vector<std::string> names;
    };
    // Each name is a plugin name with .vst3 added, so qiv-beat-box gives QivBeatBox.vst3 and then
    // TirnBeatBox.vst3. The bundle name doesn't have to resemble the id, as qiv-organ shows. The
    // piano has no plugin name and gives an empty list.
    const Case cases[] = {
        {"qiv-beat-box", {"QivBeatBox.vst3", "TirnBeatBox.vst3"}},
        {"qiv-zelt", {"QivZelt.vst3", "TirnZelt.vst3"}},
        {"qiv-scope", {"QivScope.vst3"}},
        {"qiv-organ", {"YarxSoundOrgan.vst3"}},
        {"qiv-brass", {"YarxSoundCuivres.vst3"}},
        {"marovela-piano", {}},
        {"trackloom", {}},
    };
    for (const Case& c : cases) {
        const CatalogueEntry* entry = catalogue_entry_for(c.id);
        ASSERT_NE(entry, nullptr) << c.id;
        EXPECT_EQ(vst3_bundle_names(*entry), c.names) << c.id;
    }
    EXPECT_TRUE(vst3_bundle_names(launcher_entry()).empty());
}

// Former names are added only behind a current one. Without a current plugin name the app has no
// bundle to look for, whatever it was once called.
TEST(Vst3BundleNames, FormerNamesAloneGiveNothing) {
    static constexpr std::string_view kFormer[] = {"OldBundle"};
    // Works on a copy of the launcher's entry, which already lacks a plugin name, so the shared
    // entry stays as it is.
    CatalogueEntry entry = launcher_entry();
    entry.legacy_plugin_names = kFormer;
    EXPECT_TRUE(vst3_bundle_names(entry).empty());
}

// Covers the three steps in order: the app's own folder wins, then the common root, and with
// neither the result is nullptr.
TEST(InstallFolder, PerAppFolderThenCommonRootThenNone) {
    InstallLocations both;
    both.root = "D:\\Music Apps";
    both.per_app["marovela-piano"] = "E:\\Piano";
    const std::string* folder = install_folder_for(both, "marovela-piano");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(*folder, "E:\\Piano");
    // The pointer leads into the settings object, so it is good only as long as that object lives
    // and keeps the entry.
    EXPECT_EQ(folder, &both.per_app.at("marovela-piano"));  // a reference into the settings

    // The per-app key must match exactly; otherwise the common root serves.
    folder = install_folder_for(both, "Marovela-Piano");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(*folder, "D:\\Music Apps");

    InstallLocations root_only;
    root_only.root = "D:\\Music Apps";
    // The common root applies to whatever id is asked for; the function doesn't check that the
    // catalogue knows it.
    for (const char* id : {"trackloom", "not-in-the-catalogue"}) {
        folder = install_folder_for(root_only, id);
        ASSERT_NE(folder, nullptr) << id;
        EXPECT_EQ(*folder, "D:\\Music Apps");
    }

    // A folder set for one app says nothing about the others: with no root, the piano gets nullptr
    // although Trackloom has a folder.
    InstallLocations per_app_only;
    per_app_only.per_app["trackloom"] = "E:\\Trackloom";
    EXPECT_EQ(install_folder_for(per_app_only, "marovela-piano"), nullptr);
    EXPECT_EQ(install_folder_for(InstallLocations{}, "marovela-piano"), nullptr);
}

// Most systems show their architecture after the name, but macOS stands alone whatever the
// architecture, even one such as RISC-V.
TEST(PlatformDisplayName, NamesTheSystemAndArchitecture) {
    struct Case {
        Os os;
        Arch arch;
        std::string_view name;
    };
    const Case cases[] = {
        {Os::Windows, Arch::X64, "Windows x64"},
        {Os::Windows, Arch::X86, "Windows x86"},
        {Os::Windows, Arch::Arm64, "Windows ARM64"},
        {Os::Linux, Arch::RiscV, "Linux RISC-V"},
        {Os::FreeBsd, Arch::X64, "FreeBSD x64"},
        {Os::MacOs, Arch::Arm64, "macOS"},
        {Os::MacOs, Arch::X64, "macOS"},
        {Os::MacOs, Arch::RiscV, "macOS"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform_display_name(c.os, c.arch), c.name);
}

}  // namespace
}  // namespace marovela
