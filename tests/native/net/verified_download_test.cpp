// The resumable verified download against loopback servers that misbehave on purpose.
#include "native/net/verified_download.hpp"

#include "native/net/download_files.hpp"
#include "native/net/log_targets.hpp"
#include "platform/log.hpp"
#include "platform/sha256.hpp"
#include "support/fake_clock.hpp"
#include "support/log_capture.hpp"
#include "support/loopback_server.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackConnection;
using testing::LoopbackRequest;
using testing::LoopbackServer;
using testing::http_answer;
using DownloadPhase = DownloadProgress::Phase;

std::string download_content(std::size_t size) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return content;
}

class VerifiedDownload : public ::testing::Test {
protected:

    // A clean slate for the next case of a table.
    void reset() {
        std::filesystem::remove_all(destination.parent_path());
        m_logs.reset();
        m_logs.emplace();
        reports.clear();
        fake_clock.emplace();
        control = 0;
    }

    JobResult<void> download(const std::string& url, std::uint64_t size, const std::string& sha,
                                              const platform::Clock& clock) {
        return download_verified(clients, url, destination, size, sha, control,
                                 [this](const DownloadProgress& p) {
                                     reports.push_back(p);
                                     if (on_report)
                                         on_report(p);
                                 },
                                 clock);
    }
    JobResult<void> download(const std::string& url) {
        return download(url, content.size(), sha, *fake_clock);
    }

    std::vector<std::string> lines(platform::LogLevel level) {
        std::vector<std::string> found;
        for (const auto& record : m_logs->records()) {
            EXPECT_EQ(record.target, kHttpLogTarget);
            if (record.level == level)
                found.push_back(record.message);
        }
        return found;
    }

    testing::ScratchFolder folder;
    std::filesystem::path destination = folder.path() / "downloads" / "app-1.0.zip";
    std::string content = download_content(300'000);
    std::string sha = *platform::sha256_hex(content);
    HttpClients clients = *make_http_clients(std::nullopt);
    std::optional<testing::FakeClock> fake_clock{std::in_place};
    JobControl control{0};
    std::vector<DownloadProgress> reports;
    std::function<void(const DownloadProgress&)> on_report;

private:
    std::optional<testing::LogCapture> m_logs{std::in_place};
};

TEST_F(VerifiedDownload, DownloadsVerifiesAndMovesTheFileIntoPlace) {
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) { testing::serve_content(r, c, content); });
    ASSERT_TRUE(download(server.url("/app-1.0.zip")).has_value());
    EXPECT_EQ(testing::read_test_file(destination), content);
    EXPECT_FALSE(std::filesystem::exists(partial_download_path(destination, content.size())));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), (DownloadProgress{DownloadPhase::Downloading, 0, content.size()}));
    EXPECT_EQ(reports.back(), (DownloadProgress{DownloadPhase::Downloading, content.size(), content.size()}));
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.header("accept-encoding"), "identity");
    EXPECT_EQ(request.header("range"), std::nullopt);
    EXPECT_EQ(request.header("user-agent"), "MarovelaLauncher/0.7.5");
}

TEST_F(VerifiedDownload, ReusesAMatchingFinishedFileWithoutARequest) {
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) { testing::serve_content(r, c, content); });
    std::filesystem::create_directories(destination.parent_path());
    testing::write_test_file(destination, content);
    const auto old_time = std::filesystem::file_time_type::clock::now() - 48h;
    std::filesystem::last_write_time(destination, old_time);
    const auto before = server.request_count();
    std::string upper = sha;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ASSERT_TRUE(download(server.url("/f"), content.size(), upper, *fake_clock).has_value());
    EXPECT_EQ(server.request_count(), before);
    EXPECT_EQ(reports, (std::vector<DownloadProgress>{{DownloadPhase::Downloading, content.size(), content.size()}}));
    EXPECT_GT(std::filesystem::last_write_time(destination), old_time + 1h);
}

TEST_F(VerifiedDownload, ReplacesAFinishedFileWhoseDigestIsWrong) {
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) { testing::serve_content(r, c, content); });
    std::filesystem::create_directories(destination.parent_path());
    testing::write_test_file(destination, "stale package");
    ASSERT_TRUE(download(server.url("/f")).has_value());
    EXPECT_EQ(testing::read_test_file(destination), content);
    EXPECT_EQ(server.request_count(), 1u);
}

