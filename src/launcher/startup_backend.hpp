// The backend that start-up hands the UI state.
#pragma once

#include "launcher/shell/shell_state.hpp"
#include "native/backend/backend_handle.hpp"

#include <memory>

namespace marovela {

// Builds the backend with the waker it calls after queuing events.
std::unique_ptr<BackendHandle> start_backend(UiWaker waker);

}  // namespace marovela
