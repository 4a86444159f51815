// The window the launcher draws into: one top-level window with its GPU device,
// the system's input turned into plain events, and a wait that sleeps until
// input, a wake from another thread or a deadline. Windows uses a Win32 window
// with Direct3D 11 (per-monitor DPI aware); Linux uses SDL2 with OpenGL 3.
//
// The frame renders the GUI toolkit's draw data but feeds the toolkit no input:
// the shell reads the events, lets the UI rewrite them, then hands them on. All
// calls but the waker belong to the thread that opened the frame, and the
// toolkit's context must be current there while the frame is open.
#pragma once

#include "platform/access_tree.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace marovela::platform {

// Key codes of the frame: the named keys below, letters and digits as their
// upper-case ASCII codes, and F1..F12 from kFrameKeyF1. All below 512. The
// modifier keys have codes of their own (either side of the keyboard gives the
// same one), so that their releases reach the toolkit like any other key's.
namespace frame_key {
inline constexpr int Tab = 1, Left = 2, Right = 3, Up = 4, Down = 5, PageUp = 6, PageDown = 7, Home = 8, End = 9,
                     Insert = 10, Delete = 11, Backspace = 12, Space = 32, Enter = 13, Escape = 14, KeypadEnter = 15;
inline constexpr int Ctrl = 16, Shift = 17, Alt = 18, Super = 19;
inline constexpr int Equals = '=', Plus = '+', Minus = '-';
inline constexpr int F1 = 300;
inline constexpr int kLimit = 512;
}  // namespace frame_key

struct FrameModifiers {
    bool ctrl = false, shift = false, alt = false, super = false;
};

// Every event that carries modifiers carries the system's state of them after
// the event: a Ctrl key's release comes with ctrl false.
namespace frame_event {
struct Key {
    int key = 0;
    bool down = false;
    FrameModifiers modifiers;
};
struct Text {
    std::string utf8;
};
struct PointerMoved {
    float x = 0, y = 0;  // logical pixels from the top left of the drawing area
};
struct PointerLeft {};
struct PointerButton {
    int button = 0;  // 0 left, 1 right, 2 middle
    bool down = false;
    FrameModifiers modifiers;
};
struct Wheel {
    float x = 0, y = 0;  // in lines; positive y scrolls up, positive x scrolls left
    FrameModifiers modifiers;
};
struct CloseRequested {};
struct Focus {
    bool focused = false;
};
}  // namespace frame_event

using FrameEvent = std::variant<frame_event::Key, frame_event::Text, frame_event::PointerMoved,
                                frame_event::PointerLeft, frame_event::PointerButton, frame_event::Wheel,
                                frame_event::CloseRequested, frame_event::Focus>;

// The window's outer position and inner size in physical pixels.
struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    bool maximised = false;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

struct FrameOptions {
    std::string title;
    int width = 1120, height = 760;          // logical pixels
    int min_width = 720, min_height = 500;   // logical pixels
    bool visible = true;
    bool system_decorations = false;         // false: the UI draws its own caption
    std::optional<WindowPlacement> placement;  // clamped to a connected monitor
    std::vector<std::uint8_t> icon_rgba;     // square, 8-bit RGBA; empty: no icon
    int icon_size = 0;
    bool prefer_low_power = false;
};

// The drawing area in the toolkit's units. Linux draws in logical pixels and the
// framebuffer holds `framebuffer_scale` physical pixels per unit; Windows draws in
// physical pixels (framebuffer_scale 1) and reports the monitor's DPI as
// `dpi_scale` (1 at 96 DPI).
struct DrawArea {
    float width = 0, height = 0;
    float framebuffer_scale = 1;
    float dpi_scale = 1;
};

// The pointer's shape over the drawing area, as the UI asks for it each frame.
// None hides the pointer; ZoomIn is drawn by the frame itself where the system
// has no such shape.
enum class PointerShape : std::uint8_t {
    Arrow, None, TextBeam, Hand, ResizeAll, ResizeNS, ResizeEW, ResizeNESW, ResizeNWSE, NotAllowed, ZoomIn };

// The zoom-in pointer as `size` x `size` RGBA pixels (rows top to bottom): a
// magnifying glass with a plus, dark with a light outline so that it shows on
// either theme. Its hot spot is the centre of the glass, at `zoom_in_hot_spot`.
std::vector<std::uint8_t> zoom_in_pointer_rgba(int size);
int zoom_in_hot_spot(int size);

