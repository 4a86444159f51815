// The Windows window's UI Automation provider, through its own COM interfaces (wine's
// clients can't reach it): the tree of a real window's published frames, each
// control's properties and patterns, runtime ids that follow a control from frame
// to frame, providers that go dark with their control or window, invocations
// queued for the UI thread, and events raised only while a client listens.
#include "platform/window_frame.hpp"
#include "platform/windows/uia_provider.hpp"
#include "platform/windows/wide_text.hpp"

#include "support/fake_clock.hpp"
#include "support/real_window.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <oleauto.h>

#include <algorithm>
#include <thread>

namespace marovela::platform {
namespace {

using windows::access_root_of;
namespace uia = windows::uia;
using namespace std::chrono_literals;

// A counted COM pointer that releases what it holds.
template <typename T>
class Com {
public:
    Com() = default;
    explicit Com(T* held) : m_held(held) {}
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Com(Com&& other) noexcept : m_held(std::exchange(other.m_held, nullptr)) {}
    Com& operator=(Com&& other) noexcept {
        std::swap(m_held, other.m_held);
        return *this;
    }
    ~Com() {
        if (m_held != nullptr)
            m_held->Release();
    }
    T* get() const { return m_held; }
    T* operator->() const { return m_held; }
    T** out() { return &m_held; }
    explicit operator bool() const { return m_held != nullptr; }

    template <typename U>
    Com<U> as(REFIID iid) const {
        Com<U> other;
        if (m_held != nullptr)
            m_held->QueryInterface(iid, reinterpret_cast<void**>(other.out()));
        return other;
    }

private:
    T* m_held = nullptr;
};

template <typename U, typename T>
Com<U> as(const Com<T>& held) {
    return held.template as<U>(__uuidof(U));
}

// The same COM object, whatever interface each pointer is of.
template <typename A, typename B>
bool same_object(const Com<A>& a, const Com<B>& b) {
    return a && b && as<IUnknown>(a).get() == as<IUnknown>(b).get();
}

std::string utf8(BSTR text) {
    return text == nullptr ? std::string() : windows::to_utf8_lossy(std::wstring_view(text, SysStringLen(text)));
}

// A property as text: "empty", "int 50000", "bool true", "text Settings", "double 42".
std::string property(IRawElementProviderSimple* provider, PROPERTYID id) {
    VARIANT v;
    VariantInit(&v);
    const HRESULT result = provider->GetPropertyValue(id, &v);
    if (FAILED(result))
        return "failed " + std::to_string(static_cast<unsigned long>(result));
    std::string text;
    switch (v.vt) {
    case VT_EMPTY: text = "empty"; break;
    case VT_I4: text = "int " + std::to_string(v.lVal); break;
    case VT_BOOL: text = v.boolVal == VARIANT_TRUE ? "bool true" : "bool false"; break;
    case VT_BSTR: text = "text " + utf8(v.bstrVal); break;
    case VT_R8: text = "double " + std::to_string(v.dblVal); break;
    default: text = "type " + std::to_string(v.vt); break;
    }
    VariantClear(&v);
    return text;
}

template <typename T>
std::string name_of(const Com<T>& provider) {
    return property(as<IRawElementProviderSimple>(provider).get(), uia::kNameProperty);
}

Com<IRawElementProviderFragment> step(const Com<IRawElementProviderFragment>& from, NavigateDirection direction,
                                      HRESULT* result = nullptr) {
    Com<IRawElementProviderFragment> to;
    const HRESULT r = from->Navigate(direction, to.out());
    if (result != nullptr)
        *result = r;
    return to;
}

std::vector<int> runtime_id(const Com<IRawElementProviderFragment>& fragment) {
    SAFEARRAY* array = nullptr;
    if (FAILED(fragment->GetRuntimeId(&array)) || array == nullptr)
        return {};
    LONG low = 0, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    std::vector<int> parts;
    for (LONG i = low; i <= high; ++i) {
        int part = 0;
        SafeArrayGetElement(array, &i, &part);
        parts.push_back(part);
    }
    SafeArrayDestroy(array);
    return parts;
}

AccessElement element(std::uint64_t id, std::size_t area, AccessControl control, std::string name,
                      AccessRect r = {0, 0, 10, 10}) {
    AccessElement e;
    e.id = id;
    e.area = area;
    e.control = control;
    e.name = std::move(name);
    e.left = r.left;
    e.top = r.top;
    e.right = r.right;
    e.bottom = r.bottom;
    return e;
}

// The frame as the window shows it: the top bar with Settings, the list with the
// piano's card, an empty status bar, and the install dialog over it all.
constexpr std::uint64_t kSettings = 11, kInstall = 21, kDetails = 22, kIcon = 23, kDialogInstall = 41,
                        kCancel = 42;
AccessSnapshot window_frame_with_dialog() {
    AccessSnapshot s;
    s.areas = {{1, AccessAreaKind::TopBar, "Top bar"},
               {2, AccessAreaKind::Main, "Apps"},
               {3, AccessAreaKind::StatusBar, "Status"},
               {4, AccessAreaKind::Dialog, "Install Marovela Piano"}};
    s.elements = {element(kSettings, 0, AccessControl::Button, "Settings", {760, 8, 792, 40}),
                  element(kInstall, 1, AccessControl::Button, "Install", {40, 200, 140, 236}),
                  element(kDetails, 1, AccessControl::Button, "Marovela Piano details", {150, 200, 250, 236}),
                  element(kIcon, 1, AccessControl::Image, "Marovela Piano icon", {40, 120, 104, 184}),
                  element(kDialogInstall, 3, AccessControl::Button, "Install", {300, 300, 400, 336}),
                  element(kCancel, 3, AccessControl::Button, "Cancel", {410, 300, 510, 336})};
    s.elements[1].focusable = s.elements[4].focusable = s.elements[5].focusable = true;
    s.elements[4].focused = true;
    return s;
}

constexpr int kWindowLeft = 120, kWindowTop = 90;

// A real window at a known place (its client area is the whole window), its
// frame's root provider, and the toolkit context its renderer works in.
class UiaProvider : public ::testing::Test {
protected:
    void SetUp() override {
        m_context = ImGui::CreateContext();
        static int windows_opened = 0;
        const std::string title = "uia test " + std::to_string(++windows_opened);
        FrameOptions options;
        options.title = title;
        options.visible = false;
        options.system_decorations = false;
        options.placement = WindowPlacement{kWindowLeft, kWindowTop, 900, 700, false};
        auto frame = open_window_frame(options);
        if (!frame)
            MAROVELA_NO_WINDOW("no window here (wine draws its windows through an X display): " << frame.error());
        m_frame = std::move(*frame);
        m_window = FindWindowW(nullptr, windows::to_wide(title).value().c_str());
        ASSERT_NE(m_window, nullptr);
        m_root = Com<IRawElementProviderSimple>(access_root_of(m_window));
        ASSERT_TRUE(m_root) << "the frame has a provider from its window's creation on";
    }
    void TearDown() override {
        m_frame.reset();
        ImGui::DestroyContext(m_context);
    }

