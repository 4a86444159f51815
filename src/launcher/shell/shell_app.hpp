// The application shell: what happens when the window is created, the window
// requests and the close-to-tray rule of each pass, the clear colour, and the
// link opener the UI's links go through. The loop that drives it is
// shell_loop.hpp, and the end of the window shell_quit.hpp; the pieces here take the window as WindowCommands so that they
// run without one.
#pragma once

#include "launcher/settings_store.hpp"
#include "launcher/shell/tray_step.hpp"
#include "platform/window_frame.hpp"
#include "ui/window/window_control.hpp"

#include <array>
#include <span>

namespace marovela {

// What the shell asks of the window.
class WindowCommands {
public:
    virtual ~WindowCommands() = default;
    virtual void set_visible(bool visible) = 0;
    virtual void restore() = 0;
    virtual void focus() = 0;
    virtual void start_move() = 0;
    virtual void begin_resize(platform::FrameEdge edge) = 0;
    virtual void set_maximised(bool maximised) = 0;
    virtual void minimise() = 0;
};

struct ShellApp {
    ShellState& shell;
    bool visible = true;
    bool quitting = false;
    bool close_asked = false;  // a Quit asked the window to close
};

struct WindowCreation {
    std::function<void()> repaint;      // the window's wake
    SettingsStore* store = nullptr;     // none: nothing restored
    TrayHooks tray_hooks;
    std::vector<std::uint8_t> tray_icon_rgba;
    int tray_icon_size = 0;
};

// Publishes the window in the slot, hands the slot the backend's wind-down,
// restores the settings, makes the tray, and prepares the UI state for its first
// pass; then applies the start-in-the-tray rule. Never fails.
ShellApp create_shell_app(ShellState& shell, std::shared_ptr<UiSlot> slot, bool hidden, WindowCreation creation,
                          WindowCommands& window);

// Applies the requests in order.
void apply_window_requests(ShellApp& app, std::span<const WindowRequest> requests, WindowCommands& window);

// The close-to-tray rule for this pass: true when the window closes and the
// loop ends; false when it lives on (a close turned into hiding, or none asked).
bool window_closes(ShellApp& app, bool close_requested, WindowCommands& window);

// Carries out what the UI's caption and edges asked in the pass just drawn.
// The close button is answered as the system's close is, by the next pass's
// close-to-tray rule: true when it was pressed.
bool apply_caption_requests(const ui::WindowRequests& requests, WindowCommands& window);

// The window's fill behind everything the UI draws.
std::array<float, 4> shell_clear_colour(bool dark);

// Opens a web address from the UI: the empty address and every address that is
// not a safe https link open nothing.
void open_ui_link(std::string_view url, const TargetOpener& open);

}  // namespace marovela
