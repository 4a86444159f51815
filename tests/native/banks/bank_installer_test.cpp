// The sound-bank installer against a loopback stand-in for the download host:
// choosing the list, which files are missing, downloads with fresh links, pause
// and resume, and the record file.
#include "native/banks/bank_installer.hpp"

#include "native/banks/bank_list_fetch.hpp"
#include "native/net/download_files.hpp"
#include "platform/sha256.hpp"
#include "support/bank_lists.hpp"
#include "support/fake_clock.hpp"
#include "support/log_capture.hpp"
#include "support/loopback_server.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackConnection;
using testing::LoopbackRequest;
using testing::LoopbackServer;
using testing::http_answer;

// Each byte is seed plus (i * 7 + i / 251) % 26, so the same arguments give the same bytes. With
// seed 'a' the text starts "ahov". The i / 251 term shifts the pattern by one step after each 251
// bytes, so a piece written at a wrong offset is likely to show up in a comparison.
std::string make_content(std::size_t size, char seed) {
    std::string content(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        content[i] = static_cast<char>(seed + (i * 7 + i / 251) % 26);
    return content;
}

// Dereferences the hashing result unchecked, so it relies on the hash having succeeded. Lists and
// expected records both go through here, which keeps their digests comparable as text.
std::string digest_of(std::string_view content) { return *platform::sha256_hex(content); }

// A bank file as the stand-in serves it.
struct BankFile {
    // Used twice: as the name in the list and as the part of the request target after "/files/".
    // The two must stay the same text for the server to find the file.
    std::string path;
    // The list's size and digest are computed from these bytes, so a test that wants a mismatch
    // has to send other bytes instead of changing this field.
    std::string content;
};

// Builds the JSON by hand and inserts paths unescaped, so a path with a quote or backslash would
// break the document. Entries keep the order of `files`, which is also the order the tests expect
// the downloads in.
std::string payload_for(const std::vector<BankFile>& files, std::string_view version = "1.5.0") {
    std::string list = R"({"version":")" + std::string(version) + R"(","schema_version":1,"aud":"marovela-piano","files":[)";
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i != 0)
            list += ",";
        list += R"({"path":")" + files[i].path + R"(","size":)" + std::to_string(files[i].content.size()) +
                R"(,"sha256":")" + digest_of(files[i].content) + R"("})";
    }
    return list + "]}";
}

