// The computer's name and identifier for the shop.
#include "native/account/device_identity.hpp"

#include "native/account/sign_in_checks.hpp"
#include "platform/environment.hpp"
#include "platform/machine_id.hpp"
#include "platform/sha256.hpp"
#include "platform/text/unicode.hpp"

#include <string_view>

namespace marovela {
namespace {

// Appended to the machine identifier before hashing. It must never change: the
// shop sees a new device whenever it does.
constexpr std::string_view kDeviceIdConstant = "MarovelaDevice";
static_assert(kDeviceIdConstant.size() == 14);

}  // namespace

std::optional<std::string> computer_name() {
    return usable_computer_name(platform::environment_variable("COMPUTERNAME"));
}

std::optional<std::string> device_id_from_machine_id(const std::optional<std::string>& machine_id) {
    if (!machine_id)
        return std::nullopt;
    const std::string_view trimmed = text::trim_white_space(*machine_id);
    if (trimmed.empty())
        return std::nullopt;
    std::string hashed(trimmed);
    hashed += kDeviceIdConstant;
    auto digest = platform::sha256_hex(hashed);
    if (!digest)
        return std::nullopt;
    return std::move(*digest);
}

std::optional<std::string> compute_device_id() { return device_id_from_machine_id(platform::machine_id()); }

}  // namespace marovela
