// libFuzzer target for the version-resource reader of program files: any bytes give
// none or a text that is valid UTF-8 without a NUL, never a read past the data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/pe_version_resource.hpp"
#include "platform/text/unicode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto version = marovela::platform::pe_product_version(bytes);
    if (version && (!marovela::text::is_valid_utf8(*version) || version->find('\0') != std::string::npos)) {
        std::fprintf(stderr, "invariant failed: the version text must be valid UTF-8 without NUL\n");
        std::abort();
    }
    return 0;
}
