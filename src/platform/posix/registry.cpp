// Linux has no registry; the system registry is an in-memory one for this process.
#include "platform/registry.hpp"

namespace marovela::platform {

Registry& system_registry() {
    // Never destroyed: a detached probe thread may still read it while the process ends.
    static MemoryRegistry* const registry = new MemoryRegistry();
    return *registry;
}

}  // namespace marovela::platform