TEST_F(VerifiedDownload, VerifiesAPartialFileOfTheExpectedSizeWithoutARequest) {
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) { testing::serve_content(r, c, content); });
    std::filesystem::create_directories(destination.parent_path());
    testing::write_test_file(partial_download_path(destination, content.size()), content);
    ASSERT_TRUE(download(server.url("/f")).has_value());
    EXPECT_EQ(server.request_count(), 0u);
    EXPECT_EQ(testing::read_test_file(destination), content);
}

TEST_F(VerifiedDownload, DeletesAnOversizedPartialFileAndStartsOverWithoutWaiting) {
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) { testing::serve_content(r, c, content); });
    std::filesystem::create_directories(destination.parent_path());
    testing::write_test_file(partial_download_path(destination, content.size()), content + "extra");
    ASSERT_TRUE(download(server.url("/f")).has_value());
    EXPECT_EQ(server.requests().at(0).header("range"), std::nullopt);
    EXPECT_EQ(fake_clock->slept_ms(), 0);
    EXPECT_EQ(testing::read_test_file(destination), content);
}

// How a server answers a range request for the rest of the file.
enum class RangeAnswer { Honour, IgnoreWith200, RestartAt0, StartElsewhere };

TEST_F(VerifiedDownload, ResumesAKeptPartialFileWhateverTheServerDoesWithTheRange) {
    for (auto answer : {RangeAnswer::Honour, RangeAnswer::IgnoreWith200, RangeAnswer::RestartAt0, RangeAnswer::StartElsewhere}) {
        SCOPED_TRACE(static_cast<int>(answer));
        std::filesystem::remove_all(destination.parent_path());
        std::filesystem::create_directories(destination.parent_path());
        const auto partial = partial_download_path(destination, content.size());
        testing::write_test_file(partial, content.substr(0, 1000));
        LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) {
            const auto start = testing::requested_range_start(r);
            const std::string total = "/" + std::to_string(content.size());
            if (!start || answer == RangeAnswer::Honour) {
                testing::serve_content(r, c, content);
            } else if (answer == RangeAnswer::IgnoreWith200) {
                c.send(http_answer(200, content));
            } else if (answer == RangeAnswer::RestartAt0) {
                c.send(http_answer(206, content, {{"Content-Range", "bytes 0-" + std::to_string(content.size() - 1) + total}}));
            } else {
                c.send(http_answer(206, content.substr(500),
                                   {{"Content-Range", "bytes 500-" + std::to_string(content.size() - 1) + total}}));
            }
        });
        ASSERT_TRUE(download(server.url("/f")).has_value());
        EXPECT_EQ(testing::read_test_file(destination), content);
        EXPECT_EQ(server.requests().at(0).header("range"), "bytes=1000-");
        if (answer == RangeAnswer::StartElsewhere) {
            // The misplaced range is never written; the file is fetched whole again.
            ASSERT_EQ(server.request_count(), 2u);
            EXPECT_EQ(server.requests().at(1).header("range"), std::nullopt);
        } else {
            EXPECT_EQ(server.request_count(), 1u);
        }
    }
}

TEST_F(VerifiedDownload, AnswersOf416GoToVerification) {
    std::filesystem::create_directories(destination.parent_path());
    // Unknown size: the kept partial file is complete and the server says so.
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) { testing::serve_content(r, c, content); });
    testing::write_test_file(partial_download_path(destination, 0), content);
    ASSERT_TRUE(download(server.url("/f"), 0, sha, *fake_clock).has_value());
    EXPECT_EQ(testing::read_test_file(destination), content);

    // A kept file that fails the check is deleted and fetched again from the start.
    std::filesystem::remove(destination);
    testing::write_test_file(partial_download_path(destination, 0), download_content(content.size()).replace(0, 3, "XYZ"));
    ASSERT_TRUE(download(server.url("/f"), 0, sha, *fake_clock).has_value());
    EXPECT_EQ(testing::read_test_file(destination), content);
    EXPECT_EQ(lines(platform::LogLevel::Warn),
              std::vector<std::string>{"checksum mismatch for " + server.url("/f") + "; downloading again from the start"});
    EXPECT_EQ(server.requests().back().header("range"), std::nullopt);
}

struct StatusCase {
    int status;
    std::string message;
};