    Com<IRawElementProviderFragment> root_fragment() const { return as<IRawElementProviderFragment>(m_root); }

    // The control or area of that name, found by walking the whole tree.
    Com<IRawElementProviderFragment> find(const std::string& name, int skip = 0) const {
        for (auto area = step(root_fragment(), NavigateDirection_FirstChild); area;
             area = step(area, NavigateDirection_NextSibling)) {
            if (name_of(area) == "text " + name && skip-- == 0)
                return area;
            for (auto node = step(area, NavigateDirection_FirstChild); node;
                 node = step(node, NavigateDirection_NextSibling))
                if (name_of(node) == "text " + name && skip-- == 0)
                    return node;
        }
        return {};
    }

    ImGuiContext* m_context = nullptr;
    std::unique_ptr<WindowFrame> m_frame;
    HWND m_window = nullptr;
    Com<IRawElementProviderSimple> m_root;
};

TEST_F(UiaProvider, TheWindowAnswersAClientWithItsRootWhichTheSystemHosts) {
    // Through wine's own UiaReturnRawElementProvider: a key for the client.
    const LRESULT key = SendMessageW(m_window, WM_GETOBJECT, 0, static_cast<LPARAM>(uia::kRootObjectId));
    EXPECT_NE(key, 0) << "the root's key for a UI Automation client";

    ProviderOptions options{};
    ASSERT_EQ(m_root->get_ProviderOptions(&options), S_OK);
    EXPECT_EQ(options & ProviderOptions_ServerSideProvider, ProviderOptions_ServerSideProvider);
    Com<IRawElementProviderSimple> host;
    EXPECT_EQ(m_root->get_HostRawElementProvider(host.out()), S_OK);
    EXPECT_TRUE(host) << "the system's provider of the window handle gives the window's own name and place";
    EXPECT_TRUE(as<IRawElementProviderFragmentRoot>(m_root));

    // Frames published after a client asked reach wine's event calls without harm.
    m_frame->publish_access(window_frame_with_dialog());
    AccessSnapshot moved = window_frame_with_dialog();
    moved.elements[4].focused = false;
    moved.elements[5].focused = true;
    m_frame->publish_access(moved);
    EXPECT_EQ(name_of(find("Cancel")), "text Cancel");
}

TEST_F(UiaProvider, EachControlTellsItsTypeNameStateRectangleAndPatterns) {
    struct Case {
        AccessElement element;
        CONTROLTYPEID type;
        std::vector<PATTERNID> patterns;
    };
    const auto with = [](AccessElement e, auto change) {
        change(e);
        return e;
    };
    const std::vector<Case> cases = {
        {with(element(101, 0, AccessControl::Button, "Settings", {10.5f, 20.25f, 50.5f, 44.25f}),
              [](AccessElement& e) { e.focusable = e.focused = true; }),
         uia::kButtonControl, {uia::kInvokePattern}},
        {with(element(102, 0, AccessControl::Hyperlink, "Check for updates", {60, 20, 200, 40}),
              [](AccessElement& e) { e.focusable = true; }),
         uia::kHyperlinkControl, {uia::kInvokePattern}},
        {element(103, 0, AccessControl::Image, "Marovela Piano icon", {10, 60, 74, 124}), uia::kImageControl, {}},
        {with(element(104, 0, AccessControl::CheckBox, "Update automatically", {10, 130, 30, 150}),
              [](AccessElement& e) { e.toggled = true; }),
         uia::kCheckBoxControl, {uia::kTogglePattern}},
        {element(105, 0, AccessControl::ComboBox, "Langue : français", {10, 160, 200, 190}), uia::kComboBoxControl, {}},
        {with(element(106, 0, AccessControl::Edit, "Search", {210, 160, 400, 190}),
              [](AccessElement& e) { e.value = "pia"; }),
         uia::kEditControl, {uia::kValuePattern}},
        {with(element(107, 0, AccessControl::ListItem, "Marovela Piano", {10, 200, 400, 260}),
              [](AccessElement& e) { e.selected = true; }),
         uia::kListItemControl, {uia::kSelectionItemPattern}},
        {with(element(108, 0, AccessControl::Button, "Installed", {410, 20, 480, 40}),
              [](AccessElement& e) { e.selected = false; }),
         uia::kButtonControl, {uia::kInvokePattern, uia::kSelectionItemPattern}},
        {with(element(109, 0, AccessControl::ProgressBar, "Downloading", {10, 270, 400, 280}),
              [](AccessElement& e) { e.range = 0.42; }),
         uia::kProgressBarControl, {uia::kRangeValuePattern}},
        {element(110, 0, AccessControl::ProgressBar, "Preparing", {10, 290, 400, 300}), uia::kProgressBarControl, {}},
        {with(element(111, 0, AccessControl::Text, "Version 1.0.0", {10, 310, 100, 330}),
              [](AccessElement& e) { e.enabled = false; }),
         uia::kTextControl, {}},
        {element(0x1'0000'0002ull, 0, AccessControl::Button, "Install", {500, 20, 600, 60}), uia::kButtonControl,
         {uia::kInvokePattern}},
    };
    AccessSnapshot s;
    s.areas = {{2, AccessAreaKind::Main, "Apps"}};
    for (const Case& c : cases)
        s.elements.push_back(c.element);
    m_frame->publish_access(s);

    auto node = step(step(root_fragment(), NavigateDirection_FirstChild), NavigateDirection_FirstChild);
    for (const Case& c : cases) {
        const AccessElement& e = c.element;
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(node);
        const auto simple = as<IRawElementProviderSimple>(node);
        EXPECT_EQ(property(simple.get(), uia::kControlTypeProperty), "int " + std::to_string(c.type));
        EXPECT_EQ(property(simple.get(), uia::kNameProperty), "text " + e.name);
        EXPECT_EQ(property(simple.get(), uia::kAutomationIdProperty), "text " + std::to_string(e.id));
        const auto flag = [](bool value) { return value ? std::string("bool true") : std::string("bool false"); };
        EXPECT_EQ(property(simple.get(), uia::kHasKeyboardFocusProperty), flag(e.focused));
        EXPECT_EQ(property(simple.get(), uia::kIsKeyboardFocusableProperty), flag(e.focusable));
        EXPECT_EQ(property(simple.get(), uia::kIsEnabledProperty), flag(e.enabled));

        UiaRect r{};
        ASSERT_EQ(node->get_BoundingRectangle(&r), S_OK);
        EXPECT_DOUBLE_EQ(r.left, kWindowLeft + e.left) << "screen pixels";
        EXPECT_DOUBLE_EQ(r.top, kWindowTop + e.top);
        EXPECT_DOUBLE_EQ(r.width, e.right - e.left);
        EXPECT_DOUBLE_EQ(r.height, e.bottom - e.top);

        for (const PATTERNID pattern : {uia::kInvokePattern, uia::kTogglePattern, uia::kSelectionItemPattern,
                                        uia::kValuePattern, uia::kRangeValuePattern}) {
            Com<IUnknown> provider;
            ASSERT_EQ(simple->GetPatternProvider(pattern, provider.out()), S_OK);
            const bool offered = std::find(c.patterns.begin(), c.patterns.end(), pattern) != c.patterns.end();
            EXPECT_EQ(bool(provider), offered) << "pattern " << pattern;
        }
        if (auto toggle = simple.as<uia::IToggleProvider>(uia::kIidToggleProvider)) {
            uia::ToggleState state{};
            ASSERT_EQ(toggle->get_ToggleState(&state), S_OK);
            EXPECT_EQ(state, *e.toggled ? uia::ToggleState::On : uia::ToggleState::Off);
        }
        if (auto item = simple.as<uia::ISelectionItemProvider>(uia::kIidSelectionItemProvider)) {
            BOOL selected = -1;
            ASSERT_EQ(item->get_IsSelected(&selected), S_OK);
            EXPECT_EQ(selected != FALSE, *e.selected);
        }
        if (auto value = simple.as<uia::IValueProvider>(uia::kIidValueProvider)) {
            BSTR text = nullptr;
            ASSERT_EQ(value->get_Value(&text), S_OK);
            EXPECT_EQ(utf8(text), *e.value);
            SysFreeString(text);
            BOOL read_only = FALSE;
            EXPECT_EQ(value->get_IsReadOnly(&read_only), S_OK);
            EXPECT_TRUE(read_only);
            EXPECT_EQ(value->SetValue(L"x"), uia::kInvalidOperation);
        }
        if (auto range = simple.as<uia::IRangeValueProvider>(uia::kIidRangeValueProvider)) {
            double value = -1, minimum = -1, maximum = -1;
            ASSERT_EQ(range->get_Value(&value), S_OK);
            range->get_Minimum(&minimum);
            range->get_Maximum(&maximum);
            EXPECT_DOUBLE_EQ(value, 42.0);
            EXPECT_EQ(minimum, 0.0);
            EXPECT_EQ(maximum, 100.0);
            EXPECT_EQ(range->SetValue(10.0), uia::kInvalidOperation);
        }
        node = step(node, NavigateDirection_NextSibling);
    }
    EXPECT_FALSE(node) << "the area holds the table's controls and no more";
}

TEST_F(UiaProvider, ClientsWalkTheAreasAndTheirControlsInDrawingOrderBothWays) {
    m_frame->publish_access(window_frame_with_dialog());
    std::vector<std::string> forward, backward;
    for (auto area = step(root_fragment(), NavigateDirection_FirstChild); area;
         area = step(area, NavigateDirection_NextSibling)) {
        forward.push_back(property(as<IRawElementProviderSimple>(area).get(), uia::kControlTypeProperty) + " " +
                          name_of(area));
        for (auto node = step(area, NavigateDirection_FirstChild); node; node = step(node, NavigateDirection_NextSibling))
            forward.push_back("  " + name_of(node));
    }
    for (auto area = step(root_fragment(), NavigateDirection_LastChild); area;
         area = step(area, NavigateDirection_PreviousSibling)) {
        for (auto node = step(area, NavigateDirection_LastChild); node;
             node = step(node, NavigateDirection_PreviousSibling))
            backward.insert(backward.begin(), "  " + name_of(node));
        backward.insert(backward.begin(),
                        property(as<IRawElementProviderSimple>(area).get(), uia::kControlTypeProperty) + " " +
                            name_of(area));
    }
    const std::string pane = "int " + std::to_string(uia::kPaneControl) + " text ";
    const std::vector<std::string> expected = {
        pane + "Top bar", "  text Settings",
        pane + "Apps", "  text Install", "  text Marovela Piano details", "  text Marovela Piano icon",
        pane + "Status",
        "int " + std::to_string(uia::kWindowControl) + " text Install Marovela Piano", "  text Install", "  text Cancel"};
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);

