// The built-in app icons, their grey copies and the texture cache.
#include "ui/list/app_icons.hpp"

#include "native/model/catalogue.hpp"
#include "ui/kit/fake_textures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marovela::ui {
namespace {

// Exercises icon lookup by id, the grey conversion, and the cache that turns icons into textures.
// The fixture's cache takes its PNG bytes from a lambda that adds one undecodable id, and uploads
// to a fake that counts creations and lists live textures, so decoding and uploading can be told
// apart. A grey request goes through the coloured icon first, which explains the counts below. The
// last test uses the free functions, whose textures stay until release_app_icons() is called.
TEST(AppIcons, EveryCatalogueAppHasAnIconFoundByItsExactId) {
    for (const CatalogueEntry& entry : catalogue())
        EXPECT_FALSE(app_icon_png(entry.id).empty()) << entry.id;
    // Lookup neither folds case, trims spaces nor accepts a prefix.
    for (std::string_view id : {"QIV-ZELT", "qiv-zelt ", "qiv", "", "marovela-saxo", "marovela-launcher"})
        EXPECT_TRUE(app_icon_png(id).empty()) << "'" << id << "'";
}

TEST(AppIcons, GreyLevelsFollowTheLumaWeightsRoundedHalfAwayFromZero) {
    struct Case {
        std::uint8_t r, g, b, expected;
    };
    // Pure green gives 0.587 * 255 = 149.685, hence 150 where truncation would give 149.
    for (const Case& c : {Case{255, 0, 0, 76}, Case{0, 255, 0, 150}, Case{0, 0, 255, 29}, Case{255, 255, 255, 255},
                          Case{0, 0, 0, 0}, Case{1, 1, 1, 1}, Case{5, 0, 0, 1}, Case{0, 0, 22, 3}}) {
        // A stream prints std::uint8_t as a character, so the casts keep the trace readable.
        SCOPED_TRACE(::testing::Message() << int(c.r) << "," << int(c.g) << "," << int(c.b));
        EXPECT_EQ(grey_level(c.r, c.g, c.b), c.expected);
    }
    // 0.299 * 5 = 1.495 rounds down; 0.114 * 22 = 2.508 rounds up; alpha is kept.
    const std::vector<std::uint8_t> pixels = {255, 0, 0, 128, 0, 255, 0, 255, 0, 0, 255, 0};
    EXPECT_EQ(grey_pixels(pixels), (std::vector<std::uint8_t>{76, 76, 76, 128, 150, 150, 150, 255, 29, 29, 29, 0}));
}

class IconCacheTest : public ::testing::Test {
protected:
    // Declared before the cache, so it is destroyed after it.
    testing::FakeTextures textures;
    // Starts with a valid PNG signature, so a check of the signature alone would let it through.
    std::string broken = "\x89PNG\r\n\x1a\n not really a picture";
    AppIconCache cache{[this](std::string_view id) -> std::span<const std::uint8_t> {
        if (id == "broken")
            return {reinterpret_cast<const std::uint8_t*>(broken.data()), broken.size()};
        return app_icon_png(id);
    }};
};

TEST_F(IconCacheTest, TheGreyIconIsTheColourIconInGreyAndLoadsTheColourAhead) {
    ImTextureID grey = cache.grey("qiv-zelt");
    ASSERT_NE(grey, nullptr);
    ASSERT_EQ(textures.live.size(), 2u) << "the coloured icon is made together with the grey one";
    ImTextureID colour = cache.colour("qiv-zelt");
    ASSERT_NE(colour, nullptr);
    EXPECT_NE(colour, grey);
    const auto* c = textures.find(colour);
    const auto* g = textures.find(grey);
    ASSERT_TRUE(c && g);
    EXPECT_EQ(c->width, kAppIconPixels);
    EXPECT_EQ(c->height, kAppIconPixels);
    EXPECT_EQ(g->rgba, grey_pixels(c->rgba));
    bool any_colour = false;
    // If the icon were already grey, grey_pixels() would change nothing and the comparison above
    // would prove little.
    for (std::size_t i = 0; i < c->rgba.size(); i += 4)
        any_colour |= c->rgba[i] != c->rgba[i + 1] || c->rgba[i + 1] != c->rgba[i + 2];
    EXPECT_TRUE(any_colour);
}

TEST_F(IconCacheTest, EachTextureIsMadeOnceAndReusedOnLaterPasses) {
    for (int pass = 0; pass < 5; ++pass) {
        cache.grey("qiv-rack");
        cache.colour("qiv-rack");
        cache.colour("trackloom");
    }
    // One attempt each for the rack's colour, the rack's grey and Trackloom's colour; later passes
    // add none.
    EXPECT_EQ(cache.decode_attempts(), 3);
    EXPECT_EQ(textures.creations, 3);
    EXPECT_EQ(cache.grey("qiv-rack"), cache.grey("qiv-rack"));
}

TEST_F(IconCacheTest, AnIconThatDoesNotDecodeIsRememberedAsFailed) {
    for (int pass = 0; pass < 5; ++pass) {
        EXPECT_EQ(cache.grey("broken"), nullptr);
        EXPECT_EQ(cache.colour("broken"), nullptr);
    }
    // Grey needs the colour, so the one failed decode answers all ten calls.
    EXPECT_EQ(cache.decode_attempts(), 1);
    EXPECT_EQ(textures.creations, 0);
}

TEST_F(IconCacheTest, AnIdWithoutAnIconGivesNothingAndDecodesNothing) {
    EXPECT_EQ(cache.grey("marovela-violin"), nullptr);
    EXPECT_EQ(cache.colour("marovela-violin"), nullptr);
    EXPECT_EQ(cache.decode_attempts(), 0);
}

TEST_F(IconCacheTest, ARefusedUploadIsNotAskedForAgainUntilANewRendererArrives) {
    textures.refuse = true;
    EXPECT_EQ(cache.colour("qiv-scope"), nullptr);
    EXPECT_EQ(cache.colour("qiv-scope"), nullptr);
    // The fake counts refused uploads too, so 1 means the second call never reached it.
    EXPECT_EQ(textures.creations, 1);
    testing::FakeTextures renderer;  // a new renderer: the cache starts again
    EXPECT_NE(cache.colour("qiv-scope"), nullptr);
    EXPECT_EQ(renderer.live.size(), 1u);
}

TEST_F(IconCacheTest, ReleasingFreesEveryTexture) {
    cache.grey("qiv-organ");
    cache.colour("qiv-brass");
    // Two for the organ, whose grey brings its colour along, and one for the brass.
    ASSERT_EQ(textures.live.size(), 3u);
    cache.release();
    EXPECT_TRUE(textures.live.empty());
    EXPECT_NE(cache.colour("qiv-brass"), nullptr) << "made again after a release";
}

TEST(AppIcons, TheBuiltInSourceGivesTheSameTextureEachTime) {
    testing::FakeTextures textures;
    ImTextureID source = app_icon_source("marovela-piano");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(app_icon("marovela-piano", /*coloured=*/true), source);
    EXPECT_NE(app_icon("marovela-piano", /*coloured=*/false), source);
    EXPECT_EQ(app_icon_source("marovela-saxo"), nullptr);
    EXPECT_EQ(app_icon_label("QIV Zelt"), "QIV Zelt icon");
    // These textures are not tied to a local cache object, so they are released while the fake
    // still exists.
    release_app_icons();
    EXPECT_TRUE(textures.live.empty());
}

}  // namespace
}  // namespace marovela::ui
