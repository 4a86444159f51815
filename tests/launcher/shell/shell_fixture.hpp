// What the shell tests share: a ShellState over the fake backend, a wake slot that
// counts wakes, a tray icon and a window that record what they were asked.
#pragma once

#include "launcher/shell/shell_app.hpp"
#include "support/log_capture.hpp"
#include "ui/app/ui_app_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace marovela::testing {

// Runs single tray steps of the shell over fakes and records what the shell asked of them. SetUp
// joins the slot's wake to a counter and replaces the opening of links with a recorder. Tests that
// need an icon call add_tray first, and pass then runs tray_sync once on the shell and the fake
// host. The recorders append each call as a string, so a test can compare whole sequences, order
// included.
class RecordingTray final : public platform::TrayIcon {
public:
    void set_tooltip(std::string_view text) override { tooltips.emplace_back(text); }
    void set_label(std::string_view id, std::string_view label) override {
        labels.emplace_back(std::string(id) + "=" + std::string(label));
    }
    std::vector<std::string> tooltips;
    std::vector<std::string> labels;
};

class RecordingWindow final : public WindowCommands {
public:
    void set_visible(bool visible) override { calls.push_back(visible ? "show" : "hide"); }
    void restore() override { calls.push_back("restore"); }
    void focus() override { calls.push_back("focus"); }
    void start_move() override { calls.push_back("move"); }
    void begin_resize(platform::FrameEdge edge) override {
        calls.push_back("resize " + std::to_string(static_cast<int>(edge)));
    }
    void set_maximised(bool maximised) override { calls.push_back(maximised ? "maximise" : "unmaximise"); }
    void minimise() override { calls.push_back("minimise"); }
    std::vector<std::string> calls;
};

// Matches a whole message, not a part of one. The list is kept in a local so that both iterators
// come from the same vector.
inline bool logged(const LogCapture& log, std::string_view message) {
    const std::vector<std::string> messages = log.messages();
    return std::ranges::find(messages, message) != messages.end();
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_ui_context(*slot, [this] { ++wakes; });
        shell.ui_slot = slot;
        shell.open_target = [this](std::string_view address) -> std::expected<void, std::string> {
            // Recorded before the outcome is chosen, so a refused open is counted too.
            opened.emplace_back(address);
            if (open_fails)
                return std::unexpected(std::string("couldn't start it (no handler)"));
            return {};
        };
    }

    void add_tray() {
        auto icon = std::make_unique<RecordingTray>();
        // Taken before the move, and valid only while shell.tray still owns the icon.
        tray = icon.get();
        shell.tray = Tray{std::move(icon), std::make_shared<TrayCommandChannel>()};
        shell.host.has_tray = true;
    }

    std::vector<WindowRequest> pass() {
        ui::PassContext context;
        return tray_sync(shell, context, host);
    }

    // Must stay above shell: members are built in order of declaration, and shell's initialiser
    // hands this state to the fake backend.
    std::shared_ptr<FakeBackendState> backend = std::make_shared<FakeBackendState>();
    ShellState shell{ui::make_ui_app(Settings{}, std::make_unique<FakeBackend>(backend))};
    std::shared_ptr<UiSlot> slot = std::make_shared<UiSlot>();
    std::atomic<int> wakes{0};
    RecordingTray* tray = nullptr;
    std::vector<std::string> opened;
    bool open_fails = false;
    FakeHost host;
    LogCapture log;
};

}  // namespace marovela::testing