    const auto cancel = find("Cancel");
    const auto dialog = step(cancel, NavigateDirection_Parent);
    EXPECT_EQ(name_of(dialog), "text Install Marovela Piano");
    EXPECT_TRUE(same_object(step(dialog, NavigateDirection_Parent), m_root)) << "an area's parent is the window";
    Com<IRawElementProviderFragmentRoot> fragment_root;
    ASSERT_EQ(cancel->get_FragmentRoot(fragment_root.out()), S_OK);
    EXPECT_TRUE(same_object(fragment_root, m_root));
    EXPECT_FALSE(step(root_fragment(), NavigateDirection_Parent)) << "the window's parent is the host's to tell";

    UiaRect dialog_box{};
    ASSERT_EQ(dialog->get_BoundingRectangle(&dialog_box), S_OK);
    EXPECT_EQ(dialog_box.left, kWindowLeft + 300);
    EXPECT_EQ(dialog_box.width, 210) << "around the dialog's controls";

    const auto root = as<IRawElementProviderFragmentRoot>(m_root);
    Com<IRawElementProviderFragment> focus, at_point, outside;
    ASSERT_EQ(root->GetFocus(focus.out()), S_OK);
    EXPECT_EQ(name_of(focus), "text Install");
    EXPECT_EQ(name_of(step(focus, NavigateDirection_Parent)), "text Install Marovela Piano") << "the dialog's Install";
    ASSERT_EQ(root->ElementProviderFromPoint(kWindowLeft + 420, kWindowTop + 310, at_point.out()), S_OK);
    EXPECT_EQ(name_of(at_point), "text Cancel");
    ASSERT_EQ(root->ElementProviderFromPoint(kWindowLeft + 5, kWindowTop + 500, outside.out()), S_OK);
    EXPECT_FALSE(outside) << "the window's own";
}

TEST_F(UiaProvider, AControlKeepsItsRuntimeIdFromFrameToFrameAndItsProviderFollowsIt) {
    AccessSnapshot s = window_frame_with_dialog();
    s.elements[1].id = 0x1'0000'0002ull;  // the card's Install
    s.elements[2].id = 2;                 // an id an area has too
    m_frame->publish_access(s);
    const auto install = find("Install");
    const auto details = find("Marovela Piano details");
    const auto apps = find("Apps");
    EXPECT_EQ(runtime_id(install), (std::vector<int>{uia::kAppendRuntimeId, 2, 1, 2}));
    EXPECT_EQ(runtime_id(details), (std::vector<int>{uia::kAppendRuntimeId, 2, 0, 2}));
    EXPECT_EQ(runtime_id(apps), (std::vector<int>{uia::kAppendRuntimeId, 1, 0, 2}));

    // The next frame: the card's button renamed and moved, the dialog gone.
    s.areas.pop_back();
    s.elements[1].name = "Installing";
    s.elements[1].left += 5;
    s.elements[1].right += 5;
    m_frame->publish_access(s);
    EXPECT_EQ(name_of(install), "text Installing") << "the provider a client holds follows its control";
    EXPECT_EQ(runtime_id(find("Installing")), runtime_id(install));
    UiaRect r{};
    ASSERT_EQ(install->get_BoundingRectangle(&r), S_OK);
    EXPECT_EQ(r.left, kWindowLeft + 45);
}

TEST_F(UiaProvider, AProviderGoesDarkOnceItsControlIsGoneAndAllOnceTheWindowCloses) {
    m_frame->publish_access(window_frame_with_dialog());
    const auto cancel = find("Cancel");
    const auto dialog = find("Install Marovela Piano");
    const auto settings = find("Settings");
    const auto invoke = as<IRawElementProviderSimple>(cancel).as<uia::IInvokeProvider>(uia::kIidInvokeProvider);
    ASSERT_TRUE(invoke);

    AccessSnapshot closed_dialog = window_frame_with_dialog();
    closed_dialog.areas.pop_back();
    m_frame->publish_access(closed_dialog);
    const auto gone = [](const auto& provider) {
        VARIANT v;
        VariantInit(&v);
        const HRESULT property = as<IRawElementProviderSimple>(provider)->GetPropertyValue(uia::kNameProperty, &v);
        HRESULT walk = S_OK;
        step(as<IRawElementProviderFragment>(provider), NavigateDirection_Parent, &walk);
        UiaRect r{};
        const HRESULT rect = as<IRawElementProviderFragment>(provider)->get_BoundingRectangle(&r);
        return property == uia::kElementNotAvailable && walk == uia::kElementNotAvailable &&
               rect == uia::kElementNotAvailable;
    };
    EXPECT_TRUE(gone(cancel));
    EXPECT_TRUE(gone(dialog));
    EXPECT_EQ(invoke->Invoke(), uia::kElementNotAvailable);
    EXPECT_FALSE(gone(settings));
    EXPECT_TRUE(m_frame->take_access_invocations().empty());

    m_frame.reset();
    EXPECT_TRUE(gone(settings));
    EXPECT_EQ(property(m_root.get(), uia::kNameProperty), "failed " + std::to_string(0x80040201ul));
    Com<IRawElementProviderFragment> child;
    EXPECT_EQ(root_fragment()->Navigate(NavigateDirection_FirstChild, child.out()), uia::kElementNotAvailable);
    EXPECT_EQ(access_root_of(m_window), nullptr) << "the closed window has no provider left";
}

TEST_F(UiaProvider, AnInvocationFromAClientsThreadIsQueuedForTheUiThreadAndWakesItsWait) {
    AccessSnapshot s = window_frame_with_dialog();
    AccessElement segment = element(50, 1, AccessControl::Button, "Installed", {300, 100, 380, 130});
    segment.selected = true;
    AccessElement check = element(51, 1, AccessControl::CheckBox, "Update automatically", {300, 140, 320, 160});
    check.toggled = false;
    AccessElement disabled = element(52, 1, AccessControl::Button, "Open", {300, 170, 380, 200});
    disabled.enabled = false;
    s.elements.insert(s.elements.end(), {segment, check, disabled});
    m_frame->publish_access(s);
    const auto simple = [&](const std::string& name) { return as<IRawElementProviderSimple>(find(name)); };
    const auto install = simple("Install").as<uia::IInvokeProvider>(uia::kIidInvokeProvider);
    const auto toggle = simple("Update automatically").as<uia::IToggleProvider>(uia::kIidToggleProvider);
    const auto selected = simple("Installed").as<uia::ISelectionItemProvider>(uia::kIidSelectionItemProvider);
    const auto open = simple("Open").as<uia::IInvokeProvider>(uia::kIidInvokeProvider);
    ASSERT_TRUE(install && toggle && selected && open);
    m_frame->wait_events(0);  // what the window's creation left waiting

    std::vector<HRESULT> results;
    std::thread client([&] { results = {install->Invoke(), toggle->Toggle(), selected->Select(), open->Invoke()}; });
    client.join();
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, S_OK, S_OK, uia::kElementNotEnabled}))
        << "a selected segment is selected already; a disabled button takes no click";
    uia::ToggleState state{};
    ASSERT_EQ(toggle->get_ToggleState(&state), S_OK);
    EXPECT_EQ(state, uia::ToggleState::Off) << "nothing acts on the client's thread";

    // The invocations woke the wait (else it would sleep on: no timeout).
    m_frame->wait_events(std::nullopt);
    EXPECT_EQ(m_frame->take_access_invocations(), (std::vector<AccessInvocation>{{.id = kInstall}, {.id = 51}}))
        << "the card's Install, then the check box, for the next pass to click";
    EXPECT_TRUE(m_frame->take_access_invocations().empty());
}

