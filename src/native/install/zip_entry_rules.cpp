// Entry-name rules for portable ZIP archives.
#include "native/install/zip_entry_rules.hpp"

#include "platform/path_text.hpp"
#include "platform/text/ascii.hpp"
#include "platform/text/unicode.hpp"

#include <array>

namespace marovela {
namespace {

// Turns a stored entry name into a list of components and decides whether that list may be
// written. The name is split first, which resolves dots and drops a leading drive or root; the
// safety check then needs both the list and the raw name, because the split hides a drive and any
// backslashes. The comparison key and the file-system path are built from the list alone, so they
// see the resolved form.
constexpr bool is_separator(char c) { return c == '/' || c == '\\'; }

constexpr bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "C:" and the like, which Windows reads as a drive at the start of a path.
constexpr bool is_drive(std::string_view component) {
    return component.size() == 2 && is_ascii_letter(component[0]) && component[1] == ':';
}

// Names that Windows opens as devices, whatever extension follows them.
bool is_device_name(std::string_view component) {
    // Cutting at the first dot catches `nul.tar.gz` as well as `nul`.
    const std::string_view base = component.substr(0, component.find('.'));
    static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
    for (const std::string_view device : kPlain)
        if (text::equals_ignoring_ascii_case(base, device))
            return true;
    // Digits 1 to 9 only: `com1` matches, `com0` and `com10` don't.
    if (base.size() != 4 || base[3] < '1' || base[3] > '9')
        return false;
    const std::string_view stem = base.substr(0, 3);
    return text::equals_ignoring_ascii_case(stem, "com") || text::equals_ignoring_ascii_case(stem, "lpt");
}

bool is_ordinary_component(std::string_view component) {
    if (component.empty() || component == "." || component == ".." || is_drive(component))
        return false;
    // Windows strips these endings, so `a.` would land on the file `a` under a different key.
    if (component.back() == '.' || component.back() == ' ')
        return false;
    return !is_device_name(component);
}

}  // namespace

// `a/./b/../c` gives a, c; `a/../../b` gives none. `C:/a` gives just a here and is turned down by
// the safety check for its colon.
std::optional<EntryPath> entry_relative_path(std::string_view name) {
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::size_t position = 0;
    // A drive and a root only lead a path; while the path built is empty they are skipped.
    if (name.size() >= 2 && is_drive(name.substr(0, 2)))
        position = 2;
    EntryPath path;
    // Even an empty name takes one pass, yielding an empty component that is skipped; the position
    // then becomes size + 1 and ends the loop.
    while (position <= name.size()) {
        std::size_t end = position;
        while (end < name.size() && !is_separator(name[end]))
            ++end;
        const std::string_view component = name.substr(position, end - position);
        position = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            if (path.empty())
                return std::nullopt;
            path.pop_back();
            continue;
        }
        path.emplace_back(component);
    }
    return path;
}

std::optional<std::uint32_t> unix_mode_of(std::uint32_t external_attributes) {
    const std::uint32_t mode = external_attributes >> 16;
    if (mode == 0)
        return std::nullopt;
    return mode;
}

bool is_safe_entry(const EntryPath& path, std::string_view name, std::optional<std::uint32_t> unix_mode) {
    for (const std::string& component : path)
        if (!is_ordinary_component(component))
            return false;
    if (name.find_first_of(":\\") != std::string_view::npos)
        return false;
    constexpr std::uint32_t kFileTypeMask = 0170000;
    constexpr std::uint32_t kSymbolicLink = 0120000;
    // A mode of 0xA1FF is 0120777 and masks to a link; an entry without a mode passes.
    return !(unix_mode && (*unix_mode & kFileTypeMask) == kSymbolicLink);
}

std::string entry_path_text(const EntryPath& path) {
    std::string text;
    for (const std::string& component : path) {
        if (!text.empty())
            text += '\\';
        text += component;
    }
    return text;
}

// `Docs/A.txt` and `docs/a.txt` share one key, and a folder entry `a/` has the same key as a file
// `a`.
std::string entry_key(const EntryPath& path) {
    return text::to_lower(entry_path_text(path));
}

std::filesystem::path to_relative_path(const EntryPath& path) {
    std::filesystem::path relative;
    for (const std::string& component : path)
        relative /= platform::path_from_utf8(component).value_or(std::filesystem::path(component));
    return relative;
}

}  // namespace marovela
