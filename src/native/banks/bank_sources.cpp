// Bank lists and bank files on the download host.
#include "native/banks/bank_sources.hpp"

namespace marovela {
namespace {

// Builds the addresses of bank lists and bank files as text, without any request. Both start from
// release_folder, so a list and its files share one folder. The root is copied as it stands and
// needs its own trailing slash, while the version and path are percent-encoded.
bool is_unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void append_encoded(std::string& out, std::string_view text, bool keep_slashes) {
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : text) {
        if (is_unreserved(c) || (keep_slashes && c == '/')) {
            out.push_back(c);
            continue;
        }
        // Made unsigned first, since a negative char would give a negative index into kHex; the
        // byte 0xC3 becomes "%C3".
        const auto byte = static_cast<unsigned char>(c);
        out.push_back('%');
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xf]);
    }
}

std::string release_folder(std::string_view root, std::string_view version) {
    std::string address(root);
    address += "sound-banks/";
    // A slash in the version becomes "%2F", so the version stays a single folder name.
    append_encoded(address, version, /*keep_slashes=*/false);
    address += '/';
    return address;
}

}  // namespace

std::vector<BankRelease> download_host_bank_releases(std::string_view root, std::string_view wanted_version) {
    return {BankRelease{std::string(wanted_version), release_folder(root, wanted_version) + "bank-list.json"}};
}

std::expected<std::string, std::string> DownloadHostBankLinks::download_link(std::string_view version,
                                                                             std::string_view path) const {
    std::string link = release_folder(m_root, version);
    append_encoded(link, path, /*keep_slashes=*/true);
    return link;
}

}  // namespace marovela
