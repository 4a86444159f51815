// Whether the tests run on CI, where the environment variable CI is set: there
// scripts/setup has installed every package and scripts/test gives the window
// suites a display, so a test that would skip for want of either fails instead.
#pragma once

#include <cstdlib>

namespace marovela::testing {

inline bool running_on_ci() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && *ci != '\0';
}

}  // namespace marovela::testing
