// Which graphics adapter draws the window. The frame lists the adapters it found,
// in the system's order, and asks choose_graphics_adapter; both functions are pure
// and safe on any thread.
//
// On Windows the frame draws through Direct3D 11 and lists DXGI's adapters: the
// hardware ones count as the preferred back end, the software rasteriser (WARP)
// as a CPU device. On Linux OpenGL gives one adapter, the one the context runs on.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace marovela::platform {

enum class GpuBackend : std::uint8_t { None, Vulkan, Metal, Direct3D, OpenGl, WebGpu };
enum class GpuDeviceType : std::uint8_t { Other, IntegratedGpu, DiscreteGpu, VirtualGpu, Cpu };

struct GraphicsAdapter {
    GpuBackend backend = GpuBackend::None;
    GpuDeviceType type = GpuDeviceType::Other;
    bool presents = true;  // can draw to the window's surface, when one is given
};

inline constexpr std::string_view kNoAdapterError = "no graphics adapter can draw to the window";

// The smaller pair is the better adapter: the preferred back end first, then the
// kind of device (integrated before discrete when low power is preferred).
std::pair<std::uint8_t, std::uint8_t> rank_adapter(const GraphicsAdapter& adapter, bool prefer_low_power);

// The index of the best adapter; with a surface only adapters that present to it
// count. Ties keep the earlier adapter.
std::expected<std::size_t, std::string> choose_graphics_adapter(std::span<const GraphicsAdapter> adapters,
                                                                bool surface_given, bool prefer_low_power);

// True when the power preference variable ("MAROVELA_POWER_PREFERENCE") asks for
// low power ("low-power" or "low", any case); high performance otherwise.
bool prefer_low_power_from(std::string_view variable_value);

}  // namespace marovela::platform
