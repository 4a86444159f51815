// The texture interface: what reaches the installed maker and what is refused in front of it.
#include "ui/kit/textures.hpp"

#include "ui/kit/fake_textures.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace marovela::ui {
namespace {

// Checks the texture functions against a fake maker that is installed for as long as the
// FakeTextures object lives. Valid pixels must reach the maker unchanged and be freed through it,
// and mismatched sizes must be refused before it is asked. The generation number must move
// whenever a maker comes or goes, so each test controls the maker by the scope of a local
// variable.
TEST(Textures, PassPixelsToTheInstalledMakerAndFreeThroughIt) {
    testing::FakeTextures maker;
    const std::vector<std::uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    ImTextureID texture = create_texture(pixels, 2, 1);
    ASSERT_NE(texture, nullptr);
    const auto* made = maker.find(texture);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width, 2);
    EXPECT_EQ(made->height, 1);
    EXPECT_EQ(made->rgba, pixels);
    destroy_texture(texture);
    EXPECT_TRUE(maker.live.empty());
}

TEST(Textures, RefuseBadSizesWithoutAskingTheMaker) {
    testing::FakeTextures maker;
    const std::vector<std::uint8_t> pixels(16);
    struct Case {
        int width;
        int height;
        std::size_t bytes;
    };
    // RGBA takes four bytes a pixel, so 2x2 needs exactly 16: 12 is a pixel short and 15 a byte
    // short. 1x3 needs 12, so 16 is refused as too long. No count may exceed the 16 bytes in
    // pixels, or first() would run past the end.
    for (const Case& c : {Case{0, 4, 0}, Case{2, -2, 16}, Case{2, 2, 12}, Case{2, 2, 15}, Case{1, 3, 16}}) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " with " << c.bytes << " bytes");
        EXPECT_EQ(create_texture(std::span(pixels).first(c.bytes), c.width, c.height), nullptr);
    }
    // Coverage takes one byte a pixel.
    for (const Case& c : {Case{0, 4, 0}, Case{2, -2, 4}, Case{2, 2, 3}, Case{2, 2, 16}, Case{1, 3, 4}}) {
        SCOPED_TRACE(::testing::Message() << "coverage " << c.width << "x" << c.height << " with " << c.bytes);
        EXPECT_EQ(create_coverage_texture(std::span(pixels).first(c.bytes), c.width, c.height), nullptr);
    }
    EXPECT_EQ(maker.creations, 0);
}

TEST(Textures, WithoutAMakerNothingIsMadeAndEachInstallationIsANewGeneration) {
    const std::vector<std::uint8_t> pixels(4);
    // Taken as a baseline because earlier tests in the same process may already have moved the
    // number.
    const std::uint64_t before = texture_generation();
    EXPECT_EQ(create_texture(pixels, 1, 1), nullptr);
    destroy_texture(reinterpret_cast<ImTextureID>(std::uintptr_t{7}));  // no maker: nothing happens
    {
        testing::FakeTextures maker;
        EXPECT_EQ(texture_generation(), before + 1);
        // A null texture is dropped before the maker, even with one installed.
        destroy_texture(nullptr);
        EXPECT_EQ(maker.destructions, 0);
    }
    // Installing the maker was one step and its removal at the end of the block is the second.
    EXPECT_EQ(texture_generation(), before + 2);
}

}  // namespace
}  // namespace marovela::ui
