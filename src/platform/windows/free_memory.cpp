// The Windows heap decommits large free blocks by itself.
#include "platform/free_memory.hpp"

namespace marovela::platform {

void release_free_memory() {}

}  // namespace marovela::platform
