// Cutting the frame's events into passes, and feeding a pass's events to the toolkit.
#include "launcher/shell/input_batch.hpp"

#include "ui/kit/keyboard/frame.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <bitset>
#include <cfloat>
#include <optional>
#include <type_traits>
#include <utility>

namespace marovela {
namespace {

namespace fe = platform::frame_event;

ui::Modifiers modifiers(const platform::FrameModifiers& m) { return {m.ctrl, m.shift, m.alt, m.super}; }

bool is_modifier_key(int key) { return key >= platform::frame_key::Ctrl && key <= platform::frame_key::Super; }

bool same(const platform::FrameModifiers& a, const platform::FrameModifiers& b) {
    return a.ctrl == b.ctrl && a.shift == b.shift && a.alt == b.alt && a.super == b.super;
}

// A key that activates the control with the keyboard in the toolkit (Space) or
// in the kit (Enter), and the modifiers that make it a combination instead.
bool is_activation_key(int key) {
    return key == platform::frame_key::Space || key == platform::frame_key::Enter ||
           key == platform::frame_key::KeypadEnter;
}

bool makes_combination(const ui::Modifiers& m) { return m.ctrl || m.shift || m.alt; }

bool is_input(const platform::FrameEvent& event) {
    return !std::holds_alternative<fe::Focus>(event) && !std::holds_alternative<fe::CloseRequested>(event);
}

// What the batch being cut already holds, as far as the cutting rules care.
struct BatchSoFar {
    std::bitset<8> buttons;  // buttons that changed
    std::bitset<platform::frame_key::kLimit> keys;
    bool any_button = false;
    bool any_key = false;
    bool wheel = false;
    bool focus_lost = false;
    // Input whose meaning the modifiers change (a key other than a modifier, a
    // button, the wheel, text), and the modifiers the first of them carried.
    bool modifier_bound = false;
    std::optional<platform::FrameModifiers> applied;

    bool other_modifiers(const platform::FrameModifiers& m) const { return applied && !same(*applied, m); }

    void bind(const platform::FrameModifiers* m) {
        modifier_bound = true;
        if (m != nullptr && !applied)
            applied = *m;
    }

    // Whether the event must wait for the next pass; takes note of it otherwise.
    bool must_wait(const platform::FrameEvent& event) {
        if (focus_lost && is_input(event))
            return true;
        if (const auto* focus = std::get_if<fe::Focus>(&event)) {
            focus_lost = focus_lost || !focus->focused;
            return false;
        }
        if (const auto* button = std::get_if<fe::PointerButton>(&event)) {
            const auto index = static_cast<std::size_t>(button->button);
            if (index >= buttons.size())
                return false;
            if (buttons[index] || other_modifiers(button->modifiers))
                return true;
            buttons[index] = true;
            any_button = true;
            bind(&button->modifiers);
            return false;
        }
        if (const auto* key = std::get_if<fe::Key>(&event)) {
            if (key->key <= 0 || key->key >= platform::frame_key::kLimit)
                return false;
            const auto index = static_cast<std::size_t>(key->key);
            const bool modifier = is_modifier_key(key->key);
            if (keys[index] || (modifier ? modifier_bound : other_modifiers(key->modifiers)))
                return true;
            keys[index] = true;
            any_key = true;
            if (!modifier)
                bind(&key->modifiers);
            return false;
        }
        if (std::holds_alternative<fe::PointerMoved>(event) || std::holds_alternative<fe::PointerLeft>(event))
            return any_button || wheel;
        if (std::holds_alternative<fe::Text>(event)) {
            if (any_key)
                return true;
            bind(nullptr);
            return false;
        }
        if (const auto* turn = std::get_if<fe::Wheel>(&event)) {
            if (other_modifiers(turn->modifiers))
                return true;
            wheel = true;
            bind(&turn->modifiers);
        }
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
                batch.raw.events.emplace_back(ui::input::PointerButton{e.button, e.down, modifiers(e.modifiers)});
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
                batch.focus_lost = batch.focus_lost || !e.focused;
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

bool feed_toolkit(ImGuiIO& io, const InputBatch& batch, float points_per_line, ToolkitFeed& feed) {
    bool fed = false;
    auto hold = [&io](const ui::Modifiers& m) {
        io.KeyCtrl = m.ctrl;
        io.KeyShift = m.shift;
        io.KeyAlt = m.alt;
        io.KeySuper = m.super;
    };
    auto point_at = [&io, &fed](ImVec2 at) {
        if (io.MousePos.x == at.x && io.MousePos.y == at.y)
            return;
        io.MousePos = at;
        fed = true;
    };
    for (const ui::RawEvent& event : batch.raw.events) {
        if (const auto* key = std::get_if<ui::input::Key>(&event)) {
            if (key->key > 0 && key->key < platform::frame_key::kLimit) {
                const auto index = static_cast<std::size_t>(key->key);
                // A press already kept back stays so through its repeats, also
                // once the modifier is up, until the key's release.
                if (key->down && !io.KeysDown[key->key] && is_activation_key(key->key) &&
                    (feed.withheld[index] || makes_combination(key->modifiers)))
                    feed.withheld[index] = true;
                else
                    io.KeysDown[key->key] = key->down;
                if (!key->down)
                    feed.withheld[index] = false;
            }
            hold(key->modifiers);
            fed = true;
        } else if (const auto* text = std::get_if<ui::input::Text>(&event)) {
            io.AddInputCharactersUTF8(text->utf8.c_str());
            fed = true;
        } else if (const auto* moved = std::get_if<ui::input::PointerMoved>(&event)) {
            point_at(ImVec2(moved->x, moved->y));
        } else if (const auto* button = std::get_if<ui::input::PointerButton>(&event)) {
            if (button->button >= 0 && button->button < 5)
                io.MouseDown[button->button] = button->down;
            hold(button->modifiers);
            fed = true;
        } else if (const auto* wheel = std::get_if<ui::input::Wheel>(&event)) {
            const float per = wheel->unit == ui::input::Wheel::Unit::Point ? 1.0f / points_per_line : 1.0f;
            io.MouseWheel += wheel->y * per;
            io.MouseWheelH += wheel->x * per;
            hold(wheel->modifiers);
            fed = true;
        }
    }
    // Moves and a leave all come before any button change of the batch, so the
    // last of them is where the pointer is for the whole pass.
    if (batch.pointer_left)
        point_at(ImVec2(-FLT_MAX, -FLT_MAX));
    if (batch.focus_lost) {
        // Whatever was held when the window lost the focus is released elsewhere,
        // where this window never hears of it. A button released here would end
        // its press as a click under the pointer, so the pointer goes too, until
        // it moves again: a drag just ends.
        const bool any_button = std::ranges::any_of(io.MouseDown, [](bool down) { return down; });
        std::ranges::fill(io.MouseDown, false);
        std::ranges::fill(io.KeysDown, false);
        feed.withheld.reset();
        hold({});
        if (any_button)
            point_at(ImVec2(-FLT_MAX, -FLT_MAX));
    }
    if (batch.focus) {
        io.AddFocusEvent(*batch.focus);
        fed = true;
    }
    // The keyboard's steps run in every pass over this input, also before the
    // window has drawn a control of the kit: among them the one that keeps a
    // lone Alt from toggling the toolkit's menu layer.
    if (ImGuiContext* context = ImGui::GetCurrentContext(); context != nullptr && &context->IO == &io)
        ui::install_keyboard_frame();
    return fed;
}

}  // namespace marovela
