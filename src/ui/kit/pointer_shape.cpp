// The frame's pointer shape, from the kit's request or the toolkit's.
#include "ui/kit/pointer_shape.hpp"

#include "ui/kit/context_state.hpp"

#include <optional>
#include <utility>

namespace marovela::ui {
namespace {

using platform::PointerShape;

// Holds the requested shape until it is taken, in one slot per toolkit context that both functions
// reach through context_state. A later request overwrites an earlier one, and the toolkit's cursor
// is used only when the slot is empty.
struct FramePointer {
    std::optional<PointerShape> requested;
};

PointerShape toolkit_shape(ImGuiMouseCursor cursor) {
    switch (cursor) {
    case ImGuiMouseCursor_None: return PointerShape::None;
    case ImGuiMouseCursor_TextInput: return PointerShape::TextBeam;
    case ImGuiMouseCursor_ResizeAll: return PointerShape::ResizeAll;
    case ImGuiMouseCursor_ResizeNS: return PointerShape::ResizeNS;
    case ImGuiMouseCursor_ResizeEW: return PointerShape::ResizeEW;
    case ImGuiMouseCursor_ResizeNESW: return PointerShape::ResizeNESW;
    case ImGuiMouseCursor_ResizeNWSE: return PointerShape::ResizeNWSE;
    case ImGuiMouseCursor_Hand: return PointerShape::Hand;
    case ImGuiMouseCursor_NotAllowed: return PointerShape::NotAllowed;
    // The toolkit's arrow lands here too.
    default: return PointerShape::Arrow;
    }
}

}  // namespace

void request_pointer_shape(PointerShape shape) { context_state<FramePointer>().requested = shape; }

PointerShape take_frame_pointer_shape() {
    // Reading and emptying are one step, so a shape wanted for longer has to be requested again in
    // every frame.
    if (const auto requested = std::exchange(context_state<FramePointer>().requested, std::nullopt)) return *requested;
    return toolkit_shape(ImGui::GetMouseCursor());
}

}  // namespace marovela::ui
