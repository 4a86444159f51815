// The window loop's pieces over the real Windows frame: quick clicks and key taps
// sent to the window all at once reach the toolkit in passes of their own, and
// while the quit waits for the backend the window still handles what it is sent.
// The frame's own part: the modifier keys and the modifiers every event carries,
// what a lost capture or focus cancels and releases, the keys and buttons the
// system's modal loops take and give back, F10 and Alt, the window's rim and
// drawn caption, the pointer's shape, and what keeps a window at rest (a move to
// the same place, a minimised window's empty area, an unseen window), and a
// closed frame that takes its device and window class with it.
#include "launcher/shell/input_batch.hpp"
#include "launcher/shell/shell_quit.hpp"
#include "support/real_window.hpp"

#include <windows.h>
#include <d3d11.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace marovela {
namespace {

constexpr wchar_t kLoopTitle[] = L"window loop test";

std::string describe_events(const std::vector<platform::FrameEvent>& events);

class WindowsFrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        platform::FrameOptions options;
        options.title = "window loop test";
        options.visible = false;
        auto opened = platform::open_window_frame(options);
        if (!opened)
            MAROVELA_NO_WINDOW("no window here: " << opened.error());
        frame = std::move(*opened);
        window = FindWindowW(nullptr, kLoopTitle);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        frame.reset();
        ImGui::DestroyContext(context);
        std::array<BYTE, 256> none{};
        SetKeyboardState(none.data());
    }

    // Everything the window was sent so far, as the frame reports it.
    std::string drain() { return describe_events(frame->wait_events(0.0)); }

    // The frame's renderer works in the toolkit's current context.
    ImGuiContext* context = ImGui::CreateContext();
    std::unique_ptr<platform::WindowFrame> frame;
    HWND window = nullptr;
};

