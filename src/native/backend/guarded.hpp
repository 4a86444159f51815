// A value that code can touch only inside a locked scope. Sections are short:
// they copy or replace the value and never call out or take another lock. When a
// holder fails inside its section, the lock is released on the way out and the
// next user goes on with the value it finds (nothing is poisoned).
#pragma once

#include <mutex>
#include <utility>

namespace marovela {

template <typename T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : m_value(std::move(value)) {}

    // Runs `section` on the value under the lock and returns its result.
    template <typename Section>
    decltype(auto) with(Section&& section) {
        std::lock_guard lock(m_mutex);
        return std::forward<Section>(section)(m_value);
    }
    template <typename Section>
    decltype(auto) with(Section&& section) const {
        std::lock_guard lock(m_mutex);
        return std::forward<Section>(section)(std::as_const(m_value));
    }

    T copy() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }
    void replace(T value) {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
    }
    // Moves the value out and leaves a fresh one in its place.
    T take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_value, T{});
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

}  // namespace marovela
