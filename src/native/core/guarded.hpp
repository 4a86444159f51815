// A value that code can touch only inside a locked scope. Sections are short:
// they copy or replace the value and never call out or take another lock. When a
// holder fails inside its section, the lock is released on the way out and the
// next user goes on with the value it finds (nothing is poisoned).
//
// Every thread counts the Guarded locks it holds. Taking one while another is held
// is a programming error that debug builds stop at once, since two threads doing
// it in opposite orders would deadlock only now and then.
#pragma once

#include <cassert>
#include <mutex>
#include <utility>

namespace marovela {

namespace guarded_detail {

inline thread_local int t_locks_held = 0;

// Holds one Guarded lock and counts it for this thread while it does.
class Hold {
public:
    explicit Hold(std::mutex& mutex) : m_mutex(mutex) {
        assert(t_locks_held == 0 && "a Guarded lock is taken while this thread holds another one");
        m_mutex.lock();
        ++t_locks_held;
    }
    ~Hold() {
        --t_locks_held;
        m_mutex.unlock();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    std::mutex& m_mutex;
};

}  // namespace guarded_detail

// How many Guarded locks the calling thread holds now; 0 outside every section.
inline int guarded_locks_held() { return guarded_detail::t_locks_held; }

template <typename T>
class Guarded {
public:
    Guarded() = default;
    explicit Guarded(T value) : m_value(std::move(value)) {}

    // Runs `section` on the value under the lock and returns its result.
    template <typename Section>
    decltype(auto) with(Section&& section) {
        guarded_detail::Hold lock(m_mutex);
        return std::forward<Section>(section)(m_value);
    }
    template <typename Section>
    decltype(auto) with(Section&& section) const {
        guarded_detail::Hold lock(m_mutex);
        return std::forward<Section>(section)(std::as_const(m_value));
    }

    T copy() const {
        guarded_detail::Hold lock(m_mutex);
        return m_value;
    }
    void replace(T value) {
        guarded_detail::Hold lock(m_mutex);
        m_value = std::move(value);
    }
    // Moves the value out and leaves a fresh one in its place.
    T take() {
        guarded_detail::Hold lock(m_mutex);
        return std::exchange(m_value, T{});
    }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

}  // namespace marovela
