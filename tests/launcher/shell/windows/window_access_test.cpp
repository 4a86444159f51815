// The real window as UI Automation clients meet it, under wine: the shell's loop
// runs on a UI thread of its own over a backend holding the demo app's state,
// and the test, as a client on another thread, walks the window's provider
// (wine's own clients can't reach it), reads the controls' names, types and
// focus, and installs the piano app by invoking buttons alone.
#include "launcher/shell/shell_loop.hpp"
#include "native/backend/backend_handle.hpp"
#include "native/model/catalogue.hpp"
#include "platform/windows/uia_definitions.hpp"
#include "platform/windows/uia_provider.hpp"
#include "platform/windows/wide_text.hpp"
#include "ui/app/ui_app.hpp"

#include "support/patience.hpp"
#include "support/real_window.hpp"

#include <windows.h>

#include <oleauto.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace marovela {
namespace {

namespace uia = platform::windows::uia;
// SetUp looks the window up by this same text, written out again as a wide literal, so the two
// must change together.
constexpr char kTitle[] = "window access test";
// Ties the steps together: run_ui gives this app its release, submitted() compares Install
// commands with it, and the events sent back carry it.
constexpr std::string_view kPiano = "marovela-piano";

// A backend for a UI on another thread than the test: it keeps what the UI
// submitted and hands the UI the events the test queued.
struct SharedBackendState {
    // Guards both lists: the UI thread appends to `submitted` and empties `queued`, while the test
    // thread reads the first and fills the second.
    std::mutex mutex;
    std::vector<BackendCommand> submitted;
    std::vector<BackendEvent> queued;
};

class SharedBackend final : public BackendHandle {
public:
    explicit SharedBackend(std::shared_ptr<SharedBackendState> state) : m_state(std::move(state)) {}
    void submit(BackendCommand command) override {
        const std::scoped_lock lock(m_state->mutex);
        m_state->submitted.push_back(std::move(command));
    }
    std::vector<BackendEvent> take_events() override {
        const std::scoped_lock lock(m_state->mutex);
        // The exchange leaves an empty queue behind, so an event is handed to the UI once.
        return std::exchange(m_state->queued, {});
    }
    Capabilities capabilities() const override { return {}; }
    BackendPlatform platform() const override { return {Os::Windows, Arch::X64}; }
    std::int64_t now_secs() const override { return 1'767'225'600; }
    // Reports success at once whatever time it is given, so there is no backend work to wait for
    // when the window closes.
    bool wind_down(std::chrono::milliseconds) override { return true; }

private:
    std::shared_ptr<SharedBackendState> m_state;
};

// The null check matters for a shared_ptr, which calls its deleter even for a null pointer; a
// unique_ptr doesn't.
struct ComRelease {
    void operator()(IUnknown* held) const {
        if (held != nullptr)
            held->Release();
    }
};
using Fragment = std::unique_ptr<IRawElementProviderFragment, ComRelease>;

// Turns a property into text whatever its type, so callers compare plain strings: a BSTR becomes
// UTF-8, an I4 of 50000 becomes "50000", a BOOL becomes "true" or "false". A failed call or
// another type gives an empty string.
std::string text_property(IRawElementProviderFragment* fragment, PROPERTYID id) {
    IRawElementProviderSimple* simple = nullptr;
    if (FAILED(fragment->QueryInterface(__uuidof(IRawElementProviderSimple), reinterpret_cast<void**>(&simple))))
        return {};
    VARIANT v;
    VariantInit(&v);
    std::string text;
    if (SUCCEEDED(simple->GetPropertyValue(id, &v)) && v.vt == VT_BSTR && v.bstrVal != nullptr)
        text = platform::windows::to_utf8_lossy(std::wstring_view(v.bstrVal, SysStringLen(v.bstrVal)));
    else if (v.vt == VT_I4)
        text = std::to_string(v.lVal);
    else if (v.vt == VT_BOOL)
        text = v.boolVal == VARIANT_TRUE ? "true" : "false";
    // Frees the BSTR the provider handed over; `text` already holds its own copy.
    VariantClear(&v);
    simple->Release();
    return text;
}

// Returns null both when the call fails and when there is no element in that direction, which is
// what ends the loops in walk(). A returned fragment owns the reference Navigate gave.
Fragment navigate(IRawElementProviderFragment* from, NavigateDirection direction) {
    IRawElementProviderFragment* to = nullptr;
    if (FAILED(from->Navigate(direction, &to)))
        return nullptr;
    return Fragment(to);
}

// One control of the walked tree.
struct Control {
    // Counted from 0 in sibling order. The tests rely on a dialog's area coming after the card's
    // to tell two controls of the same name and type apart.
    std::size_t area = 0;  // the area's place among the window's children
    std::string name;
    CONTROLTYPEID type = 0;
    bool focused = false;
    // Shared so that a Control can be copied, and so that the provider can still be invoked after
    // the walk that found it.
    std::shared_ptr<IRawElementProviderFragment> fragment;
};

// Every control under the root, area by area, by Navigate alone.
std::vector<Control> walk(IRawElementProviderSimple* root) {
    std::vector<Control> controls;
    IRawElementProviderFragment* top = nullptr;
    if (FAILED(root->QueryInterface(__uuidof(IRawElementProviderFragment), reinterpret_cast<void**>(&top))))
        return controls;
    // Takes over the reference from QueryInterface, so it is released when the walk returns.
    const Fragment window(top);
    std::size_t index = 0;
    // Goes two levels deep, areas and then their children; anything nested below a control is not
    // visited.
    for (Fragment area = navigate(window.get(), NavigateDirection_FirstChild); area;
         area = navigate(area.get(), NavigateDirection_NextSibling), ++index)
        for (Fragment node = navigate(area.get(), NavigateDirection_FirstChild); node;) {
            // Fetched before `node` gives up its pointer below, since there would be nothing left
            // to navigate from afterwards.
            Fragment next = navigate(node.get(), NavigateDirection_NextSibling);
            Control control;
            control.area = index;
            control.name = text_property(node.get(), uia::kNameProperty);
            // std::stoi throws on an empty string, so the leading "0" turns a missing type into 0;
            // "50000" becomes "050000", which is still read in base ten as 50000.
            control.type = std::stoi("0" + text_property(node.get(), uia::kControlTypeProperty));
            control.focused = text_property(node.get(), uia::kHasKeyboardFocusProperty) == "true";
            control.fragment = std::shared_ptr<IRawElementProviderFragment>(node.release(), ComRelease{});
            controls.push_back(std::move(control));
            node = std::move(next);
        }
    return controls;
}

// Gives the first match in tree order, or null. The pointer leads into `controls`, so it dangles
// once that vector is assigned a new walk.
const Control* find(const std::vector<Control>& controls, std::string_view name, CONTROLTYPEID type,
                    std::size_t from_area = 0) {
    for (const Control& control : controls)
        if (control.name == name && control.type == type && control.area >= from_area)
            return &control;
    return nullptr;
}

bool invoke(const Control& control) {
    IRawElementProviderSimple* simple = nullptr;
    if (FAILED(control.fragment->QueryInterface(__uuidof(IRawElementProviderSimple),
                                                reinterpret_cast<void**>(&simple))))
        return false;
    IUnknown* pattern = nullptr;
    // A provider may report success and still give a null pattern, which is how it says that the
    // control doesn't support it, so both are checked.
    const bool got = SUCCEEDED(simple->GetPatternProvider(uia::kInvokePattern, &pattern)) && pattern != nullptr;
    simple->Release();
    if (!got)
        return false;
    auto* invoker = static_cast<uia::IInvokeProvider*>(pattern);
    const bool invoked = SUCCEEDED(invoker->Invoke());
    pattern->Release();
    return invoked;
}

// Posts the down and up messages with the bits a keyboard would give: repeat count 1, the scan
// code from bit 16, and bit 24 for an extended key, which the arrows are. The up message adds bits
// 30 and 31, the key's earlier state and its release.
void press_arrow(HWND window) {
    const UINT scan = MapVirtualKeyW(VK_DOWN, MAPVK_VK_TO_VSC);
    PostMessageW(window, WM_KEYDOWN, VK_DOWN, 1 | static_cast<LPARAM>(scan << 16) | (1 << 24));
    PostMessageW(window, WM_KEYUP, VK_DOWN, 1 | static_cast<LPARAM>(scan << 16) | (1 << 24) | 0xC0000000);
}

// Two threads share this fixture. The UI thread runs run_ui, which owns the toolkit's context, the
// shell and the window; the test thread walks the tree, posts keys and queues events. They meet in
// m_backend under its mutex, in m_slot for waking the loop, and in m_error, which is read after
// the UI thread is joined.
class WindowsWindowAccess : public ::testing::Test {
protected:
    void SetUp() override {
        std::promise<void> window_open;
        std::future<void> opened = window_open.get_future();
        // The thread's callable owns the promise. If the window can't be opened, run_ui returns
        // without setting it, and the promise's destruction wakes the wait below; wait() doesn't
        // throw for a broken promise, as get() would.
        m_ui = std::thread([this, window_open = std::move(window_open)]() mutable { run_ui(window_open); });
        opened.wait();
        m_window = FindWindowW(nullptr, L"window access test");
        if (m_window == nullptr) {
            // Joining first makes m_error, written on the UI thread, readable here, and leaves
            // TearDown no thread to join.
            m_ui.join();
            MAROVELA_NO_WINDOW("couldn't create the window (wine draws its windows through an X display): " << m_error);
        }
        m_root = platform::windows::access_root_of(m_window);
        ASSERT_NE(m_root, nullptr);
    }

