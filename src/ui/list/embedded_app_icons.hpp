// The app icons' PNG files as built into the program (generated at configure time).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace marovela::ui {

// The PNG bytes of assets/app-icons/<id>.png; empty when there is no such file.
std::span<const std::uint8_t> embedded_app_icon(std::string_view id);

}  // namespace marovela::ui
