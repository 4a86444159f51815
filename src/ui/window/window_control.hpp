// What the window's drawing and the windowing layer tell each other once per
// frame: the window's maximised and full-screen state and its UI zoom factor,
// which the windowing layer reports before the frame, and the requests of the
// top bar and the resize edges (move, maximise or restore, minimise, close,
// interactive resize), which it carries out after the frame, and where the drawn
// caption lies, which the dialog host reads. UI thread only.
#pragma once

#include <cstdint>
#include <optional>

namespace marovela::ui {

enum class ResizeDirection : std::uint8_t { North, South, West, East, NorthWest, NorthEast, SouthWest, SouthEast };

struct WindowRequests {
    bool start_move = false;               // a system move with the pointer
    std::optional<bool> set_maximised;     // maximise (true) or restore (false)
    bool minimise = false;
    bool close = false;                    // the same as the system's close button
    std::optional<ResizeDirection> begin_resize;

    bool any() const { return start_move || set_maximised || minimise || close || begin_resize; }
};

// The toolkit's key codes (indices of its key-down table, which the platform
// backend fills with its own codes) of the keys the frame handles itself; -1 for
// a key the windowing layer does not report.
struct ShortcutKeys {
    int m = -1;
    int zero = -1;
    int plus = -1;
    int equals = -1;
    int minus = -1;
};

// A rectangle of the window, in the toolkit's units.
struct WindowArea {
    float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    bool contains(float x, float y) const { return x >= min_x && y >= min_y && x < max_x && y < max_y; }
};

struct WindowControl {
    ShortcutKeys keys;  // set once by the windowing layer
    // Reported by the windowing layer before each frame; none when it cannot tell.
    std::optional<bool> maximised;
    bool fullscreen = false;
    // Logical points per window pixel step: the windowing layer divides the
    // window's size and the pointer position by it and scales the drawing by it.
    float zoom_factor = 1.0f;
    // Set by a windowing layer that bakes the fonts frames ask for between
    // frames itself (once input has paused, so that a bake never holds up a
    // run of input); otherwise a frame bakes them as it starts.
    bool bakes_fonts_between_frames = false;
    // Written while the frame is drawn; the windowing layer takes them after it.
    WindowRequests requests;
    // The part of the drawn caption that moves the window, as the top bar laid it
    // out in this frame (its controls left out); none where there is no drawn
    // caption.
    std::optional<WindowArea> caption;
    // A press on the caption while a dialog is open, until the button is up.
    bool caption_pressed = false;

    bool is_maximised() const { return maximised.value_or(false); }
    // The requests of the frame just drawn, leaving none behind.
    WindowRequests take_requests() {
        WindowRequests taken = requests;
        requests = {};
        return taken;
    }
};

// The one window of the process.
WindowControl& window_control();

// The zone of the window's edge under the pointer (position relative to the
// window's screen rectangle of that size, edges included), if any: corners 15
// long and 5 deep, edges 5 deep.
std::optional<ResizeDirection> resize_zone(float x, float y, float width, float height);

// Whether a point of a window of that size lies on the window's own frame as the
// UI draws it: the caption's moving part, or a resize zone where `resize_edges`
// says that the UI draws the edges.
bool on_window_frame(const WindowControl& control, bool resize_edges, float x, float y, float width, float height);

}  // namespace marovela::ui
