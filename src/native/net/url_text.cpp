// Web addresses as messages and log lines show them.
#include "native/net/url_text.hpp"

namespace marovela {
namespace {

// Drops "user:password@" from an authority.
std::string_view without_user_info(std::string_view authority) {
    // Searching from the right makes the last '@' the divider: "user:p@ss@host" gives "host",
    // where a search from the left would leave "ss@host", a piece of the password.
    const auto at = authority.rfind('@');
    return at == std::string_view::npos ? authority : authority.substr(at + 1);
}

}  // namespace

std::string url_host_label(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return std::string(url);
    std::string_view rest = url.substr(scheme_end + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    return std::string(without_user_info(rest));
}

std::string redact_url(std::string_view url) {
    // Cutting the query and fragment first keeps a "://" or '/' inside them from being taken for
    // the address's own.
    url = url.substr(0, url.find_first_of("?#"));
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos)
        return std::string(url);
    const std::string_view rest = url.substr(scheme_end + 3);
    const auto path_start = rest.find('/');
    const std::string_view authority = rest.substr(0, path_start);
    const std::string_view path = path_start == std::string_view::npos ? std::string_view() : rest.substr(path_start);
    return std::string(url.substr(0, scheme_end + 3)) + std::string(without_user_info(authority)) + std::string(path);
}

}  // namespace marovela