// What a batch changes, as "down0", "up0", "key13+" and "key13-".
std::string describe_batch(const InputBatch& batch) {
    std::string out;
    for (const ui::RawEvent& event : batch.raw.events) {
        std::string word;
        if (const auto* b = std::get_if<ui::input::PointerButton>(&event))
            word = (b->down ? "down" : "up") + std::to_string(b->button);
        else if (const auto* k = std::get_if<ui::input::Key>(&event))
            word = "key" + std::to_string(k->key) + (k->down ? "+" : "-");
        else
            continue;
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

std::string describe_modifiers(const platform::FrameModifiers& m) {
    std::string out = std::string(m.ctrl ? "c" : "") + (m.shift ? "s" : "") + (m.alt ? "a" : "") + (m.super ? "w" : "");
    return out.empty() ? "" : ":" + out;
}

// The frame's events as "key16+:c" (key 16 down, Ctrl held after it),
// "wheel:c", "down0:s", "up0", "move40,30", "left", "focus-".
std::string describe_events(const std::vector<platform::FrameEvent>& events) {
    std::string out;
    for (const platform::FrameEvent& event : events) {
        std::string word;
        if (const auto* k = std::get_if<platform::frame_event::Key>(&event))
            word = "key" + std::to_string(k->key) + (k->down ? "+" : "-") + describe_modifiers(k->modifiers);
        else if (const auto* b = std::get_if<platform::frame_event::PointerButton>(&event))
            word = (b->down ? "down" : "up") + std::to_string(b->button) + describe_modifiers(b->modifiers);
        else if (const auto* w = std::get_if<platform::frame_event::Wheel>(&event))
            word = "wheel" + describe_modifiers(w->modifiers);
        else if (const auto* m = std::get_if<platform::frame_event::PointerMoved>(&event))
            word = "move" + std::to_string(static_cast<int>(m->x)) + "," + std::to_string(static_cast<int>(m->y));
        else if (std::holds_alternative<platform::frame_event::PointerLeft>(event))
            word = "left";
        else if (const auto* f = std::get_if<platform::frame_event::Focus>(&event))
            word = f->focused ? "focus+" : "focus-";
        else
            continue;
        out += (out.empty() ? "" : " ") + word;
    }
    return out;
}

// A key as the keyboard sends it: the thread's key state changes as the system
// changes it for the message (posted messages leave it alone), then the message.
void send_key(HWND window, UINT vk, bool down, bool system = false) {
    std::array<BYTE, 256> state{};
    GetKeyboardState(state.data());
    const BYTE value = down ? 0x80 : 0x00;
    state[vk] = value;
    bool extended = vk == VK_RCONTROL || vk == VK_RMENU || vk == VK_RWIN || vk == VK_LWIN;
    UINT generic = vk;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        generic = VK_CONTROL;
    else if (vk == VK_LMENU || vk == VK_RMENU)
        generic = VK_MENU;
    else if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        generic = VK_SHIFT;
    if (generic != vk) {
        const UINT other = vk == VK_LCONTROL ? VK_RCONTROL : vk == VK_RCONTROL ? VK_LCONTROL
                           : vk == VK_LMENU ? VK_RMENU : vk == VK_RMENU ? VK_LMENU
                           : vk == VK_LSHIFT ? VK_RSHIFT : VK_LSHIFT;
        state[generic] = static_cast<BYTE>(value | (state[other] & 0x80));
    }
    SetKeyboardState(state.data());
    const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    LPARAM lparam = 1 | static_cast<LPARAM>(scan << 16) | (extended ? (1 << 24) : 0);
    if (system && (state[VK_MENU] & 0x80) != 0)
        lparam |= 1 << 29;
    if (!down)
        lparam |= static_cast<LPARAM>(0xC0000000u);
    const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    PostMessageW(window, message, generic, lparam);
}

// The key-state flags a pointer message carries in its low word.
WPARAM pointer_keys() {
    WPARAM keys = 0;
    if ((GetKeyState(VK_CONTROL) & 0x8000) != 0)
        keys |= MK_CONTROL;
    if ((GetKeyState(VK_SHIFT) & 0x8000) != 0)
        keys |= MK_SHIFT;
    return keys;
}

void send_wheel(HWND window) {
    PostMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(pointer_keys(), WHEEL_DELTA), MAKELPARAM(40, 30));
}

void send_button(HWND window, bool down) {
    PostMessageW(window, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, pointer_keys() | (down ? MK_LBUTTON : 0),
                 MAKELPARAM(40, 30));
}

// The text the frame's events type.
std::string typed_text(const std::vector<platform::FrameEvent>& events) {
    std::string out;
    for (const platform::FrameEvent& event : events)
        if (const auto* t = std::get_if<platform::frame_event::Text>(&event))
            out += t->utf8;
    return out;
}

// The messages the system sends to windows of this thread while it lives, as
// the window procedure gets them (the system's modal loops among them).
class SentMessages {
public:
    SentMessages() {
        current() = this;
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, &SentMessages::hook, nullptr, GetCurrentThreadId());
    }
    ~SentMessages() {
        UnhookWindowsHookEx(m_hook);
        current() = nullptr;
    }
    SentMessages(const SentMessages&) = delete;
    SentMessages& operator=(const SentMessages&) = delete;

    // Runs once the message is sent, before the window procedure sees it.
    std::function<void(const CWPSTRUCT&)> on_message;
    std::vector<CWPSTRUCT> seen;

    // Whether the message was sent; with `wparam`, a system command given as
    // that command whatever its low four bits (where the system keeps its own).
    bool saw(UINT message, std::optional<WPARAM> wparam = std::nullopt) const {
        return std::ranges::any_of(seen, [&](const CWPSTRUCT& m) {
            return m.message == message && (!wparam || (m.wParam & 0xFFF0) == (*wparam & 0xFFF0));
        });
    }

private:
    static SentMessages*& current() {
        static SentMessages* instance = nullptr;
        return instance;
    }
    static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam) {
        if (code == HC_ACTION && current() != nullptr) {
            const CWPSTRUCT message = *reinterpret_cast<const CWPSTRUCT*>(lparam);
            current()->seen.push_back(message);
            if (current()->on_message)
                current()->on_message(message);
        }
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
    HHOOK m_hook = nullptr;
};

