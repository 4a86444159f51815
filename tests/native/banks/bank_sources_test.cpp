// Bank lists and bank files on the download host: the addresses the job asks for
// pass the checks that the list reader and the installer apply to them.
#include "native/banks/bank_sources.hpp"

#include "build_config.hpp"
#include "native/net/download_link.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

TEST(BankSources, ListAndLinksLieOnTheDownloadHostWithTheirTextsEncoded) {
    const std::string root(build::kDownloadRoot);
    const auto releases = download_host_bank_releases(root, "1.5.0+build.7");
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].version, "1.5.0+build.7");
    EXPECT_EQ(releases[0].manifest_url, root + "sound-banks/1.5.0%2Bbuild.7/bank-list.json");
    EXPECT_TRUE(is_usable_bank_list_address(*releases[0].manifest_url, root));

    const DownloadHostBankLinks links(root);
    const auto link = links.download_link("1.5.0", "Sons/piano-pro/Grand Piano/C#4?\xc3\xa9.flac");
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(*link, root + "sound-banks/1.5.0/Sons/piano-pro/Grand%20Piano/C%234%3F%C3%A9.flac");
    EXPECT_TRUE(build_bank_trust().is_trusted_link(*link));
    EXPECT_TRUE(is_trusted_download_link(*link));
}

}  // namespace
}  // namespace marovela
