// A real backend built through make_backend over a scratch data folder, a
// loopback server that serves the release feed, portable ZIPs and pictures, a
// fake shop client and an in-memory credential store. Tests reach the backend
// only through BackendHandle and wait on the events it queues.
#pragma once

#include "native/backend/backend.hpp"
#include "native/model/installed.hpp"
#include "native/net/http_clients.hpp"
#include "platform/sha256.hpp"
#include "support/loopback_server.hpp"
#include "support/memory_credential_store.hpp"
#include "support/patience.hpp"
#include "support/scratch_folder.hpp"
#include "support/zip_writer.hpp"
#include "event_text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace marovela::testing {

using Strings = std::vector<std::string>;

// A shop that answers every step with success for the code "123456".
class FakeShop final : public AccountClient {
public:
    std::expected<void, AccountError> request_code(std::string_view, const std::optional<std::string>&) const override {
        return {};
    }
    std::expected<AccountSession, AccountError> verify(std::string_view email, std::string_view code, std::string_view,
                                                       const std::optional<std::string>&) const override {
        if (code != "123456")
            return std::unexpected(AccountError{AccountError::Kind::CodeInvalid, {}});
        return AccountSession{std::string(email), "token-1"};
    }
    std::expected<void, AccountError> logout(std::string_view) const override { return {}; }
    std::expected<AccountSession, AccountError> link(std::string_view, std::string_view,
                                                     const std::optional<std::string>&) const override {
        return AccountSession{"linked@example.com", "token-2"};
    }
};

class BackendBed {
public:
    BackendBed() {
        std::filesystem::create_directories(dirs.data);
        std::filesystem::create_directories(dirs.cache);
        asset_bytes = portable_zip("2.1.0");
    }
    ~BackendBed() {
        release_stall();
        backend.reset();
    }

