// The download-link allow-list.
#include "native/net/download_link.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

constexpr std::string_view kHost = "dl.example.com";
constexpr std::string_view kStorage = "r2.storage.example";
const std::string kLabel = "0123456789abcdef0123456789abcdef";

bool trusted(std::string_view link) { return is_trusted_download_link_for(link, kHost, kStorage); }

TEST(DownloadLink, AcceptsOnlyTheTwoKindsOfLink) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://dl.example.com/banks/piano.bin", true},
        {"https://dl.example.com/", true},
        {"https://dl.example.com", false},
        {"http://dl.example.com/banks/piano.bin", false},
        {"https://dl.example.com:443/x", false},
        {"https://user@dl.example.com/x", false},
        {"https://DL.example.com/x", false},
        {"https://dl.example.com.evil.test/x", false},
        {"https://evil.test/dl.example.com/x", false},
        {"https://" + kLabel + ".r2.storage.example/b.bin", true},
        {"https://banks." + kLabel + ".r2.storage.example/b.bin?X-Sig=1#f", true},
        {"https://" + kLabel + ".eu.r2.storage.example/b.bin", true},
        {"https://my-bucket." + kLabel + ".eu.r2.storage.example/b.bin", true},
        {"https://" + kLabel + ".r2.storage.example", true},
        {"https://" + kLabel.substr(1) + ".r2.storage.example/b", false},
        {"https://" + kLabel + "0.r2.storage.example/b", false},
        {"https://0123456789ABCDEF0123456789abcdef.r2.storage.example/b", false},
        {"https://ab." + kLabel + ".r2.storage.example/b", false},
        {"https://" + std::string(64, 'b') + "." + kLabel + ".r2.storage.example/b", false},
        {"https://" + std::string(63, 'b') + "." + kLabel + ".r2.storage.example/b", true},
        {"https://Bucket." + kLabel + ".r2.storage.example/b", false},
        {"https://my_bucket." + kLabel + ".r2.storage.example/b", false},
        {"https://a.bucket." + kLabel + ".r2.storage.example/b", false},
        {"https://" + kLabel + ".r2.storage.example:443/b", false},
        {"https://" + kLabel + ".r2.storage.example.evil.test/b", false},
        {"https://r2.storage.example/b", false},
    };
    for (const auto& [link, expected] : cases)
        EXPECT_EQ(trusted(link), expected) << link;
}

TEST(DownloadLink, LimitsTheLengthAndRefusesBlanksControlsAndBackslashes) {
    const std::string base = "https://dl.example.com/";
    EXPECT_TRUE(trusted(base + std::string(4000 - base.size(), 'a')));
    EXPECT_FALSE(trusted(base + std::string(4001 - base.size(), 'a')));
    for (std::string bad : {" ", "\t", "\xc2\xa0", "\\", "\x7f", "\xc2\x85", "\xe2\x80\xa8", "\xe3\x80\x80", "\xff"})
        EXPECT_FALSE(trusted(base + "file?q=" + bad + "x")) << "byte " << static_cast<int>(bad[0]);
    EXPECT_TRUE(trusted(base + "file%20name?q=\xc3\xa9"));
}

TEST(DownloadLink, ChecksHexLabels) {
    EXPECT_TRUE(is_hex32_label(kLabel));
    EXPECT_FALSE(is_hex32_label(kLabel + "0"));
    EXPECT_FALSE(is_hex32_label("g123456789abcdef0123456789abcdef"));
}

TEST(DownloadLink, UsesTheBuildsDownloadHost) {
    EXPECT_TRUE(is_trusted_download_link("https://downloads.example.com/banks/a.bin"));
    EXPECT_FALSE(is_trusted_download_link("https://elsewhere.example.com/banks/a.bin"));
}

}  // namespace
}  // namespace marovela
