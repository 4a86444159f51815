// What the window showed in its last drawn frame, as the system's accessibility
// clients see it: the window's areas (top bar, main area, status bar, an open
// dialog, sheet or menu) and, in drawing order, the controls in each. The UI
// thread hands the frame a new snapshot after each drawn frame; the frame answers
// the clients' questions from it on whatever thread they ask, and queues what
// they invoke for the UI thread's next pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marovela::platform {

// The kind of control a client is told of.
enum class AccessControl : std::uint8_t { Text, Hyperlink, Button, ProgressBar, Image, CheckBox, ComboBox, Edit, ListItem };

enum class AccessAreaKind : std::uint8_t { TopBar, Main, StatusBar, Dialog, Sheet, Menu };

struct AccessArea {
    std::uint64_t id = 0;  // the same area keeps it from frame to frame
    AccessAreaKind kind = AccessAreaKind::Main;
    std::string name;      // UTF-8, translated
    friend bool operator==(const AccessArea&, const AccessArea&) = default;
};

struct AccessElement {
    std::uint64_t id = 0;  // the same control keeps it from frame to frame
    std::size_t area = 0;  // index into AccessSnapshot::areas
    AccessControl control = AccessControl::Text;
    std::string name;      // UTF-8, translated, as shown
    // The control's rectangle in the window's drawing area, in physical pixels.
    float left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = true;
    bool focusable = false;
    bool focused = false;              // holds the keyboard focus
    std::optional<bool> toggled;       // check boxes: checked
    std::optional<bool> selected;      // selectable segments and list entries
    std::optional<std::string> value;  // text fields: their text
    std::optional<double> range;       // progress with a known share: 0 to 1
    friend bool operator==(const AccessElement&, const AccessElement&) = default;
};

struct AccessSnapshot {
    std::vector<AccessArea> areas;
    std::vector<AccessElement> elements;
    friend bool operator==(const AccessSnapshot&, const AccessSnapshot&) = default;
};

}  // namespace marovela::platform
