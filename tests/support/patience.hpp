// How long a test waits for what normally comes at once: a thread's post, a peer's
// answer, a process's start. The waits end as soon as the awaited thing comes, so
// the limit costs nothing when all is well; it only has to be long enough that a
// sanitized build on a loaded two-core machine, or a program under wine, never
// looks like one that failed.
#pragma once

#include <chrono>

namespace marovela::testing {

inline constexpr std::chrono::seconds kPatience{60};

// kPatience in milliseconds, for the calls that take a plain count.
inline constexpr int kPatienceMs = static_cast<int>(std::chrono::milliseconds(kPatience).count());

}  // namespace marovela::testing
