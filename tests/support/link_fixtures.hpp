// The folder of symbolic links made for the tests by ctest's link_fixtures step
// (tests/support/link_fixtures.sh), since wine cannot create links.
#pragma once

#include <filesystem>
#include <optional>

namespace marovela::testing {

// The fixture folder, or none when it was not made (the tests ran outside ctest).
std::optional<std::filesystem::path> link_fixtures();

}  // namespace marovela::testing

// Skips the calling test when the link fixtures are missing.
#define MAROVELA_REQUIRE_LINK_FIXTURES(variable)                                                        \
    const auto variable##_found = ::marovela::testing::link_fixtures();                                 \
    if (!variable##_found)                                                                               \
        GTEST_SKIP() << "the link fixtures are made by ctest's link_fixtures step; run through ctest";   \
    const std::filesystem::path variable = *variable##_found
