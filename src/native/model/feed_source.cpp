// The release feed's address and its cached copy.
#include "native/model/feed_source.hpp"

#include "build_config.hpp"
#include "native/model/parse_feed.hpp"
#include "platform/environment.hpp"
#include "platform/files.hpp"
#include "platform/text/unicode.hpp"

namespace marovela {

// Settles which address the release feed is fetched from and reads back the copy kept on disk.
// feed_url passes the environment variable to feed_url_from, which returns an accepted address
// unchanged and otherwise falls back to the built-in one without reporting it. load_cached_feed
// does not depend on the address.
std::string default_feed_url() {
    return std::string(build::kDownloadRoot) + "launcher/feed.json";
}

std::string feed_url_from(const std::optional<std::string>& value) {
    if (!value)
        return default_feed_url();
    if (value->starts_with("https://") || is_local_mirror_url(*value))
        return *value;
    return default_feed_url();
}

std::string feed_url() {
    return feed_url_from(platform::environment_variable(kFeedUrlVariable));
}

bool is_local_mirror_url(std::string_view address) {
    constexpr std::string_view scheme = "http://";
    if (address.size() < scheme.size() || !address.starts_with(scheme))
        return false;
    std::string_view authority = address.substr(scheme.size());
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // The last colon is the one before the port: "[::1]:8080" gives host "[::1]" and port "8080".
    // A bare "[::1]" splits inside the brackets into host "[:" and is refused below.
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view host = authority.substr(0, colon);
    std::string_view port = authority.substr(colon + 1);
    if (host != "127.0.0.1" && host != "localhost" && host != "[::1]")
        return false;
    if (port.starts_with('+'))
        port.remove_prefix(1);
    if (port.empty())
        return false;
    std::uint32_t value = 0;
    for (char c : port) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Testing after each digit keeps the number at 655359 or less, so a long digit string
        // can't overflow 32 bits.
        if (value > 65535)
            return false;
    }
    return true;
}

std::optional<Feed> load_cached_feed(const std::filesystem::path& cache_folder) {
    std::expected<std::string, platform::FileError> bytes = platform::read_file(cache_folder / "feed.json");
    if (!bytes || !text::is_valid_utf8(*bytes))
        return std::nullopt;
    try {
        return parse_feed(*bytes);
    } catch (...) {
        // Start-up goes on without a cached feed rather than failing.
        return std::nullopt;
    }
}

}  // namespace marovela
