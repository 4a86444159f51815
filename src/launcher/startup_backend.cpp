// The backend of this computer: its folders, agents, feed address and services.
#include "launcher/startup_backend.hpp"

#include "native/backend/backend.hpp"

namespace marovela {

std::unique_ptr<BackendHandle> start_backend(UiWaker waker) { return make_backend(std::move(waker)); }

}  // namespace marovela
