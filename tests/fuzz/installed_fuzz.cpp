// libFuzzer target for the installed-apps file: any bytes give "unreadable" or a
// map of records, and a map that was read writes a text that reads back to the
// same map and writes the same text again.
#include "native/model/installed.hpp"

#include "fuzz_check.hpp"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marovela;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parsed = parse_installed(input);
    if (!parsed)
        return 0;
    const auto written = serialize_installed(*parsed);
    FUZZ_CHECK(written.has_value());  // records that were read can be written
    const auto again = parse_installed(*written);
    FUZZ_CHECK(again.has_value());  // the written file reads back
    FUZZ_CHECK(*again == *parsed);  // the records survive a write and a read
    const auto rewritten = serialize_installed(*again);
    FUZZ_CHECK(rewritten.has_value() && *rewritten == *written);  // writing is stable
    return 0;
}