// Hands out links to the stand-in, numbered so the server can tell them apart.
class CountingLinks final : public BankLinkProvider {
public:
    explicit CountingLinks(std::function<std::string(std::string_view path, int number)> make) : m_make(std::move(make)) {}
    // Notes the question before making the link, so the first link has number 1. The callback runs
    // while the mutex is held, so it must not call asked(), which locks the same mutex.
    std::expected<std::string, std::string> download_link(std::string_view version, std::string_view path) const override {
        std::lock_guard lock(m_mutex);
        m_asked.emplace_back(std::string(version) + " " + std::string(path));
        return m_make(path, static_cast<int>(m_asked.size()));
    }
    // Returns a copy made under the lock, so a test can compare it without holding the mutex.
    std::vector<std::string> asked() const {
        std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    std::function<std::string(std::string_view, int)> m_make;
    // Mutable, like the list below, because download_link is const in the interface and still has
    // to count.
    mutable std::mutex m_mutex;
    // Its size is the number of the latest link. It isn't cleared between runs, so a second
    // install with the same provider goes on counting.
    mutable std::vector<std::string> m_asked;
};

// The query's "n" of a file request, 0 when there is none.
int link_number(const LoopbackRequest& request) {
    // For "/files/a?n=12" this skips the three characters of "?n=" and reads 12. A list request
    // has no query and gives 0, so a test that singles out link 1 leaves the list alone.
    const auto at = request.target.find("?n=");
    return at == std::string::npos ? 0 : std::stoi(request.target.substr(at + 3));
}

// The path part of a request's target, without "/files/" and the query.
std::string file_path_of(const LoopbackRequest& request) {
    // Without a query, find returns npos and substr keeps the whole target.
    std::string target = request.target.substr(0, request.target.find('?'));
    constexpr std::string_view kFiles = "/files/";
    // An empty result marks a request for something other than a file, such as the list. Tests
    // that compare request sequences count on it.
    return target.starts_with(kFiles) ? target.substr(kFiles.size()) : std::string();
}

class BankInstaller : public ::testing::Test {
protected:
    // The files exist before the server does, so a test can shorten the set with files.resize()
    // and have start_server() publish just the rest.
    BankInstaller() {
        // Sizes run from 41'000 to 45'000 bytes and seeds from 'b' to 'f', so each file differs
        // from the others in length and content. The pause test spells these sizes out, so change
        // both together.
        for (int i = 1; i <= 5; ++i)
            files.push_back({"Sons/piano-pro/Grand/" + std::to_string(i) + ".flac",
                             make_content(40'000 + static_cast<std::size_t>(i) * 1000, static_cast<char>('a' + i))});
    }

    // Serves the list at /lists/1.5.0.json and each file at /files/{path}; a
    // request that `misbehave` answers itself is not served further.
    void start_server() {
        // The handler looks up `files`, `misbehave` and `list_bytes` again on each request. The
        // list below is built only once, though, so `files` must have its final form before
        // start_server() is called.
        server.emplace([this](const LoopbackRequest& request, LoopbackConnection& connection) {
            // Returning true means that an answer has already gone out; going on would send a
            // second one on the same connection.
            if (misbehave && misbehave(request, connection))
                return;
            if (request.target == "/lists/1.5.0.json") {
                connection.send(http_answer(200, list_bytes));
                return;
            }
            const std::string path = file_path_of(request);
            for (const BankFile& file : files)
                if (file.path == path) {
                    testing::serve_content(request, connection, file.content);
                    return;
                }
            connection.send(http_answer(404, ""));
        });
        // Comes after the server has started but before a test calls install(), so no list request
        // can arrive while the bytes are still empty.
        list_bytes = testing::bank_envelope(payload_for(files), "signed");
        // The address comes from the running server, so this can't move above emplace.
        releases = {BankRelease{"1.5.0", server->url("/lists/1.5.0.json")}};
        // The first value is the root that list addresses must lie under; the second decides
        // whether a download link is accepted. Links must start with this server's "/files/",
        // which the foreign-link test relies on.
        trust = BankTrust{server->url("/"), [this](std::string_view link) {
                              return link.starts_with(server->url("/files/"));
                          }};
    }

    // Runs the installer with the fixture's shared state. `control` and `reports` carry over from
    // one call to the next, so a test that installs twice has to reset them itself.
    JobResult<std::size_t> install(const BankLinkProvider& provider) {
        return install_sound_banks(fetcher, provider, releases, "1.5.0", bank_folder, control,
                                   [this](const DownloadProgress& p) {
                                       // Stored before on_report runs, so the report that makes a
                                       // test pause the job is already in `reports`.
                                       reports.push_back(p);
                                       // Calling an empty std::function throws, and most tests
                                       // leave this one unset.
                                       if (on_report)
                                           on_report(p);
                                   },
                                   trust);
    }

    // Gives links such as "/files/Sons/piano-pro/Grand/1.flac?n=1". The server is dereferenced
    // only when a link is asked for, so the member can be built before start_server() but not used
    // before it.
    CountingLinks plain_links{[this](std::string_view path, int number) {
        return server->url("/files/" + std::string(path) + "?n=" + std::to_string(number));
    }};

    // Leaves the list request out, so 0 means that no download was begun even though the list may
    // have been read.
    std::size_t file_requests() const {
        std::size_t count = 0;
        for (const auto& request : server->requests())
            count += request.target.starts_with("/files/") ? 1 : 0;
        return count;
    }

    // Keeps just the warnings logged under the banks' target, so messages from other parts can't
    // upset the exact comparisons.
    std::vector<std::string> warnings() const {
        std::vector<std::string> found;
        for (const auto& record : logs.records())
            if (record.level == platform::LogLevel::Warn && record.target == kBanksLogTarget)
                found.push_back(record.message);
        return found;
    }

    // Must stay above bank_folder, which is initialised from it.
    testing::ScratchFolder folder;
    // Not created here, so a test can tell from its absence that a run wrote nothing.
    std::filesystem::path bank_folder = folder.path() / "Marovela Piano";
    std::vector<BankFile> files;
    std::string list_bytes;
    std::function<bool(const LoopbackRequest&, LoopbackConnection&)> misbehave;
    // Optional because it starts in start_server(), after the test has prepared its files. It is
    // declared after the files, list bytes and callback its handler reads, so it is destroyed
    // before them.
    std::optional<LoopbackServer> server;
    std::vector<BankRelease> releases;
    BankTrust trust;
    // Lets retry waits pass without real time and adds them up in slept_ms(). It has to precede
    // the fetcher that is built with it.
    testing::FakeClock clock;
    Fetcher fetcher{*make_http_clients(std::nullopt), clock};
    // The tests write 0 to run, 1 to pause and 2 to cancel.
    JobControl control{0};
    std::vector<DownloadProgress> reports;
    std::function<void(const DownloadProgress&)> on_report;
    testing::LogCapture logs;
};

// Three runs share one folder: the first is paused in the third file, the second finishes from
// there, and the third has nothing left to do.
TEST_F(BankInstaller, PauseDuringTheThirdOfFiveFilesAndResumeItInTheNextRun) {
    // The third file trickles slowly and the job is paused half-way through it.
    const std::size_t half = files[2].content.size() / 2;
    // `done` counts over all files of the run, so the limit is 41'000 + 42'000 + 21'500 = 104'500
    // bytes.
    on_report = [&](const DownloadProgress& p) {
        if (p.done >= 41'000 + 42'000 + half)
            control = 1;
    };
    // Lets the first request for the third file trickle and later ones be served normally, or the
    // second run would stall too. The path is compared first, so requests for other files don't
    // use the flag up.
    std::atomic<bool> paused_once{false};
    misbehave = [&](const LoopbackRequest& request, LoopbackConnection& connection) {
        if (file_path_of(request) != files[2].path || paused_once.exchange(true))
            return false;
        const std::string& content = files[2].content;
        // Announces all 43'000 bytes although half will follow, so the client knows that the body
        // is incomplete.
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(content.size()) + "\r\n\r\n");
        // Sends 21 pieces of 1000 bytes and a last one of 500. Stopping exactly at 21'500 is what
        // allows the exact checks of progress and partial length below.
        for (std::size_t sent = 0; sent < half; sent += 1000) {
            connection.send(std::string_view(content).substr(sent, std::min<std::size_t>(1000, half - sent)));
            connection.stall(2ms);
        }
        // Keeps the connection open without further bytes, so it is the pause that ends the run
        // and not a closed connection.
        connection.stall(10s);
        connection.close_after_answer();
        return true;
    };
    start_server();

    EXPECT_EQ(install(plain_links), std::unexpected(JobOutcome::paused()));
    const std::uint64_t total = 41'000 + 42'000 + 43'000 + 44'000 + 45'000;
    // Must be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(reports.empty());
    for (const DownloadProgress& report : reports)
        EXPECT_EQ(report.total, total);
    EXPECT_EQ(reports.back().done, 41'000u + 42'000u + half);
    // The record names finished files only; the half-loaded third one has no entry.
    EXPECT_EQ(load_bank_record(bank_folder),
              (BankRecord{{files[0].path, digest_of(files[0].content)}, {files[1].path, digest_of(files[1].content)}}));
    // The partial file is looked up by target path and full size together, and the pause must have
    // left its 21'500 bytes on disk.
    const auto third = bank_file_path(bank_folder, files[2].path);
    EXPECT_EQ(partial_download_len(third, files[2].content.size()), half);

    // The next run: the first two are recorded and not read again, the third resumes.
    on_report = nullptr;
    // The callback has to go as well: this run counts up to 132'000 bytes, past the old limit of
    // 104'500, and would pause again.
    control = 0;
    reports.clear();
    // The server keeps the requests of all runs, so this count is the index of the second run's
    // first request.
    const auto before = server->request_count();
    EXPECT_EQ(install(plain_links), 3u);
    const auto requests = server->requests();
    std::vector<std::string> targets;
    for (std::size_t i = before; i < requests.size(); ++i)
        targets.push_back(file_path_of(requests[i]));
    // The leading empty string is the list request, which each run makes again.
    EXPECT_EQ(targets, (std::vector<std::string>{"", files[2].path, files[3].path, files[4].path}));
    // The entry after the list request is the third file, asked for from byte 21'500 on.
    EXPECT_EQ(requests[before + 1].header("range"), "bytes=" + std::to_string(half) + "-");
    for (const BankFile& file : files)
        EXPECT_EQ(testing::read_test_file(bank_file_path(bank_folder, file.path)), file.content) << file.path;
    ASSERT_FALSE(reports.empty());
    // The total covers just the three missing files, 132'000 bytes, and counts the third in full
    // although half of it was already on disk.
    EXPECT_EQ(reports.back(), (DownloadProgress{DownloadProgress::Phase::Downloading, 43'000 + 44'000 + 45'000,
                                                43'000 + 44'000 + 45'000}));
    // The record is compared as text: one entry a line, indented by two spaces, with no line break
    // after the closing brace.
    std::string expected_record = "{";
    for (std::size_t i = 0; i < files.size(); ++i)
        expected_record += (i == 0 ? "\n  \"" : ",\n  \"") + files[i].path + "\": \"" + digest_of(files[i].content) + "\"";
    expected_record += "\n}";
    EXPECT_EQ(testing::read_test_file(bank_record_path(bank_folder)), expected_record);
    EXPECT_EQ(warnings(), std::vector<std::string>{});

    // A third run finds everything in place and reads nothing.
    const auto settled = server->request_count();
    EXPECT_EQ(install(plain_links), 0u);
    EXPECT_EQ(server->request_count(), settled + 1);  // the list only
}

TEST_F(BankInstaller, AsksForAFreshLinkWhenTheServerRefusesOne) {
    files.resize(1);
    misbehave = [&](const LoopbackRequest& request, LoopbackConnection& connection) {
        // Number 0 is the list and 2 the replacement link; both are served as usual.
        if (link_number(request) != 1)
            return false;
        connection.send(http_answer(403, "expired"));
        return true;
    };
    start_server();
    EXPECT_EQ(install(plain_links), 1u);
    // The same version and path are asked for twice; the second link has n=2 and gets through.
    EXPECT_EQ(plain_links.asked(), (std::vector<std::string>{"1.5.0 " + files[0].path, "1.5.0 " + files[0].path}));
    EXPECT_EQ(warnings(), std::vector<std::string>{files[0].path +
                                                   ": the server refused the download (HTTP 403); asking for a new link"});
    EXPECT_EQ(clock.slept_ms(), 0);  // the refused link was not retried with waits
    EXPECT_EQ(testing::read_test_file(bank_file_path(bank_folder, files[0].path)), files[0].content);
}

TEST_F(BankInstaller, GivesUpAfterSixtyRefusedLinksForOneFile) {
    files.resize(2);
    misbehave = [&](const LoopbackRequest& request, LoopbackConnection& connection) {
        // The first file still downloads, which shows that the limit counts per file and that
        // earlier work is kept.
        if (file_path_of(request) != files[1].path)
            return false;
        connection.send(http_answer(401, ""));
        return true;
    };
    start_server();
    EXPECT_EQ(install(plain_links), job_failure(std::string("the server refused the download (HTTP 401)")));
    // One link for the first file and sixty for the second.
    EXPECT_EQ(plain_links.asked().size(), 1u + 60u);
    // One fewer than the refusals: the sixtieth ends the run, so no new link is announced.
    EXPECT_EQ(warnings().size(), 59u);
    EXPECT_EQ(load_bank_record(bank_folder), (BankRecord{{files[0].path, digest_of(files[0].content)}}));
}

// Unlike a 403, a 503 first uses up the download's own retries, whose waits run on the fake clock.
// The download then pauses itself while `control` is still 0, so the installer must not take this
// for the user's pause.
TEST_F(BankInstaller, AsksForAFreshLinkWhenTheDownloadPausesItselfWithoutProgress) {
    files.resize(1);
    misbehave = [&](const LoopbackRequest& request, LoopbackConnection& connection) {
        // Each retry on link 1 gets the 503 again, so only a new link can help.
        if (link_number(request) != 1)
            return false;
        connection.send(http_answer(503, ""));
        return true;
    };
    start_server();
    EXPECT_EQ(install(plain_links), 1u);
    EXPECT_EQ(plain_links.asked().size(), 2u);
    EXPECT_EQ(warnings(), std::vector<std::string>{files[0].path + ": paused; asking for a new link"});
}

TEST_F(BankInstaller, EndsTheRunOnAFileThatDoesntMatchItsChecksum) {
    files.resize(2);
    std::string other = files[0].content;
    // Flips one bit and keeps the length, so the size still fits and only the digest can reveal
    // the difference.
    other[100] ^= 1;  // the server sends other bytes than the list names
    misbehave = [&](const LoopbackRequest& request, LoopbackConnection& connection) {
        if (file_path_of(request) != files[0].path)
            return false;
        testing::serve_content(request, connection, other);
        return true;
    };
    start_server();
    EXPECT_EQ(install(plain_links), job_failure(std::string("the download doesn't match its published checksum, so it wasn't installed")));
    // Neither the bad file nor the one after it may appear: a mismatch stops the whole run.
    EXPECT_FALSE(std::filesystem::exists(bank_file_path(bank_folder, files[0].path)));
    EXPECT_FALSE(std::filesystem::exists(bank_file_path(bank_folder, files[1].path)));
    EXPECT_FALSE(std::filesystem::exists(bank_record_path(bank_folder)));
    // A wrong checksum isn't answered with a fresh link, unlike a refusal.
    EXPECT_EQ(plain_links.asked().size(), 1u);
}

TEST_F(BankInstaller, RefusesALinkOutsideTheAllowListAndTouchesNothing) {
    start_server();
    // The link doesn't start with the server's "/files/" address, so the fixture's trust check
    // turns it down.
    CountingLinks foreign{[](std::string_view, int) { return std::string("https://elsewhere.test/x"); }};
    EXPECT_EQ(install(foreign), job_failure(std::string("the shop sent a download link that isn't on its storage")));
    EXPECT_EQ(file_requests(), 0u);
    // A refused link ends the run at the first file, with no second question.
    EXPECT_EQ(foreign.asked().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(bank_folder));
}

TEST_F(BankInstaller, EndsWithTheLinkProvidersSentence) {
    start_server();
    class Refusing final : public BankLinkProvider {
    public:
        std::expected<std::string, std::string> download_link(std::string_view, std::string_view) const override {
            return std::unexpected(std::string("the shop is unavailable"));
        }
    } refusing;
    // The provider's text becomes the job's failure word for word.
    EXPECT_EQ(install(refusing), job_failure("the shop is unavailable"));
    EXPECT_EQ(file_requests(), 0u);
}

TEST_F(BankInstaller, CancelBeforeAFileEndsTheRunAtOnce) {
    start_server();
    // Set before the run starts, so no file may be requested; whether the list is read is left
    // open.
    control = 2;
    EXPECT_EQ(install(plain_links), std::unexpected(JobOutcome::cancelled()));
    EXPECT_EQ(file_requests(), 0u);
}

TEST_F(BankInstaller, StillInstallsWhenTheRecordCantBeWritten) {
    files.resize(2);
    start_server();
    // A folder where the record file should be: every replace fails.
    std::filesystem::create_directories(bank_record_path(bank_folder) / "held");
    // Both files count as installed, since a record that can't be saved costs a warning and not
    // the run.
    EXPECT_EQ(install(plain_links), 2u);
    const auto found = warnings();
    // Two warnings for two files: saving is tried after each one.
    ASSERT_EQ(found.size(), 2u);
    // Compares the start only, because the rest depends on the folder and the system's error text.
    for (const std::string& warning : found)
        EXPECT_TRUE(warning.starts_with("couldn't save the sound banks' record: couldn't replace ")) << warning;
}

// Which files are missing, without any network.
class MissingBankFiles : public ::testing::Test {
protected:
    // Takes the content separately from the entry, so a test can place bytes that differ from what
    // the list promises.
    void put(const ManifestEntry& entry, std::string_view content) {
        testing::write_test_file(bank_file_path(folder.path(), entry.path), content);
    }
    testing::ScratchFolder folder;
    JobControl control{0};
    // Both texts must precede `list`, whose digests are computed from them while the fixture is
    // built. Their lengths, 300 and 200, are repeated there by hand.
    std::string a = make_content(300, 'a');
    std::string b = make_content(200, 'b');
    std::vector<ManifestEntry> list = {{"Sons/piano-pro/a.flac", 300, digest_of(a)},
                                       {"Sons/piano-pro/b.flac", 200, digest_of(b)}};
};

TEST_F(MissingBankFiles, HashesUnrecordedFilesOnceAndRecordsTheMatches) {
    put(list[0], a);
    put(list[1], make_content(200, 'x'));  // right size, wrong bytes
    // The second file passes the size check and fails on its digest, so it is reported missing and
    // stays out of the record.
    EXPECT_EQ(missing_bank_files(folder.path(), list, control), std::vector<ManifestEntry>{list[1]});
    EXPECT_EQ(load_bank_record(folder.path()), (BankRecord{{list[0].path, list[0].sha256}}));
    // Recorded now: a changed file of the same size is no longer read.
    put(list[0], make_content(300, 'z'));
    // The first file is now judged by size and recorded digest alone. The second has no entry, so
    // it is hashed and rejected again.
    EXPECT_EQ(missing_bank_files(folder.path(), list, control), std::vector<ManifestEntry>{list[1]});
}

TEST_F(MissingBankFiles, JudgesRecordedFilesBySizeAndRecordedDigest) {
    put(list[0], a);
    put(list[1], b.substr(1));  // one byte short
    // The first file has the right bytes but a recorded digest other than the list's; the second
    // has the right digest but 199 bytes. Either difference alone makes a file missing.
    ASSERT_TRUE(save_bank_record(folder.path(), {{list[0].path, std::string(64, '0')}, {list[1].path, list[1].sha256}}));
    EXPECT_EQ(missing_bank_files(folder.path(), list, control), list);
}

TEST_F(MissingBankFiles, AnUnreadableRecordCountsAsEmpty) {
    put(list[0], a);
    put(list[1], b);
    // Valid JSON, but the value is a number where a digest string belongs, which discards the
    // whole record.
    testing::write_test_file(bank_record_path(folder.path()), R"({"Sons/piano-pro/a.flac": 7})");
    EXPECT_EQ(load_bank_record(folder.path()), BankRecord{});
    EXPECT_EQ(missing_bank_files(folder.path(), list, control), std::vector<ManifestEntry>{});
    // With nothing recorded, both files were hashed and matched, and the new record replaced the
    // unreadable one.
    EXPECT_EQ(load_bank_record(folder.path()).size(), 2u);
}

TEST_F(MissingBankFiles, APauseStopsTheHashing) {
    put(list[0], a);
    control = 1;
    // A stop request comes back as an outcome instead of a partial list, which could be mistaken
    // for the full answer.
    EXPECT_EQ(missing_bank_files(folder.path(), list, control), std::unexpected(JobOutcome::paused()));
    control = 2;
    EXPECT_EQ(missing_bank_files(folder.path(), list, control), std::unexpected(JobOutcome::cancelled()));
    EXPECT_FALSE(std::filesystem::exists(bank_record_path(folder.path())));
}

TEST(BankRecordFile, WritesOneEntryALineAndReadsTheLastOfRepeatedKeys) {
    testing::ScratchFolder folder;
    EXPECT_EQ(format_bank_record({}), "{}");
    // Keys come out sorted although "b" is given first. The quote, the backslash and byte 1 are
    // escaped, while the two UTF-8 bytes of the accented letter pass unchanged.
    EXPECT_EQ(format_bank_record({{"Sons/piano-pro/b\"\\\x01\xc3\xa9", "ff"}, {"Sons/piano-pro/a", "00"}}),
              "{\n  \"Sons/piano-pro/a\": \"00\",\n  \"Sons/piano-pro/b\\\"\\\\\\u0001\xc3\xa9\": \"ff\"\n}");
    testing::write_test_file(bank_record_path(folder.path()), R"( {"k": "1", "k": "2"} )");
    EXPECT_EQ(load_bank_record(folder.path()), (BankRecord{{"k", "2"}}));
    // A wrong top-level type, text after the object, a null value and plain text each give an
    // empty record and no error.
    for (std::string_view bad : {"[]", "{} x", "{\"k\": null}", "not json"}) {
        testing::write_test_file(bank_record_path(folder.path()), bad);
        EXPECT_EQ(load_bank_record(folder.path()), BankRecord{}) << bad;
    }
    // The record lies among the bank files themselves, so its name must not be usable as a bank
    // path.
    EXPECT_EQ(bank_record_path(folder.path()), folder.path() / "Sons" / "piano-pro" / ".marovela-banks.json");
}

}  // namespace
}  // namespace marovela