TEST_F(VerifiedDownload, RetriesTheStatusesWorthRetrying) {
    const std::vector<StatusCase> cases = {
        {401, "the server refused the download (HTTP 401)"},
        {403, "the server refused the download (HTTP 403)"},
        {416, "HTTP 416"},
        {500, "HTTP 500"},
        {302, "HTTP 302"},  // a redirect without a Location
        {204, "HTTP 204"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        std::filesystem::remove_all(destination.parent_path());
        reset();
        LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& connection) {
            if (server.request_count() == 1)
                connection.send(http_answer(c.status, ""));
            else
                testing::serve_content(r, connection, content);
        });
        ASSERT_TRUE(download(server.url("/f")).has_value());
        EXPECT_EQ(server.request_count(), 2u);
        EXPECT_EQ(fake_clock->slept_ms(), 1000);
        EXPECT_EQ(std::ranges::count(reports, DownloadProgress{DownloadPhase::Reconnecting, 0, content.size()}), 1);
        const auto info = lines(platform::LogLevel::Info);
        EXPECT_NE(std::ranges::find(info, server.url("/f") + ": " + c.message + "; retrying"), info.end());
    }
}

TEST_F(VerifiedDownload, EndsAtOnceOnARefusedLinkWhenAskedTo) {
    const DownloadOptions stop_when_refused{.stop_when_refused = true};
    for (const int status : {401, 403}) {
        SCOPED_TRACE(status);
        reset();
        LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) { c.send(http_answer(status, "")); });
        const auto result = download_verified(clients, server.url("/f"), destination, content.size(), sha, control,
                                              [](const DownloadProgress&) {}, *fake_clock, stop_when_refused);
        EXPECT_EQ(result, job_failure("the server refused the download (HTTP " + std::to_string(status) + ")"));
        EXPECT_EQ(server.request_count(), 1u);
        EXPECT_EQ(fake_clock->slept_ms(), 0);
    }
    // Other statuses keep their retries.
    reset();
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) {
        if (server.request_count() == 1)
            c.send(http_answer(500, ""));
        else
            testing::serve_content(r, c, content);
    });
    EXPECT_TRUE(download_verified(clients, server.url("/f"), destination, content.size(), sha, control,
                                  [](const DownloadProgress&) {}, *fake_clock, stop_when_refused)
                    .has_value());
    EXPECT_EQ(server.request_count(), 2u);
}

TEST_F(VerifiedDownload, APauseThatComesWithTheLastByteStopsTheVerification) {
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) { testing::serve_content(r, c, content); });
    on_report = [&](const DownloadProgress& p) {
        if (p.done == content.size())
            control = 1;
    };
    EXPECT_EQ(download(server.url("/f")), std::unexpected(JobOutcome::paused()));
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_EQ(partial_download_len(destination, content.size()), content.size());
    // Resumed, the kept file is verified without a request.
    on_report = nullptr;
    control = 0;
    const auto before = server.request_count();
    EXPECT_TRUE(download(server.url("/f")).has_value());
    EXPECT_EQ(server.request_count(), before);
    EXPECT_EQ(testing::read_test_file(destination), content);
}

TEST_F(VerifiedDownload, StopsAtOnceWhenTheFileIsGoneOrItsSizeDiffers) {
    const std::vector<StatusCase> cases = {
        {404, "the file is no longer on the release page"},
        {410, "the file is no longer on the release page"},
        {200, "the server offered 300010 bytes, but the release lists 300000"},
        {206, "the server offered 999 bytes, but the release lists 300000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        std::filesystem::remove_all(destination.parent_path());
        reset();
        LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& connection) {
            if (c.status == 200)
                connection.send(http_answer(200, content + "0123456789"));
            else if (c.status == 206)
                connection.send(http_answer(206, "abc", {{"Content-Range", "bytes 0-2/999"}}));
            else
                connection.send(http_answer(c.status, ""));
        });
        auto result = download(server.url("/f"));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), JobOutcome::failure(c.message));
        EXPECT_EQ(server.request_count(), 1u);
        EXPECT_EQ(fake_clock->slept_ms(), 0);
        EXPECT_EQ(lines(platform::LogLevel::Warn), std::vector<std::string>{"download of " + server.url("/f") + " failed: " + c.message});
    }
}

