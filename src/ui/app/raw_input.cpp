// Turning wheel scrolling into small steps under reduced motion.
#include "ui/app/raw_input.hpp"

#include <algorithm>
#include <cmath>

namespace marovela::ui {
namespace {

bool is_scrolling_wheel(const RawEvent& event) {
    const auto* wheel = std::get_if<input::Wheel>(&event);
    return wheel && wheel->phase == input::Wheel::Phase::Scrolling;
}

// To the nearest 1/32 point, half away from zero.
float snap_to_subpixel(float value) { return static_cast<float>(std::round(static_cast<double>(value) * 32.0) / 32.0); }

}  // namespace

void raw_input_hook(const UiApp& app, const InputScales& scales, RawInput& input) {
    if (!app.reduced_motion || std::ranges::none_of(input.events, is_scrolling_wheel))
        return;
    float page = 0;
    // The rectangle of this pass wins over the last known one. With neither, page stays 0, so a
    // scroll by pages comes to 0 steps and passes through unchanged below.
    if (const std::optional<ScreenRect> screen = input.screen ? input.screen : scales.last_screen)
        page = snap_to_subpixel(screen->bottom) - snap_to_subpixel(screen->top);

    std::vector<RawEvent> rewritten;
    rewritten.reserve(input.events.size());
    for (RawEvent& event : input.events) {
        if (!is_scrolling_wheel(event)) {
            rewritten.push_back(std::move(event));
            continue;
        }
        const input::Wheel& wheel = std::get<input::Wheel>(event);
        float factor = 1;
        if (wheel.unit == input::Wheel::Unit::Line)
            factor = scales.points_per_line;
        else if (wheel.unit == input::Wheel::Unit::Page)
            factor = page;
        // A wheel event of 3 lines at 40 points per line travels 120 points, which makes 30 steps
        // of 4 points each.
        const float x = wheel.x * factor;
        const float y = wheel.y * factor;
        // One step per 4 points of travel, rounded up.
        const double steps = std::ceil((std::fabs(static_cast<double>(x)) + std::fabs(static_cast<double>(y))) * 0.25);
        // Written as a negated range so that NaN, which fails both comparisons, also keeps its
        // event as it came. So do zero travel and anything above kMaxWheelSteps, which bounds the
        // growth of the list and keeps the cast to int in range.
        if (!(steps >= 1 && steps <= kMaxWheelSteps)) {
            rewritten.push_back(std::move(event));
            continue;
        }
        const int n = static_cast<int>(steps);
        // Dividing both axes by the same count keeps the direction and, up to float rounding, the
        // total travel.
        const input::Wheel step{input::Wheel::Unit::Point, input::Wheel::Phase::Scrolling, x / static_cast<float>(n),
                                y / static_cast<float>(n), wheel.modifiers};
        rewritten.insert(rewritten.end(), static_cast<std::size_t>(n), step);
    }
    input.events = std::move(rewritten);
}

}  // namespace marovela::ui
