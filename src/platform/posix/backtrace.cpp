// The stack through glibc's backtrace and its symbol names.
#include "platform/backtrace.hpp"

#include <cstdlib>
#include <execinfo.h>

namespace marovela::platform {

std::string capture_backtrace() {
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    if (count <= 0)
        return {};
    char** names = ::backtrace_symbols(frames, count);
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += '\n';
        text += names != nullptr ? names[i] : "?";
    }
    std::free(names);
    return text;
}

}  // namespace marovela::platform
