// Marks an English text that is translated where it is shown rather than where it
// is written (a label kept in a table, a text handed to a helper that translates
// it). The mark changes nothing at run time; the catalogue checks collect every
// marked literal as a text the translation catalogues must hold.
#pragma once

#include <string_view>

namespace marovela {

constexpr std::string_view source_text(std::string_view english) { return english; }

}  // namespace marovela
