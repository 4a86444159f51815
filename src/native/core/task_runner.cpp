// The task runner's bookkeeping, its threads and their joins.
#include "native/core/task_runner.hpp"

#include "platform/internal_error.hpp"
#include "platform/os_error.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace marovela {

struct TaskRunner::State {
    struct Entry {
        TaskId id = 0;
        std::string what;
        std::shared_ptr<JobControl> stop;
        std::thread thread;  // empty until start has stored it
        bool ended = false;
    };

    // Marks the task ended once its body and everything the body held are gone.
    void end(TaskId id) {
        {
            std::lock_guard lock(mutex);
            const auto found = std::ranges::find(entries, id, &Entry::id);
            if (found != entries.end())
                found->ended = true;
        }
        changed.notify_all();
    }

    // Moves out the threads of the ended tasks that can be joined; the entries go.
    std::vector<std::thread> take_ended() {
        std::vector<std::thread> ended;
        std::erase_if(entries, [&](Entry& entry) {
            if (!entry.ended || !entry.thread.joinable())
                return false;
            ended.push_back(std::move(entry.thread));
            return true;
        });
        return ended;
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<Entry> entries;
    TaskId next_id = 1;
    bool closed = false;
};

namespace {

void join_all(std::vector<std::thread>& threads) {
    for (std::thread& thread : threads)
        thread.join();
}

}  // namespace

TaskRunner::TaskRunner() : m_state(std::make_shared<State>()) {}

TaskRunner::~TaskRunner() {
    close();
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(m_state->mutex);
        for (State::Entry& entry : m_state->entries)
            if (entry.thread.joinable())
                threads.push_back(std::move(entry.thread));
        m_state->entries.clear();
    }
    // Each thread holds the state and its own stop byte, so it ends safely alone.
    for (std::thread& thread : threads)
        thread.detach();
}

std::expected<TaskId, std::string> TaskRunner::start(std::string what, Body body) {
    auto stop = make_job_control();
    TaskId id = 0;
    std::vector<std::thread> ended;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->closed)
            return std::unexpected(std::string("the program is quitting"));
        id = m_state->next_id++;
        m_state->entries.push_back(State::Entry{id, what, stop, {}, false});
        ended = m_state->take_ended();
    }
    join_all(ended);

    std::thread thread;
    try {
        thread = std::thread([state = m_state, stop, id, what = std::move(what), body = std::move(body)]() mutable {
            try {
                body(*stop);
            } catch (...) {
                platform::report_caught_failure(what);
            }
            // What the body held goes before the task counts as ended, so that a
            // join that returns has nothing of it left running.
            body = nullptr;
            state->end(id);
        });
    } catch (const std::system_error& error) {
        std::lock_guard lock(m_state->mutex);
        std::erase_if(m_state->entries, [id](const State::Entry& entry) { return entry.id == id; });
        return std::unexpected("couldn't start a worker thread (" + platform::error_code_text(error.code()) + ")");
    }
    {
        std::lock_guard lock(m_state->mutex);
        const auto found = std::ranges::find(m_state->entries, id, &State::Entry::id);
        if (found != m_state->entries.end()) {
            found->thread = std::move(thread);
            ended = m_state->take_ended();
        }
    }
    // A join under way may now tell this task's thread from its own.
    m_state->changed.notify_all();
    // A runner destroyed meanwhile has let the task go; so does this.
    if (thread.joinable())
        thread.detach();
    join_all(ended);
    return id;
}

void TaskRunner::cancel(TaskId task) {
    std::lock_guard lock(m_state->mutex);
    const auto found = std::ranges::find(m_state->entries, task, &State::Entry::id);
    if (found != m_state->entries.end())
        request_cancel(*found->stop);
}

void TaskRunner::close() {
    std::lock_guard lock(m_state->mutex);
    m_state->closed = true;
    for (State::Entry& entry : m_state->entries)
        request_cancel(*entry.stop);
}

std::vector<std::string> TaskRunner::join_until(std::chrono::steady_clock::time_point deadline) {
    const std::thread::id self = std::this_thread::get_id();
    const auto waits_for = [self](const State::Entry& entry) {
        return !entry.ended && !(entry.thread.joinable() && entry.thread.get_id() == self);
    };
    std::vector<std::thread> ended;
    std::vector<std::string> still_running;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait_until(lock, deadline, [&] { return std::ranges::none_of(m_state->entries, waits_for); });
        ended = m_state->take_ended();
        for (const State::Entry& entry : m_state->entries)
            if (waits_for(entry))
                still_running.push_back(entry.what);
    }
    join_all(ended);
    return still_running;
}

std::size_t TaskRunner::running() const {
    std::lock_guard lock(m_state->mutex);
    return static_cast<std::size_t>(std::ranges::count(m_state->entries, false, &State::Entry::ended));
}

}  // namespace marovela
