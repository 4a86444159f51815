// Until the backend's assembly is part of this program, the window runs over a
// backend that accepts commands and never reports: the list stays at Checking.
#include "launcher/startup_backend.hpp"

#include <chrono>

namespace marovela {
namespace {

class QuietBackend final : public BackendHandle {
public:
    void submit(BackendCommand) override {}
    std::vector<BackendEvent> take_events() override { return {}; }
    Capabilities capabilities() const override { return {}; }
    BackendPlatform platform() const override { return {Os::Windows, Arch::X64}; }
    std::int64_t now_secs() const override {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now).count());
    }
};

}  // namespace

std::unique_ptr<BackendHandle> start_backend(UiWaker) { return std::make_unique<QuietBackend>(); }

}  // namespace marovela
