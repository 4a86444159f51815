// The window loop: opens the frame, runs create_shell_app, then one pass per
// input, wake or deadline, and sleeps in between; no pass runs while nothing
// happens. Every pass runs the tray step (the UI's tick included), also while the
// window is hidden; drawing happens only while it is shown. Returns when the
// window closes; the error is the frame's when it could not be opened.
#pragma once

#include "launcher/shell/shell_app.hpp"
#include "platform/window_frame.hpp"

#include <imgui.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace marovela {

struct ShellWindowOptions {
    platform::FrameOptions frame;
    std::optional<std::filesystem::path> store_file;  // none: nothing restored or saved
    TrayHooks tray_hooks;
    std::vector<std::uint8_t> tray_icon_rgba;  // square, 8-bit RGBA; empty: the tray's generic icon
    int tray_icon_size = 0;
    // Called once the frame has opened (or failed to), before the shell's first
    // toolkit call: waits for the work that uses the toolkit on another thread.
    std::function<void()> toolkit_ready;
};

std::expected<void, std::string> run_shell_window(ShellState& shell, const std::shared_ptr<UiSlot>& slot, bool hidden,
                                                  ShellWindowOptions options);

// Every key the toolkit reads, the navigation's included: the arrows move the
// focus, Space activates, Enter inputs, Escape cancels, Tab moves between text
// fields, and PageUp, PageDown, Home and End scroll the focused window.
void map_toolkit_keys(ImGuiIO& io);

// The toolkit lays a pass out in units of `toolkit_scale` drawing-area units: the
// UI's zoom, times the monitor's DPI scale where the frame draws in physical
// pixels (Windows); on Linux the frame's units are already logical.
float toolkit_scale(const platform::DrawArea& area, float zoom);

// Stretches a pass laid out at 1/scale back onto the drawing area.
void scale_draw_data(ImDrawData& data, float scale);

// The window placement as the store keeps it: "x y width height maximised".
std::string encode_placement(const platform::WindowPlacement& placement);
std::optional<platform::WindowPlacement> decode_placement(std::string_view text);

}  // namespace marovela
