// A sleeping copy of the helper on Linux: fork and exec; the standard streams are
// inherited as they are.
#include "process_helper/process_helper.hpp"

#include <string>
#include <unistd.h>

namespace marovela::testing {

bool start_sleeping_copy(const char* self, int milliseconds) {
    const std::string duration = std::to_string(milliseconds);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        execl(self, self, "--sleep", duration.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return true;
}

void use_binary_streams() {}

}  // namespace marovela::testing