TEST_F(VerifiedDownload, RetriesUnreadableRangesAndOverlongOrShortBodies) {
    const std::vector<std::pair<std::function<void(LoopbackConnection&)>, std::string>> cases = {
        {[&](LoopbackConnection& c) { c.send(http_answer(206, "abc", {{"Content-Range", "items 0-2/3"}})); },
         "the server sent an unreadable partial response"},
        {[&](LoopbackConnection& c) { c.send(http_answer(206, "abc")); }, "the server sent an unreadable partial response"},
        {[&](LoopbackConnection& c) {
             c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + content + "more");
             c.close_after_answer();
         },
         "the server sent more than the file's size"},
        {[&](LoopbackConnection& c) {
             c.send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + content.substr(0, 100));
             c.close_after_answer();
         },
         "the connection closed early (100 of 300000 bytes)"},
    };
    for (const auto& [misbehave, message] : cases) {
        SCOPED_TRACE(message);
        std::filesystem::remove_all(destination.parent_path());
        reset();
        LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& connection) {
            if (server.request_count() == 1)
                misbehave(connection);
            else
                testing::serve_content(r, connection, content);
        });
        ASSERT_TRUE(download(server.url("/f")).has_value());
        EXPECT_EQ(testing::read_test_file(destination), content);
        const auto info = lines(platform::LogLevel::Info);
        EXPECT_NE(std::ranges::find(info, server.url("/f") + ": " + message + "; retrying"), info.end());
    }
}

TEST_F(VerifiedDownload, ContinuesABrokenTransferWithARangeAfterOneSecond) {
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) {
        if (server.request_count() == 1) {
            c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(content.size()) + "\r\n\r\n" +
                   content.substr(0, 120'000));
            c.close_after_answer();
            return;
        }
        testing::serve_content(r, c, content);
    });
    ASSERT_TRUE(download(server.url("/f")).has_value());
    EXPECT_EQ(testing::read_test_file(destination), content);
    ASSERT_EQ(server.request_count(), 2u);
    EXPECT_EQ(server.requests().at(1).header("range"), "bytes=120000-");
    EXPECT_EQ(fake_clock->slept_ms(), 1000);
    EXPECT_NE(std::ranges::find(reports, DownloadProgress{DownloadPhase::Reconnecting, 120'000, content.size()}), reports.end());
}

TEST_F(VerifiedDownload, FailsForGoodAfterASecondChecksumMismatch) {
    const std::string wrong = download_content(content.size()).replace(10, 1, "!");
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) { testing::serve_content(r, c, wrong); });
    auto result = download(server.url("/f"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), JobOutcome::failure(std::string("the download doesn't match its published checksum, so it wasn't installed")));
    EXPECT_EQ(server.request_count(), 2u);
    EXPECT_FALSE(std::filesystem::exists(partial_download_path(destination, content.size())));
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_EQ(fake_clock->slept_ms(), 0);
    EXPECT_EQ(lines(platform::LogLevel::Warn).size(), 1u);
}

TEST_F(VerifiedDownload, PausesItselfAfterEightFruitlessAttemptsWithGrowingWaits) {
    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) { c.send(http_answer(503, "")); });
    auto result = download(server.url("/f"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), JobOutcome::paused());
    EXPECT_EQ(server.request_count(), 8u);
    EXPECT_EQ(fake_clock->slept_ms(), (1 + 2 + 4 + 8 + 16 + 30 + 30) * 1000);
    EXPECT_EQ(lines(platform::LogLevel::Warn), std::vector<std::string>{server.url("/f") + ": no progress after 8 attempts; pausing"});
}

TEST_F(VerifiedDownload, PauseOrCancelDuringAWaitStopsAtOnce) {
    for (JobSignal signal : {JobSignal::Pause, JobSignal::Cancel}) {
        std::filesystem::remove_all(destination.parent_path());
        std::filesystem::create_directories(destination.parent_path());
        testing::write_test_file(partial_download_path(destination, content.size()), "kept");
        control = 0;
        fake_clock.emplace();
        on_report = [&](const DownloadProgress& p) {
            if (p.phase == DownloadPhase::Reconnecting)
                control = static_cast<std::uint8_t>(signal);
        };
        LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) { c.send(http_answer(500, "")); });
        auto result = download(server.url("/f"));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), signal == JobSignal::Pause ? JobOutcome::paused() : JobOutcome::cancelled());
        EXPECT_EQ(fake_clock->slept_ms(), 0);
        EXPECT_EQ(std::filesystem::exists(partial_download_path(destination, content.size())), signal == JobSignal::Pause);
    }
}

// A clock that records every slice slept and raises a signal once a given time
// has been slept, as the dispatcher would while a download waits.
class SignallingClock final : public platform::Clock {
public:
    SignallingClock(JobControl& control, JobSignal signal, std::chrono::milliseconds after)
        : m_control(control), m_signal(signal), m_after(after) {}

