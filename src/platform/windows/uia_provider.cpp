// The window's UI Automation provider: the root, the fragments of its areas and
// controls, their properties and patterns, and the events raised after a frame.
#include "platform/windows/uia_provider.hpp"

#include "platform/windows/wide_text.hpp"

#include <oleauto.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace marovela::platform::windows {
namespace {

template <typename Function>
Function load(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Set once a client asked a window for its provider: until then no client can
// listen to this process's providers, and the library needn't be loaded to ask.
std::atomic<bool> g_client_asked{false};

// The windows' roots, for access_root_of.
struct Roots {
    std::mutex mutex;
    std::unordered_map<HWND, detail::AccessRoot*> by_window;
};
Roots& roots() {
    static Roots instance;
    return instance;
}

VARIANT variant_bool(bool value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

VARIANT variant_int(int value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT variant_double(double value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = value;
    return v;
}

// Text that isn't well-formed UTF-8 is shown as nothing rather than garbled.
BSTR bstr(std::string_view utf8) {
    const std::wstring wide = to_wide(utf8).value_or(std::wstring());
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

VARIANT variant_text(std::string_view utf8) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = bstr(utf8);
    return v;
}

// A progress indicator's share as its value: a percentage.
double percent(double share) { return share * 100.0; }

CONTROLTYPEID control_type(AccessControl control) {
    switch (control) {
    case AccessControl::Text: return uia::kTextControl;
    case AccessControl::Hyperlink: return uia::kHyperlinkControl;
    case AccessControl::Button: return uia::kButtonControl;
    case AccessControl::ProgressBar: return uia::kProgressBarControl;
    case AccessControl::Image: return uia::kImageControl;
    case AccessControl::CheckBox: return uia::kCheckBoxControl;
    case AccessControl::ComboBox: return uia::kComboBoxControl;
    case AccessControl::Edit: return uia::kEditControl;
    case AccessControl::ListItem: return uia::kListItemControl;
    }
    return uia::kTextControl;
}

CONTROLTYPEID area_type(AccessAreaKind kind) {
    switch (kind) {
    case AccessAreaKind::Dialog: case AccessAreaKind::Sheet: return uia::kWindowControl;
    case AccessAreaKind::Menu: return uia::kMenuControl;
    case AccessAreaKind::TopBar: case AccessAreaKind::Main: case AccessAreaKind::StatusBar: return uia::kPaneControl;
    }
    return uia::kPaneControl;
}

bool supports(const AccessElement& e, PATTERNID pattern) {
    switch (pattern) {
    case uia::kInvokePattern: return e.control == AccessControl::Button || e.control == AccessControl::Hyperlink;
    case uia::kTogglePattern: return e.control == AccessControl::CheckBox;
    // A list entry is always one of a choice; a segment or button only when it says whether it is chosen.
    case uia::kSelectionItemPattern: return e.selected.has_value() || e.control == AccessControl::ListItem;
    case uia::kValuePattern: return e.control == AccessControl::Edit || e.control == AccessControl::ComboBox;
    case uia::kRangeValuePattern: return e.control == AccessControl::ProgressBar && e.range.has_value();
    case uia::kExpandCollapsePattern: return e.control == AccessControl::ComboBox;
    default: return false;
    }
}

std::optional<AccessDirection> direction_of(NavigateDirection direction) {
    switch (direction) {
    case NavigateDirection_Parent: return AccessDirection::Parent;
    case NavigateDirection_NextSibling: return AccessDirection::NextSibling;
    case NavigateDirection_PreviousSibling: return AccessDirection::PreviousSibling;
    case NavigateDirection_FirstChild: return AccessDirection::FirstChild;
    case NavigateDirection_LastChild: return AccessDirection::LastChild;
    }
    return std::nullopt;
}

std::optional<POINT> client_origin(HWND window) {
    POINT origin{0, 0};
    if (!IsWindow(window) || !ClientToScreen(window, &origin))
        return std::nullopt;
    return origin;
}

}  // namespace

namespace detail {

// A COM object of the given interfaces, counted from one at its making and
// deleted at its last release, on whatever thread that comes. Not file-local:
// the providers below, which derive from it, are declared in the header.
template <typename... Interfaces>
class Counted : public Interfaces... {
public:
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    // Counts one more reference unless the last was already let go (the object is
    // then being deleted): for a list that holds its members uncounted.
    bool add_ref_while_alive() {
        ULONG held = m_references.load();
        while (held != 0)
            if (m_references.compare_exchange_weak(held, held + 1))
                return true;
        return false;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;

private:
    std::atomic<ULONG> m_references{1};
};

class AccessFragment;

// The window's root provider. Its window and hub are set once; the event calls
// belong to the UI thread.
class AccessRoot final
    : public Counted<IRawElementProviderSimple, IRawElementProviderFragment, IRawElementProviderFragmentRoot> {
public:
    AccessRoot(HWND window, std::shared_ptr<AccessHub> hub, UiaEventCalls events)
        : m_window(window), m_hub(std::move(hub)), m_events(std::move(events)) {}

    HWND window() const { return m_window; }
    AccessHub& hub() const { return *m_hub; }
    const UiaEventCalls& events() const { return m_events; }
    IRawElementProviderSimple* simple() { return this; }

    // The provider of `node`, counted; the root itself for the window.
    IRawElementProviderFragment* fragment(AccessNode node);

    // The fragments made for this window that clients may still hold: each one
    // enlists at its making and leaves at its deletion.
    void enlist(AccessFragment* fragment) {
        const std::scoped_lock lock(m_fragments_mutex);
        m_fragments.push_back(fragment);
    }
    void delist(AccessFragment* fragment) {
        const std::scoped_lock lock(m_fragments_mutex);
        std::erase(m_fragments, fragment);
    }
    // The live fragments, each counted for the caller to release.
    std::vector<IRawElementProviderSimple*> live_fragments();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr)
            return E_POINTER;
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IRawElementProviderSimple)))
            *out = static_cast<IRawElementProviderSimple*>(this);
        else if (IsEqualIID(iid, __uuidof(IRawElementProviderFragment)))
            *out = static_cast<IRawElementProviderFragment*>(this);
        else if (IsEqualIID(iid, __uuidof(IRawElementProviderFragmentRoot)))
            *out = static_cast<IRawElementProviderFragmentRoot*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // IRawElementProviderSimple: the host provider answers for the window itself
    // (its name, type and place), so the root adds nothing to it.
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
        if (options == nullptr)
            return E_POINTER;
        *options = ProviderOptions_ServerSideProvider;
        return gone() ? uia::kElementNotAvailable : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID, IUnknown** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return gone() ? uia::kElementNotAvailable : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID, VARIANT* out) override {
        if (out == nullptr)
            return E_POINTER;
        VariantInit(out);
        return gone() ? uia::kElementNotAvailable : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (gone())
            return uia::kElementNotAvailable;
        if (auto host = uia_library().host_provider_from_hwnd)
            return host(m_window, out);
        return S_OK;
    }

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (gone())
            return uia::kElementNotAvailable;
        const auto tree = m_hub->current();
        const auto step = direction_of(direction);
        if (!tree || !step)
            return step ? S_OK : E_INVALIDARG;
        if (const auto node = tree->navigate(AccessNode{}, *step))
            *out = fragment(*node);
        return S_OK;
    }
    // A root hosted in a window takes its runtime id and rectangle from the host.
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return gone() ? uia::kElementNotAvailable : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = UiaRect{};
        return gone() ? uia::kElementNotAvailable : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return gone() ? uia::kElementNotAvailable : S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetFocus() override { return gone() ? uia::kElementNotAvailable : S_OK; }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (gone())
            return uia::kElementNotAvailable;
        AddRef();
        *out = this;
        return S_OK;
    }

    // IRawElementProviderFragmentRoot: a point outside every area and control, and
    // the focus outside every control, are the window's own.
    HRESULT STDMETHODCALLTYPE ElementProviderFromPoint(double x, double y, IRawElementProviderFragment** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        const auto tree = m_hub->current();
        const auto origin = client_origin(m_window);
        if (gone() || !origin)
            return uia::kElementNotAvailable;
        if (!tree)
            return S_OK;
        if (const auto node = tree->control_at(static_cast<float>(x - origin->x), static_cast<float>(y - origin->y)))
            *out = fragment(*node);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFocus(IRawElementProviderFragment** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (gone())
            return uia::kElementNotAvailable;
        const auto tree = m_hub->current();
        if (!tree)
            return S_OK;
        if (const auto id = tree->focused())
            *out = fragment({AccessNodeKind::Control, *id});
        return S_OK;
    }

private:
    ~AccessRoot() override = default;
    bool gone() const { return m_hub->is_closed(); }

    const HWND m_window;
    const std::shared_ptr<AccessHub> m_hub;
    const UiaEventCalls m_events;
    std::mutex m_fragments_mutex;  // guards the list below, never held across a call out
    std::vector<AccessFragment*> m_fragments;
};

