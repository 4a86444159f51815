// What a font test does when a Debian font package it reads is missing: skip on a
// developer's machine, fail where the environment variable CI is set, since the
// CI machine installs every package scripts/setup names.
#pragma once

#include "support/on_ci.hpp"

#include <gtest/gtest.h>

// Ends the test: a failure on CI, a skip elsewhere. `package` is the package's name.
#define MAROVELA_FONT_PACKAGE_MISSING(package)                                    \
    do {                                                                           \
        if (::marovela::testing::running_on_ci())                                  \
            FAIL() << package << " is not installed (scripts/setup installs it)"; \
        GTEST_SKIP() << package << " is not installed";                           \
    } while (false)
