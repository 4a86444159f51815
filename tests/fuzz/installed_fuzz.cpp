// libFuzzer target for the installed-apps file: any bytes give "unreadable" or a
// map of records, and a map that was read writes a text that reads back to the
// same map and writes the same text again.
#include "native/model/installed.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "invariant failed: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace marovela;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parsed = parse_installed(input);
    if (!parsed)
        return 0;
    const auto written = serialize_installed(*parsed);
    require(written.has_value(), "records that were read can be written");
    const auto again = parse_installed(*written);
    require(again.has_value(), "the written file reads back");
    require(*again == *parsed, "the records survive a write and a read");
    const auto rewritten = serialize_installed(*again);
    require(rewritten.has_value() && *rewritten == *written, "writing is stable");
    return 0;
}
