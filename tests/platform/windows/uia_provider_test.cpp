// The Windows window's UI Automation provider, through its own COM interfaces (wine's
// clients can't reach patterns): the tree of a real window's published frames, each
// control's properties and patterns, what is seen where, runtime ids that follow a
// control from frame to frame, providers that go dark with their control or window
// (and only their window's), invocations and typed text queued for the UI thread
// and refused for what a click can't reach, and events raised only while a client
// listens.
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
    // Takes over a reference the caller already owns and adds none. A borrowed pointer, such as
    // the one from AccessProvider::root(), needs an AddRef first, or the destructor would release
    // a reference that belongs to someone else.
    explicit Com(T* held) : m_held(held) {}
    // A copy would release the same single reference a second time, so ownership can only be
    // moved.
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    Com(Com&& other) noexcept : m_held(std::exchange(other.m_held, nullptr)) {}
    // Swapping hands the old object to the other holder, which releases it when it is destroyed.
    // In area = step(area, ...) that is the temporary, so the old area lives until the step from
    // it is done.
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
    // For the out parameters of COM calls. The call overwrites the pointer without releasing what
    // was there, so this is meant for an empty holder.
    T** out() { return &m_held; }
    explicit operator bool() const { return m_held != nullptr; }

    // QueryInterface counts the pointer it hands out and nulls it on refusal, so the result owns
    // its reference or is empty. An empty source gives an empty result, which lets calls be
    // chained and tested once at the end.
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

// For interfaces whose id the compiler can tell through __uuidof. The pattern interfaces in uia
// are asked for through the member function with their ids given.
template <typename U, typename T>
Com<U> as(const Com<T>& held) {
    return held.template as<U>(__uuidof(U));
}

// The same COM object, whatever interface each pointer is of.
template <typename A, typename B>
bool same_object(const Com<A>& a, const Com<B>& b) {
    // COM promises a stable pointer for IUnknown alone; two pointers to other interfaces of one
    // object may differ. Both temporaries live until the comparison is done.
    return a && b && as<IUnknown>(a).get() == as<IUnknown>(b).get();
}

// The length comes from the BSTR itself, so zeros inside the text survive, and a null BSTR counts
// as empty text. The caller still owns the BSTR.
std::string utf8(BSTR text) {
    return text == nullptr ? std::string() : windows::to_utf8_lossy(std::wstring_view(text, SysStringLen(text)));
}

// A property as text: "empty", "int 50000", "bool true", "text Settings", "double 42".
std::string property(IRawElementProviderSimple* provider, PROPERTYID id) {
    VARIANT v;
    VariantInit(&v);
    // A refusal becomes text too, with the code as an unsigned decimal: 0x80040201 reads "failed
    // 2147746305". Tests can so compare answers and refusals in the same way.
    const HRESULT result = provider->GetPropertyValue(id, &v);
    if (FAILED(result))
        return "failed " + std::to_string(static_cast<unsigned long>(result));
    std::string text;
    switch (v.vt) {
    case VT_EMPTY: text = "empty"; break;
    case VT_I4: text = "int " + std::to_string(v.lVal); break;
    // VARIANT_TRUE is -1. A provider that stored 1 would read as false here and fail the checks
    // that expect true.
    case VT_BOOL: text = v.boolVal == VARIANT_TRUE ? "bool true" : "bool false"; break;
    case VT_BSTR: text = "text " + utf8(v.bstrVal); break;
    case VT_R8: text = "double " + std::to_string(v.dblVal); break;
    default: text = "type " + std::to_string(v.vt); break;
    }
    // Frees the BSTR of a text property, which is why the text is copied out before.
    VariantClear(&v);
    return text;
}

// The result keeps the prefix of property, so a control called Cancel gives "text Cancel". The
// provider must not be empty, since property calls straight through the pointer.
template <typename T>
std::string name_of(const Com<T>& provider) {
    return property(as<IRawElementProviderSimple>(provider).get(), uia::kNameProperty);
}

// An empty answer can mean that there is no neighbour or that the call was refused; a caller that
// must tell them apart passes result.
Com<IRawElementProviderFragment> step(const Com<IRawElementProviderFragment>& from, NavigateDirection direction,
                                      HRESULT* result = nullptr) {
    Com<IRawElementProviderFragment> to;
    if (!from) {
        // Records a failure and goes on with an empty answer, so a loop over siblings ends instead
        // of calling through a null pointer.
        ADD_FAILURE() << "a step from nothing";
        return to;
    }
    const HRESULT r = from->Navigate(direction, to.out());
    if (result != nullptr)
        *result = r;
    return to;
}

std::vector<int> runtime_id(const Com<IRawElementProviderFragment>& fragment) {
    SAFEARRAY* array = nullptr;
    if (FAILED(fragment->GetRuntimeId(&array)) || array == nullptr)
        return {};
    // With these starting bounds the loop below doesn't run if the bounds can't be read. The upper
    // bound is inclusive, as SAFEARRAY bounds are.
    LONG low = 0, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    std::vector<int> parts;
    for (LONG i = low; i <= high; ++i) {
        int part = 0;
        SafeArrayGetElement(array, &i, &part);
        parts.push_back(part);
    }
    // The array belongs to the caller of GetRuntimeId, so it is destroyed once its parts are
    // copied.
    SafeArrayDestroy(array);
    return parts;
}

