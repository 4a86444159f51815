// Accessibility records, the areas they lie in, and invocations by identity.
#include "ui/kit/access.hpp"

#include "ui/kit/context_state.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/repaint.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace marovela::ui {
namespace {

struct AccessFrame {
    int frame = -1;
    std::vector<AccessRecord> records;
    std::unordered_set<ImGuiID> ids;
    std::vector<std::pair<ImGuiID, AccessArea>> marked;  // root window, area
};

AccessFrame& access_frame() {
    AccessFrame& state = context_state<AccessFrame>();
    if (state.frame != ImGui::GetFrameCount()) {
        state.frame = ImGui::GetFrameCount();
        state.records.clear();
        state.ids.clear();
        state.marked.clear();
    }
    return state;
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
// made from its role and label in the current ID scope; a second record with
// the same identity in the frame takes the next free one after it, so that the
// same controls in the same order keep theirs from frame to frame.
ImGuiID record_identity(AccessFrame& frame, AccessRole role, std::string_view label, ImGuiID own) {
    ImGuiID id = own;
    if (id == 0) {
        const std::string kind = "access-" + std::to_string(static_cast<int>(role));
        id = widget_id(kind, label);
    }
    for (int seen = 1; id == 0 || frame.ids.contains(id); ++seen) id = ImHashData(&seen, sizeof seen, id);
    frame.ids.insert(id);
    return id;
}

void find_area(const AccessFrame& frame, AccessRecord& record) {
    const ImGuiWindow* root = GImGui->CurrentWindow != nullptr ? GImGui->CurrentWindow->RootWindow : nullptr;
    if (root == nullptr) return;
    record.area_window = root->ID;
    if ((root->Flags & ImGuiWindowFlags_Modal) != 0) {
        record.area = AccessArea::Dialog;
        return;
    }
    if ((root->Flags & ImGuiWindowFlags_Popup) != 0) {
        record.area = AccessArea::Menu;
        return;
    }
    const auto marked = std::find_if(frame.marked.begin(), frame.marked.end(),
                                     [&](const auto& mark) { return mark.first == root->ID; });
    if (marked != frame.marked.end()) record.area = marked->second;
}

// The invocations that came for the next frame, and those of this frame. A
// hook moves them along as every frame starts, so that one the frame's
// controls did not take is gone with it.
struct Invocations {
    bool installed = false;
    std::vector<ImGuiID> pending;
    std::vector<ImGuiID> current;
};

void start_frame_invocations(ImGuiContext*, ImGuiContextHook* hook) {
    auto* invocations = static_cast<Invocations*>(hook->UserData);
    invocations->current = std::exchange(invocations->pending, {});
}

}  // namespace

void report_access(AccessRole role, std::string_view label, const Response& response, std::optional<bool> selected) {
    // Every drawn text reports itself here, so here is where characters the
    // fonts lack are noticed.
    want_characters(label);
    AccessFrame& frame = access_frame();
    AccessRecord record{role, std::string(label), response.min, response.max, selected, response.focused};
    record.id = record_identity(frame, role, label, response.id);
    record.enabled = !area_disabled();
    record.focusable = record.enabled && reachable_by_keyboard(role);
    find_area(frame, record);
    frame.records.push_back(std::move(record));
}

std::span<const AccessRecord> access_records() { return access_frame().records; }

void mark_access_area(AccessArea area) {
    const ImGuiWindow* window = GImGui->CurrentWindow;
    if (window == nullptr || window->RootWindow == nullptr) return;
    access_frame().marked.emplace_back(window->RootWindow->ID, area);
}

void report_text_field(std::string_view label, const Response& response, std::string_view value) {
    report_access(AccessRole::TextField, label, response);
    access_frame().records.back().value = std::string(value);
}

void report_progress(std::string_view label, const Response& response, std::optional<float> share) {
    report_access(AccessRole::ProgressIndicator, label, response);
    if (share) access_frame().records.back().progress = std::clamp(*share, 0.0f, 1.0f);
}

Response toolkit_item_response() {
    const ImGuiID id = GImGui->LastItemData.ID;
    return Response{ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), false, false, has_keyboard_focus(id), id};
}

void queue_access_invocations(std::span<const std::uint64_t> ids) {
    Invocations& invocations = context_state<Invocations>();
    if (!invocations.installed) {
        invocations.installed = true;
        ImGuiContextHook hook;
        hook.Type = ImGuiContextHookType_NewFramePre;
        hook.Callback = start_frame_invocations;
        hook.UserData = &invocations;
        ImGui::AddContextHook(GImGui, &hook);
    }
    for (const std::uint64_t id : ids)
        if (id != 0 && id <= 0xffffffffu) invocations.pending.push_back(static_cast<ImGuiID>(id));
}

void queue_access_invocations(std::span<const platform::AccessInvocation> requests) {
    std::vector<std::uint64_t> ids;
    for (const platform::AccessInvocation& request : requests)
        if (request.action == platform::AccessAction::Invoke) ids.push_back(request.id);
    queue_access_invocations(std::span<const std::uint64_t>(ids));
}

bool take_access_invocation(ImGuiID id) {
    std::vector<ImGuiID>& current = context_state<Invocations>().current;
    const auto found = std::find(current.begin(), current.end(), id);
    if (id == 0 || found == current.end()) return false;
    current.erase(found);
    if (area_disabled()) return false;
    // A click reaches nothing behind an open dialog; the toolkit asks the same
    // of the window under the pointer.
    const ImGuiWindow* window = GImGui->CurrentWindow;
    ImGuiWindow* modal = ImGui::GetTopMostPopupModal();
    if (modal != nullptr && window != nullptr && !ImGui::IsWindowWithinBeginStackOf(window->RootWindow, modal))
        return false;
    request_frame_at_once();
    return true;
}

}  // namespace marovela::ui
