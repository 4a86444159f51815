// The demo mirror: a release feed and its files on a free loopback port, so that
// the launcher can do its whole job on a machine without the maker's hosts. It
// serves the piano app's portable ZIP for Windows x64 at version 1.0.0 with an
// announcement; once that ZIP has been downloaded in full (a client took all of it
// and closed the connection), the feed offers 1.1.0, so that the next check finds
// an update. Files go out at a limited rate, so the progress of a download can be
// seen (and a download can be interrupted).
//
//   marovela-demo-mirror --apps FOLDER --work FOLDER [--rate BYTES_PER_SECOND] [--padding MIB]
//
// FOLDER of --apps holds the demo app builds marovela-piano-{version}.exe. The
// ZIPs are written into the --work folder. The first line on standard output is
// the feed's address; one line per request follows. Runs until it is ended.
#include "platform/files.hpp"
#include "platform/loopback_socket.hpp"
#include "platform/sha256.hpp"
#include "support/loopback_server.hpp"
#include "support/zip_writer.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace marovela::testing;

constexpr std::string_view kAppId = "marovela-piano";
// How long a client that has all of a file may keep its connection open before
// the file no longer counts as served.
constexpr std::chrono::seconds kClientEndLimit{30};

using marovela::platform::PeerEnd;

struct DemoRelease {
    std::string version;
    std::string published_at;
    std::string notes;
    std::string file_name;  // the asset's name, also its path under /files/
    std::string content;    // the ZIP
    std::string sha256;
};

struct MirrorOptions {
    fs::path apps;
    fs::path work;
    std::uint64_t bytes_per_second = 1024 * 1024;
    std::uint64_t padding_mib = 4;
};

// Sound samples stand-in: bytes that do not compress, the same on every run.
std::string padding_bytes(std::uint64_t size) {
    std::string bytes(size, '\0');
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        byte = static_cast<char>(state);
    }
    return bytes;
}

std::optional<DemoRelease> make_release(const MirrorOptions& options, std::string version, std::string published_at,
                                        std::string notes) {
    const fs::path program = options.apps / (std::string(kAppId) + "-" + version + ".exe");
    const auto program_bytes = marovela::platform::read_file(program);
    if (!program_bytes) {
        std::fprintf(stderr, "marovela-demo-mirror: can't read %s: %s\n", program.string().c_str(),
                     program_bytes.error().text.c_str());
        return std::nullopt;
    }
    DemoRelease release;
    release.file_name = std::string(kAppId) + "-" + version + "-windows-x64-portable.zip";
    const fs::path archive = options.work / release.file_name;
    write_zip(archive, {
                           ZipEntry{.name = std::string(kAppId) + ".exe", .data = *program_bytes, .deflate = true},
                           ZipEntry{.name = "samples/", .data = ""},
                           ZipEntry{.name = "samples/grand-piano.bin", .data = padding_bytes(options.padding_mib << 20)},
                       });
    auto content = marovela::platform::read_file(archive);
    if (!content) {
        std::fprintf(stderr, "marovela-demo-mirror: can't read %s: %s\n", archive.string().c_str(),
                     content.error().text.c_str());
        return std::nullopt;
    }
    auto digest = marovela::platform::sha256_hex(*content);
    if (!digest) {
        std::fprintf(stderr, "marovela-demo-mirror: %s\n", digest.error().c_str());
        return std::nullopt;
    }
    release.version = std::move(version);
    release.published_at = std::move(published_at);
    release.notes = std::move(notes);
    release.content = std::move(*content);
    release.sha256 = std::move(*digest);
    return release;
}

class DemoMirror {
public:
    DemoMirror(std::vector<DemoRelease> releases, std::uint64_t bytes_per_second)
        : m_releases(std::move(releases)), m_bytes_per_second(bytes_per_second) {}

    void answer(const LoopbackRequest& request, LoopbackConnection& connection) {
        const std::string range = request.header("range").value_or("");
        log_line(request.method + " " + request.target + (range.empty() ? "" : " " + range));
        if (request.method != "GET") {
            connection.send(http_answer(404, ""));
            return;
        }
        if (request.target == "/feed.json") {
            connection.send(http_answer(200, feed_text(), {{"Content-Type", "application/json"}}));
            return;
        }
        for (std::size_t index = 0; index < m_releases.size(); ++index)
            if (request.target == "/files/" + m_releases[index].file_name) {
                send_file(index, range, connection);
                return;
            }
        connection.send(http_answer(404, ""));
    }