    void TearDown() override {
        if (m_root != nullptr)
            m_root->Release();
        // Posted because the window belongs to the UI thread. The join below returns once the loop
        // has ended and run_ui has cleaned up, so a loop that ignored the close would hang the
        // test.
        if (m_window != nullptr)
            PostMessageW(m_window, WM_CLOSE, 0, 0);
        if (m_ui.joinable())
            m_ui.join();
    }

    // The UI thread: the shell's loop over the window until it closes.
    void run_ui(std::promise<void>& window_open) {
        ImGuiContext* context = ImGui::CreateContext();
        Settings settings;
        settings.language = "en";
        // TearDown counts on WM_CLOSE ending the loop, not on the window being put away while the
        // loop runs on.
        settings.close_to_tray = false;
        std::future<const i18n::Language*> fonts = ui::bake_start_fonts(settings, context);
        {
            // Lives in an inner block so that the shell and its UI are gone before the toolkit's
            // context is destroyed.
            ShellState shell{ui::make_ui_app(settings, std::make_unique<SharedBackend>(m_backend))};
            for (const CatalogueEntry& row : catalogue())
                if (row.id == "trackloom") {
                    ui::AppEntry entry;
                    entry.catalogue = &row;
                    // Added before the piano's entry is looked up, as growing the list could move
                    // its entries and leave a reference taken earlier dangling.
                    shell.ui.apps.push_back(entry);
                }
            // The demo feed's piano app: a portable release 1.0.0, not installed.
            ui::AppEntry& piano = *shell.ui.find_app(kPiano);
            piano.local_known = true;
            Release release;
            release.version = *parse_version_lenient("1.0.0");
            release.tag = "v1.0.0";
            // Nothing fetches this asset: SharedBackend just records the Install command, and the
            // test sends the download's events itself.
            release.assets.push_back({"marovela-piano-1.0.0-windows-x64-portable.zip", "https://downloads.example/x",
                                      std::string(64, 'a'), 1000});
            ReleaseState state;
            state.kind = ReleaseState::Kind::Release;
            state.release = std::move(release);
            piano.release = ui::UiReleaseState::from(state);

            ShellWindowOptions options;
            options.frame.title = kTitle;
            options.toolkit_ready = [&] {
                // Waits for the fonts to be baked before SetUp is let go on. Both get() and
                // set_value() may be called once, so this callback must not run twice.
                shell.ui.cjk_language = fonts.get();
                window_open.set_value();
            };
            // Blocks until the window closes, or returns an error that SetUp reports as the reason
            // there is no window.
            auto ran = run_shell_window(shell, m_slot, /*hidden=*/false, std::move(options));
            if (!ran)
                m_error = ran.error();
        }
        ImGui::DestroyContext(context);
    }

