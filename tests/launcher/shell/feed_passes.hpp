// Feeding a toolkit pass by pass as the window loop does: the frame's events cut
// into batches, each handed to the toolkit before a pass of its own.
#pragma once

#include "launcher/shell/input_batch.hpp"

#include <imgui.h>

#include <deque>
#include <vector>

namespace marovela::testing {

// Runs `pass` after each batch until no event waits, and once more after.
template <class Pass>
void run_passes(std::vector<platform::FrameEvent> events, ToolkitFeed& feed, Pass pass) {
    std::deque<platform::FrameEvent> pending(events.begin(), events.end());
    do {
        feed_toolkit(ImGui::GetIO(), take_input_batch(pending, 1), 40, feed);
        pass();
    } while (!pending.empty());
    pass();
}

// How each frame reports a press that it lost, with the left button held. The
// Windows frame: the pointer leaves, the button comes up, and on a focus loss the
// keys held (here `held_key`) and then the focus go; a lost capture and a
// cancelled mode give the same leave and release without them. The Linux frame:
// SDL has released the keys before it tells of the focus loss, and the frame
// then adds the leave and the release; SDL's own release, later, is dropped. A
// frame that told only of the focus loss, with the release later over the
// control (`back`), is answered by the feeding itself. Each ends with the focus
// back where it went.
struct LostPress {
    const char* name;
    std::vector<platform::FrameEvent> events;
};

inline std::vector<LostPress> lost_presses(platform::frame_event::PointerMoved back, int held_key) {
    namespace fe = platform::frame_event;
    const fe::PointerButton release{0, false, {}};
    return {
        {"Windows: the focus went",
         {fe::PointerLeft{}, release, fe::Key{held_key, false, {}}, fe::Focus{false}, fe::Focus{true}}},
        {"Windows: the capture was lost (WM_CAPTURECHANGED)", {fe::PointerLeft{}, release}},
        {"Windows: the mode was cancelled (WM_CANCELMODE)", {fe::PointerLeft{}, release}},
        {"Linux: the focus went with a key held",
         {fe::Key{held_key, false, {}}, fe::PointerLeft{}, release, fe::Focus{false}, fe::Focus{true}}},
        {"a frame that tells only of the focus loss", {fe::Focus{false}, fe::Focus{true}, back, release}},
    };
}

}  // namespace marovela::testing