    std::int64_t unix_seconds() const override { return m_inner.unix_seconds(); }
    std::chrono::steady_clock::time_point steady_now() const override { return m_inner.steady_now(); }
    void sleep_for(std::chrono::milliseconds duration) const override {
        slices.push_back(duration);
        m_inner.sleep_for(duration);
        if (slept_when_signalled < 0ms && std::chrono::milliseconds(m_inner.slept_ms()) >= m_after) {
            slept_when_signalled = std::chrono::milliseconds(m_inner.slept_ms());
            m_control = static_cast<std::uint8_t>(m_signal);
        }
    }
    std::chrono::milliseconds slept() const { return std::chrono::milliseconds(m_inner.slept_ms()); }

    mutable std::vector<std::chrono::milliseconds> slices;
    mutable std::chrono::milliseconds slept_when_signalled{-1};

private:
    testing::FakeClock m_inner;
    JobControl& m_control;
    JobSignal m_signal;
    std::chrono::milliseconds m_after;
};

TEST_F(VerifiedDownload, ReadsTheControlAtLeastEvery100MsWhileWaiting) {
    for (JobSignal signal : {JobSignal::Pause, JobSignal::Cancel}) {
        SCOPED_TRACE(static_cast<int>(signal));
        reset();
        // The sixth wait lasts 30 s; the signal comes 4.25 s into it.
        SignallingClock clock(control, signal, std::chrono::milliseconds((1 + 2 + 4 + 8 + 16) * 1000 + 4250));
        LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& c) { c.send(http_answer(503, "")); });
        auto result = download(server.url("/f"), content.size(), sha, clock);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), signal == JobSignal::Pause ? JobOutcome::paused() : JobOutcome::cancelled());
        ASSERT_GE(clock.slept_when_signalled, 0ms);
        EXPECT_EQ(clock.slept(), clock.slept_when_signalled) << "slept on after the signal";
        EXPECT_LE(std::ranges::max(clock.slices), 100ms);
        EXPECT_EQ(server.request_count(), 6u);
    }
}

TEST_F(VerifiedDownload, PauseAndCancelStopAStalledTransferAndPauseResumesLater) {
    for (JobSignal signal : {JobSignal::Pause, JobSignal::Cancel}) {
        SCOPED_TRACE(static_cast<int>(signal));
        reset();
        std::atomic<bool> stall_over = false;
        LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) {
            if (server.request_count() == 1) {
                c.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(content.size()) + "\r\n\r\n" +
                       content.substr(0, 50'000));
                c.stall(30s);
                stall_over = true;
                return;
            }
            testing::serve_content(r, c, content);
        });
        // Signalled once every byte sent has arrived: no further piece comes, so
        // only the polling during the stall can see it.
        on_report = [&](const DownloadProgress& p) {
            if (p.done == 50'000)
                control = static_cast<std::uint8_t>(signal);
        };
        auto result = download(server.url("/f"));
        on_report = nullptr;
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), signal == JobSignal::Pause ? JobOutcome::paused() : JobOutcome::cancelled());
        EXPECT_FALSE(stall_over.load()) << "the stop waited for the server";
        const auto partial = partial_download_path(destination, content.size());
        if (signal == JobSignal::Cancel) {
            EXPECT_FALSE(std::filesystem::exists(partial));
            continue;
        }
        EXPECT_EQ(testing::read_test_file(partial), content.substr(0, 50'000));
        control = 0;
        ASSERT_TRUE(download(server.url("/f")).has_value());
        EXPECT_EQ(server.requests().back().header("range"), "bytes=50000-");
        EXPECT_EQ(testing::read_test_file(destination), content);
    }
}

TEST_F(VerifiedDownload, NeverShowsTheQueryOrUserInformationOfASignedLink) {
    LoopbackServer server([&](const LoopbackRequest& r, LoopbackConnection& c) {
        if (server.request_count() == 1)
            c.send(http_answer(500, ""));
        else
            c.send(http_answer(404, ""));
        (void)r;
    });
    std::string url = server.url("/f?signature=SECRET-TOKEN");
    url.insert(url.find("127."), "user:SECRET-PASS@");
    auto result = download(url);
    ASSERT_FALSE(result.has_value());
    for (auto level : {platform::LogLevel::Info, platform::LogLevel::Warn})
        for (const auto& line : lines(level)) {
            EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
            EXPECT_NE(line.find(server.url("/f")), std::string::npos) << line;
        }
}

TEST_F(VerifiedDownload, ReportsAFolderThatCantBeCreated) {
    testing::write_test_file(folder.path() / "blocker", "a file where a folder should be");
    destination = folder.path() / "blocker" / "sub" / "app.zip";
    auto result = download("http://127.0.0.1:9/f");
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().message.starts_with("couldn't create ")) << result.error().message;
}

}  // namespace
}  // namespace marovela
