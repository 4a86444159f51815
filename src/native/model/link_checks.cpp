// Link and file-name checks for what the release feed names.
#include "native/model/link_checks.hpp"

#include "build_config.hpp"
#include "platform/text/unicode.hpp"

namespace marovela {
namespace {

constexpr std::size_t kMaxLinkBytes = 2000;
constexpr std::size_t kMaxFileNameBytes = 200;

bool is_c1_control(char32_t cp) { return cp >= 0x7F && cp <= 0x9F; }

// Calls `refuses` for every character; false when it refuses one or when the
// bytes are not well-formed UTF-8.
template <typename Refuses>
bool every_character_passes(std::string_view text, Refuses refuses) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t n = text::decode_at(text, i, cp);
        if (n == 0 || refuses(cp))
            return false;
        i += n;
    }
    return true;
}

// Links hold no blank, no control character and no other white space.
bool has_only_visible_characters(std::string_view link) {
    return every_character_passes(
        link, [](char32_t cp) { return cp < 0x21 || is_c1_control(cp) || text::is_white_space(cp); });
}

}  // namespace

bool is_trusted_asset_link(std::string_view link, std::optional<std::string_view> trusted_prefix) {
    // An empty prefix would trust every link, so it counts as no prefix.
    const bool on_mirror = trusted_prefix && !trusted_prefix->empty() && link.starts_with(*trusted_prefix);
    if (!link.starts_with(build::kDownloadRoot) && !on_mirror)
        return false;
    if (link.find("..") != std::string_view::npos)
        return false;
    if (link.find_first_of("#?\\") != std::string_view::npos)
        return false;
    return has_only_visible_characters(link);
}

bool is_safe_https_link(std::string_view link) {
    constexpr std::string_view kScheme = "https://";
    if (!link.starts_with(kScheme))
        return false;
    const std::string_view after_scheme = link.substr(kScheme.size());
    const std::string_view authority = after_scheme.substr(0, after_scheme.find_first_of("/?#"));
    if (link.size() > kMaxLinkBytes)
        return false;
    if (authority.empty() || authority.find_first_of("@\\") != std::string_view::npos)
        return false;
    return has_only_visible_characters(link);
}

bool is_safe_file_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxFileNameBytes)
        return false;
    if (name.front() == '.')
        return false;
    return every_character_passes(name, [](char32_t cp) {
        if (cp < 0x20 || is_c1_control(cp))
            return true;
        switch (cp) {
        case U'"': case U'*': case U'/': case U':': case U'<': case U'>': case U'?': case U'\\': case U'|':
            return true;
        default:
            return false;
        }
    });
}

}  // namespace marovela
