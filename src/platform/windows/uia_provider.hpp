// The window's UI Automation provider: what screen readers and other clients of
// the system's accessibility interface are told of the last drawn frame.
//
// The root provider is the window itself (IRawElementProviderSimple, -Fragment
// and -FragmentRoot, its host provider the system's for the window handle); its
// children are the window's areas, theirs the controls, as the AccessTree walks
// them. The system calls providers on threads of its own: they read the AccessHub's
// current tree and never the toolkit, and what a client invokes is queued for the
// UI thread, which the queue wakes. Every provider answers
// UIA_E_ELEMENTNOTAVAILABLE once its control is no longer shown, and all of them
// once the window is gone.
//
// uiautomationcore.dll is loaded at run time (mingw-w64 has no import library for
// it); where it or one of its calls is missing, the window answers no client and
// raises no event, and nothing else changes.
#pragma once

#include "platform/access_tree.hpp"
#include "platform/windows/uia_definitions.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace marovela::platform::windows {

// The calls of uiautomationcore.dll the provider makes; null where missing.
struct UiaLibrary {
    LRESULT(WINAPI* return_raw_element_provider)(HWND, WPARAM, LPARAM, IRawElementProviderSimple*) = nullptr;
    HRESULT(WINAPI* host_provider_from_hwnd)(HWND, IRawElementProviderSimple**) = nullptr;
    HRESULT(WINAPI* raise_automation_event)(IRawElementProviderSimple*, EVENTID) = nullptr;
    HRESULT(WINAPI* raise_structure_changed_event)(IRawElementProviderSimple*, uia::StructureChangeType, int*,
                                                   int) = nullptr;
    HRESULT(WINAPI* raise_property_changed_event)(IRawElementProviderSimple*, PROPERTYID, VARIANT, VARIANT) = nullptr;
    BOOL(WINAPI* clients_are_listening)() = nullptr;
    HRESULT(WINAPI* disconnect_provider)(IRawElementProviderSimple*) = nullptr;
};

// The library, loaded on the first call (from any thread) and kept for the process.
const UiaLibrary& uia_library();

// How the provider tells clients what changed, and the system that a provider is
// gone. The system's calls by default; a test puts its own in to see what would
// be raised or let go.
struct UiaEventCalls {
    std::function<bool()> clients_listening;
    std::function<void(IRawElementProviderSimple*, EVENTID)> raise_event;
    std::function<void(IRawElementProviderSimple*, uia::StructureChangeType)> raise_structure_changed;
    std::function<void(IRawElementProviderSimple*, PROPERTYID, const VARIANT& old_value, const VARIANT& new_value)>
        raise_property_changed;
    // Called for each of a window's providers (its areas' and controls' that
    // clients may hold, then its root) when the window ends.
    std::function<void(IRawElementProviderSimple*)> disconnect;
};
UiaEventCalls system_uia_event_calls();

namespace detail {
class AccessRoot;
}

// The provider of one window, made on the window's thread once the window exists.
class AccessProvider {
public:
    // `wake` makes the window's wait return (called on the invoking client's thread).
    AccessProvider(HWND window, std::function<void()> wake, UiaEventCalls events = system_uia_event_calls(),
                   const Clock& clock = system_clock());
    // Ends the window's providers, as `window_ending` does.
    ~AccessProvider();
    AccessProvider(const AccessProvider&) = delete;
    AccessProvider& operator=(const AccessProvider&) = delete;

    // UI thread: the last drawn frame, after which clients that listen hear of a
    // focus move, a dialog, sheet or menu that opened or closed, and, a few
    // times a second at most, a progress indicator's new label or share.
    void publish(AccessSnapshot snapshot);
    // UI thread: what clients asked of controls since the last call, in order.
    std::vector<AccessInvocation> take_invocations();

    // The window procedure's answer to WM_GETOBJECT: the root provider's key for
    // a UI Automation client, none for any other object asked (the default
    // window procedure answers those).
    std::optional<LRESULT> answer_get_object(WPARAM wparam, LPARAM lparam);
    // The window is being destroyed: the system lets go of this window's providers
    // (never another window's) and every one of them goes dark. Once; later calls
    // do nothing.
    void window_ending();

    // The root provider (not counted: AddRef to keep it).
    IRawElementProviderSimple* root() const;

private:
    detail::AccessRoot* m_root = nullptr;
    bool m_ended = false;
};

// The root provider that the window `window` answers clients with, counted (the
// caller releases it); null when the window has none. For tests, which can't
// reach it through the system's clients under wine.
IRawElementProviderSimple* access_root_of(HWND window);

}  // namespace marovela::platform::windows
