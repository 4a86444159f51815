// A client's invocation made on a thread of its own reaches the UI only through
// the window's queue: it wakes the UI thread, whose next pass takes it, and the
// control acts there, in that pass's frame, never on the client's thread.
#include "launcher/shell/access_snapshot.hpp"

#include "platform/access_tree.hpp"
#include "ui/kit/access.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/imgui_harness.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace marovela {
namespace {

// The UI thread's wait, as the window's: a wake from any thread ends it.
class Wait {
public:
    void wake() {
        {
            const std::scoped_lock lock(m_mutex);
            ++m_wakes;
        }
        m_woken.notify_all();
    }
    void until_woken() {
        std::unique_lock lock(m_mutex);
        m_woken.wait(lock, [&] { return m_wakes > 0; });
        --m_wakes;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_woken;
    int m_wakes = 0;
};

TEST(AccessInvocationThreads, AClientsInvocationActsInTheUiThreadsNextPassAndOnlyThere) {
    testing::ImGuiHarness harness;
    Wait wait;
    platform::AccessHub hub([&] { wait.wake(); });
    int clicks = 0;
    std::thread::id clicked_on;
    const auto draw = [&] {
        harness.frame([&] {
            if (ui::styled_button("Install", ui::ButtonStyle::Primary, 0).clicked) {
                ++clicks;
                clicked_on = std::this_thread::get_id();
            }
        });
        (void)hub.publish(access_snapshot(ui::access_records(), 1.0f));
    };
    // A pass of the loop: what clients invoked is queued for its frame.
    const auto pass = [&] {
        ui::queue_access_invocations(hub.take_invocations());
        draw();
    };
    pass();

    // The client reads the tree the last frame left and invokes the button,
    // while the UI thread draws a frame without taking what was invoked.
    std::thread client([&] {
        bool invoked = false;
        if (const std::shared_ptr<const platform::AccessTree> tree = hub.current())
            for (const platform::AccessElement& element : tree->snapshot().elements)
                if (element.name == "Install") invoked = hub.invoke(element.id);
        EXPECT_TRUE(invoked);
        if (!invoked) wait.wake();  // so that the UI thread doesn't wait for ever
    });
    draw();
    wait.until_woken();
    client.join();
    EXPECT_EQ(clicks, 0) << "nothing acts on the client's thread, nor before a pass takes it";
    pass();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clicked_on, std::this_thread::get_id());
    pass();
    EXPECT_EQ(clicks, 1) << "once";
}

}  // namespace
}  // namespace marovela