// What the provider would raise: "focus <name>", "structure", "<property> <old> -> <new>".
struct RaisedEvents {
    bool listening = false;
    std::vector<std::string> raised;

    windows::UiaEventCalls calls() {
        windows::UiaEventCalls c;
        c.clients_listening = [this] { return listening; };
        c.raise_event = [this](IRawElementProviderSimple* provider, EVENTID event) {
            raised.push_back((event == uia::kAutomationFocusChangedEvent ? "focus " : "event ") +
                             property(provider, uia::kNameProperty));
        };
        c.raise_structure_changed = [this](IRawElementProviderSimple*, uia::StructureChangeType change) {
            raised.push_back("structure " + std::to_string(static_cast<int>(change)));
        };
        c.raise_property_changed = [this](IRawElementProviderSimple*, PROPERTYID id, const VARIANT& before,
                                          const VARIANT& after) {
            const auto text = [](const VARIANT& v) {
                if (v.vt == VT_BSTR)
                    return utf8(v.bstrVal);
                if (v.vt == VT_R8)
                    return std::to_string(static_cast<int>(v.dblVal));
                return std::string("empty");
            };
            raised.push_back((id == uia::kNameProperty ? "name " : id == uia::kRangeValueValueProperty ? "value " : "?")
                             + text(before) + " -> " + text(after));
        };
        return c;
    }
};

