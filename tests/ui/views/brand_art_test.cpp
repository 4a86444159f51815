// The brand pictures and link icons: every size built in, the size picked for
// what is drawn, the logo per theme and the tinted icons.
#include "ui/views/brand_art.hpp"

#include "ui/kit/drawn_images.hpp"
#include "ui/kit/fake_textures.hpp"
#include "ui/kit/imgui_harness.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marovela::testing {
namespace {

// The result is an index into the widths, not a width, and an exact match counts as covering: 60
// gives 0 while 60.5 gives 1. Past the widest size the last index is kept, so 1000 gives 2, and an
// empty list gives -1.
TEST(BrandArt, PicksTheNarrowestSizeThatCoversThePixels) {
    const std::vector<int> widths = {60, 120, 240};
    struct Case {
        float pixels;
        int expected;
    };
    const Case cases[] = {{0, 0}, {59.5f, 0}, {60, 0}, {60.5f, 1}, {120, 1}, {121, 2}, {240, 2}, {1000, 2}};
    for (const Case& c : cases) EXPECT_EQ(ui::pick_art_size(widths, c.pixels), c.expected) << c.pixels;
    EXPECT_EQ(ui::pick_art_size({}, 10), -1);
}

// The mean brightness (0..255) of the nearly opaque pixels of a texture whose x
// lies in [from, to) as fractions of its width; -1 when there are none.
double brightness(const FakeTextures::Texture& texture, double from, double to) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < texture.height; ++y) {
        // Both bounds are cut down to whole columns: from 0.36 of a picture 60 wide the scan
        // starts at column 21 (21.6 cut), and to = 1.0 ends it after column 59.
        for (int x = static_cast<int>(from * texture.width); x < static_cast<int>(to * texture.width); ++x) {
            // Four bytes a pixel, rows following each other without padding. The cast makes the
            // product std::size_t before the column is added.
            const std::uint8_t* p = &texture.rgba[(static_cast<std::size_t>(y) * texture.width + x) * 4];
            // Clear and half-clear pixels, such as soft edges, would pull the mean towards colours
            // that hardly show.
            if (p[3] < 230) continue;
            sum += (p[0] + p[1] + p[2]) / 3.0;
            ++count;
        }
    }
    return count == 0 ? -1 : sum / count;
}

TEST(BrandArt, EveryPictureIsBuiltInAtEachSizeItIsDrawnAt) {
    FakeTextures textures;
    struct Case {
        std::string picture;
        int width;
        int height;
    };
    std::vector<Case> cases;
    // Each picture is wanted at one, two and four times its base size, so the globe at 13, 26 and
    // 52. The mark has two base sizes, 40 and 44, which makes eighteen cases in all.
    for (const int scale : {1, 2, 4}) {
        cases.push_back({"marovela-logo", 60 * scale, 20 * scale});
        cases.push_back({"marovela-logo-white", 60 * scale, 20 * scale});
        cases.push_back({"marovela-mark", 40 * scale, 40 * scale});
        cases.push_back({"marovela-mark", 44 * scale, 44 * scale});
        cases.push_back({"globe", 13 * scale, 13 * scale});
        cases.push_back({"github", 13 * scale, 13 * scale});
    }
    for (const Case& c : cases) {
        // The width asked for is one that must exist, so the texture has to match it exactly; a
        // wider neighbour, such as the 44 mark for 40, fails the width check below.
        const ImTextureID texture = ui::brand_art_texture(c.picture, static_cast<float>(c.width));
        ASSERT_NE(texture, nullptr) << c.picture << " " << c.width;
        const FakeTextures::Texture* pixels = textures.find(texture);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->width, c.width) << c.picture;
        EXPECT_EQ(pixels->height, c.height) << c.picture;
        // Drawn, not blank: some pixels opaque, some clear.
        int opaque = 0;
        int clear = 0;
        // Byte 3 is the first pixel's alpha, and steps of 4 stay on alpha. Values from 20 to 230
        // count as neither opaque nor clear.
        for (std::size_t i = 3; i < pixels->rgba.size(); i += 4) {
            if (pixels->rgba[i] > 230) ++opaque;
            if (pixels->rgba[i] < 20) ++clear;
        }
        EXPECT_GT(opaque, 0) << c.picture << " " << c.width;
        EXPECT_GT(clear, 0) << c.picture << " " << c.width;
    }
    // Asked again, the same textures: each size is made once.
    const int made = textures.creations;
    for (const Case& c : cases) ui::brand_art_texture(c.picture, static_cast<float>(c.width));
    EXPECT_EQ(textures.creations, made);
    // A name without a picture gives null, not some other picture.
    EXPECT_EQ(ui::brand_art_texture("discord", 13), nullptr);
    // The textures outlive the calls that asked for them, so they are released here, while the
    // fake that made them still exists; the live list is empty only after that.
    ui::release_brand_art();
    EXPECT_TRUE(textures.live.empty());
}

