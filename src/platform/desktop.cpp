// The part of the desktop services that is the same on every system.
#include "platform/desktop.hpp"

namespace marovela::platform {

bool reduced_motion_from_mask(std::span<const std::uint8_t> mask) {
    return mask.size() >= 5 && (mask[4] & 0x02) == 0;
}

}  // namespace marovela::platform
