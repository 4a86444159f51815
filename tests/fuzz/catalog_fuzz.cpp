// libFuzzer target for the translation catalogue parser: any bytes give a catalogue
// (faulty lines are skipped), whose message templates have text between any two
// placeholders and are ordered longest literal first, and whose plural entries hold one to three forms.
#include "ui/i18n/catalog.hpp"

#include "fuzz_check.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::size_t literal_length(const marovela::i18n::MessageTemplate& message) {
    std::size_t length = 0;
    for (const auto& piece : message.pieces)
        length += piece.size();
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marovela::i18n;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Catalog catalog = parse_catalog(input);
    for (std::size_t i = 0; i < catalog.templates.size(); ++i) {
        const MessageTemplate& message = catalog.templates[i];
        FUZZ_CHECK(message.pieces.size() == message.names.size() + 1);  // one more piece than placeholders
        for (std::size_t piece = 1; piece + 1 < message.pieces.size(); ++piece)
            FUZZ_CHECK(!message.pieces[piece].empty());  // text stands between two placeholders
        for (const auto& name : message.names)
            FUZZ_CHECK(name.find('}') == std::string::npos);  // a name ends at the first closing brace
        if (i > 0)
            FUZZ_CHECK(literal_length(catalog.templates[i - 1]) >= literal_length(message));  // longest literal first
    }
    for (const auto& [source, forms] : catalog.plurals)
        FUZZ_CHECK(!forms.empty() && forms.size() <= 3);  // one to three plural forms
    return 0;
}
