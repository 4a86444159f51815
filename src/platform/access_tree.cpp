// The accessibility tree of the last drawn frame: its lookups and walk, the holder
// that clients' threads read it from, and the changes between two frames.
#include "platform/access_tree.hpp"

#include <algorithm>
#include <utility>

namespace marovela::platform {
namespace {

// Turns each drawn frame's snapshot into an unchanging tree with lookups by id and hands it from
// the UI thread to client threads. AccessTree indexes the snapshot once in its constructor; its
// queries then only read those indices and take no lock. AccessHub::publish builds a tree, swaps
// it in under the mutex and compares it with the previous one for focus, overlays and progress. In
// the other direction, request queues an invocation and wakes the UI thread, which collects the
// queue with take_invocations. After close both directions stay shut, as m_closed is not reset.
bool opens_over_the_window(AccessAreaKind kind) {
    switch (kind) {
    case AccessAreaKind::Dialog: case AccessAreaKind::Sheet: case AccessAreaKind::Menu: return true;
    case AccessAreaKind::TopBar: case AccessAreaKind::Main: case AccessAreaKind::StatusBar: return false;
    }
    return false;
}

// The ids of the dialogs, sheets and menus a tree shows, in order.
std::vector<std::uint64_t> overlay_ids(const AccessTree* tree) {
    std::vector<std::uint64_t> ids;
    if (tree == nullptr)
        return ids;
    // Only the area that its id resolves to counts, so a repeated id enters the list once.
    for (const AccessArea& area : tree->snapshot().areas)
        if (opens_over_the_window(area.kind) && tree->area(area.id) == &area)
            ids.push_back(area.id);
    // Sorted because publish compares two lists item by item: {7, 3} and {3, 7} must come out
    // equal, or a mere change of drawing order would be told as a structure change.
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

AccessTree::AccessTree(AccessSnapshot snapshot) : m_snapshot(std::move(snapshot)) {
    const auto& areas = m_snapshot.areas;
    const auto& elements = m_snapshot.elements;
    m_children.resize(areas.size());
    m_place.assign(elements.size(), 0);
    // try_emplace keeps the first index of an id: areas 5, 8, 5 give 5 -> 0 and 8 -> 1. The third
    // still has its slot in m_children, which runs parallel to the snapshot's areas.
    for (std::size_t i = 0; i < areas.size(); ++i)
        m_areas.try_emplace(areas[i].id, i);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const AccessElement& element = elements[i];
        // The range check comes first, so an element with a bad area index doesn't claim its id
        // and a later valid one with that id still gets in. Skipped elements keep place 0, which
        // is never read because navigate reaches m_place through m_elements.
        if (element.area >= areas.size() || !m_elements.try_emplace(element.id, i).second)
            continue;
        m_place[i] = m_children[element.area].size();
        m_children[element.area].push_back(i);
    }
}

// The pointer leads into this tree's own snapshot, so it is valid only while the tree lives.
const AccessArea* AccessTree::area(std::uint64_t id) const {
    const auto found = m_areas.find(id);
    return found == m_areas.end() ? nullptr : &m_snapshot.areas[found->second];
}

const AccessElement* AccessTree::element(std::uint64_t id) const {
    const auto found = m_elements.find(id);
    return found == m_elements.end() ? nullptr : &m_snapshot.elements[found->second];
}

bool AccessTree::contains(AccessNode node) const {
    switch (node.kind) {
    case AccessNodeKind::Window: return true;
    case AccessNodeKind::Area: return area(node.id) != nullptr;
    case AccessNodeKind::Control: return element(node.id) != nullptr;
    }
    return false;
}

std::optional<AccessNode> AccessTree::navigate(AccessNode from, AccessDirection direction) const {
    const auto area_at = [&](std::size_t index) -> std::optional<AccessNode> {
        if (index >= m_snapshot.areas.size())
            return std::nullopt;
        // A repeated area id names its first area only; its repeats are skipped.
        const std::uint64_t id = m_snapshot.areas[index].id;
        // The lookup can't throw, since the constructor entered the id of every area.
        if (m_areas.at(id) != index)
            return std::nullopt;
        return AccessNode{AccessNodeKind::Area, id};
    };
    const auto control_at_place = [&](std::size_t area, std::size_t place) -> std::optional<AccessNode> {
        const auto& children = m_children[area];
        if (place >= children.size())
            return std::nullopt;
        return AccessNode{AccessNodeKind::Control, m_snapshot.elements[children[place]].id};
    };
    // The next or previous area that is not a repeat, from `index` on.
    const auto area_from = [&](std::size_t index, bool forward) -> std::optional<AccessNode> {
        // Stepping back past 0 wraps the unsigned index to its largest value, which fails the
        // bound check and ends the loop. With area ids 5, 5, 8, a step back from 8 passes the
        // repeat at index 1 and answers index 0.
        for (std::size_t i = index; i < m_snapshot.areas.size(); forward ? ++i : --i)
            if (auto node = area_at(i))
                return node;
        return std::nullopt;
    };

    switch (from.kind) {
    case AccessNodeKind::Window:
        if (m_snapshot.areas.empty())
            return std::nullopt;
        if (direction == AccessDirection::FirstChild)
            return area_from(0, true);
        if (direction == AccessDirection::LastChild)
            return area_from(m_snapshot.areas.size() - 1, false);
        return std::nullopt;
    case AccessNodeKind::Area: {
        const auto found = m_areas.find(from.id);
        if (found == m_areas.end())
            return std::nullopt;
        const std::size_t index = found->second;
        const auto& children = m_children[index];
        switch (direction) {
        // A default AccessNode is the window, with id 0.
        case AccessDirection::Parent: return AccessNode{};
        case AccessDirection::NextSibling: return area_from(index + 1, true);
        case AccessDirection::PreviousSibling: return index == 0 ? std::nullopt : area_from(index - 1, false);
        case AccessDirection::FirstChild: return control_at_place(index, 0);
        case AccessDirection::LastChild:
            return children.empty() ? std::nullopt : control_at_place(index, children.size() - 1);
        }
        return std::nullopt;
    }
    case AccessNodeKind::Control: {
        const auto found = m_elements.find(from.id);
        if (found == m_elements.end())
            return std::nullopt;
        const std::size_t area = m_snapshot.elements[found->second].area;
        // The stored place finds the neighbours without a search: among children {4, 6, 9},
        // element 6 has place 1, so its next sibling is element 9 at place 2.
        const std::size_t place = m_place[found->second];
        switch (direction) {
        case AccessDirection::Parent: return AccessNode{AccessNodeKind::Area, m_snapshot.areas[area].id};
        case AccessDirection::NextSibling: return control_at_place(area, place + 1);
        case AccessDirection::PreviousSibling:
            return place == 0 ? std::nullopt : control_at_place(area, place - 1);
        case AccessDirection::FirstChild: case AccessDirection::LastChild: return std::nullopt;
        }
        return std::nullopt;
    }
    }
    return std::nullopt;
}

std::optional<std::uint64_t> AccessTree::focused() const {
    // The first focused element that belongs to the tree wins; comparing addresses passes over a
    // focused repeat or one with a bad area index.
    for (const AccessElement& e : m_snapshot.elements)
        if (e.focused && element(e.id) == &e)
            return e.id;
    return std::nullopt;
}

// Both loops run from the last drawn to the first, and the first hit ends the search. With three
// areas the index takes 2, 1, 0; it is tested before it is decremented, so it never wraps inside
// the body.
std::optional<AccessNode> AccessTree::control_at(float x, float y) const {
    // Areas later in the snapshot are drawn over earlier ones, and so are controls.
    for (std::size_t a = m_children.size(); a-- > 0;) {
        const AccessArea& area = m_snapshot.areas[a];
        if (m_areas.at(area.id) != a)
            continue;  // a repeated id names its first area only
        const auto& children = m_children[a];
        // The seen part, not the whole rectangle: a control scrolled under the
        // top bar, or out of its area's view, is not what a point there meets.
        for (std::size_t c = children.size(); c-- > 0;) {
            const AccessElement& e = m_snapshot.elements[children[c]];
            // An empty rectangle holds no point, so a control scrolled wholly out of view is
            // passed over.
            if (e.visible.holds(x, y))
                return AccessNode{AccessNodeKind::Control, e.id};
        }
        // A dialog's backdrop stops every click behind it, and an area's own
        // window hides what lies under it: the point belongs to the area.
        if (area.covers_window || area.bounds.holds(x, y))
            return AccessNode{AccessNodeKind::Area, area.id};
    }
    return std::nullopt;
}

AccessRect AccessTree::area_bounds(std::uint64_t id) const {
    const auto found = m_areas.find(id);
    if (found == m_areas.end())
        return {};
    if (const AccessArea& area = m_snapshot.areas[found->second]; !area.bounds.empty())
        return area.bounds;
    AccessRect bounds;
    for (const std::size_t index : m_children[found->second]) {
        const AccessRect& seen = m_snapshot.elements[index].visible;
        if (seen.empty())
            continue;
        // The first seen part replaces the default rectangle instead of being merged with it;
        // otherwise the zeros would stretch the result to the origin. Parts spanning 10 to 20 and
        // 30 to 50 across give 10 to 50, not 0 to 50.
        if (bounds.empty()) {
            bounds = seen;
            continue;
        }
        bounds.left = std::min(bounds.left, seen.left);
        bounds.top = std::min(bounds.top, seen.top);
        bounds.right = std::max(bounds.right, seen.right);
        bounds.bottom = std::max(bounds.bottom, seen.bottom);
    }
    return bounds;
}

AccessHub::AccessHub(std::function<void()> wake, const Clock& clock, std::chrono::milliseconds progress_interval)
    : m_wake(std::move(wake)), m_clock(clock), m_progress_interval(progress_interval) {}

AccessChanges AccessHub::publish(AccessSnapshot snapshot) {
    // Built before the lock is taken, so client threads asking for the current tree don't wait
    // while the snapshot is indexed.
    auto tree = std::make_shared<const AccessTree>(std::move(snapshot));
    std::shared_ptr<const AccessTree> replaced;  // let go after the lock
    {
        const std::scoped_lock lock(m_mutex);
        if (m_closed)
            return {};
        replaced = std::exchange(m_current, tree);
    }
    AccessChanges changes;
    // Needs no lock, as only publish touches m_previous. The first publish finds it null and skips
    // the comparison, but derive_progress still runs to record the starting values.
    const std::shared_ptr<const AccessTree> previous = std::exchange(m_previous, tree);
    if (previous) {
        const std::optional<std::uint64_t> focus = tree->focused();
        // Told only when the focus lands on a control; a frame in which nothing holds it leaves
        // the field unset.
        if (focus && focus != previous->focused())
            changes.focus = focus;
        changes.structure = overlay_ids(previous.get()) != overlay_ids(tree.get());
    }
    derive_progress(*tree, changes);
    return changes;
}

// A progress indicator first seen sets what clients are taken to know; a change
// after it is told at once if nothing was told of it for the interval, otherwise
// held until a frame published after the interval (the last value is never lost
// while frames go on being drawn).
void AccessHub::derive_progress(const AccessTree& tree, AccessChanges& changes) {
    const auto now = m_clock.steady_now();
    // Rebuilt from this frame's indicators, so one that is gone is forgotten and counts as first
    // seen if it returns.
    std::unordered_map<std::uint64_t, Announced> kept;
    for (const AccessElement& element : tree.snapshot().elements) {
        if (element.control != AccessControl::ProgressBar || tree.element(element.id) != &element)
            continue;
        const auto found = m_announced.find(element.id);
        if (found == m_announced.end()) {
            kept.emplace(element.id, Announced{element.name, element.range, std::nullopt});
            continue;
        }
        // Moving out of the old entry is fine: each id gets here once per frame, and the whole old
        // map is replaced at the end.
        Announced announced = std::move(found->second);
        const bool name_changed = announced.name != element.name;
        const bool range_changed = announced.range != element.range;
        // With a 250 ms interval and a change told at 1000 ms, one seen at 1100 ms is held and one
        // seen at 1250 ms is due.
        const bool due = !announced.at || now - *announced.at >= m_progress_interval;
        if ((name_changed || range_changed) && due) {
            AccessProgressChange change;
            change.id = element.id;
            if (name_changed) {
                // The old values are those last told or first seen, not the previous frame's: if
                // 0.2 was told, 0.3 held and 0.4 is now due, clients hear 0.2 to 0.4. A value back
                // at 0.2 by then is no change.
                change.old_name = announced.name;
                change.new_name = element.name;
            }
            if (range_changed) {
                change.range_changed = true;
                change.old_range = announced.range;
                change.new_range = element.range;
            }
            changes.progress.push_back(std::move(change));
            announced = {element.name, element.range, now};
        }
        kept.emplace(element.id, std::move(announced));
    }
    m_announced = std::move(kept);
}

// The caller shares ownership, so its tree stays alive and unchanged through later publishes and
// close.
std::shared_ptr<const AccessTree> AccessHub::current() const {
    const std::scoped_lock lock(m_mutex);
    return m_current;
}

void AccessHub::close() {
    // Declared before the lock and so destroyed after it: if this was the last reference, the tree
    // is freed with the mutex already released.
    std::shared_ptr<const AccessTree> dropped;
    const std::scoped_lock lock(m_mutex);
    m_closed = true;
    dropped = std::exchange(m_current, nullptr);
    m_invocations.clear();
}

bool AccessHub::is_closed() const {
    const std::scoped_lock lock(m_mutex);
    return m_closed;
}

bool AccessHub::request(AccessInvocation invocation) {
    {
        const std::scoped_lock lock(m_mutex);
        if (m_closed)
            return false;
        m_invocations.push_back(std::move(invocation));
    }
    // Runs after the push, so the woken thread finds the request, and outside the lock, because a
    // wake that called back into the hub would otherwise block on the mutex its own thread holds.
    // An empty function would throw if called.
    if (m_wake)
        m_wake();
    return true;
}

std::vector<AccessInvocation> AccessHub::take_invocations() {
    const std::scoped_lock lock(m_mutex);
    // Taking and emptying the queue is one step under the lock, so a request arriving meanwhile is
    // neither lost nor handed out twice.
    return std::exchange(m_invocations, {});
}

}  // namespace marovela::platform
