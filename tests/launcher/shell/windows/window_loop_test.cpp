// The window loop's pieces over the real Windows frame: quick clicks and key taps
// sent to the window all at once reach the toolkit in passes of their own, and
// while the quit waits for the backend the window still handles what it is sent.
#include "launcher/shell/input_batch.hpp"
#include "launcher/shell/shell_quit.hpp"

#include <windows.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace marovela {
namespace {

constexpr wchar_t kTitle[] = L"window loop test";

class WindowsFrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        platform::FrameOptions options;
        options.title = "window loop test";
        options.visible = false;
        auto opened = platform::open_window_frame(options);
        if (!opened)
            GTEST_SKIP() << "no window here: " << opened.error();
        frame = std::move(*opened);
        window = FindWindowW(nullptr, kTitle);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        frame.reset();
        ImGui::DestroyContext(context);
    }

    // The frame's renderer works in the toolkit's current context.
    ImGuiContext* context = ImGui::CreateContext();
    std::unique_ptr<platform::WindowFrame> frame;
    HWND window = nullptr;
};

// What a batch changes, as "down0", "up0", "key13+" and "key13-".
std::string describe(const InputBatch& batch) {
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
        const std::string changes = describe(take_input_batch(pending, 1));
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

}  // namespace
}  // namespace marovela
