// Cutting the frame's events into passes, and feeding a pass's events to the toolkit.
#include "launcher/shell/input_batch.hpp"

#include <imgui.h>

#include <bitset>
#include <cfloat>
#include <type_traits>
#include <utility>

namespace marovela {
namespace {

namespace fe = platform::frame_event;

ui::Modifiers modifiers(const platform::FrameModifiers& m) { return {m.ctrl, m.shift, m.alt, m.super}; }

// What the batch being cut already holds, as far as the cutting rules care.
struct BatchSoFar {
    std::bitset<8> buttons;  // buttons that changed
    std::bitset<platform::frame_key::kLimit> keys;
    bool any_button = false;
    bool any_key = false;
    bool wheel = false;

    // Whether the event must wait for the next pass; takes note of it otherwise.
    bool must_wait(const platform::FrameEvent& event) {
        if (const auto* button = std::get_if<fe::PointerButton>(&event)) {
            const auto index = static_cast<std::size_t>(button->button);
            if (index >= buttons.size())
                return false;
            if (buttons[index])
                return true;
            buttons[index] = true;
            any_button = true;
            return false;
        }
        if (const auto* key = std::get_if<fe::Key>(&event)) {
            if (key->key <= 0 || key->key >= platform::frame_key::kLimit)
                return false;
            const auto index = static_cast<std::size_t>(key->key);
            if (keys[index])
                return true;
            keys[index] = true;
            any_key = true;
            return false;
        }
        if (std::holds_alternative<fe::PointerMoved>(event) || std::holds_alternative<fe::PointerLeft>(event))
            return any_button || wheel;
        if (std::holds_alternative<fe::Text>(event))
            return any_key;
        if (std::holds_alternative<fe::Wheel>(event))
            wheel = true;
        return false;
    }
};

void add(InputBatch& batch, platform::FrameEvent& event, float scale) {
    std::visit(
        [&](auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, fe::Key>) {
                batch.raw.events.emplace_back(ui::input::Key{e.key, e.down, modifiers(e.modifiers)});
            } else if constexpr (std::is_same_v<E, fe::Text>) {
                batch.raw.events.emplace_back(ui::input::Text{std::move(e.utf8)});
            } else if constexpr (std::is_same_v<E, fe::PointerMoved>) {
                batch.raw.events.emplace_back(ui::input::PointerMoved{e.x / scale, e.y / scale});
                batch.pointer_left = false;
            } else if constexpr (std::is_same_v<E, fe::PointerButton>) {
                batch.raw.events.emplace_back(ui::input::PointerButton{e.button, e.down});
            } else if constexpr (std::is_same_v<E, fe::Wheel>) {
                batch.raw.events.emplace_back(ui::input::Wheel{ui::input::Wheel::Unit::Line,
                                                               ui::input::Wheel::Phase::Scrolling, e.x, e.y,
                                                               modifiers(e.modifiers)});
            } else if constexpr (std::is_same_v<E, fe::PointerLeft>) {
                batch.pointer_left = true;
            } else if constexpr (std::is_same_v<E, fe::CloseRequested>) {
                batch.close_requested = true;
            } else if constexpr (std::is_same_v<E, fe::Focus>) {
                batch.focus = e.focused;
            } else {
                static_assert(sizeof(E) == 0, "every frame event is handled");
            }
        },
        event);
}

}  // namespace

InputBatch take_input_batch(std::deque<platform::FrameEvent>& pending, float scale) {
    InputBatch batch;
    BatchSoFar so_far;
    while (!pending.empty() && !so_far.must_wait(pending.front())) {
        add(batch, pending.front(), scale);
        pending.pop_front();
    }
    return batch;
}

void feed_toolkit(ImGuiIO& io, const InputBatch& batch, float points_per_line) {
    for (const ui::RawEvent& event : batch.raw.events) {
        if (const auto* key = std::get_if<ui::input::Key>(&event)) {
            if (key->key > 0 && key->key < platform::frame_key::kLimit)
                io.KeysDown[key->key] = key->down;
            io.KeyCtrl = key->modifiers.ctrl;
            io.KeyShift = key->modifiers.shift;
            io.KeyAlt = key->modifiers.alt;
            io.KeySuper = key->modifiers.super;
        } else if (const auto* text = std::get_if<ui::input::Text>(&event)) {
            io.AddInputCharactersUTF8(text->utf8.c_str());
        } else if (const auto* moved = std::get_if<ui::input::PointerMoved>(&event)) {
            io.MousePos = ImVec2(moved->x, moved->y);
        } else if (const auto* button = std::get_if<ui::input::PointerButton>(&event)) {
            if (button->button >= 0 && button->button < 5)
                io.MouseDown[button->button] = button->down;
        } else if (const auto* wheel = std::get_if<ui::input::Wheel>(&event)) {
            const float per = wheel->unit == ui::input::Wheel::Unit::Point ? 1.0f / points_per_line : 1.0f;
            io.MouseWheel += wheel->y * per;
            io.MouseWheelH += wheel->x * per;
        }
    }
    // Moves and a leave all come before any button change of the batch, so the
    // last of them is where the pointer is for the whole pass.
    if (batch.pointer_left)
        io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
}

}  // namespace marovela
