// The gate of the self-update: waits until no app job but the launcher's own
// runs, then marks that the launcher restarts, so that no new app job starts
// between the check and the restart.
#pragma once

#include "native/backend/backend_shared.hpp"
#include "native/core/job_control.hpp"
#include "native/core/job_outcome.hpp"
#include "platform/clock.hpp"

#include <chrono>
#include <expected>
#include <string>

namespace marovela {

inline constexpr std::chrono::seconds kSelfUpdateGateLimit{600};

// Polls every 100 ms: cancelled or paused when the job's control says so;
// success (with restarting_for_update set under the jobs lock) once no other job
// runs; after 600 s the "didn't restart to update" message naming the busy apps.
// The first pass that finds other jobs sends WaitingForOtherApp for the launcher.
// The self-update worker's thread.
JobResult<void> wait_for_other_jobs(BackendShared& shared, const JobControl& control,
                                    const platform::Clock& clock = platform::system_clock());

}  // namespace marovela
