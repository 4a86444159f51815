// The owner of the backend's worker threads: it starts each task on a thread of
// its own, lets a task be cancelled, and at the quit refuses new work, cancels
// what runs and joins it within a time limit.
//
// Every task gets a stop byte of its own, a JobControl that starts at Run and
// turns to Cancel when the task is cancelled or the runner closes. A task that
// can end early reads it between its steps and hands it to its requests; a task
// that never looks at it runs to its own end. It is not an app job's control
// byte: the quit pauses those, so that their downloads resume at the next start.
//
// Ownership: the runner's bookkeeping sits in a block shared by the runner and
// every thread it started, and each body owns what it uses (the backend's shared
// state by shared reference). A thread still running when a join's limit passes
// is left to finish on its own; it frees what it held as it ends and never
// reaches a freed object, whether the runner still exists or not. For the same
// reason the destructor never waits: it detaches what still runs, and it may run
// on one of the runner's own threads, when that thread's body held the last
// reference to the runner's owner. What such a thread may still reach while the
// process exits (the system clock and random source, the installed logger) is
// never destroyed.
//
// Every operation may be called from any thread. The runner's lock guards only
// its bookkeeping: bodies run, threads start and threads are joined outside it.
#pragma once

#include "native/core/job_control.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace marovela {

using TaskId = std::uint64_t;

class TaskRunner {
public:
    // A task's work; `stop` lives as long as the body runs.
    using Body = std::function<void(const JobControl& stop)>;

    TaskRunner();
    // Closes the runner and detaches what still runs; never waits.
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    // Runs `body` on a new thread with a fresh stop byte. Whatever the body throws
    // is caught and reported as an internal error naming `what`; the process goes
    // on. Fails with "the program is quitting" once the runner has closed, and
    // with "couldn't start a worker thread ({})" when the system refuses a thread;
    // the body has then not run.
    std::expected<TaskId, std::string> start(std::string what, Body body);

    // Turns the task's stop byte to Cancel; nothing when the task has ended.
    void cancel(TaskId task);

    // Refuses every later start and cancels every running task. Returns at once.
    void close();

    // Waits until every task has ended or `deadline` has passed, and joins the
    // threads of the ended ones. Returns the names of the tasks still running,
    // in the order they started; they go on and end by themselves. A task that
    // calls this on its own runner is not waited for and not named.
    std::vector<std::string> join_until(std::chrono::steady_clock::time_point deadline);

    // How many tasks have started and not yet ended.
    std::size_t running() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace marovela