    static std::string portable_zip(const std::string& version) {
        const std::filesystem::path scratch_zip = std::filesystem::temp_directory_path() /
                                                  ("marovela-bed-" + std::to_string(std::rand()) + ".zip");
        std::vector<ZipEntry> entries = {{.name = "marovela-piano.exe", .data = "version " + version},
                                         {.name = "data/sounds.bin", .data = std::string(300'000, 's')}};
        write_zip(scratch_zip, entries);
        std::string bytes = read_test_file(scratch_zip);
        std::filesystem::remove(scratch_zip);
        return bytes;
    }
    std::string asset_name() const { return "marovela-piano-" + feed_version + "-windows-x64" + asset_suffix; }
    std::string feed_text() const {
        using nlohmann::json;
        const std::string name = asset_name();
        json asset = {{"name", name},
                      {"size_bytes", asset_bytes.size()},
                      {"download_url", server.url("/launcher/files/" + name)},
                      {"sha256", *platform::sha256_hex(asset_bytes)}};
        json release = {{"tag", feed_version}, {"assets", json::array({asset})}};
        return json{{"release_info", {{"apps", {{"marovela-piano", {{"latest_release", release}}}}}}},
                    {"important_notices", {{"alerts", json::array()}}}}
            .dump();
    }

    void answer(const LoopbackRequest& request, LoopbackConnection& connection) {
        if (request.target == "/launcher/feed.json") {
            if (stall_feed)
                return hold(connection, stall_feed);
            return (void)connection.send(http_answer(200, feed_text(), {{"Content-Type", "application/json"}}));
        }
        if (request.target.starts_with("/pics/")) {
            if (stall_pictures)
                return hold(connection, stall_pictures);
            return (void)connection.send(http_answer(200, std::string("\xFF\xD8\xFF\xE0picture", 11)));
        }
        if (request.target != "/launcher/files/" + asset_name())
            return (void)connection.send(http_answer(404, ""));
        std::size_t from = 0;
        if (const auto range = request.header("Range"); range && range->starts_with("bytes="))
            from = std::stoull(range->substr(6));
        const std::string body = asset_bytes.substr(from);
        std::string head = std::string(from == 0 ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 206 Partial Content\r\n") +
                           "Content-Length: " + std::to_string(body.size()) + "\r\n";
        if (from != 0)
            head += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(asset_bytes.size() - 1) + "/" +
                    std::to_string(asset_bytes.size()) + "\r\n";
        head += "\r\n";
        if (!stall_downloads) {
            connection.send(head + body);
            return;
        }
        // Half the file, then silence until the test lets go.
        connection.send(head + body.substr(0, body.size() / 2));
        while (stall_downloads && connection.stall(std::chrono::milliseconds(20))) {
        }
        connection.close_after_answer();
    }
    // Answers nothing while `stalled` holds; counted in held_requests.
    void hold(LoopbackConnection& connection, const std::atomic<bool>& stalled) {
        ++held_requests;
        while (stalled && connection.stall(std::chrono::milliseconds(20))) {
        }
        connection.close_after_answer();
    }
    void release_stall() {
        stall_downloads = false;
        stall_feed = false;
        stall_pictures = false;
    }

    BackendStartup startup() {
        BackendStartup s;
        // Workers of the start-up (the local scan) may wake the bed after a short
        // test has ended: what they touch lives as long as they do.
        s.waker = [wake = wake] {
            std::lock_guard lock(wake->mutex);
            wake->woken.notify_all();
        };
        s.dirs = dirs;
        s.feed_address = server.url("/launcher/feed.json");
        s.agents = *make_http_clients(std::nullopt);
        s.platform = Platform{Os::Windows, Arch::X64};
        s.token_store = std::make_shared<CredentialTokenStore>(credentials, platform::CredentialEntry{"bed", "token"});
        s.account_client = std::make_shared<FakeShop>();
        s.device_id = [] { return std::optional<std::string>(std::string(64, 'a')); };
        s.device_name = [] { return std::optional<std::string>("BED"); };
        // The bank step runs after the job's last event, on the job's own thread, so
        // it may still run when a test has ended: its counter lives as long as it.
        s.services.run_bank_job = [count = bank_job_count](const std::shared_ptr<BackendShared>&,
                                                          const std::optional<HttpClients>&) { ++*count; };
        s.engines = system_install_engines();
        s.engines.read_exe_version = [](const std::filesystem::path& program) {
            const std::string text = read_test_file(program);
            return text.starts_with("version ") ? parse_version_lenient(text.substr(8)) : std::nullopt;
        };
        s.engines.is_app_running = [](const std::filesystem::path&) { return false; };
        s.starter = system_child_starter();
        s.picture_base = server.url("/pics");
        return s;
    }
    void build(const std::function<void(BackendStartup&)>& adjust = {}) {
        BackendStartup s = startup();
        if (adjust)
            adjust(s);
        backend = make_backend(std::move(s));
    }

    // Takes events until one matches, then returns every event taken so far
    // (including earlier takes since the last clear); fails after the patience.
    Strings wait_for(const std::function<bool(const std::string&)>& wanted) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        std::size_t checked = 0;
        while (true) {
            for (BackendEvent& event : backend->take_events()) {
                seen_events.push_back(event);
                seen.push_back(event_text(event));
            }
            for (; checked < seen.size(); ++checked)
                if (wanted(seen[checked]))
                    return seen;
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the awaited event never came";
                return seen;
            }
            std::unique_lock lock(wake->mutex);
            wake->woken.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    Strings wait_for_text(const std::string& prefix) {
        return wait_for([&](const std::string& text) { return text.starts_with(prefix); });
    }
    // Waits until the sound-bank step has run `count` times in all: it runs after
    // its job's last event, so that event says nothing of it.
    void wait_for_bank_jobs(int count) {
        for (auto start = std::chrono::steady_clock::now();
             bank_jobs.load() < count && std::chrono::steady_clock::now() - start < kPatience;)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Waits until the stalled download's partial file holds `bytes`: the half the
    // server sent has then arrived, however slow the machine.
    void wait_for_partial_download(std::uint64_t bytes) {
        const std::filesystem::path partial =
            dirs.cache / "downloads" / (asset_name() + "." + std::to_string(asset_bytes.size()) + ".part");
        for (auto start = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - start < kPatience;) {
            std::error_code error;
            if (std::filesystem::file_size(partial, error) == bytes && !error)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the partial download never held " << bytes << " bytes";
    }
    void clear() {
        seen.clear();
        seen_events.clear();
    }
    // Checks the feed and waits for the piano app's release.
    void check_feed() {
        backend->submit(commands::CheckFeed{true});
        wait_for_text("FeedCheckFinished");
        clear();
    }
    InstalledApps installed_file() const { return load_installed(installed_file_path(dirs)); }
    std::filesystem::path app_folder() const { return dirs.data / "apps" / "marovela-piano"; }

    ScratchFolder folder;
    DataDirs dirs{folder / "data", folder / "cache"};
    std::string feed_version = "2.1.0";
    std::string asset_suffix = "-portable.zip";  // the kind of the served asset
    std::string asset_bytes;                      // a portable ZIP unless a test serves another
    std::atomic<bool> stall_downloads{false};
    std::atomic<bool> stall_feed{false};      // the feed request gets no answer
    std::atomic<bool> stall_pictures{false};  // nor does a picture request
    std::atomic<int> held_requests{0};
    std::shared_ptr<std::atomic<int>> bank_job_count = std::make_shared<std::atomic<int>>(0);
    std::atomic<int>& bank_jobs = *bank_job_count;
    MemoryCredentialStore credentials;
    struct Wake {
        std::mutex mutex;
        std::condition_variable woken;
    };
    std::shared_ptr<Wake> wake = std::make_shared<Wake>();
    LoopbackServer server{[this](const LoopbackRequest& r, LoopbackConnection& c) { answer(r, c); }};
    std::unique_ptr<BackendHandle> backend;
    Strings seen;
    std::vector<BackendEvent> seen_events;
};

}  // namespace marovela::testing