// A control wholly seen at `r`.
AccessElement element(std::uint64_t id, std::size_t area, AccessControl control, std::string name,
                      AccessRect r = {0, 0, 10, 10}) {
    // The visible part starts out equal to the whole box; tests of clipping replace it afterwards.
    // The area is an index into AccessSnapshot::areas, not an area's id: in the frame below the
    // dialog has id 4 and index 3.
    AccessElement e;
    e.visible = r;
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
constexpr std::uint64_t kSettingsId = 11, kInstallId = 21, kDetails = 22, kIcon = 23, kDialogInstallId = 41,
                        kCancel = 42;
// Two buttons share the name Install, one on the card and one in the dialog. The Apps area comes
// first, so find("Install") gives the card's, and tests that mean the other check its parent.
AccessSnapshot window_frame_with_dialog() {
    AccessSnapshot s;
    s.areas = {{1, AccessAreaKind::TopBar, "Top bar"},
               {2, AccessAreaKind::Main, "Apps"},
               {3, AccessAreaKind::StatusBar, "Status"},
               {4, AccessAreaKind::Dialog, "Install Marovela Piano"}};
    s.elements = {element(kSettingsId, 0, AccessControl::Button, "Settings", {760, 8, 792, 40}),
                  element(kInstallId, 1, AccessControl::Button, "Install", {40, 200, 140, 236}),
                  element(kDetails, 1, AccessControl::Button, "Marovela Piano details", {150, 200, 250, 236}),
                  element(kIcon, 1, AccessControl::Image, "Marovela Piano icon", {40, 120, 104, 184}),
                  element(kDialogInstallId, 3, AccessControl::Button, "Install", {300, 300, 400, 336}),
                  element(kCancel, 3, AccessControl::Button, "Cancel", {410, 300, 510, 336})};
    // By index these are the card's Install and the dialog's Install and Cancel. Tests change
    // controls through the same indices, so the order of the list above matters to them.
    s.elements[1].focusable = s.elements[4].focusable = s.elements[5].focusable = true;
    s.elements[4].focused = true;
    return s;
}

// Neither offset is zero and the two differ, so a rectangle left in client coordinates, or one
// with its axes swapped, can't pass for screen coordinates.
constexpr int kWindowLeft = 120, kWindowTop = 90;

// A real window at a known place (its client area is the whole window), its
// frame's root provider, and the toolkit context its renderer works in.
class UiaProvider : public ::testing::Test {
protected:
    void SetUp() override {
        m_context = ImGui::CreateContext();
        // Counts on through all the tests in the process, so each window has a title of its own
        // for the search by title below.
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
        // The handle is found by title; the search covers hidden windows as well, and this one is
        // opened hidden.
        m_window = FindWindowW(nullptr, windows::to_wide(title).value().c_str());
        ASSERT_NE(m_window, nullptr);
        // The answer is taken as a counted reference, which m_root releases with the fixture,
        // after the window has gone. Tests can therefore still question the root of a closed
        // window.
        m_root = Com<IRawElementProviderSimple>(access_root_of(m_window));
        ASSERT_TRUE(m_root) << "the frame has a provider from its window's creation on";
    }
    void TearDown() override {
        // The window goes before the context that its renderer works in. A test that closed the
        // window itself has left the pointer empty, and the reset then does nothing.
        m_frame.reset();
        ImGui::DestroyContext(m_context);
    }

    Com<IRawElementProviderFragment> root_fragment() const { return as<IRawElementProviderFragment>(m_root); }

    // The control or area of that name, found by walking the whole tree.
    Com<IRawElementProviderFragment> find(const std::string& name, int skip = 0) const {
        // Searches two levels, each area before its controls, in the order the provider gives
        // them. The count in skip goes down on a match alone, since the name is compared first:
        // find("Install", 1) would pass over the card's button and give the dialog's.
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
    // The message handler has to answer with something other than zero, since zero tells the
    // client that the window has no provider of its own.
    EXPECT_NE(key, 0) << "the root's key for a UI Automation client";

    ProviderOptions options{};
    ASSERT_EQ(m_root->get_ProviderOptions(&options), S_OK);
    // The options are a set of flags, so just the one bit is checked and others may be set beside
    // it.
    EXPECT_EQ(options & ProviderOptions_ServerSideProvider, ProviderOptions_ServerSideProvider);
    Com<IRawElementProviderSimple> host;
    EXPECT_EQ(m_root->get_HostRawElementProvider(host.out()), S_OK);
    EXPECT_TRUE(host) << "the system's provider of the window handle gives the window's own name and place";
    EXPECT_TRUE(as<IRawElementProviderFragmentRoot>(m_root));

    // Frames published after a client asked reach wine's event calls without harm.
    m_frame->publish_access(window_frame_with_dialog());
    // The focus passes from the dialog's Install to Cancel between the two frames, which gives the
    // second publish a change to report.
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
    // Changes a copy and returns it, so that each row of the table can be a single expression.
    const auto with = [](AccessElement e, auto change) {
        change(e);
        return e;
    };
    // Each row lists the patterns that must be offered, and the loop checks that the others are
    // not. An optional field decides by being set, not by its value: a button with selected =
    // false still offers the selection pattern, and a progress bar without a range offers no range
    // pattern.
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
        {with(element(105, 0, AccessControl::ComboBox, "Langue", {10, 160, 200, 190}),
              [](AccessElement& e) { e.value = "français"; }),
         uia::kComboBoxControl, {uia::kValuePattern, uia::kExpandCollapsePattern}},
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

    // From the window to its one area, then to the first control. The loop moves on by siblings in
    // step with the table, so the order of the rows is checked as well.
    auto node = step(step(root_fragment(), NavigateDirection_FirstChild), NavigateDirection_FirstChild);
    for (const Case& c : cases) {
        const AccessElement& e = c.element;
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(node);
        const auto simple = as<IRawElementProviderSimple>(node);
        EXPECT_EQ(property(simple.get(), uia::kControlTypeProperty), "int " + std::to_string(c.type));
        EXPECT_EQ(property(simple.get(), uia::kNameProperty), "text " + e.name);
        // The whole 64-bit id appears in decimal: 0x100000002 must read 4294967298, not the 2 that
        // its lower half alone would give.
        EXPECT_EQ(property(simple.get(), uia::kAutomationIdProperty), "text " + std::to_string(e.id));
        const auto flag = [](bool value) { return value ? std::string("bool true") : std::string("bool false"); };
        EXPECT_EQ(property(simple.get(), uia::kHasKeyboardFocusProperty), flag(e.focused));
        EXPECT_EQ(property(simple.get(), uia::kIsKeyboardFocusableProperty), flag(e.focusable));
        EXPECT_EQ(property(simple.get(), uia::kIsEnabledProperty), flag(e.enabled));

        UiaRect r{};
        ASSERT_EQ(node->get_BoundingRectangle(&r), S_OK);
        // Fractions must survive the move to screen coordinates: the first row's left edge of 10.5
        // becomes 130.5, and its top of 20.25 becomes 110.25.
        EXPECT_DOUBLE_EQ(r.left, kWindowLeft + e.left) << "screen pixels";
        EXPECT_DOUBLE_EQ(r.top, kWindowTop + e.top);
        EXPECT_DOUBLE_EQ(r.width, e.right - e.left);
        EXPECT_DOUBLE_EQ(r.height, e.bottom - e.top);

        EXPECT_EQ(property(simple.get(), uia::kIsOffscreenProperty), "bool false") << "wholly seen";
        // Asks for all six patterns on each control. One that a control lacks is no error: the
        // call succeeds and leaves the pointer null.
        for (const PATTERNID pattern : {uia::kInvokePattern, uia::kTogglePattern, uia::kSelectionItemPattern,
                                        uia::kValuePattern, uia::kRangeValuePattern, uia::kExpandCollapsePattern}) {
            Com<IUnknown> provider;
            ASSERT_EQ(simple->GetPatternProvider(pattern, provider.out()), S_OK);
            const bool offered = std::find(c.patterns.begin(), c.patterns.end(), pattern) != c.patterns.end();
            EXPECT_EQ(bool(provider), offered) << "pattern " << pattern;
        }
        // This and the blocks below run where QueryInterface gives the interface. It has to refuse
        // controls without the pattern, because the checks read optionals such as e.toggled that
        // other rows leave unset.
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
            const bool field = e.control == AccessControl::Edit;
            BOOL read_only = -1;
            EXPECT_EQ(value->get_IsReadOnly(&read_only), S_OK);
            EXPECT_EQ(read_only != FALSE, !field) << "a text field is typed in; a drop-down's choice is made in its list";
            EXPECT_EQ(property(simple.get(), uia::kValueIsReadOnlyProperty), field ? "bool false" : "bool true");
            // This call has an effect that outlasts the loop: for the text field it queues an
            // entry, which the check after the loop expects. The drop-down refuses and queues
            // nothing.
            EXPECT_EQ(value->SetValue(L"x"), field ? S_OK : uia::kInvalidOperation);
        }
        if (auto choice = simple.as<uia::IExpandCollapseProvider>(uia::kIidExpandCollapseProvider)) {
            // Starts with -1, which is neither state checked in these tests, so a call that
            // succeeds without writing its answer is noticed.
            uia::ExpandCollapseState state{-1};
            ASSERT_EQ(choice->get_ExpandCollapseState(&state), S_OK);
            EXPECT_EQ(state, uia::ExpandCollapseState::Collapsed);
            EXPECT_EQ(property(simple.get(), uia::kExpandCollapseStateProperty), "int 0");
        }
        if (auto range = simple.as<uia::IRangeValueProvider>(uia::kIidRangeValueProvider)) {
            double value = -1, minimum = -1, maximum = -1;
            ASSERT_EQ(range->get_Value(&value), S_OK);
            range->get_Minimum(&minimum);
            range->get_Maximum(&maximum);
            // The frame holds a share from 0 to 1 and the client sees it on a scale from 0 to 100,
            // so 0.42 becomes 42.
            EXPECT_DOUBLE_EQ(value, 42.0);
            EXPECT_EQ(minimum, 0.0);
            EXPECT_EQ(maximum, 100.0);
            EXPECT_EQ(range->SetValue(10.0), uia::kInvalidOperation);
        }
        node = step(node, NavigateDirection_NextSibling);
    }
    EXPECT_FALSE(node) << "the area holds the table's controls and no more";
    // Reading properties and patterns must queue nothing, so the single accepted SetValue in the
    // loop is all that may be here.
    EXPECT_EQ(m_frame->take_access_invocations(),
              (std::vector<AccessInvocation>{{.id = 106, .action = AccessAction::SetValue, .text = "x"}}))
        << "only the text field took the text";
}

TEST_F(UiaProvider, ClientsWalkTheAreasAndTheirControlsInDrawingOrderBothWays) {
    m_frame->publish_access(window_frame_with_dialog());
    // The two lists are filled by opposite walks and compared with one expected order, so a wrong
    // link in either direction shows up.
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
        // Walks from the last control to the first and puts each name at the front, which turns
        // the order round again. The area's own line goes in after its controls, and so lands
        // ahead of them.
        for (auto node = step(area, NavigateDirection_LastChild); node;
             node = step(node, NavigateDirection_PreviousSibling))
            backward.insert(backward.begin(), "  " + name_of(node));
        backward.insert(backward.begin(),
                        property(as<IRawElementProviderSimple>(area).get(), uia::kControlTypeProperty) + " " +
                            name_of(area));
    }
    const std::string pane = "int " + std::to_string(uia::kPaneControl) + " text ";
    // The status bar has no controls and must still appear as an area, in its place between the
    // others.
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
    // Compared by COM identity, because the step returns a fragment pointer while m_root is held
    // through another interface.
    EXPECT_TRUE(same_object(step(dialog, NavigateDirection_Parent), m_root)) << "an area's parent is the window";
    Com<IRawElementProviderFragmentRoot> fragment_root;
    ASSERT_EQ(cancel->get_FragmentRoot(fragment_root.out()), S_OK);
    EXPECT_TRUE(same_object(fragment_root, m_root));
    EXPECT_FALSE(step(root_fragment(), NavigateDirection_Parent)) << "the window's parent is the host's to tell";

    UiaRect dialog_box{};
    ASSERT_EQ(dialog->get_BoundingRectangle(&dialog_box), S_OK);
    // This area was given no rectangle of its own, so its box is drawn around Install and Cancel:
    // from 300 to 510, which is 210 wide.
    EXPECT_EQ(dialog_box.left, kWindowLeft + 300);
    EXPECT_EQ(dialog_box.width, 210) << "around the dialog's controls";

    const auto root = as<IRawElementProviderFragmentRoot>(m_root);
    Com<IRawElementProviderFragment> focus, at_point, outside;
    ASSERT_EQ(root->GetFocus(focus.out()), S_OK);
    EXPECT_EQ(name_of(focus), "text Install");
    EXPECT_EQ(name_of(step(focus, NavigateDirection_Parent)), "text Install Marovela Piano") << "the dialog's Install";
    // The point (420, 310) in the window lies inside Cancel, which spans 410 to 510 and 300 to
    // 336. The call takes screen coordinates, hence the window's offset.
    ASSERT_EQ(root->ElementProviderFromPoint(kWindowLeft + 420, kWindowTop + 310, at_point.out()), S_OK);
    EXPECT_EQ(name_of(at_point), "text Cancel");
    // No control lies at (5, 500), and the areas of this frame have no rectangles that could claim
    // it. The call succeeds with a null answer.
    ASSERT_EQ(root->ElementProviderFromPoint(kWindowLeft + 5, kWindowTop + 500, outside.out()), S_OK);
    EXPECT_FALSE(outside) << "the window's own";
}

