// Ranking and choosing the window's graphics adapter.
#include "platform/graphics_adapter.hpp"

#include "platform/text/ascii.hpp"

#include <optional>

namespace marovela::platform {

// Scores adapters as pairs that compare back end first and device kind second, lets
// choose_graphics_adapter scan for the smallest pair, and reads the low-power preference from
// text. That preference only swaps ranks 1 and 2, so a Direct3D CPU device at {0, 5} still beats
// an OpenGL discrete one at {1, 1}.
std::pair<std::uint8_t, std::uint8_t> rank_adapter(const GraphicsAdapter& adapter, bool prefer_low_power) {
    const std::uint8_t backend = adapter.backend == GpuBackend::Direct3D ? 0 : 1;
    std::uint8_t device = 3;
    switch (adapter.type) {
    case GpuDeviceType::DiscreteGpu:
        device = prefer_low_power ? 2 : 1;
        break;
    case GpuDeviceType::IntegratedGpu:
        device = prefer_low_power ? 1 : 2;
        break;
    case GpuDeviceType::Other:
        device = 3;
        break;
    case GpuDeviceType::VirtualGpu:
        device = 4;
        break;
    case GpuDeviceType::Cpu:
        device = 5;
        break;
    }
    return {backend, device};
}

std::expected<std::size_t, std::string> choose_graphics_adapter(std::span<const GraphicsAdapter> adapters,
                                                                bool surface_given, bool prefer_low_power) {
    std::optional<std::size_t> best;
    std::pair<std::uint8_t, std::uint8_t> best_rank;
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        if (surface_given && !adapters[i].presents)
            continue;
        const auto rank = rank_adapter(adapters[i], prefer_low_power);
        // The strict comparison keeps the earlier of two equal adapters; best_rank is read only
        // once best is set.
        if (!best || rank < best_rank) {
            best = i;
            best_rank = rank;
        }
    }
    if (!best)
        return std::unexpected(std::string(kNoAdapterError));
    return *best;
}

bool prefer_low_power_from(std::string_view variable_value) {
    // Trimmed and lower-cased first, so " Low " counts as "low"; empty text gives false.
    const std::string value = text::ascii_lower(text::trim(variable_value));
    return value == "low-power" || value == "low";
}

}  // namespace marovela::platform