// An edge or corner of the window that an interactive resize drags.
enum class FrameEdge : std::uint8_t { North, South, West, East, NorthWest, NorthEast, SouthWest, SouthEast };

// Coverage bytes as white RGBA pixels whose alpha is the coverage.
std::vector<std::uint8_t> coverage_as_rgba(std::span<const std::uint8_t> alpha);

class WindowFrame {
public:
    virtual ~WindowFrame() = default;

    // Sleeps until an event, a wake or the timeout (none: no timeout; 0: do not
    // sleep), then answers every event waiting, in order.
    virtual std::vector<FrameEvent> wait_events(std::optional<double> timeout_seconds) = 0;
    // Makes the current or next wait return; callable from any thread, also after
    // the frame is gone (it then does nothing).
    virtual std::function<void()> waker() = 0;

    // Sets up the toolkit's renderer on the frame's graphics device. Opening the
    // frame does not touch the toolkit, so other work on it (the fonts) may run
    // on another thread until this is called. Once, before the first frame.
    virtual std::expected<void, std::string> start_renderer() = 0;

    virtual DrawArea draw_area() const = 0;
    // Starts the renderer's frame; the caller then builds the toolkit's frame.
    virtual void begin_frame() = 0;
    // Paints the clear colour, the toolkit's draw data, and shows the result.
    virtual void end_frame(const float clear_rgba[4]) = 0;

    // A texture of width x height RGBA pixels (rows top to bottom) that the
    // renderer draws as the toolkit's texture id; null when it cannot make one.
    virtual void* create_texture(std::span<const std::uint8_t> rgba, int width, int height) = 0;
    // A texture of width x height coverage bytes, drawn as white with that alpha
    // (the font atlas). By default its pixels are made white RGBA for
    // `create_texture`; a renderer with a one-channel format keeps a quarter.
    virtual void* create_coverage_texture(std::span<const std::uint8_t> alpha, int width, int height);
    // A texture lives until it is destroyed or its frame closes, which destroys
    // every texture it still has.
    virtual void destroy_texture(void* texture) = 0;

    // Shows `shape` while the pointer is over the drawing area, until the next
    // call. The caption and edges that the system draws keep their own shapes.
    virtual void set_pointer_shape(PointerShape shape) { (void)shape; }

    // Hands the system's accessibility clients what the frame just drawn shows;
    // a frame without such clients keeps nothing.
    virtual void publish_access(AccessSnapshot snapshot) { (void)snapshot; }
    // What accessibility clients asked of controls since the last call, in
    // order; each acts as a click (or typing, or opening a list) would in the
    // pass that takes it. A request wakes the wait.
    virtual std::vector<AccessInvocation> take_access_invocations() { return {}; }

    virtual void set_visible(bool visible) = 0;
    virtual void restore() = 0;  // out of the minimised state
    virtual void focus() = 0;
    virtual WindowPlacement placement() const = 0;

    // The requests of a caption that the UI draws itself. The move and the
    // resize follow the pointer while its left button stays down; a frame whose
    // system draws the caption leaves them to the system and does nothing.
    virtual void start_move() = 0;
    virtual void begin_resize(FrameEdge edge) = 0;
    virtual void set_maximised(bool maximised) = 0;
    virtual void minimise() = 0;
    virtual bool maximised() const = 0;
};

// The screen scale the window will likely open at (on Windows the primary
// monitor's, which makes the process aware of the monitors' scales; 1 where it
// is known only once the window is open), so that what is prepared before the
// window opens can match it.
float expected_display_scale();

// Opens the window and its graphics device, without the toolkit's renderer; the
// error is a sentence for the log.
std::expected<std::unique_ptr<WindowFrame>, std::string> open_window_frame(const FrameOptions& options);

// Keeps a restored placement on a connected monitor: a window whose title strip
// would lie off every monitor is moved back onto the nearest one, and a size
// beyond the monitor shrinks to fit. `monitors` are work areas in physical pixels.
WindowPlacement clamp_placement(const WindowPlacement& placement, const std::vector<WindowPlacement>& monitors);

}  // namespace marovela::platform
