// Reading and writing "self-update.txt".
#include "native/selfupdate/self_update_note.hpp"

#include "platform/files.hpp"

#include <charconv>

namespace marovela {
namespace {

// The next line without its "\n" or "\r\n"; none when no line end follows.
std::optional<std::string_view> take_line(std::string_view& text) {
    // On success the text is moved past the line end, so repeated calls walk through the lines.
    // Without a line end it stays untouched and the caller can still look at the remainder.
    auto end = text.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    return line;
}

// An optional sign, then decimal digits only.
std::optional<std::int64_t> parse_seconds(std::string_view text) {
    bool negative = false;
    // The sign is taken off by hand because std::from_chars doesn't accept a leading plus.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12x" is refused as well as a number too large for 64
    // bits.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::filesystem::path self_update_note_path(const DataDirs& dirs) { return dirs.data / "self-update.txt"; }

bool self_update_recently_tried(const DataDirs& dirs, const Release& release, std::int64_t now) {
    auto text = platform::read_file(self_update_note_path(dirs));
    if (!text)
        return false;
    std::string_view rest = *text;
    auto tag = take_line(rest);
    // The second line may lack its line end when the file was written by hand.
    std::optional<std::string_view> seconds_line = take_line(rest);
    if (!seconds_line && !rest.empty())
        seconds_line = rest.ends_with('\r') ? rest.substr(0, rest.size() - 1) : rest;
    if (!tag || !seconds_line || *tag != release.tag)
        return false;
    auto seconds = parse_seconds(*seconds_line);
    // Subtracting a negative time adds to now. With -10 stored, a now above INT64_MAX - 10 would
    // overflow, so it is refused first.
    if (!seconds || (*seconds < 0 && now > INT64_MAX + *seconds))
        return false;
    std::int64_t age = now - *seconds;
    // A note written at 1000 holds up to 87399 and no longer at 87400. A negative age, as after
    // the clock was set back, doesn't count as recent.
    return age >= 0 && age < kSelfUpdateRetrySeconds;
}

std::string self_update_note_text(std::string_view tag, std::int64_t now) {
    return std::string(tag) + "\n" + std::to_string(now < 0 ? 0 : now) + "\n";
}

std::expected<void, std::string> record_self_update(const DataDirs& dirs, std::string_view tag, std::int64_t now) {
    return platform::write_atomically(self_update_note_path(dirs), self_update_note_text(tag, now));
}

}  // namespace marovela
