// Accessibility records, the areas they lie in, what covers them, and what
// clients ask of them by identity.
#include "ui/kit/access.hpp"

#include "platform/text/lossy_utf8.hpp"
#include "platform/text/unicode.hpp"
#include "ui/kit/context_state.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/keyboard/frame.hpp"
#include "ui/kit/keyboard/requests.hpp"
#include "ui/kit/repaint.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace marovela::ui {
namespace {

// How a toolkit window was marked in this frame.
struct Mark {
    ImGuiID window = 0;  // the root window
    std::optional<AccessArea> area;
    bool covers_window = false;
    bool backdrop = false;
};

// What the last ended frame left for the invocations of the next: the root
// windows a click could not reach, and the one drop-down that an open list
// covers without stopping a client from closing it.
struct Reach {
    std::unordered_set<ImGuiID> covered_windows;
    ImGuiID open_list_owner = 0;
};

struct AccessFrame {
    int frame = -1;
    bool hooked = false;
    std::vector<AccessRecord> records;
    std::unordered_set<ImGuiID> ids;
    std::vector<Mark> marks;
    std::unordered_map<ImGuiID, int> places;  // scope and kind -> widgets placed so far
    Reach reach;                              // of the last ended frame
};

void finish_frame(ImGuiContext*, ImGuiContextHook*);

AccessFrame& access_frame() {
    AccessFrame& state = context_state<AccessFrame>();
    call_at_frame_end(state.hooked, finish_frame);
    if (state.frame != ImGui::GetFrameCount()) {
        state.frame = ImGui::GetFrameCount();
        state.records.clear();
        state.ids.clear();
        state.marks.clear();
        state.places.clear();
    }
    return state;
}

Mark& mark_of(AccessFrame& frame, ImGuiID window) {
    const auto found =
        std::find_if(frame.marks.begin(), frame.marks.end(), [&](const Mark& mark) { return mark.window == window; });
    if (found != frame.marks.end()) return *found;
    frame.marks.push_back({window});
    return frame.marks.back();
}

const Mark* find_mark(const AccessFrame& frame, ImGuiID window) {
    const auto found =
        std::find_if(frame.marks.begin(), frame.marks.end(), [&](const Mark& mark) { return mark.window == window; });
    return found != frame.marks.end() ? &*found : nullptr;
}

bool reachable_by_keyboard(AccessRole role) {
    switch (role) {
    case AccessRole::Link:
    case AccessRole::Button:
    case AccessRole::CheckBox:
    case AccessRole::ComboBox:
    case AccessRole::TextField:
    case AccessRole::Selectable: return true;
    case AccessRole::Label:
    case AccessRole::ProgressIndicator:
    case AccessRole::Image: return false;
    }
    return false;
}

// The identity a record goes by: the widget's own, or for a plain drawing one
// from its role and its place in the current ID scope; a second record with
// the same identity in the frame takes the next free one after it, so that the
// same controls in the same order keep theirs from frame to frame.
ImGuiID record_identity(AccessFrame& frame, AccessRole role, ImGuiID own) {
    ImGuiID id = own;
    if (id == 0) id = place_id("access-" + std::to_string(static_cast<int>(role)));
    for (int seen = 1; id == 0 || frame.ids.contains(id); ++seen) id = ImHashData(&seen, sizeof seen, id);
    frame.ids.insert(id);
    return id;
}

ImRect drawing_area() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    return ImRect(viewport->Pos, ImVec2(viewport->Pos.x + viewport->Size.x, viewport->Pos.y + viewport->Size.y));
}

// The rectangle clipped to `clip`; both corners 0 when nothing of it is left.
ImRect clipped(ImRect rect, const ImRect& clip) {
    rect.ClipWithFull(clip);
    if (rect.Min.x >= rect.Max.x || rect.Min.y >= rect.Max.y) return ImRect(0, 0, 0, 0);
    return rect;
}

void find_area(const AccessFrame& frame, AccessRecord& record) {
    const ImGuiWindow* root = GImGui->CurrentWindow != nullptr ? GImGui->CurrentWindow->RootWindow : nullptr;
    if (root == nullptr) return;
    record.area_window = root->ID;
    const ImRect bounds = clipped(ImRect(root->Pos, ImVec2(root->Pos.x + root->Size.x, root->Pos.y + root->Size.y)),
                                  drawing_area());
    record.area_min = bounds.Min;
    record.area_max = bounds.Max;
    const Mark* mark = find_mark(frame, root->ID);
    record.area_covers_window = mark != nullptr && (mark->covers_window || mark->backdrop);
    if ((root->Flags & ImGuiWindowFlags_Modal) != 0) {
        record.area = AccessArea::Dialog;
        record.area_covers_window = true;  // over the toolkit's dimmed backdrop
        return;
    }
    if ((root->Flags & ImGuiWindowFlags_Popup) != 0) {
        record.area = AccessArea::Menu;
        return;
    }
    if (mark != nullptr && mark->area) record.area = *mark->area;
}

