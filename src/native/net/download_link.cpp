// The download-link allow-list.
#include "native/net/download_link.hpp"

#include "build_config.hpp"
#include "platform/text/unicode.hpp"

#include <algorithm>

namespace marovela {
namespace {

constexpr std::size_t kMaxDownloadLinkBytes = 4000;

bool is_control_or_blank(char32_t c) {
    return c <= 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
           c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// Every character decodes and none is a control character or white space.
bool has_only_plain_characters(std::string_view link) {
    for (std::size_t pos = 0; pos < link.size();) {
        char32_t c = 0;
        const std::size_t length = text::decode_at(link, pos, c);
        // The zero test must come before the advance: a length of 0 would leave pos in place and
        // loop forever.
        if (length == 0 || is_control_or_blank(c))
            return false;
        pos += length;
    }
    return true;
}

// Dots are not accepted, which lets is_storage_authority take the first dot as the end of the
// bucket.
bool is_bucket_name(std::string_view name) {
    return name.size() >= 3 && name.size() <= 63 &&
           std::ranges::all_of(name, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; });
}

// Accepts an account label, optionally preceded by a bucket and optionally followed by ".eu", in
// front of the storage domain. User info or a port doesn't fit these forms and fails.
bool is_storage_authority(std::string_view authority, std::string_view storage_domain) {
    // The leading dot forces a label boundary, so a longer name that merely ends in the same
    // letters doesn't match.
    std::string ending(1, '.');
    ending += storage_domain;
    if (!authority.ends_with(ending))
        return false;
    std::string_view account = authority.substr(0, authority.size() - ending.size());
    if (account.size() >= 3 && account.ends_with(".eu"))
        account.remove_suffix(3);
    const auto dot = account.find('.');
    if (dot == std::string_view::npos)
        return is_hex32_label(account);
    // The remainder must be exactly the 32-digit label, so a further label between bucket and
    // account fails.
    return is_bucket_name(account.substr(0, dot)) && is_hex32_label(account.substr(dot + 1));
}

std::string_view host_of_root(std::string_view root) {
    // Drops eight characters without comparing them, so the root must start with the https scheme.
    // A path in the root stays and becomes part of the required prefix.
    root.remove_prefix(std::min(root.size(), std::string_view("https://").size()));
    while (root.ends_with('/'))
        root.remove_suffix(1);
    return root;
}

}  // namespace

bool is_hex32_label(std::string_view text) {
    return text.size() == 32 && std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool is_trusted_download_link_for(std::string_view link, std::string_view download_host,
                                  std::string_view storage_domain) {
    constexpr std::string_view kScheme = "https://";
    // Backslashes are refused because some URL readers treat them as "/", and would then see
    // another host than the split below.
    if (!link.starts_with(kScheme) || link.size() > kMaxDownloadLinkBytes || link.find('\\') != std::string_view::npos ||
        !has_only_plain_characters(link))
        return false;
    const std::string_view rest = link.substr(kScheme.size());
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (is_storage_authority(authority, storage_domain))
        return true;
    // The added "/" ends the host: a longer host name with the same beginning, or a port after it,
    // doesn't match.
    return rest.starts_with(std::string(download_host) + "/");
}

bool is_trusted_download_link(std::string_view link) {
    return is_trusted_download_link_for(link, host_of_root(build::kDownloadRoot), build::kObjectStorageDomain);
}

}  // namespace marovela
