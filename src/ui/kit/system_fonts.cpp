// Role faces: the candidate files of each role and their search.
#include "ui/kit/system_fonts.hpp"

#include "platform/fonts.hpp"
#include "platform/log.hpp"
#include "ui/kit/opentype.hpp"

#include <array>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>

namespace marovela::ui {
namespace {

// Finds a font file for a text role and lends out its bytes. A search takes the role's candidate
// names in order, asks the finder for paths and settles on the first file that reads as a single
// font. A mutex-guarded map of weak pointers lets roles share one copy of a file without keeping
// it in memory. After a role's first search, system_face remembers just the path and the variable
// flag, so later calls share bytes still held or read the file again.
constexpr std::string_view kSystemFontsLogTarget = "marovela_launcher_ui::system_fonts";

// The bytes read from each file, while anything holds them: one copy, and one
// read, of a file that serves two roles (as the stand-ins for the Windows faces
// do on Linux).
std::mutex g_held_mutex;
// Keys compare as written paths, so two spellings of one file make two entries. An entry outlives
// its bytes: an expired pointer counts as not held, and the next hold() for that path refills it.
std::map<std::filesystem::path, std::weak_ptr<const std::vector<std::uint8_t>>> g_held;

// The file's bytes as something still holds them, else null.
FontBytes held(const std::filesystem::path& path) {
    const std::scoped_lock lock(g_held_mutex);
    const auto found = g_held.find(path);
    return found == g_held.end() ? nullptr : found->second.lock();
}

// The bytes now held for the file: those already held, else these.
FontBytes hold(const std::filesystem::path& path, FontBytes bytes) {
    const std::scoped_lock lock(g_held_mutex);
    std::weak_ptr<const std::vector<std::uint8_t>>& entry = g_held[path];
    // The lock is not kept during the file read, so two threads may both have read this file. The
    // first to arrive here wins; the later one gets that copy and its own is dropped.
    if (FontBytes alive = entry.lock()) return alive;
    entry = bytes;
    return bytes;
}

// Whether the read file is a single font a role can use.
bool single_font_read(const FontFileRead& read) {
    // The order matters: bytes is null unless the outcome is Read, and is_single_font is asked
    // only about 12 bytes or more. An empty file counts as Read with size 0 and is turned down
    // here.
    return read.outcome == FontFileRead::Outcome::Read && read.bytes->size() >= 12 && is_single_font(*read.bytes);
}

}  // namespace

std::string_view font_role_name(FontRole role) {
    switch (role) {
    case FontRole::Body: return "Body";
    case FontRole::BodyMedium: return "BodyMedium";
    case FontRole::BodySemibold: return "BodySemibold";
    case FontRole::Display: return "Display";
    case FontRole::Mono: return "Mono";
    case FontRole::MonoBold: return "MonoBold";
    }
    return "Body";
}

std::vector<RoleCandidate> role_candidates(FontRole role) {
    switch (role) {
    case FontRole::Body: return {{"SegUIVar.ttf", true}, {"segoeui.ttf", false}};
    case FontRole::BodyMedium: return {{"segoeui.ttf", false}};
    case FontRole::BodySemibold: return {{"seguisb.ttf", false}, {"segoeuib.ttf", false}};
    case FontRole::Display: return {{"bahnschrift.ttf", true}, {"seguisb.ttf", false}};
    case FontRole::Mono: return {{"consola.ttf", false}};
    // The second choice is the file Mono uses, so both roles can then share one copy.
    case FontRole::MonoBold: return {{"consolab.ttf", false}, {"consola.ttf", false}};
    }
    return {};
}

std::string display_path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

FontFileRead read_font_file(const std::filesystem::path& path, std::uintmax_t limit) {
    FontFileRead read;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    // symlink_status doesn't follow links, so a symbolic link stays Skipped, like a folder or a
    // missing file.
    if (error || !std::filesystem::is_regular_file(status)) return read;
    read.size = std::filesystem::file_size(path, error);
    if (error) return read;
    if (read.size > limit) {
        read.outcome = FontFileRead::Outcome::TooLarge;
        return read;
    }
    std::ifstream in(path, std::ios::binary);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(read.size));
    if (in) in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // A file that shrank after its size was taken fails here; one that grew is read only up to the
    // size taken.
    if (!in || static_cast<std::uintmax_t>(in.gcount()) != read.size) {
        read.outcome = FontFileRead::Outcome::Unreadable;
        read.error = in.is_open() ? "the file ended early" : "it can't be opened";
        return read;
    }
    read.outcome = FontFileRead::Outcome::Read;
    read.bytes = std::move(bytes);
    return read;
}

std::optional<SystemFace> load_system_font(FontRole role, const FontPathFinder& find) {
    for (const RoleCandidate& candidate : role_candidates(role)) {
        // Every path of one candidate is tried before the next candidate, so name order outranks
        // folder order.
        for (const std::filesystem::path& path : find(candidate.file)) {
            FontBytes bytes = held(path);  // already read for another role
            if (!bytes) {
                FontFileRead read = read_font_file(path, kRoleFontSizeLimit);
                if (read.outcome == FontFileRead::Outcome::Unreadable) {
                    platform::log(platform::LogLevel::Warn, kSystemFontsLogTarget,
                                  "couldn't read " + display_path(path) + ": " + read.error);
                    continue;
                }
                // Skipped, too large or not a single font: passed over without a log line, unlike
                // an unreadable file.
                if (!single_font_read(read)) continue;
                bytes = hold(path, std::move(read.bytes));
            }
            platform::log(platform::LogLevel::Info, kSystemFontsLogTarget,
                          std::string(font_role_name(role)) + " text uses " + display_path(path));
            return SystemFace{std::move(bytes), candidate.variable, path};
        }
    }
    platform::log(platform::LogLevel::Info, kSystemFontsLogTarget,
                  "no system face for " + std::string(font_role_name(role)) + " text; the built-in font is used");
    return std::nullopt;
}

FontBytes read_role_face(const std::filesystem::path& path) {
    if (FontBytes alive = held(path)) return alive;
    FontFileRead read = read_font_file(path, kRoleFontSizeLimit);
    if (!single_font_read(read)) {
        platform::log(platform::LogLevel::Warn, kSystemFontsLogTarget,
                      "couldn't read " + display_path(path) + " again; the built-in font stands in");
        return nullptr;
    }
    return hold(path, std::move(read.bytes));
}

std::optional<SystemFace> system_face(FontRole role) {
    // Both arrays are indexed by the role's value, 0 for Body to 5 for MonoBold, so a new role
    // needs both enlarged.
    static std::array<std::once_flag, 6> once;
    static std::array<std::optional<SystemFace>, 6> found;  // without their bytes
    const auto index = static_cast<std::size_t>(role);
    FontBytes first;
    // Threads asking for the same role wait here for its one search. Finding nothing is remembered
    // too, so a font installed later isn't noticed by this process.
    std::call_once(once[index], [&] {
        found[index] = load_system_font(role, platform::text_font_paths);
        // The bytes leave the static entry, which would otherwise keep them in memory until exit.
        // Only the call that ran the search has them in first; others go through read_role_face.
        if (found[index]) first = std::exchange(found[index]->bytes, nullptr);
    });
    std::optional<SystemFace> face = found[index];
    if (face) face->bytes = first ? std::move(first) : read_role_face(face->path);
    return face;
}

}  // namespace marovela::ui
