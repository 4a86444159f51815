// Release conversion: finding the app under its current or former id, refusing
// what must not be offered, bounding the texts, checking the page link and
// keeping only the assets the launcher may download.
#include "native/model/release.hpp"

#include "build_config.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marovela {
namespace {

// Exactly 64 lower-case hex digits, the accepted form. The refusal cases derive from it: substr(1)
// leaves 63, and adding one character in front restores 64, so only that character is wrong.
const std::string kDigest = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The folder is appended with no separator of its own, so build::kDownloadRoot has to end in a
// slash for these links to match the root.
std::string download_link(std::string_view file) { return std::string(build::kDownloadRoot) + "apps/" + std::string(file); }

// The baseline that passes every acceptance check. Tests change one field of it, so a refusal can
// be put down to that field alone.
FeedAsset valid_asset(std::string name) {
    FeedAsset asset;
    // Must run before the move on the next line, which leaves name unspecified; swapped, the link
    // could lose its file name.
    asset.download_url = download_link(name);
    asset.name = std::move(name);
    asset.size_bytes = 1234;
    asset.sha256 = kDigest;
    return asset;
}

// Sets nothing but the tag. The other fields keep their defaults, so each test states only what it
// depends on.
FeedRelease feed_release(std::string tag) {
    FeedRelease release;
    release.tag = std::move(tag);
    return release;
}

class ReleaseConversion : public ::testing::Test {
protected:
    // The tests need the first catalogue entry to have the id marovela-piano and the former ids
    // wenda-piano and wendapiano, in that order. Putting another app first breaks them.
    const CatalogueEntry& m_piano = catalogue().front();

    // A feed listing the piano app under `id` with `release` (or no release).
    static Feed feed_with(const std::string& id, std::optional<FeedRelease> release) {
        Feed feed;
        // An empty release still creates an entry. "Listed without a release" is therefore
        // distinct from "not listed", and the former-id tests depend on that difference.
        feed.apps.emplace(id, std::move(release));
        return feed;
    }

    std::optional<Release> convert(const Feed& feed, bool prereleases_wanted = false) const {
        return convert_release(feed, m_piano, prereleases_wanted);
    }

