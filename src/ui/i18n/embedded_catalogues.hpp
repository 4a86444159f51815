// The catalogue texts built into the program from assets/i18n/<code>.tsv.
#pragma once

#include <string_view>

namespace marovela::i18n {

// The embedded catalogue text of a language code; empty when none is built in.
std::string_view embedded_catalogue(std::string_view code);

}  // namespace marovela::i18n