// The provider of one area or control. It holds only the node's id and answers
// from the tree current at each call, so that it follows its control from frame
// to frame and goes dark once the control is no longer shown.
class AccessFragment final
    : public Counted<IRawElementProviderSimple, IRawElementProviderFragment, uia::IInvokeProvider,
                     uia::IToggleProvider, uia::ISelectionItemProvider, uia::IValueProvider,
                     uia::IRangeValueProvider, uia::IExpandCollapseProvider> {
public:
    AccessFragment(AccessRoot* root, AccessNode node) : m_root(root), m_node(node) {
        m_root->AddRef();
        m_root->enlist(this);
    }

    // IUnknown: a pattern's interface only while the control offers the pattern.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, __uuidof(IUnknown)) || IsEqualIID(iid, __uuidof(IRawElementProviderSimple)))
            *out = static_cast<IRawElementProviderSimple*>(this);
        else if (IsEqualIID(iid, __uuidof(IRawElementProviderFragment)))
            *out = static_cast<IRawElementProviderFragment*>(this);
        else if (const auto pattern = pattern_of(iid); pattern && offers(*pattern))
            *out = pattern_interface(*pattern);
        if (*out == nullptr)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // IRawElementProviderSimple
    HRESULT STDMETHODCALLTYPE get_ProviderOptions(ProviderOptions* options) override {
        if (options == nullptr)
            return E_POINTER;
        *options = ProviderOptions_ServerSideProvider;
        return answer([](const AccessTree&) { return S_OK; });
    }
    HRESULT STDMETHODCALLTYPE GetPatternProvider(PATTERNID pattern, IUnknown** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return answer([&](const AccessTree& tree) {
            const AccessElement* e = element(tree);
            if (e != nullptr && supports(*e, pattern)) {
                *out = pattern_interface(pattern);
                AddRef();
            }
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetPropertyValue(PROPERTYID property, VARIANT* out) override {
        if (out == nullptr)
            return E_POINTER;
        VariantInit(out);
        return answer([&](const AccessTree& tree) {
            if (const AccessElement* e = element(tree))
                *out = control_property(*e, property);
            else
                *out = area_property(*tree.area(m_node.id), property);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_HostRawElementProvider(IRawElementProviderSimple** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return answer([](const AccessTree&) { return S_OK; });
    }

    // IRawElementProviderFragment
    HRESULT STDMETHODCALLTYPE Navigate(NavigateDirection direction, IRawElementProviderFragment** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        const auto step = direction_of(direction);
        if (!step)
            return E_INVALIDARG;
        return answer([&](const AccessTree& tree) {
            if (const auto node = tree.navigate(m_node, *step))
                *out = m_root->fragment(*node);
            return S_OK;
        });
    }
    // [append marker, kind, id's high half, id's low half]: the same for the same
    // control in every frame, and never an area's for a control's.
    HRESULT STDMETHODCALLTYPE GetRuntimeId(SAFEARRAY** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return answer([&](const AccessTree&) -> HRESULT {
            const int parts[] = {uia::kAppendRuntimeId, m_node.kind == AccessNodeKind::Area ? 1 : 2,
                                 static_cast<int>(static_cast<std::uint32_t>(m_node.id >> 32)),
                                 static_cast<int>(static_cast<std::uint32_t>(m_node.id))};
            SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 4);
            if (array == nullptr)
                return E_OUTOFMEMORY;
            for (LONG i = 0; i < 4; ++i)
                SafeArrayPutElement(array, &i, const_cast<int*>(&parts[i]));
            *out = array;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_BoundingRectangle(UiaRect* out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = UiaRect{};
        return answer([&](const AccessTree& tree) {
            const auto origin = client_origin(m_root->window());
            if (!origin)
                return uia::kElementNotAvailable;
            // What is seen of it: a control scrolled wholly out of view has an empty rectangle.
            const AccessElement* e = element(tree);
            const AccessRect r = e != nullptr ? e->visible : tree.area_bounds(m_node.id);
            if (!r.empty())
                *out = UiaRect{origin->x + r.left, origin->y + r.top, r.right - r.left, r.bottom - r.top};
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE GetEmbeddedFragmentRoots(SAFEARRAY** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return answer([](const AccessTree&) { return S_OK; });
    }
    // The toolkit's focus moves by keys and clicks only; a client can't place it.
    HRESULT STDMETHODCALLTYPE SetFocus() override {
        return answer([](const AccessTree&) { return uia::kNotSupported; });
    }
    HRESULT STDMETHODCALLTYPE get_FragmentRoot(IRawElementProviderFragmentRoot** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return answer([&](const AccessTree&) {
            m_root->AddRef();
            *out = m_root;
            return S_OK;
        });
    }

    // IInvokeProvider, IToggleProvider and ISelectionItemProvider: each queues a
    // click for the UI thread's next pass and returns at once.
    HRESULT STDMETHODCALLTYPE Invoke() override { return queue(uia::kInvokePattern, {.action = AccessAction::Invoke}); }
    HRESULT STDMETHODCALLTYPE Toggle() override { return queue(uia::kTogglePattern, {.action = AccessAction::Invoke}); }
    HRESULT STDMETHODCALLTYPE get_ToggleState(uia::ToggleState* out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = uia::ToggleState::Off;
        return read(uia::kTogglePattern, [&](const AccessElement& e) {
            *out = e.toggled.value_or(false) ? uia::ToggleState::On : uia::ToggleState::Off;
        });
    }
    HRESULT STDMETHODCALLTYPE Select() override { return select(); }
    HRESULT STDMETHODCALLTYPE AddToSelection() override { return select(); }
    HRESULT STDMETHODCALLTYPE RemoveFromSelection() override {
        const HRESULT shown = read(uia::kSelectionItemPattern, [](const AccessElement&) {});
        return FAILED(shown) ? shown : uia::kInvalidOperation;
    }
    HRESULT STDMETHODCALLTYPE get_IsSelected(BOOL* out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = FALSE;
        return read(uia::kSelectionItemPattern, [&](const AccessElement& e) { *out = e.selected.value_or(false); });
    }
    HRESULT STDMETHODCALLTYPE get_SelectionContainer(IRawElementProviderSimple** out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return read(uia::kSelectionItemPattern, [](const AccessElement&) {});
    }

    // IValueProvider: a text field takes a client's text as typing would, in the
    // UI thread's next pass; a drop-down tells its current choice, which only its
    // list changes.
    HRESULT STDMETHODCALLTYPE SetValue(LPCWSTR value) override {
        if (value == nullptr)
            return E_POINTER;
        const std::optional<std::string> text = to_utf8(value);
        return answer([&](const AccessTree& tree) -> HRESULT {
            const AccessElement* e = element(tree);
            if (e == nullptr || !supports(*e, uia::kValuePattern))
                return uia::kElementNotAvailable;
            if (is_read_only(*e))
                return uia::kInvalidOperation;
            if (!takes_clicks(*e))
                return uia::kElementNotEnabled;
            if (!text)
                return E_INVALIDARG;  // half of a surrogate pair: no text a field could hold
            return m_root->hub().request({.id = e->id, .action = AccessAction::SetValue, .text = *text})
                       ? S_OK
                       : uia::kElementNotAvailable;
        });
    }
    HRESULT STDMETHODCALLTYPE get_Value(BSTR* out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        return read(uia::kValuePattern, [&](const AccessElement& e) { *out = bstr(e.value.value_or("")); });
    }
    // Shared by the Value and the RangeValue pattern: only a text field is written to.
    HRESULT STDMETHODCALLTYPE get_IsReadOnly(BOOL* out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = TRUE;
        return answer([&](const AccessTree& tree) -> HRESULT {
            const AccessElement* e = element(tree);
            if (e == nullptr || !(supports(*e, uia::kValuePattern) || supports(*e, uia::kRangeValuePattern)))
                return uia::kElementNotAvailable;
            *out = is_read_only(*e) ? TRUE : FALSE;
            return S_OK;
        });
    }

    // IExpandCollapseProvider: a drop-down's list opens and closes in the UI
    // thread's next pass, as its click would; asking for the state it is in asks nothing.
    HRESULT STDMETHODCALLTYPE Expand() override {
        return queue(uia::kExpandCollapsePattern, {.action = AccessAction::Expand},
                     [](const AccessElement& e) { return e.expanded.value_or(false); });
    }
    HRESULT STDMETHODCALLTYPE Collapse() override {
        return queue(uia::kExpandCollapsePattern, {.action = AccessAction::Collapse},
                     [](const AccessElement& e) { return !e.expanded.value_or(false); });
    }
    HRESULT STDMETHODCALLTYPE get_ExpandCollapseState(uia::ExpandCollapseState* out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = uia::ExpandCollapseState::Collapsed;
        return read(uia::kExpandCollapsePattern, [&](const AccessElement& e) { *out = expand_collapse_state(e); });
    }
    HRESULT STDMETHODCALLTYPE SetValue(double) override { return uia::kInvalidOperation; }
    HRESULT STDMETHODCALLTYPE get_Value(double* out) override {
        if (out == nullptr)
            return E_POINTER;
        *out = 0;
        return read(uia::kRangeValuePattern, [&](const AccessElement& e) { *out = percent(e.range.value_or(0)); });
    }
    HRESULT STDMETHODCALLTYPE get_Maximum(double* out) override { return range_constant(out, 100); }
    HRESULT STDMETHODCALLTYPE get_Minimum(double* out) override { return range_constant(out, 0); }
    HRESULT STDMETHODCALLTYPE get_LargeChange(double* out) override { return range_constant(out, 0); }
    HRESULT STDMETHODCALLTYPE get_SmallChange(double* out) override { return range_constant(out, 0); }

private:
    ~AccessFragment() override {
        m_root->delist(this);
        m_root->Release();
    }

    // Runs `respond` on the current tree, or answers that the node is gone.
    template <typename Respond>
    HRESULT answer(Respond&& respond) const {
        const auto tree = m_root->hub().current();
        if (!tree || !tree->contains(m_node))
            return uia::kElementNotAvailable;
        return respond(*tree);
    }

    // Runs `read_element` on the control if it still offers `pattern`.
    template <typename Read>
    HRESULT read(PATTERNID pattern, Read&& read_element) const {
        return answer([&](const AccessTree& tree) -> HRESULT {
            const AccessElement* e = element(tree);
            if (e == nullptr || !supports(*e, pattern))
                return uia::kElementNotAvailable;
            read_element(*e);
            return S_OK;
        });
    }

    HRESULT range_constant(double* out, double value) const {
        if (out == nullptr)
            return E_POINTER;
        *out = value;
        return read(uia::kRangeValuePattern, [](const AccessElement&) {});
    }

    // A disabled control takes no click, nor does one that something drawn over
    // it (a dialog, the details sheet, the lightbox, a menu's backdrop) keeps a
    // click from: a client is refused at once rather than acting behind it.
    static bool takes_clicks(const AccessElement& e) { return e.enabled && !e.covered; }
    static bool is_read_only(const AccessElement& e) { return e.control != AccessControl::Edit; }
    static uia::ExpandCollapseState expand_collapse_state(const AccessElement& e) {
        return e.expanded.value_or(false) ? uia::ExpandCollapseState::Expanded : uia::ExpandCollapseState::Collapsed;
    }

    // Queues `request` of the control for the UI thread's next pass, unless the
    // control already is as asked (`done`), which needs nothing queued.
    template <typename Done = bool (*)(const AccessElement&)>
    HRESULT queue(PATTERNID pattern, AccessInvocation request,
                  Done done = [](const AccessElement&) { return false; }) const {
        return answer([&](const AccessTree& tree) -> HRESULT {
            const AccessElement* e = element(tree);
            if (e == nullptr || !supports(*e, pattern))
                return uia::kElementNotAvailable;
            if (!takes_clicks(*e))
                return uia::kElementNotEnabled;
            if (done(*e))
                return S_OK;
            request.id = e->id;
            return m_root->hub().request(std::move(request)) ? S_OK : uia::kElementNotAvailable;
        });
    }
    // The selectable segments and entries belong to groups of one choice: a
    // selected one stays selected until another is chosen.
    HRESULT select() const {
        return queue(uia::kSelectionItemPattern, {.action = AccessAction::Invoke},
                     [](const AccessElement& e) { return e.selected.value_or(false); });
    }

    const AccessElement* element(const AccessTree& tree) const {
        return m_node.kind == AccessNodeKind::Control ? tree.element(m_node.id) : nullptr;
    }

    bool offers(PATTERNID pattern) const {
        const auto tree = m_root->hub().current();
        const AccessElement* e = tree ? element(*tree) : nullptr;
        return e != nullptr && supports(*e, pattern);
    }

    static std::optional<PATTERNID> pattern_of(REFIID iid) {
        if (IsEqualIID(iid, uia::kIidInvokeProvider))
            return uia::kInvokePattern;
        if (IsEqualIID(iid, uia::kIidToggleProvider))
            return uia::kTogglePattern;
        if (IsEqualIID(iid, uia::kIidSelectionItemProvider))
            return uia::kSelectionItemPattern;
        if (IsEqualIID(iid, uia::kIidValueProvider))
            return uia::kValuePattern;
        if (IsEqualIID(iid, uia::kIidRangeValueProvider))
            return uia::kRangeValuePattern;
        if (IsEqualIID(iid, uia::kIidExpandCollapseProvider))
            return uia::kExpandCollapsePattern;
        return std::nullopt;
    }

    IUnknown* pattern_interface(PATTERNID pattern) {
        switch (pattern) {
        case uia::kInvokePattern: return static_cast<uia::IInvokeProvider*>(this);
        case uia::kTogglePattern: return static_cast<uia::IToggleProvider*>(this);
        case uia::kSelectionItemPattern: return static_cast<uia::ISelectionItemProvider*>(this);
        case uia::kValuePattern: return static_cast<uia::IValueProvider*>(this);
        case uia::kRangeValuePattern: return static_cast<uia::IRangeValueProvider*>(this);
        case uia::kExpandCollapsePattern: return static_cast<uia::IExpandCollapseProvider*>(this);
        default: return nullptr;
        }
    }

    static VARIANT control_property(const AccessElement& e, PROPERTYID property) {
        switch (property) {
        case uia::kControlTypeProperty: return variant_int(control_type(e.control));
        case uia::kNameProperty: return variant_text(e.name);
        case uia::kAutomationIdProperty: return variant_text(std::to_string(e.id));
        case uia::kHasKeyboardFocusProperty: return variant_bool(e.focused);
        case uia::kIsKeyboardFocusableProperty: return variant_bool(e.focusable);
        case uia::kIsEnabledProperty: return variant_bool(e.enabled);
        case uia::kIsControlElementProperty: case uia::kIsContentElementProperty: return variant_bool(true);
        // Scrolled wholly out of view, it keeps its place in the tree but is not seen.
        case uia::kIsOffscreenProperty: return variant_bool(e.visible.empty());
        case uia::kToggleToggleStateProperty:
            if (supports(e, uia::kTogglePattern))
                return variant_int(static_cast<int>(e.toggled.value_or(false) ? uia::ToggleState::On
                                                                              : uia::ToggleState::Off));
            break;
        case uia::kSelectionItemIsSelectedProperty:
            if (supports(e, uia::kSelectionItemPattern))
                return variant_bool(e.selected.value_or(false));
            break;
        case uia::kValueValueProperty:
            if (supports(e, uia::kValuePattern))
                return variant_text(e.value.value_or(""));
            break;
        case uia::kValueIsReadOnlyProperty:
            if (supports(e, uia::kValuePattern))
                return variant_bool(is_read_only(e));
            break;
        case uia::kExpandCollapseStateProperty:
            if (supports(e, uia::kExpandCollapsePattern))
                return variant_int(static_cast<int>(expand_collapse_state(e)));
            break;
        case uia::kRangeValueValueProperty:
            if (supports(e, uia::kRangeValuePattern))
                return variant_double(percent(*e.range));
            break;
        default: break;
        }
        VARIANT empty;
        VariantInit(&empty);
        return empty;
    }

    static VARIANT area_property(const AccessArea& area, PROPERTYID property) {
        switch (property) {
        case uia::kControlTypeProperty: return variant_int(area_type(area.kind));
        case uia::kNameProperty: return variant_text(area.name);
        case uia::kAutomationIdProperty: return variant_text("area " + std::to_string(area.id));
        case uia::kHasKeyboardFocusProperty: case uia::kIsKeyboardFocusableProperty: return variant_bool(false);
        case uia::kIsEnabledProperty: case uia::kIsControlElementProperty: case uia::kIsContentElementProperty:
            return variant_bool(true);
        case uia::kIsOffscreenProperty: return variant_bool(false);  // an area in the tree is shown
        default: break;
        }
        VARIANT empty;
        VariantInit(&empty);
        return empty;
    }

    AccessRoot* const m_root;
    const AccessNode m_node;
};

IRawElementProviderFragment* AccessRoot::fragment(AccessNode node) {
    if (node.kind == AccessNodeKind::Window) {
        AddRef();
        return this;
    }
    return new AccessFragment(this, node);
}

std::vector<IRawElementProviderSimple*> AccessRoot::live_fragments() {
    std::vector<IRawElementProviderSimple*> live;
    const std::scoped_lock lock(m_fragments_mutex);
    for (AccessFragment* fragment : m_fragments)
        if (fragment->add_ref_while_alive())
            live.push_back(static_cast<IRawElementProviderSimple*>(fragment));
    return live;
}

}  // namespace detail

const UiaLibrary& uia_library() {
    static const UiaLibrary library = [] {
        UiaLibrary calls;
        HMODULE module = LoadLibraryW(L"uiautomationcore.dll");
        if (module == nullptr)
            return calls;
        calls.return_raw_element_provider =
            load<decltype(calls.return_raw_element_provider)>(module, "UiaReturnRawElementProvider");
        calls.host_provider_from_hwnd = load<decltype(calls.host_provider_from_hwnd)>(module, "UiaHostProviderFromHwnd");
        calls.raise_automation_event = load<decltype(calls.raise_automation_event)>(module, "UiaRaiseAutomationEvent");
        calls.raise_structure_changed_event =
            load<decltype(calls.raise_structure_changed_event)>(module, "UiaRaiseStructureChangedEvent");
        calls.raise_property_changed_event =
            load<decltype(calls.raise_property_changed_event)>(module, "UiaRaiseAutomationPropertyChangedEvent");
        calls.clients_are_listening = load<decltype(calls.clients_are_listening)>(module, "UiaClientsAreListening");
        calls.disconnect_provider = load<decltype(calls.disconnect_provider)>(module, "UiaDisconnectProvider");
        return calls;
    }();
    return library;
}

UiaEventCalls system_uia_event_calls() {
    UiaEventCalls calls;
    calls.clients_listening = [] {
        if (!g_client_asked)
            return false;
        const auto listening = uia_library().clients_are_listening;
        return listening != nullptr && listening() != FALSE;
    };
    calls.raise_event = [](IRawElementProviderSimple* provider, EVENTID event) {
        if (const auto raise = uia_library().raise_automation_event)
            raise(provider, event);
    };
    calls.raise_structure_changed = [](IRawElementProviderSimple* provider, uia::StructureChangeType change) {
        if (const auto raise = uia_library().raise_structure_changed_event)
            raise(provider, change, nullptr, 0);
    };
    calls.raise_property_changed = [](IRawElementProviderSimple* provider, PROPERTYID property,
                                      const VARIANT& old_value, const VARIANT& new_value) {
        if (const auto raise = uia_library().raise_property_changed_event)
            raise(provider, property, old_value, new_value);
    };
    calls.disconnect = [](IRawElementProviderSimple* provider) {
        // Only a process that gave a client a provider has anything for the system to let go.
        if (!g_client_asked)
            return;
        if (const auto disconnect = uia_library().disconnect_provider)
            disconnect(provider);
    };
    return calls;
}

AccessProvider::AccessProvider(HWND window, std::function<void()> wake, UiaEventCalls events, const Clock& clock)
    : m_root(new detail::AccessRoot(window, std::make_shared<AccessHub>(std::move(wake), clock), std::move(events))) {
    const std::scoped_lock lock(roots().mutex);
    roots().by_window[window] = m_root;
}

AccessProvider::~AccessProvider() {
    window_ending();
    m_root->Release();
}

void AccessProvider::publish(AccessSnapshot snapshot) {
    const AccessChanges changes = m_root->hub().publish(std::move(snapshot));
    const UiaEventCalls& events = m_root->events();
    if (changes.empty() || !events.clients_listening || !events.clients_listening())
        return;
    // Each event is raised on a provider made for it and let go after.
    const auto raise_on = [&](AccessNode node, const auto& raise) {
        IRawElementProviderFragment* fragment = m_root->fragment(node);
        IRawElementProviderSimple* simple = nullptr;
        if (SUCCEEDED(fragment->QueryInterface(__uuidof(IRawElementProviderSimple), reinterpret_cast<void**>(&simple)))) {
            raise(simple);
            simple->Release();
        }
        fragment->Release();
    };
    if (changes.focus && events.raise_event)
        raise_on({AccessNodeKind::Control, *changes.focus}, [&](IRawElementProviderSimple* provider) {
            events.raise_event(provider, uia::kAutomationFocusChangedEvent);
        });
    if (changes.structure && events.raise_structure_changed)
        events.raise_structure_changed(m_root->simple(), uia::StructureChangeType::ChildrenInvalidated);
    if (!events.raise_property_changed)
        return;
    for (const AccessProgressChange& change : changes.progress) {
        raise_on({AccessNodeKind::Control, change.id}, [&](IRawElementProviderSimple* provider) {
            if (change.new_name) {
                VARIANT before = variant_text(change.old_name.value_or(""));
                VARIANT after = variant_text(*change.new_name);
                events.raise_property_changed(provider, uia::kNameProperty, before, after);
                VariantClear(&before);
                VariantClear(&after);
            }
            if (change.range_changed) {
                VARIANT before, after;
                VariantInit(&before);
                VariantInit(&after);
                if (change.old_range)
                    before = variant_double(percent(*change.old_range));
                if (change.new_range)
                    after = variant_double(percent(*change.new_range));
                events.raise_property_changed(provider, uia::kRangeValueValueProperty, before, after);
            }
        });
    }
}

std::vector<AccessInvocation> AccessProvider::take_invocations() { return m_root->hub().take_invocations(); }

std::optional<LRESULT> AccessProvider::answer_get_object(WPARAM wparam, LPARAM lparam) {
    // The object id arrives as a 32-bit value, sign-extended or not.
    if (m_ended || static_cast<LONG>(static_cast<DWORD>(lparam)) != uia::kRootObjectId)
        return std::nullopt;
    g_client_asked = true;
    const auto answer = uia_library().return_raw_element_provider;
    if (answer == nullptr)
        return std::nullopt;
    return answer(m_root->window(), wparam, lparam, m_root->simple());
}

void AccessProvider::window_ending() {
    if (std::exchange(m_ended, true))
        return;
    if (g_client_asked)
        if (const auto forget = uia_library().return_raw_element_provider)
            forget(m_root->window(), 0, 0, nullptr);
    // This window's providers only, while they still answer: the process's other
    // windows (a second launcher window, a test's) keep their clients. Telling
    // the system to let go of every provider would cut those off too.
    if (const auto& disconnect = m_root->events().disconnect) {
        for (IRawElementProviderSimple* fragment : m_root->live_fragments()) {
            disconnect(fragment);
            fragment->Release();
        }
        disconnect(m_root->simple());
    }
    m_root->hub().close();
    const std::scoped_lock lock(roots().mutex);
    roots().by_window.erase(m_root->window());
}

IRawElementProviderSimple* AccessProvider::root() const { return m_root->simple(); }

IRawElementProviderSimple* access_root_of(HWND window) {
    const std::scoped_lock lock(roots().mutex);
    const auto found = roots().by_window.find(window);
    if (found == roots().by_window.end())
        return nullptr;
    found->second->AddRef();
    return found->second->simple();
}

}  // namespace marovela::platform::windows
