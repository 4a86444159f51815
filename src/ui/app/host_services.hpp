// The desktop services that the application shell hands the UI. The shell owns the
// implementation; the UI calls it on the UI thread only. A service the system lacks
// answers with its neutral value; only the folder picker and the log-in item tell
// the UI that they failed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace marovela::ui {

// The folder the user picked; none when they cancelled. The error, a sentence
// fragment for "Couldn't open the folder picker: {e}", when the picker couldn't
// be shown at all.
using FolderPick = std::expected<std::optional<std::string>, std::string>;

// Who draws the window's frame: the system (Other), or the launcher itself.
enum class DesktopKind : std::uint8_t { Other = 0, Windows = 1, MacOs = 2 };

class HostServices {
public:
    virtual ~HostServices() = default;

    virtual DesktopKind desktop_kind() const = 0;
    // Shows one desktop notification; a failure is only logged.
    virtual void notify(std::string_view title, std::string_view body) = 0;
    // True when the desktop asks programs to reduce animation; read anew at each call.
    virtual bool reduced_motion() = 0;
    // Blocks until the user closes the system's folder picker.
    virtual FolderPick pick_folder(std::optional<std::string_view> start) = 0;
    // The chat-community address to offer; empty when there is none.
    virtual std::string_view discord_link() const = 0;
    // Ends the window loop and the process with exit code 0 after this pass.
    virtual void request_quit() = 0;

    // The settings window's background rows. A host without the service keeps
    // these neutral answers, and the window leaves the row out.
    // True when the tray icon was created at start-up.
    virtual bool has_tray() const { return false; }
    // Whether the host can bring the window to the desktop the user is on.
    virtual bool can_show_on_current_desktop() const { return false; }
    // Whether the program starts at log-in, read from the system at each call;
    // none when the host has no such item.
    virtual std::optional<bool> login_item_enabled() { return std::nullopt; }
    // Turns the start at log-in on or off; the error is the system's sentence. A
    // host without the item changes nothing, and says so.
    virtual std::expected<void, std::string> set_login_item(bool) {
        return std::unexpected(std::string("this system offers no start at log-in"));
    }
};

}  // namespace marovela::ui
