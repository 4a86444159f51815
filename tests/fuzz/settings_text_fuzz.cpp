// libFuzzer target for the settings text and its struct notation: any bytes give a
// refusal or a record, and a record read once writes a text that reads back to the
// same record and writes the same text again.
#include "native/settings/settings_text.hpp"

#include "fuzz_check.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marovela;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto decoded = decode_settings(input);
    if (!decoded) {
        FUZZ_CHECK(!decoded.error().empty());  // a refusal says why
        return 0;
    }
    const auto written = encode_settings(*decoded);
    FUZZ_CHECK(written.has_value());  // a record that was read can be written
    const auto again = decode_settings(*written);
    FUZZ_CHECK(again.has_value());  // the written text reads back
    FUZZ_CHECK(*again == *decoded);  // the record survives a write and a read
    const auto rewritten = encode_settings(*again);
    FUZZ_CHECK(rewritten.has_value() && *rewritten == *written);  // writing is stable
    return 0;
}
