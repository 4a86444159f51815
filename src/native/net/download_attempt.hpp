// One attempt of the verified download: a GET (with a range when part of the
// file is kept), the answer's status and ranges checked, and the body appended
// to the partial file. Used only by download_verified.
#pragma once

#include "native/net/verified_download.hpp"

#include <string>

namespace marovela {

struct AttemptOutcome {
    enum class Kind { Verify, Retry, Stop, Paused, Cancelled };
    Kind kind = Kind::Retry;
    std::string message;
    bool brought_bytes = false;  // for a retry: the partial file grew in this attempt
    bool refused = false;        // for a retry: the server answered 401 or 403
};

AttemptOutcome run_download_attempt(const platform::HttpAgent& agent, std::string_view url,
                                    const std::filesystem::path& partial, std::uint64_t kept, std::uint64_t size,
                                    const JobControl& control, const DownloadProgressCallback& progress);

// The first byte and the total of a 206 answer's Content-Range ("bytes a-b/t" or
// "bytes a-b/*", the total then none); none when unreadable.
struct ContentRange {
    std::uint64_t start = 0;
    std::optional<std::uint64_t> total;
    friend bool operator==(const ContentRange&, const ContentRange&) = default;
};
std::optional<ContentRange> parse_content_range(std::string_view value);

}  // namespace marovela
