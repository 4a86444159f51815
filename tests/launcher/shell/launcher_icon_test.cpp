// The launcher's icons come from the brand mark built into the program, at the
// sizes the window and the tray are handed.
#include "launcher/shell/launcher_icon.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace marovela {
namespace {

TEST(LauncherIcon, TheWindowAndTrayPicturesDecodeAtTheirSizes) {
    for (const int side : {kWindowIconSide, kTrayIconSide}) {
        const auto icon = launcher_icon(side);
        ASSERT_TRUE(icon.has_value()) << side;
        EXPECT_EQ(icon->width, side);
        EXPECT_EQ(icon->height, side);
        ASSERT_EQ(icon->rgba.size(), static_cast<std::size_t>(side) * side * 4);
        // The mark fills the middle of the square and leaves its corner clear.
        const std::size_t middle = (static_cast<std::size_t>(side / 2) * side + side / 2) * 4;
        EXPECT_EQ(icon->rgba[middle + 3], 255) << side;
        EXPECT_EQ(icon->rgba[3], 0) << side << ": top left corner";
    }
}

TEST(LauncherIcon, ASizeNotBuiltInGivesNone) {
    EXPECT_FALSE(launcher_icon(57).has_value());
    EXPECT_FALSE(launcher_icon(0).has_value());
}

}  // namespace
}  // namespace marovela
