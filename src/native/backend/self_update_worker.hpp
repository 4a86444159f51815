// The launcher's own update job: registered under "marovela-launcher", run on a
// thread of its own, and ended with QuitForSelfUpdate once the hand-over runs, or
// with JobFailed (and the restart flag put back) when the update fails.
#pragma once

#include "native/backend/backend.hpp"

#include <string_view>

namespace marovela {

inline constexpr std::string_view kLauncherJobId = "marovela-launcher";

// run_self_update over the context's agents (its failure without them), with the
// verified download, the gate that waits for other jobs, the portable-ZIP entry
// rules and this build's hand-over.
SelfUpdateRun build_self_update_run(const BackendContext& context);

// Registers the job unless one runs, then starts its worker. UI thread.
void start_self_update(const BackendContext& context, const LauncherInstallKind& kind, const Release& release,
                       const SelfUpdateRun& run);

}  // namespace marovela