TEST_F(WindowsFrameLoop, TheModifierKeysAndTheModifiersOfEveryEventAreTheSystemsStateAfterIt) {
    using Step = std::function<void(HWND)>;
    struct Case {
        const char* what;
        std::vector<Step> steps;  // the frame's events are read after each
        std::string expected;
    };
    const auto key = [](UINT vk, bool down) { return Step([=](HWND w) { send_key(w, vk, down); }); };
    const auto system_key = [](UINT vk, bool down) { return Step([=](HWND w) { send_key(w, vk, down, true); }); };
    const Step wheel = send_wheel;
    const Step press = [](HWND w) { send_button(w, true); };
    const Step lift = [](HWND w) { send_button(w, false); };
    const std::vector<Case> cases = {
        {"Ctrl down, wheel, Ctrl up", {key(VK_LCONTROL, true), wheel, key(VK_LCONTROL, false), wheel},
         "key16+:c wheel:c key16-"
         " wheel"},
        {"the right Ctrl", {key(VK_RCONTROL, true), wheel, key(VK_RCONTROL, false)}, "key16+:c wheel:c key16-"},
        {"one Ctrl released while the other is held",
         {key(VK_LCONTROL, true), key(VK_RCONTROL, true), key(VK_LCONTROL, false), wheel, key(VK_RCONTROL, false)},
         "key16+:c key16+:c key16-:c wheel:c key16-"},
        {"Ctrl+A released letter first", {key(VK_LCONTROL, true), key('A', true), key('A', false),
                                          key(VK_LCONTROL, false), wheel},
         "key16+:c key65+:c key65-:c key16- wheel"},
        {"Shift with a click", {key(VK_LSHIFT, true), press, lift, key(VK_LSHIFT, false), press, lift},
         "key17+:s down0:s up0:s key17- down0 up0"},
        {"Alt through the system's key messages", {system_key(VK_LMENU, true), wheel, system_key(VK_LMENU, false)},
         "key18+:a wheel:a key18-"},
        {"the Windows key", {key(VK_LWIN, true), wheel, key(VK_LWIN, false)}, "key19+:w wheel:w key19-"},
    };
    for (const Case& c : cases) {
        std::string seen;
        for (const Step& step : c.steps) {
            step(window);
            const std::string events = drain();
            seen += (seen.empty() || events.empty() ? "" : " ") + events;
        }
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

TEST_F(WindowsFrameLoop, LosingTheFocusReleasesTheKeysAndButtonsItHeld) {
    send_key(window, VK_LCONTROL, true);
    send_key(window, 'C', true);
    send_button(window, true);
    EXPECT_EQ(drain(), "key16+:c key67+:c down0:c");
    // Enter on a button that starts another program: the focus goes before the
    // keys and the button come up, and their releases reach the other window.
    // The press is cancelled: the pointer leaves before the button comes up.
    SendMessageW(window, WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(drain(), "left up0:c key67-:c key16- focus-");
    EXPECT_NE(GetCapture(), window);
    // The button's late release, should it still come here, is not a second one.
    send_button(window, false);
    EXPECT_EQ(drain(), "");
}

TEST_F(WindowsFrameLoop, ALostCaptureCancelsThePressAndTheNextPressTakesItAgain) {
    const std::vector<std::pair<const char*, std::function<void()>>> losses = {
        {"another window takes the capture", [&] { PostMessageW(window, WM_CAPTURECHANGED, 0, 0); }},
        {"the capture is released from outside", [] { ReleaseCapture(); }},
        {"the system cancels the mode", [&] { PostMessageW(window, WM_CANCELMODE, 0, 0); }},
    };
    for (const auto& [what, lose] : losses) {
        send_button(window, true);
        EXPECT_EQ(drain(), "down0") << what;
        EXPECT_EQ(GetCapture(), window) << what;
        lose();
        EXPECT_EQ(drain(), "left up0") << what << ": the pointer leaves before the release";
        PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 30));
        send_button(window, true);
        EXPECT_EQ(drain(), "move40,30 down0") << what << ": the pointer is back where it left";
        EXPECT_EQ(GetCapture(), window) << what << ": the next press takes the capture again";
        send_button(window, false);
        EXPECT_EQ(drain(), "up0") << what;
        EXPECT_NE(GetCapture(), window) << what;
    }
    // A double click's message is a press like any other: one release ends it.
    PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(40, 30));
    send_button(window, false);
    EXPECT_EQ(drain(), "down0 up0");
    EXPECT_NE(GetCapture(), window);
}

TEST_F(WindowsFrameLoop, AMoveToThePlaceAlreadyKnownIsNoEvent) {
    for (const auto& [x, y] : {std::pair{40, 30}, {40, 30}, {41, 30}, {41, 30}, {40, 30}})
        PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    EXPECT_EQ(drain(), "move40,30 move41,30 move40,30");
}

