// glibc keeps what a thread frees in that thread's arena; malloc_trim returns the
// free pages of every arena to the system.
#include "platform/free_memory.hpp"

#include <cstdlib>  // defines __GLIBC__ on glibc systems

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace marovela::platform {

void release_free_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace marovela::platform
