// A BackendHandle for UI tests: it records every submitted command, hands out the
// events a test queued, and answers with capabilities, platform and a clock that the
// test sets.
#pragma once

#include "native/backend/backend_handle.hpp"

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

namespace marovela::testing {

struct FakeBackendState {
    std::vector<BackendCommand> submitted;
    std::vector<BackendEvent> queued;
    Capabilities capabilities;
    BackendPlatform platform{Os::Windows, Arch::X64};
    std::int64_t now = 1'767'225'600;  // 2026-01-01
    std::vector<std::chrono::milliseconds> wind_down_limits;
    bool wind_down_result = true;
};

class FakeBackend final : public BackendHandle {
public:
    explicit FakeBackend(std::shared_ptr<FakeBackendState> state) : m_state(std::move(state)) {}

    void submit(BackendCommand command) override { m_state->submitted.push_back(std::move(command)); }
    std::vector<BackendEvent> take_events() override { return std::exchange(m_state->queued, {}); }
    Capabilities capabilities() const override { return m_state->capabilities; }
    BackendPlatform platform() const override { return m_state->platform; }
    std::int64_t now_secs() const override { return m_state->now; }
    bool wind_down(std::chrono::milliseconds limit) override {
        m_state->wind_down_limits.push_back(limit);
        return m_state->wind_down_result;
    }

private:
    std::shared_ptr<FakeBackendState> m_state;
};

}  // namespace marovela::testing