    // Walks the tree until `ready` holds for it; the last walk.
    std::vector<Control> walk_until(const std::function<bool(const std::vector<Control>&)>& ready) {
        // Looks about every 20 ms until the deadline and walks at least once. When time runs out
        // it returns the last walk without failing, so callers check the condition again
        // themselves.
        const auto end = std::chrono::steady_clock::now() + testing::kPatience;
        std::vector<Control> controls = walk(m_root);
        while (!ready(controls) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            controls = walk(m_root);
        }
        return controls;
    }

    // Looks through the commands without removing them, so once true for an app it stays true for
    // the rest of the test.
    bool submitted(std::string_view app_install) {
        const std::scoped_lock lock(m_backend->mutex);
        for (const BackendCommand& command : m_backend->submitted)
            if (const auto* install = std::get_if<commands::Install>(&command); install && install->app_id == app_install)
                return true;
        return false;
    }

    void send(std::vector<BackendEvent> events) {
        {
            const std::scoped_lock lock(m_backend->mutex);
            for (BackendEvent& event : events)
                m_backend->queued.push_back(std::move(event));
        }
        // Done after the lock is released, so the woken UI thread doesn't run into a mutex still
        // held here. Without the wake, a sleeping loop could leave the events in the queue.
        wake_ui(*m_slot);
    }

