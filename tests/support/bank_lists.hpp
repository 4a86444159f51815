// Bank lists as the download host publishes them, made by tests.
#pragma once

#include <string>
#include <string_view>

namespace marovela::testing {

// Standard base64 with padding.
std::string encode_base64(std::string_view bytes);

// The envelope {"payload": base64 of `payload`, "signature": `signature`}.
std::string bank_envelope(std::string_view payload, std::string_view signature);

}  // namespace marovela::testing