TEST_F(UiaProvider, AControlKeepsItsRuntimeIdFromFrameToFrameAndItsProviderFollowsIt) {
    AccessSnapshot s = window_frame_with_dialog();
    // This id and the next share their lower 32 bits, and the second also equals the id of the
    // Apps area. A runtime id that dropped the upper half or the kind of node would give one id to
    // two of them.
    s.elements[1].id = 0x1'0000'0002ull;  // the card's Install
    s.elements[2].id = 2;                 // an id an area has too
    m_frame->publish_access(s);
    const auto install = find("Install");
    const auto details = find("Marovela Piano details");
    const auto apps = find("Apps");
    // After the system's prefix come 2 for a control or 1 for an area, then the upper and lower
    // halves of the id: 0x100000002 gives 1 and 2.
    EXPECT_EQ(runtime_id(install), (std::vector<int>{uia::kAppendRuntimeId, 2, 1, 2}));
    EXPECT_EQ(runtime_id(details), (std::vector<int>{uia::kAppendRuntimeId, 2, 0, 2}));
    EXPECT_EQ(runtime_id(apps), (std::vector<int>{uia::kAppendRuntimeId, 1, 0, 2}));

    // The next frame: the card's button renamed and moved, the dialog gone.
    s.areas.pop_back();
    // The id stays the same while name and place change, and the id is what ties a held provider
    // to its control. The visible part must move along with the box, since the reported rectangle
    // follows what is seen.
    s.elements[1].name = "Installing";
    s.elements[1].left += 5;
    s.elements[1].right += 5;
    s.elements[1].visible.left += 5;
    s.elements[1].visible.right += 5;
    m_frame->publish_access(s);
    EXPECT_EQ(name_of(install), "text Installing") << "the provider a client holds follows its control";
    EXPECT_EQ(runtime_id(find("Installing")), runtime_id(install));
    UiaRect r{};
    ASSERT_EQ(install->get_BoundingRectangle(&r), S_OK);
    // The button started at 40 and moved by 5. The provider was fetched before the change, so it
    // must look up the newest frame on each call.
    EXPECT_EQ(r.left, kWindowLeft + 45);
}

