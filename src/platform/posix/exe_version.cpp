// Program versions on Linux: the version resource read from the file's bytes.
#include "platform/exe_version.hpp"

#include "platform/files.hpp"
#include "platform/pe_version_resource.hpp"

#include <cstdint>
#include <system_error>

namespace marovela::platform {

namespace {
// Larger files are no program of ours; their version is not looked for.
constexpr std::uintmax_t kLargestProgram = 1024ull * 1024 * 1024;
}  // namespace

std::optional<std::string> exe_product_version_text(const std::filesystem::path& program) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(program, error))
        return std::nullopt;
    const auto size = std::filesystem::file_size(program, error);
    if (error || size > kLargestProgram)
        return std::nullopt;
    const auto bytes = read_file(program);
    if (!bytes)
        return std::nullopt;
    return pe_product_version(*bytes);
}

}  // namespace marovela::platform
