// Thread names as the system reports them back (POSIX hosts, where a name can be
// read back without a debugger).
#include "platform/thread_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#ifndef _WIN32
#include <pthread.h>
#endif

namespace marovela::platform {
namespace {

#ifndef _WIN32
std::string name_after(std::string_view given) {
    std::string read;
    std::thread([&] {
        name_current_thread(given);
        char buffer[64] = {};
        if (pthread_getname_np(pthread_self(), buffer, sizeof buffer) == 0) read = buffer;
    }).join();
    return read;
}

TEST(ThreadName, NamesTheCallingThreadAndCutsLongNames) {
    EXPECT_EQ(name_after("locale-probe"), "locale-probe");
    EXPECT_EQ(name_after("a-name-longer-than-fifteen-bytes"), "a-name-longer-t");
}
#endif

}  // namespace
}  // namespace marovela::platform