TEST_F(WindowsFrameLoop, AWaitSleepsOnThroughMessagesThatChangeNothingShown) {
    using Clock = std::chrono::steady_clock;
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 30));
    EXPECT_EQ(drain(), "move40,30");
    // Wine's check whether the pointer has left, and a move repeated in place.
    PostMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(40, 30));
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 30));
    auto start = Clock::now();
    EXPECT_EQ(describe_events(frame->wait_events(0.5)), "");
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(490)) << "the wait ended before its time";

    // Whatever else reaches the window ends the wait, long before its 60 s.
    const std::vector<std::pair<const char*, std::function<void()>>> enders = {
        {"a wake from another thread", [&] { std::thread(frame->waker()).join(); }},
        {"a new size", [&] { PostMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)); }},
        {"a key", [&] { send_key(window, 'A', true); }},
    };
    for (const auto& [what, end] : enders) {
        end();
        start = Clock::now();
        (void)frame->wait_events(60.0);
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(30)) << what;
    }
}

TEST_F(WindowsFrameLoop, AMinimisedWindowHasNothingToDrawInto) {
    ShowWindow(window, SW_SHOWNORMAL);
    (void)drain();
    EXPECT_GT(frame->draw_area().width, 0);
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    (void)drain();
    ASSERT_TRUE(IsIconic(window));
    const platform::DrawArea area = frame->draw_area();
    EXPECT_EQ(area.width, 0);
    EXPECT_EQ(area.height, 0);
    ShowWindow(window, SW_RESTORE);
    (void)drain();
    EXPECT_GT(frame->draw_area().width, 0);
}

TEST_F(WindowsFrameLoop, ThePointerOverTheDrawingAreaTakesTheShapeAskedFor) {
    using platform::PointerShape;
    const auto system = [](WORD id) { return LoadCursorW(nullptr, MAKEINTRESOURCEW(id)); };
    const HCURSOR arrow = system(32512);
    const std::vector<std::pair<PointerShape, HCURSOR>> shapes = {
        {PointerShape::Hand, system(32649)},       {PointerShape::TextBeam, system(32513)},
        {PointerShape::ResizeNS, system(32645)},   {PointerShape::ResizeEW, system(32644)},
        {PointerShape::ResizeNESW, system(32643)}, {PointerShape::ResizeNWSE, system(32642)},
        {PointerShape::ResizeAll, system(32646)},  {PointerShape::NotAllowed, system(32648)},
        {PointerShape::None, nullptr},             {PointerShape::Arrow, arrow},
    };
    const auto ask = [&](WORD hit) {
        SetCursor(system(32514));  // the hourglass, which no shape gives
        SendMessageW(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(hit, WM_MOUSEMOVE));
        return GetCursor();
    };
    for (const auto& [shape, cursor] : shapes) {
        frame->set_pointer_shape(shape);
        EXPECT_EQ(ask(HTCLIENT), cursor) << static_cast<int>(shape);
    }
    frame->set_pointer_shape(PointerShape::ZoomIn);
    const HCURSOR zoom = ask(HTCLIENT);
    EXPECT_NE(zoom, nullptr);
    EXPECT_NE(zoom, arrow);
    EXPECT_NE(zoom, system(32514));
    EXPECT_EQ(ask(HTCLIENT), zoom) << "the glass is made once";
    // Over the window's edge the system's own arrows stay.
    frame->set_pointer_shape(PointerShape::Hand);
    EXPECT_EQ(ask(HTLEFT), system(32644));
}

TEST_F(WindowsFrameLoop, ClicksAndKeyTapsThatArriveTogetherAreCutIntoPassesOfTheirOwn) {
    const LPARAM at = MAKELPARAM(40, 30);
    const UINT enter_down = 1u | (static_cast<UINT>(MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC)) << 16);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
    PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, at);
    PostMessageW(window, WM_RBUTTONUP, 0, at);
    PostMessageW(window, WM_KEYDOWN, VK_RETURN, enter_down);
    PostMessageW(window, WM_KEYUP, VK_RETURN, enter_down | 0xC0000000u);

    std::deque<platform::FrameEvent> pending;
    for (platform::FrameEvent& event : frame->wait_events(0.0))
        pending.push_back(std::move(event));
    std::vector<std::string> batches;
    while (!pending.empty()) {
        const std::string changes = describe_batch(take_input_batch(pending, 1));
        if (!changes.empty())
            batches.push_back(changes);
    }
    const std::vector<std::string> expected = {"down0",       "up0",         "down0",
                                               "up0 down1",   "up1 key13+",  "key13-"};
    EXPECT_EQ(batches, expected);
}

