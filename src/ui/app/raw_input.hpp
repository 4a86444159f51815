// The raw input of one pass, as the window loop collects it before the toolkit sees
// it, and the hook that may rewrite it. The toolkit reads input state rather than
// events, so the loop keeps its own list of events and feeds them in afterwards.
// The hook rewrites only wheel scrolling, and only while the system asks for
// reduced motion: each scroll movement becomes a run of small steps in points.
#pragma once

#include "ui/app/ui_app.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace marovela::ui {

struct Modifiers {
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool super = false;
    friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

namespace input {
struct Key {
    int key = 0;  // the toolkit's key code
    bool down = false;
    Modifiers modifiers;
    friend bool operator==(const Key&, const Key&) = default;
};
struct Text {
    std::string utf8;
    friend bool operator==(const Text&, const Text&) = default;
};
struct PointerMoved {
    float x = 0, y = 0;
    friend bool operator==(const PointerMoved&, const PointerMoved&) = default;
};
struct PointerButton {
    int button = 0;
    bool down = false;
    Modifiers modifiers;
    friend bool operator==(const PointerButton&, const PointerButton&) = default;
};
struct Wheel {
    enum class Unit : std::uint8_t { Point, Line, Page };
    enum class Phase : std::uint8_t { Started, Scrolling, Ended };
    Unit unit = Unit::Line;
    Phase phase = Phase::Scrolling;
    float x = 0, y = 0;
    Modifiers modifiers;
    friend bool operator==(const Wheel&, const Wheel&) = default;
};
}  // namespace input

using RawEvent = std::variant<input::Key, input::Text, input::PointerMoved, input::PointerButton, input::Wheel>;

struct ScreenRect {
    float top = 0, bottom = 0;
};

struct RawInput {
    std::vector<RawEvent> events;
    std::optional<ScreenRect> screen;  // when the windowing layer reports it this pass
};

// What the hook reads of the toolkit.
struct InputScales {
    float points_per_line = 40;
    std::optional<ScreenRect> last_screen;  // the last screen rectangle the toolkit knew
};

inline constexpr int kMaxWheelSteps = 4096;

void raw_input_hook(const UiApp& app, const InputScales& scales, RawInput& input);

}  // namespace marovela::ui