// The place in the toolkit's popup stack of the popup drawn in this frame above
// every other one, the dialog or menu that takes the clicks; -1 when none is.
int top_popup_level() {
    const ImGuiContext& g = *GImGui;
    for (int level = g.OpenPopupStack.Size - 1; level >= 0; --level)
        if (const ImGuiWindow* popup = g.OpenPopupStack.Data[level].Window; popup != nullptr && popup->Active)
            return level;
    return -1;
}

// The toolkit's identity of the list of the combo box with that identity.
ImGuiID combo_popup_id(ImGuiID combo) { return ImHashStr("##ComboPopup", 0, combo); }

// Which root windows a click can't reach as the frame ends, by what the toolkit
// itself does with a click: an open dialog takes every click outside it; an
// open menu or drop-down list takes the first click outside it, to close; a
// backdrop window (the details sheet's scrim, the lightbox) stops every click
// on what lies below it.
void find_reach(const AccessFrame& frame, Reach& reach) {
    const ImGuiContext& g = *GImGui;
    reach = {};
    ImGuiWindow* modal = nullptr;
    for (int level = g.OpenPopupStack.Size - 1; level >= 0 && modal == nullptr; --level)
        if (ImGuiWindow* popup = g.OpenPopupStack.Data[level].Window;
            popup != nullptr && popup->Active && (popup->Flags & ImGuiWindowFlags_Modal) != 0)
            modal = popup;
    const int top = top_popup_level();
    ImGuiWindow* menu = top >= 0 ? g.OpenPopupStack.Data[top].Window : nullptr;
    if (menu == modal) menu = nullptr;
    int backdrop = -1;
    for (int i = 0; i < g.Windows.Size; ++i) {
        const ImGuiWindow* window = g.Windows[i];
        const Mark* mark = find_mark(frame, window->ID);
        if (window->Active && mark != nullptr && mark->backdrop) backdrop = i;
    }
    for (int i = 0; i < g.Windows.Size; ++i) {
        ImGuiWindow* window = g.Windows[i];
        if (window->RootWindow != window) continue;
        const bool covered = (modal != nullptr && !ImGui::IsWindowWithinBeginStackOf(window, modal)) ||
                             (menu != nullptr && !ImGui::IsWindowWithinBeginStackOf(window, menu)) || i < backdrop;
        if (covered) reach.covered_windows.insert(window->ID);
    }
    // A drop-down whose own list is open is no more covered by it than its
    // click would be lost on it: that click closes the list.
    if (menu != nullptr)
        for (const AccessRecord& record : frame.records)
            if (record.role == AccessRole::ComboBox && g.OpenPopupStack.Data[top].PopupId == combo_popup_id(record.id))
                reach.open_list_owner = record.id;
}

bool covered_by(const Reach& reach, ImGuiID window, ImGuiID control) {
    const bool owns_open_list = reach.open_list_owner != 0 && control == reach.open_list_owner;
    return !owns_open_list && reach.covered_windows.contains(window);
}

}  // namespace

bool covered_as_frame_ended(ImGuiID root_window, ImGuiID control) {
    return covered_by(context_state<AccessFrame>().reach, root_window, control);
}

