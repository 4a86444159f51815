// Reading the Content-Range of a partial answer.
#include "native/net/download_attempt.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

TEST(ContentRange, ReadsTheFirstByteAndTheTotal) {
    const std::vector<std::pair<std::string, std::optional<ContentRange>>> cases = {
        {"bytes 100-199/300", ContentRange{100, 300}},
        {" \tbytes 100-199/300 ", ContentRange{100, 300}},
        {"bytes 100-199/*", ContentRange{100, std::nullopt}},
        {"bytes  100 -199/ 300", ContentRange{100, 300}},
        {"bytes 5-/10", ContentRange{5, 10}},  // the last byte is never read
        {"bytes 0-0/18446744073709551615", ContentRange{0, 18446744073709551615ull}},
        {"Bytes 0-1/2", std::nullopt},
        {"bytes\t0-1/2", std::nullopt},
        {"bytes 0-1", std::nullopt},
        {"bytes 0/2", std::nullopt},
        {"bytes */300", std::nullopt},
        {"bytes -1-2/3", std::nullopt},
        {"bytes 0-1/abc", std::nullopt},
        {"bytes 0-1/", std::nullopt},
        {"bytes 18446744073709551616-1/2", std::nullopt},
        {"bytes 0-1/2\x01", std::nullopt},
        {"bytes 0-1/2\xc3\xa9", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(parse_content_range(value), expected) << "'" << value << "'";
}

}  // namespace
}  // namespace marovela