TEST_F(WindowsFrameLoop, TheWindowAnswersAMessageSentWhileTheQuitWaits) {
    UiSlot slot;
    std::promise<LRESULT> answered;
    std::future<LRESULT> answer_seen = answered.get_future();
    // The wind-down ends only once another thread has had its message to the
    // window answered (or given up after 5 s): the system asking whether the
    // program still responds.
    slot.wind_down = [&] {
        std::thread asker([&] {
            DWORD_PTR result = 0;
            answered.set_value(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result));
        });
        answer_seen.wait();
        asker.join();
    };
    int waits = 0;
    const SystemAnswer answer{[&] {
                                  ++waits;
                                  (void)frame->wait_events(0.1);
                              },
                              frame->waker()};
    finish_quit_answering(slot, answer);
    EXPECT_NE(answer_seen.get(), 0) << "the message was answered, not timed out";
    EXPECT_GE(waits, 1);
}

TEST_F(WindowsFrameLoop, AButtonHeldWhenAnotherWindowTakesTheFocusIsAPressCancelled) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    ASSERT_EQ(GetFocus(), window);
    (void)drain();
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 30));
    send_button(window, true);
    EXPECT_EQ(drain(), "move40,30 down0");
    // Another program's window comes up and takes the focus while the button
    // is held over a control.
    HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                 nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    EXPECT_NE(GetFocus(), window);
    EXPECT_EQ(drain(), "left up0 focus-");
    send_button(window, false);
    EXPECT_EQ(drain(), "") << "the late release is not a second one";
    DestroyWindow(other);
}

// Alt+Space opens the system menu through the system's own handling of the
// key; the menu's loop takes the releases of Space and Alt, and Escape closes
// the menu. The window hears of Space only with Alt held, and of both keys
// coming up once the menu's loop has ended.
TEST_F(WindowsFrameLoop, AltSpaceOpensTheSystemMenuAndItsKeysComeUpWhenTheMenuCloses) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    (void)drain();
    SentMessages sent;
    // Once the menu is up, the user lets go of Space and Alt and presses Escape;
    // the keys' messages go to the menu's loop.
    bool menu_shown = false;
    sent.on_message = [&](const CWPSTRUCT& m) {
        if (m.message != WM_INITMENUPOPUP || menu_shown)
            return;
        menu_shown = true;
        send_key(window, VK_SPACE, false, true);
        send_key(window, VK_LMENU, false, true);
        send_key(window, VK_ESCAPE, true);
        send_key(window, VK_ESCAPE, false);
    };
    // Should the menu's loop outlast the first Escape, a second one ends it
    // much later, so that the test fails instead of waiting for ever.
    static HWND stuck = nullptr;
    stuck = window;
    const UINT_PTR way_out = SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR, DWORD) {
        send_key(stuck, VK_ESCAPE, true);
        send_key(stuck, VK_ESCAPE, false);
    });
    send_key(window, VK_LMENU, true, true);
    send_key(window, VK_SPACE, true, true);
    EXPECT_EQ(drain(), "key18+:a key32+:a key32-:a key18-");
    KillTimer(nullptr, way_out);
    EXPECT_TRUE(menu_shown) << "the system menu opened";
    EXPECT_TRUE(sent.saw(WM_EXITMENULOOP)) << "the menu's loop ended with the first Escape";
    // The keyboard is the window's again.
    send_key(window, 'A', true);
    send_key(window, 'A', false);
    EXPECT_EQ(drain(), "key65+ key65-");
}