namespace {

void finish_frame(ImGuiContext*, ImGuiContextHook*) {
    AccessFrame& frame = access_frame();
    find_reach(frame, frame.reach);
    for (AccessRecord& record : frame.records) record.covered = covered_by(frame.reach, record.area_window, record.id);
}

// What clients asked for the next frame, and those of this frame. A hook moves
// them along as every frame starts, so that one the frame's controls did not
// take is gone with it.
struct Request {
    ImGuiID id = 0;
    platform::AccessAction action = platform::AccessAction::Invoke;
    std::string text;
};

struct AccessRequests {
    bool installed = false;
    std::vector<Request> pending;
    std::vector<Request> current;
};

void start_frame_requests(ImGuiContext*, ImGuiContextHook* hook) {
    auto* requests = static_cast<AccessRequests*>(hook->UserData);
    requests->current = std::exchange(requests->pending, {});
}

AccessRequests& requests() {
    AccessRequests& state = context_state<AccessRequests>();
    if (!state.installed) {
        state.installed = true;
        ImGuiContextHook hook;
        hook.Type = ImGuiContextHookType_NewFramePre;
        hook.Callback = start_frame_requests;
        hook.UserData = &state;
        ImGui::AddContextHook(GImGui, &hook);
    }
    return state;
}

// Whether a click on the control with that identity, drawn now, would reach it:
// not in a disabled area, not under what covered its window as the last frame
// ended, and not behind a dialog open now.
bool reachable(ImGuiID id) {
    if (area_disabled()) return false;
    const ImGuiWindow* window = GImGui->CurrentWindow;
    if (window == nullptr) return false;
    if (covered_as_frame_ended(window->RootWindow->ID, id)) return false;
    ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    return modal == nullptr || ImGui::IsWindowWithinBeginStackOf(window->RootWindow, modal);
}

// Takes this frame's first request for the control with one of the actions;
// none when there is none, or when a click could not reach the control (the
// request is dropped then all the same).
template <class Accepts>
std::optional<Request> take_request(ImGuiID id, Accepts accepts) {
    if (id == 0) return std::nullopt;
    std::vector<Request>& current = requests().current;
    const auto found =
        std::find_if(current.begin(), current.end(), [&](const Request& r) { return r.id == id && accepts(r.action); });
    if (found == current.end()) return std::nullopt;
    Request request = std::move(*found);
    current.erase(found);
    if (!reachable(id)) return std::nullopt;
    request_frame_at_once();
    return request;
}

// Characters no key types into a one-line field: the C0 and C1 controls, DEL,
// and the bidirectional embeddings, overrides and isolates, which would turn
// the text shown around them (and the rest of the row) the other way.
bool never_typed(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// The text as typing would put it into a one-line field that holds at most
// `limit` bytes: valid UTF-8 without the characters no key types there, cut
// after its last whole character that fits.
std::string typed_text(std::string_view text, std::size_t limit) {
    const std::string valid = text::replace_invalid_utf8(text);
    std::string typed;
    for (std::size_t at = 0; at < valid.size();) {
        char32_t c = 0;
        const std::size_t length = std::max<std::size_t>(1, text::decode_at(valid, at, c));
        if (!never_typed(c)) {
            if (typed.size() + length > limit) break;
            typed.append(valid, at, length);
        }
        at += length;
    }
    return typed;
}

}  // namespace

void report_access(AccessRole role, std::string_view label, const Response& response, std::optional<bool> selected) {
    // Every drawn text reports itself here, so here is where characters the
    // fonts lack are noticed.
    want_characters(label);
    AccessFrame& frame = access_frame();
    AccessRecord record{role, std::string(label), response.min, response.max, selected, response.focused};
    record.id = record_identity(frame, role, response.id);
    record.enabled = !area_disabled();
    record.focusable = record.enabled && reachable_by_keyboard(role);
    find_area(frame, record);
    ImRect view = drawing_area();
    if (const ImGuiWindow* window = GImGui->CurrentWindow) {
        view.ClipWithFull(window->ClipRect);
        record.window = window->ID;
        record.clip_min = window->ClipRect.Min;
        record.clip_max = window->ClipRect.Max;
    }
    const ImRect seen = clipped(ImRect(response.min, response.max), view);
    record.visible_min = seen.Min;
    record.visible_max = seen.Max;
    frame.records.push_back(std::move(record));
}

std::span<const AccessRecord> access_records() { return access_frame().records; }

void mark_access_area(AccessArea area, bool covers_window) {
    const ImGuiWindow* window = GImGui->CurrentWindow;
    if (window == nullptr || window->RootWindow == nullptr) return;
    Mark& mark = mark_of(access_frame(), window->RootWindow->ID);
    mark.area = area;
    mark.covers_window = mark.covers_window || covers_window;
}

void mark_access_backdrop() {
    const ImGuiWindow* window = GImGui->CurrentWindow;
    if (window == nullptr || window->RootWindow == nullptr) return;
    mark_of(access_frame(), window->RootWindow->ID).backdrop = true;
}

ImGuiID place_id(std::string_view kind) {
    if (kind.empty()) kind = "place";
    const ImGuiWindow* window = GImGui->CurrentWindow;
    const ImGuiID scope = window != nullptr && !window->IDStack.empty() ? window->IDStack.back() : 0;
    const ImGuiID key = ImHashStr(kind.data(), kind.size(), scope);
    const int place = access_frame().places[key]++;
    const ImGuiID id = ImHashData(&place, sizeof place, key);
    return id != 0 ? id : key + 1;
}

void report_text_field(std::string_view label, const Response& response, std::string_view value) {
    report_access(AccessRole::TextField, label, response);
    access_frame().records.back().value = std::string(value);
}

void report_progress(std::string_view label, const Response& response, std::optional<float> share) {
    report_access(AccessRole::ProgressIndicator, label, response);
    if (share) access_frame().records.back().progress = std::clamp(*share, 0.0f, 1.0f);
}

void mark_last_text_as_control_label() {
    std::vector<AccessRecord>& records = access_frame().records;
    if (!records.empty() && records.back().role == AccessRole::Label) records.back().names_control = true;
}

Response toolkit_item_response() {
    const ImGuiID id = GImGui->LastItemData.ID;
    return Response{ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), false, false, has_keyboard_focus(id), id};
}