TEST_F(UiaProvider, RaisesFocusStructureAndProgressEventsOnlyWhileAClientListens) {
    const auto focused = [](AccessSnapshot s, std::size_t index) {
        for (auto& e : s.elements)
            e.focused = false;
        s.elements[index].focused = true;
        return s;
    };
    const auto with_progress = [](AccessSnapshot s, std::string name, std::optional<double> share) {
        AccessElement bar = element(30, 1, AccessControl::ProgressBar, std::move(name), {40, 240, 240, 250});
        bar.range = share;
        s.elements.push_back(bar);
        return s;
    };
    AccessSnapshot no_dialog = window_frame_with_dialog();
    no_dialog.areas.pop_back();
    no_dialog.elements[1].focused = true;
    const AccessSnapshot dialog = window_frame_with_dialog();
    struct Case {
        const char* name;
        bool listening;
        AccessSnapshot before, after;
        std::vector<std::string> raised;
    };
    const std::string invalidated = "structure " + std::to_string(int(uia::StructureChangeType::ChildrenInvalidated));
    const Case cases[] = {
        {"the arrow moves the focus", true, focused(no_dialog, 1), focused(no_dialog, 2),
         {"focus text Marovela Piano details"}},
        {"the focus moves, no client", false, focused(no_dialog, 1), focused(no_dialog, 2), {}},
        {"the dialog opens", true, no_dialog, dialog, {invalidated, "focus text Install"}},
        {"the dialog closes", true, dialog, no_dialog, {"focus text Install", invalidated}},
        {"the dialog opens, no client", false, no_dialog, dialog, {}},
        {"the download goes on", true, with_progress(no_dialog, "Downloading", 0.2),
         with_progress(no_dialog, "Downloading", 0.4), {"value 20 -> 40"}},
        {"the download ends in the check", true, with_progress(no_dialog, "Downloading", 0.4),
         with_progress(no_dialog, "Verifying", std::nullopt), {"name Downloading -> Verifying", "value 40 -> empty"}},
        {"the download goes on, no client", false, with_progress(no_dialog, "Downloading", 0.2),
         with_progress(no_dialog, "Downloading", 0.4), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaisedEvents events;
        events.listening = c.listening;
        testing::FakeClock clock;
        windows::AccessProvider provider(m_window, [] {}, events.calls(), clock);
        provider.publish(c.before);
        EXPECT_TRUE(events.raised.empty()) << "a first frame raises nothing";
        provider.publish(c.after);
        std::sort(events.raised.begin(), events.raised.end());
        std::vector<std::string> expected = c.raised;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(events.raised, expected);
    }
}

}  // namespace
}  // namespace marovela::platform
