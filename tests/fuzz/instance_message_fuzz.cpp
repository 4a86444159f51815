// Feeds any bytes to both readers of the single-instance messages, as a peer on
// the loopback port could send them.
#include "native/instance/instance_message.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const marovela::Version own = *marovela::parse_version_lenient("0.7.5");
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)marovela::read_greeting(bytes, own);
    (void)marovela::read_answer(bytes, own);
    return 0;
}