    std::shared_ptr<SharedBackendState> m_backend = std::make_shared<SharedBackendState>();
    std::shared_ptr<UiSlot> m_slot = std::make_shared<UiSlot>();
    std::string m_error;
    std::thread m_ui;
    HWND m_window = nullptr;
    // A reference the fixture owns; TearDown releases it before it asks the window to close.
    IRawElementProviderSimple* m_root = nullptr;
};

TEST_F(WindowsWindowAccess, TheTreeNamesTheWindowsControlsAndTheDemoAppInstallsByInvokingButtonsAlone) {
    std::vector<Control> controls =
        walk_until([](const auto& c) { return find(c, "Marovela Piano icon", uia::kImageControl) != nullptr; });
    EXPECT_NE(find(controls, "Settings", uia::kButtonControl), nullptr);
    ASSERT_NE(find(controls, "Install", uia::kButtonControl), nullptr);
    EXPECT_NE(find(controls, "Marovela Piano details", uia::kButtonControl), nullptr);
    EXPECT_TRUE(find(controls, "Check for updates", uia::kButtonControl) != nullptr ||
                find(controls, "Check for updates", uia::kHyperlinkControl) != nullptr);
    EXPECT_NE(find(controls, "Marovela Piano icon", uia::kImageControl), nullptr);
    // The number is copied because `controls` is replaced by later walks. If the card's Install is
    // in area 1, say, the dialog's is searched for from area 2 on.
    const std::size_t card_area = find(controls, "Install", uia::kButtonControl)->area;

    // The card's Install opens the install dialog, an area over the others with
    // an Install of its own, which installs.
    ASSERT_TRUE(invoke(*find(controls, "Install", uia::kButtonControl)));
    controls =
        walk_until([&](const auto& c) { return find(c, "Install", uia::kButtonControl, card_area + 1) != nullptr; });
    const Control* install = find(controls, "Install", uia::kButtonControl, card_area + 1);
    ASSERT_NE(install, nullptr) << "the install dialog";
    // The first Install must do no more than open the dialog; the command goes out with the
    // second.
    EXPECT_FALSE(submitted(kPiano));
    ASSERT_TRUE(invoke(*install));
    // Polls the backend here, not the tree: the condition ignores the walked controls.
    controls = walk_until([&](const auto&) { return submitted(kPiano); });
    ASSERT_TRUE(submitted(kPiano));

    // The download shows as a progress bar, and the installed app's card
    // offers Open.
    send({events::Progress{JobProgress::downloading(40, 100), std::string(kPiano)}});
    controls = walk_until([](const auto& c) {
        return std::ranges::any_of(c, [](const Control& control) { return control.type == uia::kProgressBarControl; });
    });
    // Checked again because walk_until also returns when its time is up.
    EXPECT_TRUE(std::ranges::any_of(controls, [](const Control& c) { return c.type == uia::kProgressBarControl; }));
    DetectedInstall installed;
    installed.location = "C:\\Apps\\marovela-piano.exe";
    installed.version = parse_version_lenient("1.0.0");
    installed.origin = InstallOrigin::Launcher;
    // Both events are queued under one lock, so a single take_events hands the UI the record and
    // then the job's outcome.
    send({events::InstallRecord{std::string(kPiano), installed},
          events::JobFailed{JobOutcome::succeeded("Marovela Piano was installed"), std::string(kPiano)}});
    controls = walk_until([](const auto& c) { return find(c, "Open", uia::kButtonControl) != nullptr; });
    EXPECT_NE(find(controls, "Open", uia::kButtonControl), nullptr);
}

TEST_F(WindowsWindowAccess, AnArrowMovesTheKeyboardFocusThatTheTreeTells) {
    const auto focused = [](const std::vector<Control>& controls) -> std::string {
        for (const Control& control : controls)
            if (control.focused)
                return control.name;
        return {};
    };
    // Waits for the controls to be there before the first key; the walk itself isn't needed.
    walk_until([](const auto& c) { return find(c, "Settings", uia::kButtonControl) != nullptr; });
    press_arrow(m_window);
    const std::string first = focused(walk_until([&](const auto& c) { return !focused(c).empty(); }));
    ASSERT_FALSE(first.empty()) << "an arrow gives a control the keyboard";
    press_arrow(m_window);
    // Also waits through a moment with no focus at all. Focus is compared by name, so a move
    // between two controls of the same name would not count.
    const std::string second =
        focused(walk_until([&](const auto& c) { return !focused(c).empty() && focused(c) != first; }));
    EXPECT_NE(second, first);
    EXPECT_FALSE(second.empty());
}

// A key tapped as the keyboard sends it: down, then up.
void tap_key(HWND window, UINT vk) {
    // Unlike press_arrow this leaves bit 24 clear, as Tab and the main Enter are not extended
    // keys.
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    PostMessageW(window, WM_KEYDOWN, vk, 1 | static_cast<LPARAM>(scan << 16));
    PostMessageW(window, WM_KEYUP, vk, 1 | static_cast<LPARAM>(scan << 16) | 0xC0000000);
}

// Tab alone goes round the window's controls to the card's Install; Enter there
// opens the install dialog with the keyboard on the dialog's own Install, and a
// second Enter installs: no pointer and no arrow on the way.
TEST_F(WindowsWindowAccess, TabAloneReachesTheCardsInstallAndEnterInstalls) {
    // The result points into the vector passed in, so it must be given one that outlives the use,
    // not the temporary a walk returns.
    const auto focused = [](const std::vector<Control>& controls) -> const Control* {
        for (const Control& control : controls)
            if (control.focused)
                return &control;
        return nullptr;
    };
    std::vector<Control> controls =
        walk_until([](const auto& c) { return find(c, "Install", uia::kButtonControl) != nullptr; });
    const std::size_t card_area = find(controls, "Install", uia::kButtonControl)->area;
    std::string path;
    // The limit ends the test if Tab goes round without meeting Install; `path` then lists where
    // the focus went.
    for (int press = 0; press < 60; ++press) {
        const Control* before = focused(controls);
        // Copied before `controls` is assigned again, which leaves `before` dangling. It is empty
        // if nothing had the focus, so the first control to take it counts as a change.
        const std::string left = before != nullptr ? before->name : "";
        tap_key(m_window, VK_TAB);
        controls = walk_until([&](const auto& c) { return focused(c) != nullptr && focused(c)->name != left; });
        const Control* ring = focused(controls);
        ASSERT_NE(ring, nullptr) << "no control took the keyboard after" << path;
        path += " > " + ring->name;
        if (ring->name == "Install" && ring->type == uia::kButtonControl)
            break;
    }
    // Looked up afresh because the loop may have ended by running out of presses instead of
    // finding the button.
    const Control* install = focused(controls);
    ASSERT_TRUE(install != nullptr && install->name == "Install") << "Tab never reached Install:" << path;
    EXPECT_FALSE(submitted(kPiano));

    tap_key(m_window, VK_RETURN);
    // Waits for the focus as well as the button, since an Enter sent before the dialog's Install
    // has the keyboard could go to another control.
    controls = walk_until([&](const auto& c) {
        const Control* in_dialog = find(c, "Install", uia::kButtonControl, card_area + 1);
        return in_dialog != nullptr && in_dialog->focused;
    });
    const Control* confirm = find(controls, "Install", uia::kButtonControl, card_area + 1);
    ASSERT_NE(confirm, nullptr) << "Enter opened no install dialog";
    EXPECT_TRUE(confirm->focused);
    tap_key(m_window, VK_RETURN);
    walk_until([&](const auto&) { return submitted(kPiano); });
    EXPECT_TRUE(submitted(kPiano));
}

}  // namespace
}  // namespace marovela
