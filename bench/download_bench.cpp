// Downloading a 1 GiB file from a loopback server with download_verified against
// `curl -o` of the same file: throughput ratio (goal: at least 0.9) and the peak
// memory of the process that downloads (goal: under 32 MiB).
//
// The download runs in a child process (this program started with --client), so
// its peak resident size is its own and not the server's. The verified download
// also flushes the finished file to disk and hashes it; the transfer alone is timed
// too, and so is curl doing the same work: `curl -o`, then `sync FILE` and
// `openssl dgst -sha256 FILE`.
#include "native/net/download_files.hpp"
#include "native/net/verified_download.hpp"
#include "platform/sha256.hpp"
#include "support/loopback_server.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using marovela::testing::LoopbackConnection;
using marovela::testing::LoopbackRequest;
using marovela::testing::LoopbackServer;

constexpr std::size_t kBlock = 1024 * 1024;
constexpr std::size_t kBlocks = 1024;
constexpr std::uint64_t kSize = kBlock * kBlocks;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// The child: one verified download, then "total transfer peak_kib" on standard output.
int run_client(const std::string& url, const std::string& destination, const std::string& sha) {
    marovela::JobControl control{0};
    auto clients = marovela::make_http_clients(std::nullopt);
    if (!clients)
        return 2;
    const auto start = std::chrono::steady_clock::now();
    double transfer = 0;
    auto result = marovela::download_verified(
        *clients, url, destination, kSize, sha, control, [&](const marovela::DownloadProgress& progress) {
            if (progress.done == progress.total && transfer == 0)
                transfer = seconds_since(start);
        });
    const double total = seconds_since(start);
    if (!result) {
        std::fprintf(stderr, "download failed: %s\n", result.error().message.c_str());
        return 1;
    }
    // Hashing the finished file once more shows how much of the whole call the
    // SHA-256 check takes; the rest after the transfer is the flush to disk.
    const auto hash_start = std::chrono::steady_clock::now();
    (void)marovela::sha256_file(destination);
    const double hashing = seconds_since(hash_start);
    std::printf("%f %f %f %ld\n", total, transfer, hashing, peak_resident_kib());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--client")
        return run_client(argv[2], argv[3], argv[4]);

    std::vector<char> block(kBlock);
    std::mt19937_64 random(7);
    for (auto& byte : block)
        byte = static_cast<char>(random());
    marovela::platform::Sha256 hash;
    for (std::size_t i = 0; i < kBlocks; ++i)
        hash.update(std::string_view(block.data(), block.size()));
    const std::string sha = marovela::platform::to_hex(*hash.finish());

    LoopbackServer server([&](const LoopbackRequest&, LoopbackConnection& connection) {
        connection.send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kSize) + "\r\n\r\n");
        for (std::size_t i = 0; i < kBlocks; ++i)
            if (!connection.send(std::string_view(block.data(), block.size())))
                return;
    });
    const auto folder = std::filesystem::temp_directory_path() / "marovela-download-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string url = server.url("/big.bin");
    const double mib = static_cast<double>(kSize) / (1024.0 * 1024.0);

    double curl_best = 1e9;
    double curl_same_work_best = 1e9;
    double ours_best = 1e9;
    double transfer_best = 1e9;
    double hash_of_best = 0;
    long peak_kib = 0;
    for (int round = 0; round < 2; ++round) {
        const auto curl_file = folder / "curl.bin";
        const std::string curl = "curl -s -o '" + curl_file.string() + "' '" + url + "'";
        const std::string same_work =
            curl + " && sync '" + curl_file.string() + "' && openssl dgst -sha256 '" + curl_file.string() + "' >/dev/null";
        for (const auto& [command, best] : {std::pair{&curl, &curl_best}, std::pair{&same_work, &curl_same_work_best}}) {
            const auto start = std::chrono::steady_clock::now();
            if (std::system(command->c_str()) != 0) {
                std::printf("failed: %s\n", command->c_str());
                return 1;
            }
            *best = std::min(*best, seconds_since(start));
            std::filesystem::remove(curl_file);
        }

        const auto destination = folder / "ours.bin";
        const std::string client = "'" + std::filesystem::canonical("/proc/self/exe").string() + "' --client '" + url +
                                   "' '" + destination.string() + "' " + sha;
        FILE* pipe = popen(client.c_str(), "r");
        double total = 0;
        double transfer = 0;
        double hashing = 0;
        long peak = 0;
        const int read = pipe != nullptr ? std::fscanf(pipe, "%lf %lf %lf %ld", &total, &transfer, &hashing, &peak) : 0;
        if (pipe == nullptr || pclose(pipe) != 0 || read != 4) {
            std::printf("the verified download failed\n");
            return 1;
        }
        if (total < ours_best)
            hash_of_best = hashing;
        ours_best = std::min(ours_best, total);
        transfer_best = std::min(transfer_best, transfer);
        peak_kib = std::max(peak_kib, peak);
        std::filesystem::remove(destination);
    }
    std::filesystem::remove_all(folder);

    std::printf("curl -o:                    %.3f s  %.0f MiB/s\n", curl_best, mib / curl_best);
    std::printf("curl -o, sync, openssl dgst: %.3f s  %.0f MiB/s\n", curl_same_work_best, mib / curl_same_work_best);
    std::printf("download_verified transfer: %.3f s  %.0f MiB/s\n", transfer_best, mib / transfer_best);
    std::printf("download_verified in all:   %.3f s  %.0f MiB/s (with the SHA-256 check)\n", ours_best, mib / ours_best);
    std::printf("  of which the SHA-256 check about %.3f s, the flush to disk the rest after the transfer\n",
                hash_of_best);
    std::printf("throughput ratio (transfer): %.3f (goal >= 0.9)\n", curl_best / transfer_best);
    std::printf("throughput ratio (with check): %.3f\n", curl_best / ours_best);
    std::printf("throughput ratio (with check) against curl -o, sync and openssl dgst -sha256: %.3f (goal >= 0.9)\n",
                curl_same_work_best / ours_best);
    std::printf("peak resident memory of the download: %.1f MiB (goal < 32 MiB)\n", static_cast<double>(peak_kib) / 1024.0);
    return 0;
}
