// The six font roles and the system faces that fill them. Each role's files are
// searched once per process; a role without a face is drawn with the toolkit's
// built-in font. Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::ui {

enum class FontRole : std::uint8_t { Body, BodyMedium, BodySemibold, Display, Mono, MonoBold };

std::string_view font_role_name(FontRole role);

using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct SystemFace {
    FontBytes bytes;
    bool variable = false;  // the weight is set through the face's weight axis
    std::filesystem::path path;
};

struct RoleCandidate {
    std::string_view file;
    bool variable;
};

// The files that may serve a role, in order.
std::vector<RoleCandidate> role_candidates(FontRole role);

// Where a candidate file may lie, in search order.
using FontPathFinder = std::function<std::vector<std::filesystem::path>(std::string_view file_name)>;

inline constexpr std::uintmax_t kRoleFontSizeLimit = 41943040;  // 40 MiB

// Searches and reads a role's candidates: regular files of at most 40 MiB that
// hold a single font; a file whose bytes something still holds (read for another
// role) is not read again. Logs the outcome at info level.
std::optional<SystemFace> load_system_font(FontRole role, const FontPathFinder& find);

// The role's face from the system's font folders. The folders are searched once;
// the bytes are kept only while something holds them, and read again from the
// found file when asked after that (a file that can no longer be read leaves
// the face without bytes, and the built-in font stands in).
std::optional<SystemFace> system_face(FontRole role);

// The bytes of a role face's file: shared while something holds them, else read
// again (null, with a warning in the log, when that fails).
FontBytes read_role_face(const std::filesystem::path& path);

// Reads a whole font file of at most `limit` bytes; shared by the role and CJK
// loaders. `too_large` is set when the file is over the limit.
struct FontFileRead {
    enum class Outcome : std::uint8_t { Skipped, TooLarge, Unreadable, Read } outcome = Outcome::Skipped;
    std::uintmax_t size = 0;
    std::string error;
    FontBytes bytes;
};
FontFileRead read_font_file(const std::filesystem::path& path, std::uintmax_t limit);

// A path as UTF-8 text for log lines.
std::string display_path(const std::filesystem::path& path);

}  // namespace marovela::ui