TEST_F(UiaProvider, AProviderGoesDarkOnceItsControlIsGoneAndAllOnceTheWindowCloses) {
    m_frame->publish_access(window_frame_with_dialog());
    const auto cancel = find("Cancel");
    const auto dialog = find("Install Marovela Piano");
    const auto settings = find("Settings");
    // Fetched while the dialog is still open, to show that a pattern obtained earlier refuses as
    // well once its control has gone.
    const auto invoke = as<IRawElementProviderSimple>(cancel).as<uia::IInvokeProvider>(uia::kIidInvokeProvider);
    ASSERT_TRUE(invoke);

    AccessSnapshot closed_dialog = window_frame_with_dialog();
    // Just the area is taken out. Its two buttons stay in the list with area index 3, which no
    // longer exists, and must count as gone all the same.
    closed_dialog.areas.pop_back();
    m_frame->publish_access(closed_dialog);
    // True when a property, a step to the parent and the rectangle are all refused with the same
    // code; a single call that still answers makes it false.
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
    // Settings is in both frames, so its provider must go on working while those of the dialog go
    // dark.
    EXPECT_FALSE(gone(settings));
    EXPECT_TRUE(m_frame->take_access_invocations().empty());

    // The test still holds references to the root and to Settings. The COM objects therefore
    // outlive the window and have to refuse calls without reaching for what has been destroyed.
    m_frame.reset();
    EXPECT_TRUE(gone(settings));
    // The same refusal code as kElementNotAvailable, written as the number that property prints.
    EXPECT_EQ(property(m_root.get(), uia::kNameProperty), "failed " + std::to_string(0x80040201ul));
    Com<IRawElementProviderFragment> child;
    EXPECT_EQ(root_fragment()->Navigate(NavigateDirection_FirstChild, child.out()), uia::kElementNotAvailable);
    EXPECT_EQ(access_root_of(m_window), nullptr) << "the closed window has no provider left";
}

