// What a test over a real window does when it can't have one (no display, or the
// system refused to make the window): skip on a developer's machine, fail where
// the environment variable CI is set. CI runs every window suite under a virtual X
// server (and the Windows ones in a wine prefix booted under that display), so a
// missing window there is a fault of the run that must not pass as a skip.
//
// Use it wherever such a test finds its window or display missing, in the fixture's
// SetUp or at the top of the test; the reason is streamed, as after GTEST_SKIP():
//
//     auto opened = platform::open_window_frame(options);
//     if (!opened)
//         MAROVELA_NO_WINDOW("no window here: " << opened.error());
//
// Like FAIL() and GTEST_SKIP(), it returns from the function it is written in, so
// that function must return void; GoogleTest runs no test body after a SetUp that
// failed or skipped.
//
// A test over a real window also needs its executable's window run: add its suite
// (Suite.*) or its full name to the list window_tests_<library> in
// tests/CMakeLists.txt. ctest then runs it in the test <library>_window under Xvfb
// (under wine, with a wine server and prefix of that run's own, booted under that
// display) and leaves it out of the library's plain run, which has no display.
#pragma once

#include "support/on_ci.hpp"

#include <gtest/gtest.h>

// Ends the test: a failure on CI, a skip elsewhere.
#define MAROVELA_NO_WINDOW(reason)                                                               \
    do {                                                                                         \
        if (::marovela::testing::running_on_ci())                                                \
            FAIL() << reason << " (CI runs the window suites under Xvfb: this must not happen)"; \
        GTEST_SKIP() << reason;                                                                  \
    } while (false)
