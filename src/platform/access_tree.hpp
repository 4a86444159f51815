// What the window showed in its last drawn frame, as the system's accessibility
// clients see it: the window's areas (top bar, main area, status bar, an open
// dialog, sheet or menu) and, in drawing order, the controls in each. The UI
// thread hands the frame a new snapshot after each drawn frame; the frame answers
// the clients' questions from it on whatever thread they ask, and queues what
// they invoke for the UI thread's next pass.
//
// Beside the snapshot itself: AccessTree, a snapshot with its lookups and the
// walk that clients make through it (made once, then only read, so any thread may
// hold one), and AccessHub, which holds the current tree for the clients' threads,
// queues their invocations for the UI thread and tells the UI thread what changed
// between two frames that a client would want to hear of.
#pragma once

#include "platform/clock.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace marovela::platform {

// The kind of control a client is told of.
enum class AccessControl : std::uint8_t { Text, Hyperlink, Button, ProgressBar, Image, CheckBox, ComboBox, Edit, ListItem };

enum class AccessAreaKind : std::uint8_t { TopBar, Main, StatusBar, Dialog, Sheet, Menu };

struct AccessRect {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    // Right and bottom edges lie outside, so rectangles that share an edge never both hold a point.
    bool holds(float x, float y) const { return x >= left && x < right && y >= top && y < bottom; }
    friend bool operator==(const AccessRect&, const AccessRect&) = default;
};

struct AccessArea {
    std::uint64_t id = 0;  // the same area keeps it from frame to frame
    AccessAreaKind kind = AccessAreaKind::Main;
    std::string name;      // UTF-8, translated
    // What the area's window covers of the drawing area, in physical pixels,
    // clipped to the drawing area; empty when unknown.
    AccessRect bounds;
    // A dialog's or sheet's backdrop covers the whole window and stops every
    // click behind it: a point on it that hits none of the area's controls
    // answers the area itself, never what lies behind.
    bool covers_window = false;
    friend bool operator==(const AccessArea&, const AccessArea&) = default;
};

struct AccessElement {
    std::uint64_t id = 0;  // the same control keeps it from frame to frame
    std::size_t area = 0;  // index into AccessSnapshot::areas
    AccessControl control = AccessControl::Text;
    std::string name;      // UTF-8, translated, as shown
    // The control's whole rectangle in the window's drawing area, in physical
    // pixels, also where it is scrolled out of view.
    float left = 0, top = 0, right = 0, bottom = 0;
    // The part of it that is seen: clipped by its area's view, a sheet's fixed
    // footer and the drawing area. Empty when it is scrolled wholly out of view.
    AccessRect visible;
    bool enabled = true;
    // Something drawn over the control stops a click on it (an open dialog, the
    // details sheet, the picture lightbox, an open menu's backdrop): it is
    // reported as it is, but it can't be invoked.
    bool covered = false;
    bool focusable = false;
    bool focused = false;              // holds the keyboard focus
    std::optional<bool> toggled;       // check boxes: checked
    std::optional<bool> selected;      // selectable segments and list entries
    std::optional<std::string> value;  // text fields: their text; drop-downs: the current choice
    std::optional<bool> expanded;      // drop-downs: whether their list is open
    std::optional<double> range;       // progress with a known share: 0 to 1
    friend bool operator==(const AccessElement&, const AccessElement&) = default;
};

struct AccessSnapshot {
    std::vector<AccessArea> areas;
    std::vector<AccessElement> elements;
    friend bool operator==(const AccessSnapshot&, const AccessSnapshot&) = default;
};

// A place in the tree that clients walk: the window itself, one of its areas (the
// window's children, in order) or a control (its area's children, in drawing order).
enum class AccessNodeKind : std::uint8_t { Window, Area, Control };

struct AccessNode {
    AccessNodeKind kind = AccessNodeKind::Window;
    std::uint64_t id = 0;  // the area's or the control's; 0 for the window
    friend bool operator==(const AccessNode&, const AccessNode&) = default;
};

enum class AccessDirection : std::uint8_t { Parent, NextSibling, PreviousSibling, FirstChild, LastChild };

// A snapshot with its lookups. Made on the UI thread and never changed after, so
// any thread may read one it holds. A control whose area index lies outside the
// snapshot's areas, and a repeat of an id already seen, are left out of the tree.
class AccessTree {
public:
    explicit AccessTree(AccessSnapshot snapshot);

