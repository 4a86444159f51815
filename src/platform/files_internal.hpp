// Steps of the atomic writer that both OS halves share; not for use outside platform.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace marovela::platform::internal {

// Names tried before the writer gives up with "too many temporary files exist".
inline constexpr std::uint32_t kTemporaryNameAttempts = 65536;

// The target's folder, made absolute and created with every missing folder above
// it; or "no parent folder" / "couldn't create {folder} ({error})".
std::expected<std::filesystem::path, std::string> prepare_folder_of(const std::filesystem::path& target);

}  // namespace marovela::platform::internal
