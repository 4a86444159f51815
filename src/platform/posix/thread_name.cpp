// Thread names through pthread_setname_np, which takes at most 15 bytes.
#include "platform/thread_name.hpp"

#include <pthread.h>

#include <string>

namespace marovela::platform {

void name_current_thread(std::string_view name) {
    const std::string cut(name.substr(0, 15));
    pthread_setname_np(pthread_self(), cut.c_str());
}

}  // namespace marovela::platform
