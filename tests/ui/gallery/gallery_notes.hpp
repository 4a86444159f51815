// The release notes the galleries draw: two headed lists, eight changes in all,
// so that the last two sit in the collapsed part, and a full-changelog line.
#pragma once

#include <string_view>

namespace marovela::testing {

inline constexpr std::string_view kGalleryNotes =
    "## What's new\n"
    "- Songs load twice as fast by @dana in https://example.org/marovela/piano/pull/412\n"
    "- The metronome follows tempo changes in https://example.org/marovela/piano/pull/415\n"
    "* Left-hand practice remembers its speed\n"
    "\n"
    "## Fixes\n"
    "- No more stuck notes after a pause\n"
    "- The keyboard picture fits small windows\n"
    "- Lesson titles no longer overlap\n"
    "- Sustain pedal works with more keyboards\n"
    "- Fixed a crash when a MIDI device was unplugged\n"
    "The update keeps your progress.\n"
    "**Full Changelog**: https://example.org/marovela/piano/compare/v2.3.0...v2.4.0";

}  // namespace marovela::testing