    const AccessSnapshot& snapshot() const { return m_snapshot; }
    const AccessArea* area(std::uint64_t id) const;
    const AccessElement* element(std::uint64_t id) const;
    bool contains(AccessNode node) const;
    // The node a step away in `direction`; none where the walk ends (the window's
    // parent and siblings, a control's children, the last sibling's next).
    std::optional<AccessNode> navigate(AccessNode from, AccessDirection direction) const;
    // The control that holds the keyboard focus.
    std::optional<std::uint64_t> focused() const;
    // The topmost thing drawn at a point of the drawing area: a control whose seen
    // part holds the point, or else an area that stops the point there (one whose
    // backdrop covers the window, or whose window holds the point). Areas drawn
    // later lie over earlier ones, and so do controls within an area; none where
    // the point meets nothing but the window itself.
    std::optional<AccessNode> control_at(float x, float y) const;
    // What an area covers: its window's bounds when known, otherwise the
    // rectangle around the seen parts of its controls; empty when there are none.
    AccessRect area_bounds(std::uint64_t id) const;

private:
    AccessSnapshot m_snapshot;
    std::unordered_map<std::uint64_t, std::size_t> m_areas;     // id -> index in areas
    std::unordered_map<std::uint64_t, std::size_t> m_elements;  // id -> index in elements
    std::vector<std::vector<std::size_t>> m_children;            // per area: element indices in order
    std::vector<std::size_t> m_place;                            // per element: its place among its area's children
};

// What a client asks of a control: to act as its click would, to put text into a
// field as typing would, or to open or close a drop-down's list.
enum class AccessAction : std::uint8_t { Invoke, SetValue, Expand, Collapse };

struct AccessInvocation {
    std::uint64_t id = 0;
    AccessAction action = AccessAction::Invoke;
    std::string text;  // SetValue: the field's new text, UTF-8
    friend bool operator==(const AccessInvocation&, const AccessInvocation&) = default;
};

// A progress indicator whose label or share changed since clients last heard of it.
struct AccessProgressChange {
    std::uint64_t id = 0;
    std::optional<std::string> old_name, new_name;  // set when the label changed
    std::optional<double> old_range, new_range;     // set when the share changed (none: no known share)
    bool range_changed = false;
    friend bool operator==(const AccessProgressChange&, const AccessProgressChange&) = default;
};

// What changed between two published frames that clients are told of.
struct AccessChanges {
    std::optional<std::uint64_t> focus;  // the keyboard moved to this control
    bool structure = false;              // a dialog, sheet or menu opened or closed
    std::vector<AccessProgressChange> progress;
    bool empty() const { return !focus && !structure && progress.empty(); }
};

// Clients hear of a progress indicator's change at most once in this time.
inline constexpr std::chrono::milliseconds kAccessProgressInterval{250};

// The window's side of its accessibility clients: the current tree, which clients
// read on their own threads, and the controls they invoked, which the UI thread
// takes. `publish` and `take_invocations` belong to the UI thread; the rest may be
// called from any thread. The lock is held only to swap or copy, never across a
// call out (the wake runs after it is released).
class AccessHub {
public:
    // `wake` is called after each invocation, from the invoking thread, to make the
    // UI thread's wait return; `clock` paces the progress changes.
    explicit AccessHub(std::function<void()> wake = {}, const Clock& clock = system_clock(),
                       std::chrono::milliseconds progress_interval = kAccessProgressInterval);

    // Makes `snapshot` the current tree and answers what changed since the last
    // one. The first snapshot, and any after `close`, answers no changes.
    AccessChanges publish(AccessSnapshot snapshot);
    // The current tree; null before the first publish and once closed.
    std::shared_ptr<const AccessTree> current() const;
    // The window is gone: the tree is let go, invocations are refused.
    void close();
    bool is_closed() const;

    // Queues what a client asks of a control and wakes the UI thread; false once closed.
    bool request(AccessInvocation invocation);
    // Queues an invocation of control `id`, as its click.
    bool invoke(std::uint64_t id) { return request({.id = id}); }
    // The requests queued since the last call, in order.
    std::vector<AccessInvocation> take_invocations();

private:
    struct Announced {
        std::string name;
        std::optional<double> range;
        std::optional<std::chrono::steady_clock::time_point> at;  // none: never announced
    };
    void derive_progress(const AccessTree& tree, AccessChanges& changes);

    std::function<void()> m_wake;
    const Clock& m_clock;
    std::chrono::milliseconds m_progress_interval;

    mutable std::mutex m_mutex;  // guards the three below
    std::shared_ptr<const AccessTree> m_current;
    std::vector<AccessInvocation> m_invocations;
    bool m_closed = false;

    // The UI thread's own: what the last frame showed and what clients last heard.
    std::shared_ptr<const AccessTree> m_previous;
    std::unordered_map<std::uint64_t, Announced> m_announced;
};

}  // namespace marovela::platform
