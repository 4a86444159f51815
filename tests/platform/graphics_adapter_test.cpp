// Choosing the window's graphics adapter, and keeping a restored window on a
// monitor.
#include "platform/desktop.hpp"
#include "platform/graphics_adapter.hpp"
#include "platform/window_frame.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace marovela::platform {
namespace {

using B = GpuBackend;
using T = GpuDeviceType;
using Rank = std::pair<std::uint8_t, std::uint8_t>;

// Checks decisions that need no real device: which adapter draws the window, where a restored
// window goes, and whether a settings mask asks for reduced motion. An adapter's rank is a pair of
// backend and device kind in which the smaller value wins, and the choice is returned as an index
// into the given list. Equal ranks keep the earlier adapter. If a surface is given, adapters that
// can't present to it drop out before ranks matter.
TEST(GraphicsAdapter, ChoosesByBackendThenDeviceKindAndKeepsTheEarlierOnATie) {
    struct Case {
        const char* name;
        std::vector<GraphicsAdapter> adapters;
        bool surface;
        bool low_power;
        std::size_t expected;
    };
    // The last number is the expected index. In the first row Direct3D has backend rank 0 and
    // OpenGL rank 1; the backend is compared first, so the slower device kind doesn't count.
    const Case cases[] = {
        {"integrated Direct3D beats discrete OpenGL", {{B::OpenGl, T::DiscreteGpu}, {B::Direct3D, T::IntegratedGpu}},
         false, false, 1},
        {"two discrete: the first", {{B::Direct3D, T::DiscreteGpu}, {B::Direct3D, T::DiscreteGpu}}, false, false, 0},
        {"low power prefers integrated", {{B::Direct3D, T::DiscreteGpu}, {B::Direct3D, T::IntegratedGpu}}, false, true,
         1},
        {"high performance prefers discrete", {{B::Direct3D, T::IntegratedGpu}, {B::Direct3D, T::DiscreteGpu}}, false,
         false, 1},
        {"virtual beats software", {{B::Direct3D, T::Cpu}, {B::Direct3D, T::VirtualGpu}}, false, false, 1},
        {"other beats virtual", {{B::Direct3D, T::VirtualGpu}, {B::Direct3D, T::Other}}, false, false, 1},
        {"only the software adapter presents",
         {{B::Direct3D, T::DiscreteGpu, false}, {B::Direct3D, T::Cpu, true}}, true, false, 1},
        {"without a surface every adapter counts",
         {{B::Direct3D, T::DiscreteGpu, false}, {B::Direct3D, T::Cpu, true}}, false, false, 0},
    };
    for (const Case& c : cases) {
        const auto chosen = choose_graphics_adapter(c.adapters, c.surface, c.low_power);
        // Stops here on a refusal, since the index below exists only on success.
        ASSERT_TRUE(chosen.has_value()) << c.name;
        EXPECT_EQ(*chosen, c.expected) << c.name;
    }
}

TEST(GraphicsAdapter, RefusesWhenNothingCanDrawToTheWindow) {
    const std::vector<GraphicsAdapter> none;
    EXPECT_EQ(choose_graphics_adapter(none, false, false).error(), "no graphics adapter can draw to the window");
    // The list isn't empty, but its one adapter can't present, and that ends in the same error as
    // no adapter at all.
    const std::vector<GraphicsAdapter> blind{{B::Direct3D, T::DiscreteGpu, false}};
    EXPECT_EQ(choose_graphics_adapter(blind, true, false).error(), "no graphics adapter can draw to the window");
}

TEST(GraphicsAdapter, RanksFollowTheTable) {
    EXPECT_EQ(rank_adapter({B::Direct3D, T::DiscreteGpu}, false), Rank(0, 1));
    EXPECT_EQ(rank_adapter({B::Vulkan, T::IntegratedGpu}, false), Rank(1, 2));
    // Low power moves an integrated device from kind 2 to kind 1. OpenGL shares backend rank 1
    // with Vulkan.
    EXPECT_EQ(rank_adapter({B::OpenGl, T::IntegratedGpu}, true), Rank(1, 1));
    // The software adapter stays at 5 whichever power preference is given.
    EXPECT_EQ(rank_adapter({B::Direct3D, T::Cpu}, true), Rank(0, 5));
    // Surrounding spaces and letter case don't matter.
    EXPECT_TRUE(prefer_low_power_from(" Low-Power "));
    EXPECT_FALSE(prefer_low_power_from("high-performance"));
    EXPECT_FALSE(prefer_low_power_from(""));
}

TEST(WindowPlacementClamp, KeepsAPlacementOnAConnectedMonitor) {
    // Values are left, top, width and height, so the second monitor spans x from 1920 to 3200.
    const std::vector<WindowPlacement> monitors{{0, 0, 1920, 1040}, {1920, 0, 1280, 1000}};
    struct Case {
        const char* name;
        WindowPlacement in, expected;
    };
    // For the monitor that is gone, x is pulled back until the right edge fits: 1920 + 1280 - 1120
    // = 2080. A top of -900 becomes 0. A window of 1600 by 1200 shrinks to the 1280 by 1000 of its
    // monitor, which also forces x back to 1920.
    const Case cases[] = {
        {"on the first monitor", {100, 100, 1120, 760}, {100, 100, 1120, 760}},
        {"on the second monitor", {2000, 50, 1120, 760}, {2000, 50, 1120, 760}},
        {"on a monitor that is gone", {4000, 100, 1120, 760}, {2080, 100, 1120, 760}},
        {"title strip above the screen", {100, -900, 1120, 760}, {100, 0, 1120, 760}},
        {"larger than its monitor", {2000, 0, 1600, 1200}, {1920, 0, 1280, 1000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clamp_placement(c.in, monitors), c.expected) << c.name;
    EXPECT_EQ(clamp_placement({5, 5, 10, 10}, {}), (WindowPlacement{5, 5, 10, 10})) << "no monitor known";
}

TEST(ReducedMotionMask, ReadsBitTwoOfTheFifthByte) {
    // Only the fifth byte differs between the two masks: 0x12 contains the bit 0x02 and 0x10
    // doesn't. The bit set means motion is wanted, so the result is its opposite.
    const std::vector<std::uint8_t> set{0x9e, 0x1e, 0x07, 0x80, 0x12, 0x00, 0x00, 0x00};
    const std::vector<std::uint8_t> clear{0x9e, 0x1e, 0x07, 0x80, 0x10, 0x00, 0x00, 0x00};
    // Four bytes hold no fifth one. A mask that is too short counts as no wish for reduced motion
    // and must not be read past its end.
    const std::vector<std::uint8_t> short_mask{0x9e, 0x1e, 0x07, 0x80};
    EXPECT_FALSE(reduced_motion_from_mask(set));
    EXPECT_TRUE(reduced_motion_from_mask(clear));
    EXPECT_FALSE(reduced_motion_from_mask(short_mask));
    EXPECT_FALSE(reduced_motion_from_mask({}));
}

}  // namespace
}  // namespace marovela::platform
