// The release-asset download and the package's absolute path.
#include "native/install/release_asset_download.hpp"

#include "native/model/link_checks.hpp"
#include "native/net/verified_download.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"
#include "platform/text/ascii.hpp"

#include <array>
#include <system_error>

namespace marovela {

// Fetches a chosen release asset into the cache's downloads folder and, separately, turns the path
// of a package on disk into the full form given to the Windows Installer. The name, digest, size
// and HTTPS clients are checked before download_verified is called, and its error is handed on as
// it came. The path side resolves with canonical, then drops the extended-length prefix only when
// the plain text passes the checks on length and components. Neither side keeps state between
// calls.
JobResult<std::filesystem::path> download_release_asset(const ChosenAsset& asset, const InstallJobContext& context) {
    if (!is_safe_file_name(asset.name))
        return job_failure(std::string(kUnexpectedAssetName));
    // An unset digest and a size of 0 both count as missing. This test also makes the dereference
    // of sha256 below valid.
    if (!asset.sha256 || asset.size == 0)
        return job_failure("the release feed gives no size or checksum for " + asset.name +
                           ", so it can't be verified and wasn't installed. Try again later.");
    if (!context.http_clients)
        return job_failure("HTTPS isn't available");

    // The name is joined as it stands, so this relies on is_safe_file_name having passed.
    const std::filesystem::path destination = context.data_folder.cache / "downloads" / asset.name;
    JobResult<void> downloaded =
        download_verified(*context.http_clients, asset.link, destination, asset.size, *asset.sha256, context.control,
                          download_progress_to(context.progress), context.clock);
    if (!downloaded)
        return std::unexpected(std::move(downloaded.error()));
    context.progress(JobProgress::of(JobProgress::Phase::Verifying));
    return destination;
}

namespace {

// Only the part before the first dot counts: "COM1.log" gives "COM1" and matches, while "COM0" and
// "COM10" don't.
bool is_windows_device_name(std::string_view component) {
    // Windows maps these names to devices also with an extension ("NUL.txt").
    const std::string_view stem = component.substr(0, component.find('.'));
    static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view name : kPlain)
        if (text::equals_ignoring_ascii_case(stem, name))
            return true;
    if (stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9')
        return text::equals_ignoring_ascii_case(stem.substr(0, 3), "COM") ||
               text::equals_ignoring_ascii_case(stem.substr(0, 3), "LPT");
    return false;
}

// Counts the bytes that aren't UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" adds 1. The
// byte length would reach the path limit too early for names outside ASCII.
std::size_t character_count(std::string_view utf8) {
    std::size_t count = 0;
    for (char byte : utf8)
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
            ++count;
    return count;
}

}  // namespace

std::string without_extended_prefix(const std::string& text) {
    constexpr std::string_view kPrefix = "\\\\?\\";
    if (!text.starts_with(kPrefix))
        return text;
    const std::string_view rest = std::string_view(text).substr(kPrefix.size());
    std::string plain;
    std::string_view components;  // the part below the drive or the share
    if (rest.size() >= 4 && text::equals_ignoring_ascii_case(rest.substr(0, 4), "UNC\\")) {
        plain = "\\\\" + std::string(rest.substr(4));
        // For "srv\share\x.msi" server_end is 3 and share_end is 9, which leaves "x.msi" to check.
        // Server and share names aren't checked as components.
        const std::string_view share = rest.substr(4);
        const std::size_t server_end = share.find('\\');
        if (server_end == std::string_view::npos)
            return text;
        const std::size_t share_end = share.find('\\', server_end + 1);
        components = share_end == std::string_view::npos ? std::string_view() : share.substr(share_end + 1);
    } else if (rest.size() >= 3 && ((rest[0] | 0x20) >= 'a' && (rest[0] | 0x20) <= 'z') && rest[1] == ':' && rest[2] == '\\') {
        plain = std::string(rest);
        components = rest.substr(3);
    } else {
        return text;
    }
    // The plain form is measured, not the prefixed text; 259 characters pass and 260 don't.
    if (character_count(plain) >= 260)
        return text;
    while (!components.empty()) {
        const std::size_t end = components.find('\\');
        const std::string_view component = components.substr(0, end);
        // Without the prefix Windows drops trailing dots and blanks, so "data." would be looked up
        // as "data". Empty components are passed over first, which keeps back() off an empty view.
        if (!component.empty() && (is_windows_device_name(component) || component.back() == '.' || component.back() == ' '))
            return text;
        components = end == std::string_view::npos ? std::string_view() : components.substr(end + 1);
    }
    return plain;
}

std::expected<std::filesystem::path, std::string> absolute_package_path(const std::filesystem::path& path) {
    std::error_code error;
    // canonical resolves links and fails for a path that doesn't exist, so the package must
    // already be on disk.
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    if (error)
        return std::unexpected("couldn't resolve the Windows Installer package " + platform::path_display(path) +
                               " (" + platform::error_code_text(error) + ")");
    const std::optional<std::string> text = platform::path_to_utf8(canonical);
    if (!text)
        return canonical;
    const std::string plain = without_extended_prefix(*text);
    if (plain == *text)
        return canonical;
    return platform::path_from_utf8(plain).value_or(canonical);
}

}  // namespace marovela
