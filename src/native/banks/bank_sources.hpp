// Where the sound banks are published: the bank list of each piano app version and
// its files lie on the maker's download host, under "sound-banks/{version}/". The
// list is "bank-list.json" there and each file keeps its list path, so a link
// needs no account and no shop request. Pure; any thread may call these.
#pragma once

#include "native/banks/bank_installer.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace marovela {

// The bank releases the job considers for an installed version: that version's
// own release, whose list lies at "{root}sound-banks/{version}/bank-list.json".
std::vector<BankRelease> download_host_bank_releases(std::string_view root, std::string_view wanted_version);

// Links "{root}sound-banks/{version}/{path}" with every byte outside A-Z, a-z,
// 0-9, "-", ".", "_" and "~" percent-encoded (the slashes between path
// components kept).
class DownloadHostBankLinks final : public BankLinkProvider {
public:
    explicit DownloadHostBankLinks(std::string root) : m_root(std::move(root)) {}
    std::expected<std::string, std::string> download_link(std::string_view version,
                                                          std::string_view path) const override;

private:
    std::string m_root;
};

}  // namespace marovela