bool begin_reported_combo(const char* id_label, std::string_view caption, std::string_view preview,
                          ImGuiComboFlags flags) {
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImGuiID id = window->GetID(id_label);
    const ImGuiID popup = combo_popup_id(id);
    // A client's request acts before the box is drawn, as its click would in
    // the toolkit's own handling of the box.
    const std::optional<Request> request = take_request(id, [](platform::AccessAction action) {
        return action == platform::AccessAction::Expand || action == platform::AccessAction::Collapse ||
               action == platform::AccessAction::Invoke;
    });
    if (request) {
        const bool open = ImGui::IsPopupOpen(popup, ImGuiPopupFlags_None);
        const bool want_open = request->action == platform::AccessAction::Invoke ? !open
                                                                                  : request->action == platform::AccessAction::Expand;
        if (want_open && !open) ImGui::OpenPopupEx(popup, ImGuiPopupFlags_None);
        if (!want_open && open)
            for (int level = 0; level < g.OpenPopupStack.Size; ++level)
                if (g.OpenPopupStack[level].PopupId == popup) {
                    ImGui::ClosePopupToLevel(level, /*restore_focus_to_window_under_popup=*/true);
                    break;
                }
    }
    // Reported before the toolkit begins the list: an open box's list is the
    // current window after.
    const ImVec2 min = window->DC.CursorPos;
    const ImVec2 max(min.x + ImGui::CalcItemWidth(), min.y + ImGui::GetFrameHeight());
    const std::string text(preview);
    report_access(AccessRole::ComboBox, caption, Response{min, max, false, false, has_keyboard_focus(id), id});
    std::vector<AccessRecord>& records = access_frame().records;
    const std::size_t index = records.size() - 1;
    records[index].value = text;
    const bool open = ImGui::BeginCombo(id_label, text.c_str(), flags);
    // The box drawn in a frame opens or closes its list in that frame.
    records[index].expanded = open;
    return open;
}

void queue_access_invocations(std::span<const std::uint64_t> ids) {
    std::vector<Request>& pending = requests().pending;
    for (const std::uint64_t id : ids)
        if (id != 0 && id <= 0xffffffffu) pending.push_back({static_cast<ImGuiID>(id)});
}

void queue_access_invocations(std::span<const platform::AccessInvocation> requests_in) {
    std::vector<Request>& pending = requests().pending;
    for (const platform::AccessInvocation& request : requests_in)
        if (request.id != 0 && request.id <= 0xffffffffu)
            pending.push_back({static_cast<ImGuiID>(request.id), request.action, request.text});
}

bool take_access_invocation(ImGuiID id) {
    return take_request(id, [](platform::AccessAction action) { return action == platform::AccessAction::Invoke; })
        .has_value();
}

bool take_access_text(ImGuiID id, std::string& text, std::size_t limit) {
    std::optional<Request> request =
        take_request(id, [](platform::AccessAction action) { return action == platform::AccessAction::SetValue; });
    if (!request) return false;
    // A field being edited shows the toolkit's own copy of its text and would
    // write that back over the new one: it is let go as the next frame starts,
    // the keyboard staying on it, and the text goes in then.
    if (GImGui->ActiveId == id) {
        install_keyboard_frame();  // which lets the field go
        stop_editing(id);
        requests().pending.push_back(std::move(*request));
        return false;
    }
    text = typed_text(request->text, limit);
    return true;
}

}  // namespace marovela::ui
