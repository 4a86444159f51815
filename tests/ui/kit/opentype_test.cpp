// The named instance that draws a variable face at a weight, checked on Debian's
// Inter variable faces: the instance is opened through FreeType, as the toolkit's
// rasteriser opens it, and its axis coordinates are read back.
#include "ui/kit/opentype.hpp"

#include "ui/kit/font_files.hpp"
#include "support/font_packages.hpp"

#include FT_MULTIPLE_MASTERS_H

#include <gtest/gtest.h>

namespace marovela::ui {
namespace {

// The design coordinates of the face opened at the index, upper bits included;
// empty when it can't be opened or has no axes.
std::vector<double> coordinates_at(const std::vector<std::uint8_t>& bytes, std::uint32_t index) {
    std::vector<double> coordinates;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return coordinates;
    FT_Face face = nullptr;
    FT_MM_Var* variations = nullptr;
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), static_cast<FT_Long>(index),
                           &face) == 0 &&
        FT_Get_MM_Var(face, &variations) == 0) {
        std::vector<FT_Fixed> fixed(variations->num_axis);
        if (FT_Get_Var_Design_Coordinates(face, variations->num_axis, fixed.data()) == 0) {
            for (const FT_Fixed value : fixed) coordinates.push_back(static_cast<double>(value) / 65536.0);
        }
        FT_Done_MM_Var(library, variations);
    }
    FT_Done_FreeType(library);
    return coordinates;
}

TEST(WeightInstance, PicksTheUprightInstanceNearestTheWeight) {
    // Weight and slant axes: every weight from 100 to 900 in steps of 100, each
    // upright and slanted; the default instance is the upright 400.
    const auto path = testing::real_font("truetype/inter-vf/Inter.var.ttf");
    if (!path) MAROVELA_FONT_PACKAGE_MISSING("fonts-inter-variable");
    const std::vector<std::uint8_t> bytes = testing::read_bytes(*path);
    struct Case {
        float asked;
        double drawn;
    };
    const Case cases[] = {
        {400, 400}, {500, 500}, {600, 600}, {700, 700},
        {620, 600},  // the nearest
        {650, 700},  // between two: the one farther from regular
        {350, 300},  {1000, 900}, {0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::uint32_t instance = weight_instance(bytes, 0, c.asked);
        ASSERT_GT(instance, 0u);
        const std::vector<double> drawn = coordinates_at(bytes, instance << 16);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0], c.drawn);
        EXPECT_EQ(drawn[1], 0) << "a slanted instance";
    }
    EXPECT_NE(weight_instance(bytes, 0, 600), weight_instance(bytes, 0, 400));
}

TEST(WeightInstance, AFaceWithoutInstancesIsDrawnAsItStands) {
    const auto dejavu = testing::real_font("truetype/dejavu/DejaVuSans.ttf");
    if (!dejavu) MAROVELA_FONT_PACKAGE_MISSING("fonts-dejavu-core");
    EXPECT_EQ(weight_instance(testing::read_bytes(*dejavu), 0, 600), 0u);
    const std::vector<std::uint8_t> damaged = {0, 1, 0, 0, 0, 9};
    EXPECT_EQ(weight_instance(damaged, 0, 600), 0u);
    EXPECT_EQ(weight_instance({}, 0, 600), 0u);
}

}  // namespace
}  // namespace marovela::ui
