// The reader and wait loop shared by both halves of run_process: a pipe read to its
// end on a thread of its own, keeping at most kOutputCaptureLimit bytes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace marovela::platform::detail {

// What one read from a pipe gave.
struct PipeRead {
    enum class Kind { Bytes, End, Interrupted, Failed };
    Kind kind = Kind::End;
    std::size_t count = 0;
};

// A pipe end as the reader sees it: read into a buffer, and close (called once).
struct PipeSource {
    std::function<PipeRead(std::span<char>)> read;
    std::function<void()> close;
};

// Shared between a reader thread and the run that started it, so that a reader
// abandoned at a time-out keeps its own buffer alive until it ends.
struct CaptureState {
    std::atomic<bool> finished{false};
    std::string bytes;  // the run reads it only after `finished`
};

// Starts a detached reader thread that owns `source`; throws std::system_error when
// no thread can be created (the source is closed then).
std::shared_ptr<CaptureState> start_capture(PipeSource source);

// The time since `start`, never negative.
std::chrono::nanoseconds elapsed_since(std::chrono::steady_clock::time_point start);

// The sleep between two looks at a running child or at unfinished readers.
inline constexpr std::chrono::milliseconds kPollInterval{15};

}  // namespace marovela::platform::detail