    // The converted release of a feed that lists the piano with `release`; fails
    // the test when there is none.
    Release converted(FeedRelease release) const {
        auto result = convert(feed_with("marovela-piano", std::move(release)));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The fallback to an empty Release then lets the test go on without
        // reading an empty optional.
        EXPECT_TRUE(result.has_value());
        return result.value_or(Release{});
    }
};

TEST_F(ReleaseConversion, CarriesTheFeedReleaseOver) {
    FeedRelease source = feed_release("v1.4.0-beta.2");
    source.published_at = 1'700'000'000;
    source.name = "Spring update";
    source.html_url = std::string(build::kWebsiteRoot) + "piano/releases/1.4.0";
    source.notes_markdown = "## New\n\n- Exercises";
    source.assets = {valid_asset("marovela-piano-1.4.0-beta.2-windows-x64.msi"),
                     valid_asset("marovela-piano-1.4.0-beta.2-windows-x64-portable.zip")};

    // Passed by copy, so source stays intact and can serve as the expected value below.
    const Release release = converted(source);
    EXPECT_EQ(release.published_at, 1'700'000'000);
    EXPECT_EQ(release.tag, "v1.4.0-beta.2");
    EXPECT_EQ(release.name, "Spring update");
    EXPECT_EQ(release.html_url, source.html_url);
    EXPECT_EQ(release.notes, "## New\n\n- Exercises");
    // The version text drops the leading "v", while the tag above keeps it as the feed wrote it.
    EXPECT_EQ(to_string(release.version), "1.4.0-beta.2");
    // The tag says beta, yet the flag stays false: it follows the feed's own prerelease field and
    // is not worked out from the version.
    EXPECT_FALSE(release.prerelease);
    // Fatal on purpose, since the lines below index into the list.
    ASSERT_EQ(release.assets.size(), 2u);
    EXPECT_EQ(release.assets[0],
              (ReleaseAsset{source.assets[0].name, source.assets[0].download_url, kDigest, 1234}));
    EXPECT_EQ(release.assets[1].name, "marovela-piano-1.4.0-beta.2-windows-x64-portable.zip");
}

TEST_F(ReleaseConversion, FindsTheAppUnderItsIdThenItsFormerIds) {
    // Listed only under a former id: that release serves.
    EXPECT_EQ(convert(feed_with("wendapiano", feed_release("2.0.0")))->tag, "2.0.0");

    // The current id decides, even when it holds no usable release.
    Feed current_without_release = feed_with("marovela-piano", std::nullopt);
    current_without_release.apps.emplace("wenda-piano", feed_release("2.0.0"));
    EXPECT_EQ(convert(current_without_release), std::nullopt);

    // Former ids are tried in catalogue order.
    Feed both_former = feed_with("wendapiano", feed_release("1.0.0"));
    // Added second, yet its 1.5.0 wins over 1.0.0, so the order in which the feed was filled does
    // not decide.
    both_former.apps.emplace("wenda-piano", feed_release("1.5.0"));
    EXPECT_EQ(convert(both_former)->tag, "1.5.0");

    // A former id listed without a release ends the search too.
    Feed former_without_release = feed_with("wenda-piano", std::nullopt);
    former_without_release.apps.emplace("wendapiano", feed_release("1.0.0"));
    EXPECT_EQ(convert(former_without_release), std::nullopt);

    // No id matches in these two: the first feed lists nothing, the second only an id that does
    // not belong to the piano.
    EXPECT_EQ(convert(Feed{}), std::nullopt);
    EXPECT_EQ(convert(feed_with("trackloom", feed_release("1.0.0"))), std::nullopt);
    // Ids are compared byte for byte.
    EXPECT_EQ(convert(feed_with("marovela-piano ", feed_release("1.0.0"))), std::nullopt);
}

TEST_F(ReleaseConversion, ConvertsTheLauncherOwnEntry) {
    Feed feed = feed_with("marovela-piano", feed_release("1.0.0"));
    feed.apps.emplace("marovela-launcher", feed_release("0.8.0"));
    // Calls convert_release directly because the fixture's convert is tied to the piano. With both
    // apps in one feed, getting 0.8.0 rather than 1.0.0 shows that the entry passed in selects the
    // release.
    const auto release = convert_release(feed, launcher_entry(), /*prereleases_wanted=*/false);
    ASSERT_TRUE(release.has_value());
    EXPECT_EQ(to_string(release->version), "0.8.0");
}

TEST_F(ReleaseConversion, OffersPreReleasesOnlyWhenWanted) {
    FeedRelease source = feed_release("2.0.0-rc.1");
    source.prerelease = true;
    // One feed serves both calls, so the caller's wish is the only thing that differs between
    // refusal and success.
    const Feed feed = feed_with("marovela-piano", source);
    EXPECT_EQ(convert(feed, /*prereleases_wanted=*/false), std::nullopt);
    const auto wanted = convert(feed, /*prereleases_wanted=*/true);
    ASSERT_TRUE(wanted.has_value());
    EXPECT_TRUE(wanted->prerelease);
}

TEST_F(ReleaseConversion, NeedsATagThatReadsAsAVersion) {
    // The tag is read leniently: "V2.0" loses its "V" and gains a zero patch number, giving 2.0.0.
    // The stored tag remains "V2.0".
    EXPECT_EQ(to_string(converted(feed_release("V2.0")).version), "2.0.0");
    EXPECT_EQ(converted(feed_release("V2.0")).tag, "V2.0");
    for (const char* tag : {"latest", "", "v", "1", "2.0.0.1"})
        EXPECT_EQ(convert(feed_with("marovela-piano", feed_release(tag))), std::nullopt) << tag;
}

TEST_F(ReleaseConversion, BoundsTheNameAtACharacterBoundary) {
    // One character but three bytes in UTF-8. It is added after the cut and not counted in the
    // limit, so a shortened name can take 123 bytes.
    const std::string ellipsis = "\xE2\x80\xA6";
    struct Case {
        std::string name;
        std::string expected;
    };
    // The limit is 120 bytes, not characters. With 118 ASCII bytes the two-byte letter ends
    // exactly at 120 and stays; with 119 it would end at 121, so the cut falls back to 119.
    const Case cases[] = {
        {"", "3.1.0"},  // the tag stands in
        {std::string(120, 'n'), std::string(120, 'n')},
        {std::string(121, 'n'), std::string(120, 'n') + ellipsis},
        // 119 ASCII bytes and a two-byte letter make 121 bytes; the letter would be
        // split at 120, so it goes whole.
        {std::string(119, 'n') + "\xC3\xA9", std::string(119, 'n') + ellipsis},
        {std::string(118, 'n') + "\xC3\xA9", std::string(118, 'n') + "\xC3\xA9"},
        {"  spaced  ", "  spaced  "},  // names are not trimmed
    };
    for (const Case& c : cases) {
        FeedRelease source = feed_release("3.1.0");
        source.name = c.name;
        // Prints the length on failure, as a run of over a hundred equal letters would tell the
        // reader little.
        EXPECT_EQ(converted(source).name, c.expected) << c.name.size();
    }
}

TEST_F(ReleaseConversion, BoundsTheNotes) {
    const std::string ellipsis = "\xE2\x80\xA6";
    FeedRelease source = feed_release("1.0.0");
    // 65536 bytes is the longest text kept whole. One byte more is cut back to 65536 and gets the
    // ellipsis on top.
    source.notes_markdown = std::string(65536, 'x');
    EXPECT_EQ(converted(source).notes, source.notes_markdown);
    source.notes_markdown = std::string(65537, 'x');
    EXPECT_EQ(converted(source).notes, std::string(65536, 'x') + ellipsis);
    // Empty notes stay empty, unlike an empty name, for which the tag stands in.
    source.notes_markdown.clear();
    EXPECT_EQ(converted(source).notes, "");
}

TEST_F(ReleaseConversion, KeepsOnlySafePageLinksOnTheMakersHosts) {
    const std::string site(build::kWebsiteRoot);
    const std::string downloads(build::kDownloadRoot);
    // Without its final slash the root is also a prefix of longer host names, which the table uses
    // to show that a match on the host's text alone is not enough.
    const std::string site_without_slash = site.substr(0, site.size() - 1);
    struct Case {
        std::string html_url;
        std::string expected;
    };
    const Case cases[] = {
        {site + "piano/1.0.0", site + "piano/1.0.0"},
        {downloads + "notes/piano-1.0.0", downloads + "notes/piano-1.0.0"},
        {site, site},
        {"https://elsewhere.example.net/piano", site},
        {"http://" + site.substr(8) + "piano", site},  // the web site's host over http
        {site + "piano notes", site},
        {site + "piano\xC2\xA0notes", site},
        {site_without_slash + ".evil.example/", site},  // the root must match up to its "/"
        {"", site},
    };
    for (const Case& c : cases) {
        FeedRelease source = feed_release("1.0.0");
        source.html_url = c.html_url;
        EXPECT_EQ(converted(source).html_url, c.expected) << c.html_url;
    }
}

TEST_F(ReleaseConversion, AReleaseWithEveryAssetRefusedIsStillARelease) {
    FeedRelease source = feed_release("1.0.0");
    FeedAsset no_digest = valid_asset("piano-1.0.0-windows-x64.msi");
    no_digest.sha256.reset();
    FeedAsset elsewhere = valid_asset("piano-1.0.0-windows-x64-portable.zip");
    // An https link with a valid digest and size, refused because it does not start with the
    // download root.
    elsewhere.download_url = "https://storage.example.net/piano.zip";
    source.assets = {no_digest, elsewhere};
    EXPECT_TRUE(converted(source).assets.empty());
}

TEST_F(ReleaseConversion, KeepsAcceptedAssetsInFeedOrder) {
    FeedRelease source = feed_release("1.0.0");
    FeedAsset empty = valid_asset("b.msi");
    // The refused asset sits between accepted ones, so the test would notice if conversion stopped
    // at it, left a gap or changed the order.
    empty.size_bytes = 0;
    source.assets = {valid_asset("a.msi"), empty, valid_asset("c.msi"), valid_asset("d.msi")};
    const Release release = converted(source);
    ASSERT_EQ(release.assets.size(), 3u);
    EXPECT_EQ(release.assets[0].name, "a.msi");
    EXPECT_EQ(release.assets[1].name, "c.msi");
    EXPECT_EQ(release.assets[2].name, "d.msi");
}

TEST_F(ReleaseConversion, TrustsMirrorLinksOnlyForAMirroredFeed) {
    const std::string mirror = "http://127.0.0.1:8123/";
    FeedRelease source = feed_release("1.0.0");
    FeedAsset mirrored = valid_asset("piano.msi");
    mirrored.download_url = mirror + "piano.msi";
    source.assets = {mirrored};
    Feed feed = feed_with("marovela-piano", source);
    EXPECT_TRUE(convert(feed)->assets.empty());
    // The only change between the two conversions. The same plain http link is dropped while the
    // feed has no mirror base and kept, unaltered, once the link starts with that base.
    feed.mirror_base = mirror;
    ASSERT_EQ(convert(feed)->assets.size(), 1u);
    EXPECT_EQ(convert(feed)->assets[0].download_url, mirror + "piano.msi");
}

TEST(AcceptReleaseAsset, RefusesEveryFailedTest) {
    struct Case {
        const char* what;
        FeedAsset asset;
    };
    // Builds a fresh valid asset for each case and applies one change. Changing the name leaves
    // the link as it was, so the name cases cannot fail because of the link.
    const auto with = [](auto change) {
        FeedAsset asset = valid_asset("piano-1.0.0-windows-x64.msi");
        change(asset);
        return asset;
    };
    // The last digest cases keep 64 characters, so length cannot be what refuses them. Upper-case
    // "G" is there because upper-case digits are accepted, and that must not stretch past F.
    const Case cases[] = {
        {"size 0", with([](FeedAsset& a) { a.size_bytes = 0; })},
        {"name with a dot first", with([](FeedAsset& a) { a.name = ".piano.msi"; })},
        {"name with a slash", with([](FeedAsset& a) { a.name = "apps/piano.msi"; })},
        {"empty name", with([](FeedAsset& a) { a.name.clear(); })},
        {"untrusted host", with([](FeedAsset& a) { a.download_url = "https://elsewhere.example.net/p.msi"; })},
        {"link with ..", with([](FeedAsset& a) { a.download_url = download_link("../p.msi"); })},
        {"no digest", with([](FeedAsset& a) { a.sha256.reset(); })},
        {"63 digits", with([](FeedAsset& a) { a.sha256 = kDigest.substr(1); })},
        {"65 digits", with([](FeedAsset& a) { a.sha256 = kDigest + "0"; })},
        {"letter beyond f", with([](FeedAsset& a) { a.sha256 = "g" + kDigest.substr(1); })},
        {"upper G", with([](FeedAsset& a) { a.sha256 = "G" + kDigest.substr(1); })},
        {"blank in digest", with([](FeedAsset& a) { a.sha256 = " " + kDigest.substr(1); })},
        {"empty digest", with([](FeedAsset& a) { a.sha256 = ""; })},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accept_release_asset(c.asset, std::nullopt), std::nullopt) << c.what;
}

TEST(AcceptReleaseAsset, LowerCasesTheDigestAndKeepsTheRest) {
    FeedAsset asset = valid_asset("piano-1.0.0-windows-x64.msi");
    // The link was built from the earlier name, so it holds no blank. Name and link are not
    // required to agree.
    asset.name = "Piano 1.0.0 (x64).msi";  // a blank is fine in a file name, not in a link
    asset.sha256 = "0123456789ABCDEF0123456789abcdefABCDEF0123456789abcdef0123456789";
    // The largest 64-bit unsigned value; passing through a signed or narrower type on the way
    // would change it.
    asset.size_bytes = 18'446'744'073'709'551'615u;
    const auto accepted = accept_release_asset(asset, std::nullopt);
    ASSERT_TRUE(accepted.has_value());
    EXPECT_EQ(accepted->sha256, "0123456789abcdef0123456789abcdefabcdef0123456789abcdef0123456789");
    EXPECT_EQ(accepted->name, asset.name);
    EXPECT_EQ(accepted->download_url, asset.download_url);
    EXPECT_EQ(accepted->size_bytes, 18'446'744'073'709'551'615u);
}

}  // namespace
}  // namespace marovela
