// The end of the window: once it has closed for good, the window and the tray
// icon leave the screen at once, and the backend's file moves are let end while
// the window's thread keeps answering the system, so that the system never
// sees the program hang (Windows would offer to kill it in the middle of the
// very file swap the wait protects). UI thread only.
#pragma once

#include "launcher/shell/shell_app.hpp"

#include <functional>

namespace marovela {

// How the window's thread keeps answering the system while it waits.
struct SystemAnswer {
    // Handles what the system sent the window; may sleep until `wake` is called
    // or a short while has passed.
    std::function<void()> handle_messages;
    // Makes a sleeping `handle_messages` return; any thread.
    std::function<void()> wake;
};

// Saves the settings, hides the window and removes the tray icon, then runs the
// slot's wind-down (finish_quit, at most kWindDownLimit) on a helper thread while
// this thread calls `answer.handle_messages` until it has ended. Without a helper
// thread the wind-down runs here.
void finish_window(ShellApp& app, WindowCommands& window, const std::function<void()>& save,
                   const SystemAnswer& answer);

// The wind-down part of finish_window: finish_quit on a helper thread, answering
// the system on this one until it has ended. Whatever `handle_messages` throws
// passes on, once the wind-down has ended.
void finish_quit_answering(UiSlot& slot, const SystemAnswer& answer);

}  // namespace marovela