TEST_F(UiaProvider, AnInvocationFromAClientsThreadIsQueuedForTheUiThreadAndWakesItsWait) {
    AccessSnapshot s = window_frame_with_dialog();
    AccessElement segment = element(50, 1, AccessControl::Button, "Installed", {300, 100, 380, 130});
    // Already selected, so Select has nothing to change: it must succeed without queuing a click,
    // which could have another effect on such a button.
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
    // Takes the waiting events with a zero timeout. Otherwise the wait further down could end
    // because of one of them and prove nothing about the invocations.
    m_frame->wait_events(0);  // what the window's creation left waiting

    std::vector<HRESULT> results;
    // The calls in the braces run from left to right, so the card's Install is queued ahead of the
    // check box. The join makes the results readable here without a lock.
    std::thread client([&] { results = {install->Invoke(), toggle->Toggle(), selected->Select(), open->Invoke()}; });
    client.join();
    EXPECT_EQ(results, (std::vector<HRESULT>{S_OK, S_OK, S_OK, uia::kElementNotEnabled}))
        << "a selected segment is selected already; a disabled button takes no click";
    uia::ToggleState state{};
    // Toggle has succeeded, but the published frame hasn't changed; the new state would come with
    // a later frame from the UI thread.
    ASSERT_EQ(toggle->get_ToggleState(&state), S_OK);
    EXPECT_EQ(state, uia::ToggleState::Off) << "nothing acts on the client's thread";

    // The invocations woke the wait (else it would sleep on: no timeout).
    m_frame->wait_events(std::nullopt);
    // Four calls leave two entries, because the selected segment and the disabled button queue
    // none. The toggle arrives as a plain click on id 51, with no action named.
    EXPECT_EQ(m_frame->take_access_invocations(), (std::vector<AccessInvocation>{{.id = kInstallId}, {.id = 51}}))
        << "the card's Install, then the check box, for the next pass to click";
    // Taking the entries empties the queue, so no click can be carried out twice.
    EXPECT_TRUE(m_frame->take_access_invocations().empty());
}

// The list scrolled in a 900 x 560 window: the top bar with Settings, a card's
// tagline half under the top bar, a card's Install scrolled wholly out of view and
// one seen; in the variant, the install dialog over all with its backdrop.
AccessSnapshot scrolled_list(bool dialog) {
    AccessSnapshot s;
    s.areas = {{1, AccessAreaKind::TopBar, "Top bar", {0, 0, 900, 48}},
               {2, AccessAreaKind::Main, "Apps", {0, 48, 900, 520}},
               {3, AccessAreaKind::StatusBar, "Status", {0, 520, 900, 560}}};
    // The text spans 10 to 60 in height, but the top bar reaches down to 48, so just the 12 pixels
    // from 48 to 60 are seen.
    AccessElement tagline = element(61, 1, AccessControl::Text, "A grand piano", {20, 10, 880, 60});
    tagline.visible = {20, 48, 880, 60};
    AccessElement gone = element(62, 1, AccessControl::Button, "Install", {700, -300, 800, -264});
    // An empty visible part marks the button as wholly out of view, while its box keeps the
    // position above the window.
    gone.visible = {};
    s.elements = {element(kSettingsId, 0, AccessControl::Button, "Settings", {850, 8, 890, 40}), tagline, gone,
                  element(63, 1, AccessControl::Button, "Open", {700, 100, 800, 136})};
    if (dialog) {
        s.areas.push_back({4, AccessAreaKind::Dialog, "Install Marovela Piano", {250, 150, 650, 400}, true});
        s.elements.push_back(element(kDialogInstallId, 3, AccessControl::Button, "Install", {300, 300, 400, 336}));
        // Covers all controls but the last, which is the dialog's own Install; hence the dialog's
        // button has to be added before this loop.
        for (std::size_t i = 0; i + 1 < s.elements.size(); ++i)
            s.elements[i].covered = true;
    }
    return s;
}

// Whole pixels are enough for these tests, as their coordinates have no fractions.
std::string rect_text(const UiaRect& r) {
    return std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + " " + std::to_string(int(r.width)) + "x" +
           std::to_string(int(r.height));
}

