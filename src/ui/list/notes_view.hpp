// Drawing release notes: the blocks of notes_blocks.hpp at a scale factor, long
// change lists behind a collapsed section, and the full-changelog links last. The
// details drawer draws at scale 1, the notes dialog at the user's notes zoom. UI
// thread, between NewFrame and Render.
#pragma once

#include "ui/kit/palette.hpp"
#include "ui/list/notes_blocks.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace marovela::ui {

// Draws the notes into the current area at the scale (text sizes only; spaces
// stay as they are). Blank notes show "No notes were published with this release.".
void notes_view(float scale, std::string_view notes);

// The header of the collapsed part of a long change list, counting its hidden
// items in the current language: "Show 1 more change", "Show 2 more changes".
std::string more_changes_label(std::uint64_t hidden_items);

// One block in the palette's colours at the scale.
void notes_block(const NotesBlock& block, const Palette& palette, float scale);

// notes_view in a scope of its own: the sizes and spacings it sets end with it.
void scoped_notes_view(std::string_view notes, float scale);

}  // namespace marovela::ui
