// Linux has no registry; the system registry is an in-memory one for this process.
#include "platform/registry.hpp"

namespace marovela::platform {

Registry& system_registry() {
    static MemoryRegistry registry;
    return registry;
}

}  // namespace marovela::platform