TEST_F(UiaProvider, EachControlIsWhereItIsSeenAndAPointAnswersWhatIsDrawnOnTop) {
    m_frame->publish_access(scrolled_list(false));
    struct Case {
        const char* name;
        int skip;
        std::string offscreen, rect;
    };
    // Writes the expected rectangle in the form of rect_text, moved to the screen: at(20, 48, 860,
    // 12) gives "140,138 860x12".
    const auto at = [](int x, int y, int w, int h) {
        return std::to_string(kWindowLeft + x) + "," + std::to_string(kWindowTop + y) + " " + std::to_string(w) + "x" +
               std::to_string(h);
    };
    // The rectangle is the part that is seen, not the full box. The scrolled-out Install reports
    // an empty rectangle at 0,0, without the window's offset, and is offscreen. Apps uses the
    // rectangle given for the area itself: 520 - 48 = 472 high.
    const Case cases[] = {
        {"Settings", 0, "bool false", at(850, 8, 40, 32)},
        {"A grand piano", 0, "bool false", at(20, 48, 860, 12)},
        {"Install", 0, "bool true", "0,0 0x0"},
        {"Open", 0, "bool false", at(700, 100, 100, 36)},
        {"Apps", 0, "bool false", at(0, 48, 900, 472)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto node = find(c.name, c.skip);
        ASSERT_TRUE(node) << "a control scrolled out of view keeps its place in the tree";
        EXPECT_EQ(property(as<IRawElementProviderSimple>(node).get(), uia::kIsOffscreenProperty), c.offscreen);
        UiaRect r{};
        ASSERT_EQ(node->get_BoundingRectangle(&r), S_OK);
        EXPECT_EQ(rect_text(r), c.rect);
    }

    const auto root = as<IRawElementProviderFragmentRoot>(m_root);
    // The call must succeed in each case; a null answer means that the window itself is at that
    // point.
    const auto name_at = [&](int x, int y) {
        Com<IRawElementProviderFragment> found;
        EXPECT_EQ(root->ElementProviderFromPoint(kWindowLeft + x, kWindowTop + y, found.out()), S_OK);
        return found ? name_of(found) : std::string("the window");
    };
    // The point lies in Settings and also in the full box of the tagline, which spans 20 to 880
    // and 10 to 60. A hit test on full boxes could pick the wrong one; the tagline is seen from 48
    // down.
    EXPECT_EQ(name_at(870, 24), "text Settings") << "the top bar over the tagline scrolled under it";
    EXPECT_EQ(name_at(870, 54), "text A grand piano");
    // No control is seen here, so the area answers for itself, although the hidden part of the
    // tagline's box covers this point too.
    EXPECT_EQ(name_at(400, 24), "text Top bar");
    m_frame->publish_access(scrolled_list(true));
    EXPECT_EQ(name_at(350, 318), "text Install");
    // The point is outside the dialog's rectangle of 250 to 650 by 150 to 400. The backdrop
    // spreads over the window, so the dialog still answers ahead of all that lies behind it.
    EXPECT_EQ(name_at(870, 24), "text Install Marovela Piano") << "the backdrop answers the dialog, not Settings";
    EXPECT_EQ(name_at(750, 118), "text Install Marovela Piano") << "nor the card's Open behind it";
    UiaRect dialog{};
    ASSERT_EQ(find("Install Marovela Piano")->get_BoundingRectangle(&dialog), S_OK);
    EXPECT_EQ(rect_text(dialog), at(250, 150, 400, 250)) << "the dialog's window, not its backdrop";
}

// Behind a dialog, the details sheet, the lightbox or a menu's backdrop a click
// can't reach a control, and neither can a client: each pattern refuses at once
// and queues nothing, as for a disabled control, while the control tells that it
// is enabled as it is.
TEST_F(UiaProvider, AControlACoverOrItsStateKeepsAClickFromRefusesEveryClientAtOnce) {
    struct Case {
        const char* name;
        bool enabled, covered;
    };
    // Either reason alone must be enough to refuse, and so must both together.
    const Case cases[] = {{"covered", true, true}, {"disabled", false, false}, {"disabled and covered", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccessSnapshot s;
        s.areas = {{2, AccessAreaKind::Main, "Apps"}, {4, AccessAreaKind::Sheet, "Details", {}, true}};
        AccessElement install = element(71, 0, AccessControl::Button, "Install");
        AccessElement check = element(72, 0, AccessControl::CheckBox, "Update automatically");
        check.toggled = false;
        AccessElement segment = element(73, 0, AccessControl::Button, "Installed");
        segment.selected = false;
        AccessElement search = element(74, 0, AccessControl::Edit, "Search");
        search.value = "";
        AccessElement language = element(75, 0, AccessControl::ComboBox, "Language");
        language.value = "English";
        language.expanded = false;
        // Has no selected state set, yet a list item must offer the selection pattern for Select;
        // a button offers it just when that state is set.
        AccessElement item = element(76, 0, AccessControl::ListItem, "Deutsch");
        s.elements = {install, check, segment, search, language, item,
                      element(77, 1, AccessControl::Button, "Close")};
        // Applies to the six controls of the Apps area and leaves out Close, the seventh, which
        // lies on the sheet.
        for (std::size_t i = 0; i < 6; ++i) {
            s.elements[i].enabled = c.enabled;
            s.elements[i].covered = c.covered;
        }
        m_frame->publish_access(s);
        const auto simple = [&](const char* name) { return as<IRawElementProviderSimple>(find(name)); };
        const auto invoke = simple("Install").as<uia::IInvokeProvider>(uia::kIidInvokeProvider);
        const auto toggle = simple("Update automatically").as<uia::IToggleProvider>(uia::kIidToggleProvider);
        const auto select = simple("Installed").as<uia::ISelectionItemProvider>(uia::kIidSelectionItemProvider);
        const auto type = simple("Search").as<uia::IValueProvider>(uia::kIidValueProvider);
        const auto open = simple("Language").as<uia::IExpandCollapseProvider>(uia::kIidExpandCollapseProvider);
        const auto choose = simple("Deutsch").as<uia::ISelectionItemProvider>(uia::kIidSelectionItemProvider);
        // The patterns stay on offer for blocked controls; it is the calls on them that are
        // refused.
        ASSERT_TRUE(invoke && toggle && select && type && open && choose);
        EXPECT_EQ(invoke->Invoke(), uia::kElementNotEnabled);
        EXPECT_EQ(toggle->Toggle(), uia::kElementNotEnabled);
        EXPECT_EQ(select->Select(), uia::kElementNotEnabled);
        EXPECT_EQ(select->AddToSelection(), uia::kElementNotEnabled);
        EXPECT_EQ(type->SetValue(L"piano"), uia::kElementNotEnabled);
        EXPECT_EQ(open->Expand(), uia::kElementNotEnabled);
        // The list is closed already, and on a reachable control this would succeed with nothing
        // to do. Here the refusal has to come before that shortcut.
        EXPECT_EQ(open->Collapse(), uia::kElementNotEnabled);
        EXPECT_EQ(choose->Select(), uia::kElementNotEnabled);
        // Being covered doesn't change the enabled property, so a covered button reports true and
        // still refuses the click.
        EXPECT_EQ(property(simple("Install").get(), uia::kIsEnabledProperty), c.enabled ? "bool true" : "bool false");
        EXPECT_EQ(as<IRawElementProviderSimple>(find("Close")).as<uia::IInvokeProvider>(uia::kIidInvokeProvider)
                      ->Invoke(),
                  S_OK)
            << "the sheet's own button takes the click";
        // One entry shows that none of the eight refused calls was queued. Taking it also leaves
        // the queue empty for the next case.
        EXPECT_EQ(m_frame->take_access_invocations(), (std::vector<AccessInvocation>{{.id = 77}}));
    }
}

TEST_F(UiaProvider, AFieldTakesTypedTextAndADropDownTellsItsChoiceAndOpensAndCloses) {
    AccessSnapshot s;
    s.areas = {{2, AccessAreaKind::Main, "Apps"}, {5, AccessAreaKind::Menu, "Menu"}};
    AccessElement search = element(81, 0, AccessControl::Edit, "Search");
    // The published text differs from all the texts typed below, so the later read shows whether
    // it is still this frame that answers.
    search.value = "pi";
    AccessElement language = element(82, 0, AccessControl::ComboBox, "Language");
    language.value = "English";
    language.expanded = false;
    s.elements = {search, language};
    m_frame->publish_access(s);

    const auto field = as<IRawElementProviderSimple>(find("Search"));
    const auto type = field.as<uia::IValueProvider>(uia::kIidValueProvider);
    ASSERT_TRUE(type);
    EXPECT_EQ(property(field.get(), uia::kValueIsReadOnlyProperty), "bool false");
    EXPECT_EQ(type->SetValue(L"piano"), S_OK);
    EXPECT_EQ(type->SetValue(L"Flügel 日本"), S_OK);
    EXPECT_EQ(type->SetValue(L""), S_OK) << "an empty text clears the field";
    // A high surrogate with no partner is not valid UTF-16. The text is refused as a whole instead
    // of being queued with a replacement character.
    const wchar_t half_pair[] = {L'a', 0xD800, 0};
    EXPECT_EQ(type->SetValue(half_pair), E_INVALIDARG);
    EXPECT_EQ(type->SetValue(nullptr), E_POINTER);
    EXPECT_EQ(property(field.get(), uia::kValueValueProperty), "text pi") << "the field changes in the UI's pass";

    const auto choice = as<IRawElementProviderSimple>(find("Language"));
    const auto value = choice.as<uia::IValueProvider>(uia::kIidValueProvider);
    const auto open = choice.as<uia::IExpandCollapseProvider>(uia::kIidExpandCollapseProvider);
    ASSERT_TRUE(value && open);
    BSTR current = nullptr;
    ASSERT_EQ(value->get_Value(&current), S_OK);
    EXPECT_EQ(utf8(current), "English");
    SysFreeString(current);
    EXPECT_EQ(value->SetValue(L"Deutsch"), uia::kInvalidOperation) << "a choice is made in the list";
    EXPECT_EQ(open->Collapse(), S_OK) << "closed already: nothing to ask";
    EXPECT_EQ(open->Expand(), S_OK);
    // The accepted texts arrive one by one in call order, with the empty one kept. The refused
    // calls and the needless Collapse leave no trace.
    EXPECT_EQ(m_frame->take_access_invocations(),
              (std::vector<AccessInvocation>{{.id = 81, .action = AccessAction::SetValue, .text = "piano"},
                                             {.id = 81, .action = AccessAction::SetValue, .text = "Flügel 日本"},
                                             {.id = 81, .action = AccessAction::SetValue, .text = ""},
                                             {.id = 82, .action = AccessAction::Expand}}));

    // The next frame: the list open in its menu, the current language chosen.
    s.elements[1].expanded = true;
    AccessElement english = element(83, 1, AccessControl::ListItem, "English");
    english.selected = true;
    AccessElement deutsch = element(84, 1, AccessControl::ListItem, "Deutsch");
    // The new entries go at the end, so the field and the drop-down keep their places, and the
    // providers fetched earlier go on to tell about the same controls.
    s.elements.insert(s.elements.end(), {english, deutsch});
    m_frame->publish_access(s);
    // Zero-initialised, which is the collapsed state, so the expected answer can't come from a
    // call that wrote nothing.
    uia::ExpandCollapseState state{};
    ASSERT_EQ(open->get_ExpandCollapseState(&state), S_OK);
    EXPECT_EQ(state, uia::ExpandCollapseState::Expanded);
    EXPECT_EQ(property(choice.get(), uia::kExpandCollapseStateProperty), "int 1");
    EXPECT_EQ(open->Expand(), S_OK) << "open already: nothing to ask";
    EXPECT_EQ(open->Collapse(), S_OK);
    for (const char* name : {"English", "Deutsch"}) {
        const auto item = as<IRawElementProviderSimple>(find(name));
        EXPECT_EQ(property(item.get(), uia::kControlTypeProperty), "int " + std::to_string(uia::kListItemControl));
        const auto select = item.as<uia::ISelectionItemProvider>(uia::kIidSelectionItemProvider);
        ASSERT_TRUE(select) << name;
        BOOL selected = -1;
        ASSERT_EQ(select->get_IsSelected(&selected), S_OK);
        EXPECT_EQ(selected != FALSE, std::string(name) == "English");
        // Both calls succeed, but English is selected already, so the queue below holds a click
        // for Deutsch alone.
        EXPECT_EQ(select->Select(), S_OK);
    }
    EXPECT_EQ(m_frame->take_access_invocations(),
              (std::vector<AccessInvocation>{{.id = 82, .action = AccessAction::Collapse}, {.id = 84}}))
        << "the chosen entry is chosen already";
}

// Each provider a client got of one window, and that window's root, are let go
// of when the window ends; another window's never are, and they go on answering.
TEST_F(UiaProvider, ClosingOneWindowLetsGoOfThatWindowsProvidersOnly) {
    // A plain system window is enough here: the second provider just needs a handle different from
    // the first one.
    HWND other_window = CreateWindowExW(0, L"STATIC", L"uia other window", WS_POPUP, 0, 0, 300, 200, nullptr,
                                        nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other_window, nullptr);
    std::vector<IUnknown*> let_go;
    windows::UiaEventCalls calls;
    // Stands in for the system's disconnect call and notes each object by its IUnknown, which can
    // be compared whatever interface was passed.
    calls.disconnect = [&](IRawElementProviderSimple* provider) {
        Com<IUnknown> identity;
        provider->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(identity.out()));
        // The address is kept without a reference and is compared later, not called through.
        let_go.push_back(identity.get());
    };
    auto ending = std::make_unique<windows::AccessProvider>(m_window, [] {}, calls);
    auto staying = std::make_unique<windows::AccessProvider>(other_window, [] {}, calls);
    ending->publish(window_frame_with_dialog());
    staying->publish(window_frame_with_dialog());

    // Collects the areas of a root, each with a reference of its own, the way a client would hold
    // them.
    const auto children = [](IRawElementProviderSimple* root) {
        std::vector<Com<IRawElementProviderFragment>> held;
        // The root is borrowed and Com releases what it holds, so a reference is added before it
        // is handed over.
        Com<IRawElementProviderFragment> fragment = as<IRawElementProviderFragment>(Com<IRawElementProviderSimple>(
            [&] { root->AddRef(); return root; }()));
        for (auto node = step(fragment, NavigateDirection_FirstChild); node;) {
            // The next area must be fetched before the current one is moved into the list, because
            // the move leaves node empty.
            auto next = step(node, NavigateDirection_NextSibling);
            held.push_back(std::move(node));
            node = std::move(next);
        }
        return held;
    };
    const auto ending_areas = children(ending->root());
    const auto staying_areas = children(staying->root());
    ASSERT_EQ(ending_areas.size(), 4u);
    {
        // Fetches the same areas a second time and lets them go at the end of the block. The
        // provider has to cope with references that clients have dropped, and mustn't disconnect
        // an object twice because of them.
        const auto let_go_before = children(ending->root());  // released before the window ends
    }
    // The addresses are noted while the provider still exists, since its root can't be asked for
    // afterwards. With the four areas that makes five objects.
    std::vector<IUnknown*> expected = {as<IUnknown>(Com<IRawElementProviderSimple>([&] {
        ending->root()->AddRef();
        return ending->root();
    }())).get()};
    for (const auto& area : ending_areas)
        expected.push_back(as<IUnknown>(area).get());

    ending.reset();
    // The order of disconnecting is left open, so both lists are sorted. Comparing whole lists
    // still catches a missing object, a repeated one or one of the other window's.
    std::sort(let_go.begin(), let_go.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(let_go, expected) << "this window's root and the providers clients still hold, each once";
    std::vector<std::string> staying_names;
    for (const auto& area : staying_areas)
        staying_names.push_back(name_of(area));
    EXPECT_EQ(staying_names, (std::vector<std::string>{"text Top bar", "text Apps", "text Status",
                                                        "text Install Marovela Piano"}))
        << "the other window's providers still answer";
    // The held area outlives its provider and refuses with the same code as a control that has
    // gone.
    EXPECT_EQ(name_of(ending_areas[0]), "failed " + std::to_string(0x80040201ul));
    // The provider goes before the window it was made for, as its handle must stay valid until
    // then.
    staying.reset();
    DestroyWindow(other_window);
}

// What the provider would raise: "focus <name>", "structure", "<property> <old> -> <new>".
struct RaisedEvents {
    bool listening = false;
    std::vector<std::string> raised;

    // The functions capture this object, so it has to outlive the provider they are given to and
    // must not move. The listening flag is read at each call, not when the functions are made.
    windows::UiaEventCalls calls() {
        windows::UiaEventCalls c;
        c.clients_listening = [this] { return listening; };
        c.raise_event = [this](IRawElementProviderSimple* provider, EVENTID event) {
            // The name is read while the event is being raised, which shows that the provider
            // handed over already answers from the new frame.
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
                // Any other type, such as the missing value of a bar without a range, is written
                // as empty.
                return std::string("empty");
            };
            raised.push_back((id == uia::kNameProperty ? "name " : id == uia::kRangeValueValueProperty ? "value " : "?")
                             + text(before) + " -> " + text(after));
        };
        return c;
    }
};

TEST_F(UiaProvider, RaisesFocusStructureAndProgressEventsOnlyWhileAClientListens) {
    // Works on a copy and clears the focus of all controls first, so exactly one control has it.
    const auto focused = [](AccessSnapshot s, std::size_t index) {
        for (auto& e : s.elements)
            e.focused = false;
        s.elements[index].focused = true;
        return s;
    };
    // The bar keeps id 30 under different names, so the two frames show one control that changes
    // rather than one replaced by another. Without a share it has no value to report.
    const auto with_progress = [](AccessSnapshot s, std::string name, std::optional<double> share) {
        AccessElement bar = element(30, 1, AccessControl::ProgressBar, std::move(name), {40, 240, 240, 250});
        bar.range = share;
        s.elements.push_back(bar);
        return s;
    };
    AccessSnapshot no_dialog = window_frame_with_dialog();
    no_dialog.areas.pop_back();
    // The dialog's Install still carries the focus flag in the list, but its area has gone, so the
    // card's Install is the one that counts.
    no_dialog.elements[1].focused = true;
    const AccessSnapshot dialog = window_frame_with_dialog();
    struct Case {
        const char* name;
        bool listening;
        AccessSnapshot before, after;
        std::vector<std::string> raised;
    };
    const std::string invalidated = "structure " + std::to_string(int(uia::StructureChangeType::ChildrenInvalidated));
    // When the dialog opens or closes, the focus moves between two buttons that are both called
    // Install; the event is due because their ids differ, 21 and 41. Controls that merely change
    // keep the tree as it is, so no structure event is expected for progress.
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
        // Each case gets its own recorder, clock and provider, so nothing carries over. The
        // recorder and the clock are declared before the provider that uses them, and so are
        // destroyed after it.
        RaisedEvents events;
        events.listening = c.listening;
        testing::FakeClock clock;
        windows::AccessProvider provider(m_window, [] {}, events.calls(), clock);
        provider.publish(c.before);
        // There is no earlier frame to compare with yet, so even a listening client hears nothing.
        EXPECT_TRUE(events.raised.empty()) << "a first frame raises nothing";
        provider.publish(c.after);
        // Both lists are sorted: the test fixes which events are raised and how many, not their
        // order.
        std::sort(events.raised.begin(), events.raised.end());
        std::vector<std::string> expected = c.raised;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(events.raised, expected);
    }
}

}  // namespace
}  // namespace marovela::platform