// A tint multiplies the texture's colour, so white takes on exactly the tint, while a darker
// picture would darken it.
TEST(BrandArt, TheLinkIconsAreWhiteSoThatATintColoursThem) {
    FakeTextures textures;
    for (const std::string_view picture : {"globe", "github"}) {
        // 52 is four times the icon's base width of 13, the largest size the test above asks for.
        const FakeTextures::Texture* pixels = textures.find(ui::brand_art_texture(picture, 52));
        ASSERT_NE(pixels, nullptr);
        EXPECT_GT(brightness(*pixels, 0, 1), 250) << picture;
    }
    ui::release_brand_art();
}

TEST(BrandArt, WithoutARendererNothingIsDrawn) {
    FakeTextures textures;
    // Set before the first request, because a texture that had already been made would be handed
    // out again without asking the renderer.
    textures.refuse = true;
    EXPECT_EQ(ui::brand_mark_texture(44), nullptr);
    ImGuiHarness harness;
    harness.frame([] {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        // Both painters get a valid rectangle and names that do have pictures, so the missing
        // textures are the one reason for them to draw no image.
        ui::paint_brand_logo(draw, ImVec2(10, 10), ImVec2(70, 30), true);
        ui::paint_link_icon(draw, "Website", ImVec2(10, 40), ImVec2(23, 53), ui::opaque(1, 2, 3));
    });
    EXPECT_TRUE(drawn_images().empty());
}

TEST(BrandArt, TheLogoHasDarkWritingInTheLightThemeAndWhiteInTheDark) {
    FakeTextures textures;
    ImGuiHarness harness;
    for (const bool dark : {false, true}) {
        // The rectangle is 60 by 20 (20 to 80, 14 to 34), the logo's base size, which is why the
        // texture is expected to be 60 wide.
        harness.frame([&] { ui::paint_brand_logo(ImGui::GetWindowDrawList(), ImVec2(20, 14), ImVec2(80, 34), dark); });
        const std::vector<DrawnImage> images = drawn_images();
        ASSERT_EQ(images.size(), 1u) << dark;
        EXPECT_FLOAT_EQ(images[0].min.x, 20);
        EXPECT_FLOAT_EQ(images[0].max.y, 34);
        // A white tint leaves the picture's own colours alone, so the difference between the
        // themes has to come from the texture, whose pixels are measured below.
        EXPECT_EQ(images[0].tint, IM_COL32_WHITE);
        const FakeTextures::Texture* logo = textures.find(images[0].texture);
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->width, 60);
        // The writing takes the right two thirds of the picture.
        const double writing = brightness(*logo, 0.36, 1.0);
        if (dark)
            EXPECT_GT(writing, 200);
        else
            EXPECT_LT(writing, 60);
    }
    ui::release_brand_art();
}

TEST(BrandArt, LinkIconsAreTintedAndOnlyNamedLinksHaveOne) {
    struct Case {
        std::string_view name;
        bool icon;
    };
    // Names are matched whole and with their case: "Website" has an icon, "website" has none.
    const Case cases[] = {{"Website", true}, {"GitHub", true}, {"Discord", false}, {"website", false}, {"", false}};
    FakeTextures textures;
    ImGuiHarness harness;
    // An alpha below 255 shows that the tint's transparency reaches the drawn image along with its
    // colour.
    const ui::Rgba tint = ui::translucent(7, 7, 8, 107);
    for (const Case& c : cases) {
        EXPECT_EQ(ui::has_link_icon(c.name), c.icon) << c.name;
        // The painter is also called for names without an icon, and must then draw nothing.
        harness.frame(
            [&] { ui::paint_link_icon(ImGui::GetWindowDrawList(), c.name, ImVec2(6, 6), ImVec2(19, 19), tint); });
        const std::vector<DrawnImage> images = drawn_images();
        ASSERT_EQ(images.size(), c.icon ? 1u : 0u) << c.name;
        // Without an icon the image list is empty, so images[0] below must not be read.
        if (!c.icon) continue;
        EXPECT_EQ(images[0].tint, ui::to_packed(tint)) << c.name;
        EXPECT_FLOAT_EQ(images[0].max.x - images[0].min.x, 13);
        EXPECT_EQ(textures.find(images[0].texture)->width, 13) << c.name;
    }
    ui::release_brand_art();
}

}  // namespace
}  // namespace marovela::testing
