// The texts of each catalogue app's details drawer.
#include "native/model/catalogue.hpp"

#include <array>

namespace marovela {
namespace {

// Holds the drawer texts of fifteen apps as compile-time data and finds a record by its app id.
// Each app's features stand in an array of their own, which `details` joins to a headline and a
// description as one row of `kDetails`; `app_details_for` searches that table. The rows refer to
// the feature arrays instead of holding them, so the arrays must stay at namespace scope and come
// before the table. All of it lasts for the whole run.
constexpr std::span<const std::string_view> kNoPictures;
// `details` puts this one text into every record, so a change here shows for all fifteen apps.
constexpr std::string_view kWindows = "Windows";

// The array takes its size from its rows, and the span handed to `details` carries the count, four
// here. A row can be added or removed without changing anything else. Each row is a short title,
// then its sentence.
constexpr AppFeature kPianoFeatures[] = {
    {"Play along", "Wait mode stops for you; flowing mode keeps the beat."},
    {"Hand by hand", "Work the right hand, the left hand or both, with fingerings."},
    {"Exercises", "Scales, arpeggios, chords and rhythm, sorted by level."},
    {"Improvise", "A loop to play over, and a judge that listens to the free hand."},
};
constexpr AppFeature kTrackloomFeatures[] = {
    {"Record", "Capture your instruments and your voice, take after take."},
    {"Arrange and mix", "Shape your takes into a song and balance them into a finished mix."},
};
// These belong to qiv-piano; kPianoFeatures belongs to marovela-piano. The feature arrays all
// convert to the same span type, so the compiler accepts one in place of another.
constexpr AppFeature kQivPianoFeatures[] = {
    {"Acoustic pianos", "Acoustic piano sounds for playing on their own or with a band."},
    {"Electric pianos", "Classic electric piano sounds in the same plugin."},
};
// The outer braces make the array and the inner ones its only row, so a single feature still
// arrives as a span, of length 1.
constexpr AppFeature kQivOrganFeatures[] = {
    {"Two kinds of organ", "Switch between tonewheel and pipe organs without leaving the plugin."},
};
constexpr AppFeature kQivBrassFeatures[] = {
    {"A whole section", "Trumpets, trombones and horns, ready to play together."},
};
constexpr AppFeature kQivZeltFeatures[] = {
    {"Wavetables", "Sweep through a wavetable to turn one note into a moving sound."},
};
constexpr AppFeature kQivQuillorKFeatures[] = {
    {"Semi-modular", "It plays as soon as you open it, and patch cables let you change its routing."},
};
// Quillor-M, Quillor-K and Quillor Modular are three apps with a record each; keep their arrays
// apart when editing.
constexpr AppFeature kQivQuillorMFeatures[] = {
    {"Patch it yourself", "Connect the modules with cables to build your own sound."},
};
constexpr AppFeature kQivBeatBoxFeatures[] = {
    {"Beats", "Program drum patterns and play them in time with your song."},
};
constexpr AppFeature kQivRackFeatures[] = {
    {"Build your own", "Put modules in the rack and wire them into an instrument of your own."},
};
// For qiv-rack-fx, whose id begins with the whole of qiv-rack; the lookup compares full ids, so
// neither is found for the other.
constexpr AppFeature kQivRackFxFeatures[] = {
    {"Your own effects", "Wire modules into an effect chain for any track."},
};
constexpr AppFeature kQuillorModularFeatures[] = {
    {"Our own modules", "Patch together modules made for this synthesizer."},
};
constexpr AppFeature kQivChassisFeatures[] = {
    {"All in one rack", "Load modules and plugins side by side and connect them."},
};
constexpr AppFeature kQivScopeFeatures[] = {
    {"See and measure", "Watch the waveform of your signal and measure it as it plays."},
};
constexpr AppFeature kDrumsFeatures[] = {
    {"Groove by groove", "Learn one groove at a time, then put them together."},
};

// Builds a record from the parts that differ between apps and adds the two that don't: no
// pictures, and the platform text. An app with pictures of its own would need a further parameter.
// The arguments are views, so what they refer to must outlive the record, as string literals and
// the arrays above do.
constexpr AppDetails details(std::string_view id, std::string_view headline, std::string_view description,
                             std::span<const AppFeature> features) {
    // The values go in by position and must follow the order of the fields in AppDetails. Id,
    // headline and description share one type, so swapping two of them would still compile.
    return AppDetails{id, headline, description, features, kNoPictures, kWindows};
}

// In catalogue order.
constexpr std::array<AppDetails, 15> kDetails = {
    details("marovela-piano", "Learn the piano with the songs you want to play.",
            "Marovela Piano listens to your keyboard and follows you through songs, exercises and "
            "improvisation, hand by hand, at your own pace.\n\n"
            "It speaks 46 languages and plays with its own piano sound, your keyboard's, or both.",
            kPianoFeatures),
    details("trackloom", "A studio for recording, arranging and mixing.",
            "Trackloom records your instruments and your voice, lets you edit and arrange the takes into a "
            "song, and mixes them into a finished track.",
            kTrackloomFeatures),
    details("qiv-piano", "Fifteen pianos in one plugin.",
            "QIV Piano brings fifteen acoustic and electric pianos into your music software, all in one plugin.",
            kQivPianoFeatures),
    details("qiv-organ", "Tonewheel and pipe organs.",
            "QIV Organ is a plugin with tonewheel and pipe organs, for the organ parts of your songs.",
            kQivOrganFeatures),
    details("qiv-brass", "A brass section in a plugin.",
            "QIV Brass puts trumpets, trombones and horns in one plugin, for brass lines and section parts in "
            "your music.",
            kQivBrassFeatures),
    details("qiv-zelt", "A modern wavetable synthesizer.",
            "QIV Zelt is a wavetable synthesizer plugin: it moves through wavetables to make sounds that change "
            "as you play.",
            kQivZeltFeatures),
    details("qiv-quillor-k", "A semi-modular analog synthesizer.",
            "QIV Quillor-K is a semi-modular analog synthesizer in a plugin, ready to play and open to new "
            "patches.",
            kQivQuillorKFeatures),
    details("qiv-quillor-m", "A rack of classic Eurorack modules.",
            "QIV Quillor-M gathers classic Eurorack modules in one plugin, so you can patch them together in "
            "your music software.",
            kQivQuillorMFeatures),
    details("qiv-beat-box", "A drum machine.",
            "QIV Beat Box is a drum machine plugin for programming the beats of your songs.",
            kQivBeatBoxFeatures),
    details("qiv-rack", "A modular synthesis rack.",
            "QIV Rack is a modular synthesis rack in a plugin: fill it with modules and connect them to make "
            "your own sounds.",
            kQivRackFeatures),
    details("qiv-rack-fx", "A modular effects rack.",
            "QIV Rack FX is a modular effects rack in a plugin: chain effect modules to shape the sound of a "
            "track.",
            kQivRackFxFeatures),
    details("quillor-modular", "A modular synthesizer with our own modules.",
            "Quillor Modular is a modular synthesizer built from our own modules: connect them your way to make "
            "your own sounds.",
            kQuillorModularFeatures),
    details("qiv-chassis", "One rack for every module and plugin.",
            "QIV Chassis holds your modules and plugins in one rack, so a whole setup lives in one place.",
            kQivChassisFeatures),
    details("qiv-scope", "See and measure your sound.",
            "QIV Scope is an oscilloscope and signal analyser in a plugin that shows your sound as it plays.",
            kQivScopeFeatures),
    details("marovela-drums", "Learn the drums with the grooves you want to play.",
            "Marovela Drums teaches the drums groove by groove, from a first simple beat to the grooves you want "
            "to play, at your own pace.",
            kDrumsFeatures),
};

}  // namespace

// Compares whole ids, case included, and gives null for an id without a record, such as the
// launcher's own "marovela-launcher", so callers must test the result. The pointer leads into the
// static table: it stays valid for the whole run and is not to be freed.
const AppDetails* app_details_for(std::string_view id) {
    // The loop must take each record by reference; with a copy, the address returned would be that
    // of a local variable already gone.
    for (const AppDetails& record : kDetails)
        if (record.id == id)
            return &record;
    return nullptr;
}

}  // namespace marovela