// Neither F10 nor a lone Alt puts the window, which has no menu bar, into the
// system's unseen menu mode: the letters typed after them arrive. (In that mode
// the letters would go to the menu's loop, and the Escape at the end would
// leave it.)
TEST_F(WindowsFrameLoop, LettersTypedAfterF10OrALoneAltArrive) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    (void)drain();
    const auto type = [&](const char* letters) {
        for (const char* c = letters; *c != 0; ++c) {
            send_key(window, static_cast<UINT>(*c - 'a' + 'A'), true);
            send_key(window, static_cast<UINT>(*c - 'a' + 'A'), false);
        }
    };
    struct Case {
        const char* what;
        UINT vk;
        std::string keys;  // the key's own events
    };
    const std::vector<Case> cases = {
        {"F10", VK_F10, "key309+ key309-"},
        {"a lone Alt", VK_LMENU, "key18+:a key18-"},
    };
    for (const Case& c : cases) {
        SentMessages sent;
        type("pi");
        send_key(window, c.vk, true, true);
        send_key(window, c.vk, false, true);
        type("ano");
        send_key(window, VK_ESCAPE, true);
        send_key(window, VK_ESCAPE, false);
        const std::vector<platform::FrameEvent> events = frame->wait_events(0.0);
        EXPECT_EQ(typed_text(events), "piano") << c.what;
        EXPECT_NE(describe_events(events).find(c.keys), std::string::npos) << c.what << ": " << describe_events(events);
        EXPECT_FALSE(sent.saw(WM_SYSCOMMAND, SC_KEYMENU)) << c.what << ": the system was asked for its menu mode";
        EXPECT_FALSE(sent.saw(WM_ENTERMENULOOP)) << c.what;
    }
}

// The rim of a window without the system's frame resizes it through the
// system's own loop, so that a press there never reaches the UI (where an open
// dialog would take it for a click on its backdrop); a press the UI finds on
// its drawn caption hands the move to the system and is cancelled for the UI.
TEST_F(WindowsFrameLoop, TheRimResizesAndTheCaptionMovesTheWindowWithoutAClickReachingTheUi) {
    ShowWindow(window, SW_SHOWNORMAL);
    SetWindowPos(window, nullptr, 100, 100, 800, 600, SWP_NOZORDER);
    SetForegroundWindow(window);
    (void)drain();
    RECT rect{};
    GetWindowRect(window, &rect);
    const int right = rect.right - 1, bottom = rect.bottom - 1, middle_x = (rect.left + rect.right) / 2,
              middle_y = (rect.top + rect.bottom) / 2;
    struct Hit {
        POINT at;
        LRESULT expected;
    };
    const std::vector<Hit> hits = {
        {{right, bottom}, HTBOTTOMRIGHT},    {{right - 3, bottom - 10}, HTBOTTOMRIGHT},
        {{rect.left, rect.top}, HTTOPLEFT},  {{right, rect.top}, HTTOPRIGHT},
        {{rect.left, bottom}, HTBOTTOMLEFT}, {{rect.left + 1, middle_y}, HTLEFT},
        {{right, middle_y}, HTRIGHT},        {{middle_x, rect.top}, HTTOP},
        {{middle_x, bottom - 2}, HTBOTTOM},  {{middle_x, middle_y}, HTCLIENT},
        {{rect.left + 40, rect.top + 20}, HTCLIENT},
    };
    for (const Hit& hit : hits)
        EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(hit.at.x, hit.at.y)), hit.expected)
            << hit.at.x - rect.left << "," << hit.at.y - rect.top;

    // A press on the corner, as the system delivers it after its hit test: the
    // size loop runs until the button comes up, and the UI hears nothing.
    {
        SentMessages sent;
        PostMessageW(window, WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, MAKELPARAM(right, bottom));
        PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(right - rect.left, bottom - rect.top));
        EXPECT_EQ(drain(), "");
        EXPECT_TRUE(sent.saw(WM_SYSCOMMAND, SC_SIZE)) << "a resize started";
        EXPECT_TRUE(sent.saw(WM_ENTERSIZEMOVE));
    }

    // A press on the drawn caption reaches the UI, which asks for a move in its
    // pass; the system's move loop then takes the release.
    {
        SentMessages sent;
        PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(300, 20));
        PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 20));
        EXPECT_EQ(drain(), "move300,20 down0");
        PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(300, 20));
        frame->start_move();
        EXPECT_TRUE(sent.saw(WM_SYSCOMMAND, SC_MOVE)) << "a move started";
        EXPECT_TRUE(sent.saw(WM_ENTERSIZEMOVE));
        EXPECT_EQ(drain(), "left up0") << "the press that asked for the move is cancelled, not a click";
        EXPECT_NE(GetCapture(), window);
    }

    // A maximised window has no rim: its corner on the screen is drawing area.
    ShowWindow(window, SW_MAXIMIZE);
    (void)drain();
    ASSERT_TRUE(IsZoomed(window));
    GetClientRect(window, &rect);
    POINT corner{rect.right - 1, rect.bottom - 1};
    ClientToScreen(window, &corner);
    EXPECT_EQ(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTCLIENT);
}

