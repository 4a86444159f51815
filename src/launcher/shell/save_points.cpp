// The window's save points.
#include "launcher/shell/save_points.hpp"

#include <utility>

namespace marovela {
namespace {

constexpr auto kInterval =
    std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(kAutoSaveSeconds));

}  // namespace

SavePoints::SavePoints(const platform::Clock& clock, std::function<void()> save)
    : m_clock(clock), m_save(std::move(save)), m_next(clock.steady_now() + kInterval) {}

bool SavePoints::reach() {
    const auto now = m_clock.steady_now();
    if (now < m_next)
        return false;
    if (m_save)
        m_save();
    // Counted from the time read before the save, not from the old due time: a call that comes 70
    // seconds late saves once, with no run of catch-up saves.
    m_next = now + kInterval;
    return true;
}

}  // namespace marovela
