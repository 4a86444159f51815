// The link and file-name checks: every way a hostile feed could try to slip a link
// or a file name past them, and the ordinary values they must let through.
#include "native/model/link_checks.hpp"

#include "build_config.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marovela {
namespace {

// Appends the path exactly as given, with no separator or encoding added, so a case can put any
// bytes after the configured root. Taking the root from the build settings keeps the cases valid
// when it changes.
std::string on_download_host(std::string_view path) { return std::string(build::kDownloadRoot) + std::string(path); }

// Shifts only a to z, whatever the locale, and leaves other bytes alone. It gives a root that
// differs in letter case and nothing else.
std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The root must match exactly, including letter case and its last character. Two dots in a row are
// refused wherever they stand, even in "..file.msi", which names no parent folder. The bare root
// is accepted, so a caller can't take acceptance to mean that a file is named.
TEST(TrustedAssetLink, AcceptsOnlyPlainLinksUnderTheDownloadRoot) {
    struct Case {
        std::string link;
        bool trusted;
    };
    const Case cases[] = {
        {on_download_host("apps/piano/piano-1.0.0-windows-x64.msi"), true},
        {on_download_host("apps/piano%20new/file.msi"), true},
        {on_download_host("apps/\xC3\xA9t\xC3\xA9/file.msi"), true},  // letters outside ASCII pass
        {on_download_host(""), true},
        {on_download_host("apps/../secret.msi"), false},
        {on_download_host("apps/..file.msi"), false},
        {on_download_host("file.msi?x=1"), false},
        {on_download_host("file.msi#top"), false},
        {on_download_host("apps\\file.msi"), false},
        {on_download_host("apps/\tfile.msi"), false},
        {on_download_host("apps/ file.msi"), false},
        {on_download_host("apps/file\x7F.msi"), false},
        {on_download_host("apps/file\xC2\x85.msi"), false},      // U+0085, a C1 control
        {on_download_host("apps/file\xC2\x9F.msi"), false},      // U+009F
        {on_download_host("apps/file\xC2\xA0.msi"), false},      // a non-breaking space
        {on_download_host("apps/file\xE3\x80\x80.msi"), false},  // an ideographic space
        {on_download_host("apps/file\xFF.msi"), false},          // not UTF-8
        {upper_ascii(build::kDownloadRoot) + "file.msi", false},
        {std::string(build::kDownloadRoot).substr(0, build::kDownloadRoot.size() - 1), false},
        {std::string(build::kWebsiteRoot) + "file.msi", false},
        {"https://storage.example.net/file.msi", false},
        {"", false},
    };
    // PrintToString shows control and non-ASCII bytes as escapes, so a failing link can be read in
    // the test output.
    for (const Case& c : cases)
        EXPECT_EQ(is_trusted_asset_link(c.link, std::nullopt), c.trusted) << ::testing::PrintToString(c.link);
}

TEST(TrustedAssetLink, TrustsAMirrorOnlyWhileItsBaseIsGiven) {
    // Plain http is accepted here because the given base is matched as a prefix. The path belongs
    // to it: another folder on the same host and port is refused, and so is ".." after a matching
    // prefix.
    const std::string mirror = "http://127.0.0.1:8123/feed/";
    EXPECT_TRUE(is_trusted_asset_link(mirror + "file.msi", mirror));
    EXPECT_FALSE(is_trusted_asset_link(mirror + "file.msi", std::nullopt));
    EXPECT_FALSE(is_trusted_asset_link("http://127.0.0.1:8123/other/file.msi", mirror));
    EXPECT_FALSE(is_trusted_asset_link(mirror + "../file.msi", mirror));
    // The download host stays trusted beside a mirror.
    EXPECT_TRUE(is_trusted_asset_link(on_download_host("file.msi"), mirror));
    // An empty base would trust every link; it counts as none.
    EXPECT_FALSE(is_trusted_asset_link("https://elsewhere.example.net/file.msi", std::string_view()));
}

TEST(SafeHttpsLink, ChecksSchemeAuthorityLengthAndCharacters) {
    const std::string at_limit = "https://example.org/" + std::string(2000 - 20, 'a');
    struct Case {
        std::string link;
        bool safe;
    };
    const Case cases[] = {
        {"https://example.org/notes", true},
        {"https://example.org", true},                // no "/" after the host
        {"https://example.org?x=1", true},
        {"https://example.org#part", true},
        {"https://example.org:8443/a", true},
        {"https://example.org/a\\b", true},           // "\" after the first "/" is not tested
        {"https://example.org/a@b", true},            // nor is "@"
        {"https://example.org/%20", true},
        {at_limit, true},
        {at_limit + "a", false},
        {"https://user@example.org/", false},
        {"https://example.org\\@evil.example/", false},
        {"https://example.org\\x", false},
        {"https:///path", false},                     // empty authority
        {"https://", false},
        {"https://?x", false},
        {"https://#x", false},
        {"http://example.org/", false},
        {"HTTPS://example.org/", false},
        {"Https://example.org/", false},
        {" https://example.org/", false},
        {"https://example.org/a b", false},
        {"https://example.org/a\tb", false},
        {"https://example.org/a\xC2\xA0" "b", false},  // a non-breaking space
        {"https://example.org/a\xE2\x80\xA8" "b", false},  // a line separator
        {"https://example.org/\x01", false},
        {"https://example.org/\x7F", false},
        {"https://example.org/\xC2\x80", false},
        {"https://example.org/\xC3", false},           // cut short: not UTF-8
        {"https://example.org/\xC3\xA9", true},
        {"javascript:alert(1)", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_safe_https_link(c.link), c.safe) << ::testing::PrintToString(c.link);
}

// The name has to be a single path component. A leading dot is refused, which covers ".", ".." and
// hidden names, as are separators, control characters and the characters Windows forbids in names.
TEST(SafeFileName, RefusesWhatCouldNameAnotherFileOrBreakThePath) {
    struct Case {
        std::string name;
        bool safe;
    };
    // The limit of 200 counts bytes, not letters: 198 plus a two-byte letter is 200 and passes,
    // 199 plus the same letter is 201 and fails. The name with a NUL gives its length of 7 because
    // a plain literal would end at the NUL and leave "a", which is accepted. Blanks are treated
    // more loosely than in links: both an ordinary and a non-breaking space pass.
    const Case cases[] = {
        {"piano-1.0.0-windows-x64.msi", true},
        {"a", true},
        {std::string(200, 'a'), true},
        {std::string(201, 'a'), false},
        {std::string(198, 'a') + "\xC3\xA9", true},   // 200 bytes with a two-byte letter
        {std::string(199, 'a') + "\xC3\xA9", false},  // 201 bytes
        {"", false},
        {".", false},
        {"..", false},
        {".hidden.msi", false},
        {"my piano.msi", true},
        {"my\xC2\xA0piano.msi", true},                // a non-breaking space is allowed here
        {"\xC3\xA9t\xC3\xA9.msi", true},
        {"file.msi.", true},
        {"CON", true},                                 // device names are not special
        {"a|b.msi", false},
        {"a\tb.msi", false},
        {"a\nb.msi", false},
        {std::string("a\0b.msi", 7), false},
        {"a\x1F" "b.msi", false},
        {"a\x7F" "b.msi", false},
        {"a\xC2\x80" "b.msi", false},
        {"a\xC2\x9F" "b.msi", false},
        {"a\"b.msi", false},
        {"a*b.msi", false},
        {"a/b.msi", false},
        {"../b.msi", false},
        {"a:b.msi", false},
        {"a<b.msi", false},
        {"a>b.msi", false},
        {"a?b.msi", false},
        {"a\\b.msi", false},
        {"a\xFF" "b.msi", false},                    // not UTF-8
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_safe_file_name(c.name), c.safe) << ::testing::PrintToString(c.name);
}

}  // namespace
}  // namespace marovela