    void set_base(std::string base) { m_base = std::move(base); }

private:
    static void log_line(const std::string& line) {
        static std::mutex output;
        const std::lock_guard lock(output);
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    // The first byte of "bytes=N-"; none when there is no such header or it is
    // not of that form (then the whole file is sent).
    static std::optional<std::uint64_t> range_start(std::string_view range) {
        if (!range.starts_with("bytes=") || !range.ends_with("-") || range.size() < 8 || range.size() > 26)
            return std::nullopt;
        std::uint64_t start = 0;
        for (const char c : range.substr(6, range.size() - 7)) {
            if (c < '0' || c > '9')
                return std::nullopt;
            start = start * 10 + static_cast<std::uint64_t>(c - '0');
        }
        return start;
    }

    void send_file(std::size_t index, std::string_view range, LoopbackConnection& connection) {
        const std::string& content = m_releases[index].content;
        const std::optional<std::uint64_t> asked = range_start(range);
        const std::uint64_t start = asked.value_or(0);
        std::string head;
        if (asked && start >= content.size()) {
            connection.send(http_answer(416, "", {{"Content-Range", "bytes */" + std::to_string(content.size())}}));
            return;
        }
        if (asked) {
            head = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(start) + "-" +
                   std::to_string(content.size() - 1) + "/" + std::to_string(content.size()) + "\r\n";
        } else {
            head = "HTTP/1.1 200 OK\r\n";
        }
        head += "Content-Type: application/zip\r\nContent-Length: " + std::to_string(content.size() - start) +
                "\r\nConnection: close\r\n\r\n";
        connection.close_after_answer();
        if (!connection.send(head))
            return;
        // Slices of a tenth of a second at the chosen rate.
        const std::uint64_t slice = std::max<std::uint64_t>(m_bytes_per_second / 10, 1);
        for (std::uint64_t at = start; at < content.size(); at += slice) {
            const std::string_view piece = std::string_view(content).substr(at, slice);
            if (!connection.send(piece) || !connection.stall(std::chrono::milliseconds(100))) {
                log_line("unfinished /files/" + m_releases[index].file_name + ": the connection broke");
                return;
            }
        }
        // The system accepts the last bytes long before the client reads them: a
        // client lagging behind can hold much of the file unread in its socket's
        // buffer when it is killed. So the file counts as served only when the
        // client, told that nothing follows, closes the connection in order; one
        // that goes with bytes unread resets it instead.
        const PeerEnd end = wait_for_client_end(connection);
        if (end != PeerEnd::Orderly) {
            log_line("unfinished /files/" + m_releases[index].file_name + ": " +
                     (end == PeerEnd::Reset ? "the client reset the connection" : "the client kept the connection"));
            return;
        }
        // The first release served in full makes way for the next one.
        if (index + 1 < m_releases.size()) {
            std::size_t expected = index;
            if (m_published.compare_exchange_strong(expected, index + 1))
                log_line("published " + m_releases[index + 1].version);
        }
    }

    // Ends the answer and waits, bounded, for the client to close the connection.
    static PeerEnd wait_for_client_end(LoopbackConnection& connection) {
        // The server keeps the socket; it is only lent for these two calls.
        marovela::platform::LoopbackConnection socket(connection.socket());
        socket.shut_down_sending();
        const PeerEnd end = socket.wait_for_peer_end(kClientEndLimit);
        socket.release();
        return end;
    }

    std::string feed_text() const {
        const DemoRelease& release = m_releases[m_published.load()];
        std::string notes;
        for (const char c : release.notes)
            notes += c == '\n' ? std::string("\\n") : std::string(1, c);
        return R"({
  "release_info": {
    "last_fetched": ")" + release.published_at + R"(",
    "apps": {
      ")" + std::string(kAppId) + R"(": {
        "latest_release": {
          "tag": ")" + release.version + R"(",
          "name": "Piano )" + release.version + R"(",
          "published_at": ")" + release.published_at + R"(",
          "html_url": "",
          "prerelease": false,
          "notes_markdown": ")" + notes + R"(",
          "assets": [
            {
              "name": ")" + release.file_name + R"(",
              "size_bytes": )" + std::to_string(release.content.size()) + R"(,
              "download_url": ")" + m_base + "files/" + release.file_name + R"(",
              "sha256": ")" + release.sha256 + R"("
            }
          ]
        }
      }
    }
  },
  "app_renames": [],
  "important_notices": {
    "announcements": [
      {
        "title": "Welcome to the demo mirror",
        "body": "This feed comes from your own computer. Install the piano app, open it, then check for updates: version 1.1.0 appears once 1.0.0 is installed.",
        "created_at": "2026-01-05T09:00:00Z"
      }
    ],
    "alerts": []
  }
})";
    }

    std::vector<DemoRelease> m_releases;
    std::uint64_t m_bytes_per_second;
    std::string m_base;
    std::atomic<std::size_t> m_published{0};
};

std::optional<MirrorOptions> read_options(int argc, char** argv) {
    MirrorOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const char* value = argv[i + 1];
        try {
            if (name == "--apps")
                options.apps = value;
            else if (name == "--work")
                options.work = value;
            else if (name == "--rate")
                options.bytes_per_second = std::stoull(value);
            else if (name == "--padding")
                options.padding_mib = std::stoull(value);
            else
                return std::nullopt;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || options.apps.empty() || options.work.empty() || options.bytes_per_second == 0 ||
        options.padding_mib > 1024)
        return std::nullopt;
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<MirrorOptions> options = read_options(argc, argv);
    if (!options) {
        std::fprintf(stderr, "usage: marovela-demo-mirror --apps FOLDER --work FOLDER [--rate BYTES_PER_SECOND] "
                             "[--padding MIB]\n");
        return 2;
    }
    std::error_code error;
    fs::create_directories(options->work, error);
    std::vector<DemoRelease> releases;
    for (auto [version, published, notes] : {
             std::tuple{"1.0.0", "2026-01-05T09:00:00Z", "The first demo release.\n\n- A grand piano sound"},
             std::tuple{"1.1.0", "2026-02-10T09:00:00Z", "The newer demo release.\n\n- A brighter grand piano"},
         }) {
        std::optional<DemoRelease> release = make_release(*options, version, published, notes);
        if (!release)
            return 1;
        releases.push_back(std::move(*release));
    }
    DemoMirror mirror(std::move(releases), options->bytes_per_second);
    LoopbackServer server([&mirror](const LoopbackRequest& request, LoopbackConnection& connection) {
        mirror.answer(request, connection);
    });
    mirror.set_base(server.url("/"));
    std::printf("%s\n", server.url("/feed.json").c_str());
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
