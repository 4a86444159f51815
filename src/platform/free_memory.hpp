// Handing memory that the allocator keeps after a burst of work back to the system.
#pragma once

namespace marovela::platform {

// Gives the system back the free memory the allocator still holds, in every
// thread's pool: for a helper thread that is done with a large, short-lived
// working set. Best effort; any thread may call it.
void release_free_memory();

}  // namespace marovela::platform