// The device ends with its frame, whatever the UI left of it: a texture it never
// destroyed, drawn in the last frame and so still bound to the renderer. A
// device kept alive would keep, under wine, the OpenGL context that wine draws
// it with current on a thread of its own until the process ends, which then
// let it go once more than it was made current and died in its exit.
TEST_F(WindowsFrameLoop, AClosedFrameEndsItsDeviceWithTheTexturesTheUiLeft) {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.Fonts->Build();
    ASSERT_TRUE(frame->start_renderer().has_value());
    const std::vector<std::uint8_t> pixels(2 * 2 * 4, 255);
    void* left = frame->create_texture(pixels, 2, 2);
    void* destroyed = frame->create_texture(pixels, 2, 2);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(destroyed, nullptr);
    frame->destroy_texture(destroyed);

    ShowWindow(window, SW_SHOWNORMAL);
    (void)drain();
    const platform::DrawArea area = frame->draw_area();
    io.DisplaySize = ImVec2(std::max(area.width, 1.0f), std::max(area.height, 1.0f));
    io.DeltaTime = 1.0f / 60.0f;
    frame->begin_frame();
    ImGui::NewFrame();
    ImGui::Begin("picture");
    ImGui::Image(left, ImVec2(2, 2));
    ImGui::End();
    ImGui::Render();
    const float clear[4] = {0, 0, 0, 1};
    frame->end_frame(clear);

    ID3D11Device* device = nullptr;
    static_cast<ID3D11ShaderResourceView*>(left)->GetDevice(&device);
    ASSERT_NE(device, nullptr);
    frame.reset();
    EXPECT_EQ(device->Release(), 0u) << "the device outlived its frame";
}

TEST_F(WindowsFrameLoop, AClosedFrameTakesItsWindowClassWithIt) {
    frame.reset();
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetClassInfoExW(GetModuleHandleW(nullptr), L"MarovelaLauncherWindow", &info));
    platform::FrameOptions options;
    options.visible = false;
    EXPECT_TRUE(platform::open_window_frame(options).has_value());
}

// A window that can't be seen rests while something on it moves: a loop that
// would draw at once after every pass runs a pass per look, about every 250 ms,
// instead of back to back; seen again, the wait ends for the loop to draw.
// (A minimised window's present reports it occluded, as a covered one's does.)
TEST_F(WindowsFrameLoop, AnUnseenWindowRestsWhileSomethingMovesAndDrawsOnceSeenAgain) {
    using Clock = std::chrono::steady_clock;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.Fonts->Build();
    ASSERT_TRUE(frame->start_renderer().has_value());
    const auto pass = [&] {
        const platform::DrawArea area = frame->draw_area();
        io.DisplaySize = ImVec2(std::max(area.width, 1.0f), std::max(area.height, 1.0f));
        io.DeltaTime = 1.0f / 60.0f;
        frame->begin_frame();
        ImGui::NewFrame();
        ImGui::Render();
        const float clear[4] = {0, 0, 0, 1};
        frame->end_frame(clear);
    };
    ShowWindow(window, SW_SHOWNORMAL);
    (void)drain();
    pass();
    ShowWindow(window, SW_SHOWMINNOACTIVE);
    (void)drain();
    ASSERT_TRUE(IsIconic(window));

    // A spinner asks for the next frame at once, every pass, for a second.
    pass();
    int passes = 0;
    const Clock::time_point start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(1)) {
        (void)frame->wait_events(0.0);
        pass();
        ++passes;
    }
    EXPECT_LE(passes, 5);
    EXPECT_GE(passes, 1);

    // Input still ends the wait at once.
    send_key(window, 'A', true);
    EXPECT_EQ(drain(), "key65+");

    // Seen again, the wait ends at the next look, long before its deadline.
    ShowWindow(window, SW_RESTORE);
    const Clock::time_point restored = Clock::now();
    (void)frame->wait_events(60.0);
    EXPECT_LT(Clock::now() - restored, std::chrono::seconds(30));
}

}  // namespace
}  // namespace marovela
