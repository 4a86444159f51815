// Hashing a 1 GiB file with the launcher's sha256_file against `openssl dgst
// -sha256` of the same file: one ratio of throughputs (goal: at least 0.95).
#include "native/net/download_files.hpp"
#include "platform/sha256.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlock = 1024 * 1024;
constexpr std::size_t kBlocks = 1024;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Returns the digest openssl prints, or an empty string when the pipe can't be opened or nothing
// is read. The -r format puts the digest first on the line, so its first 64 characters are enough.
std::string run_openssl(const std::filesystem::path& file) {
    const std::string command = "openssl dgst -sha256 -r '" + file.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    // Waits for openssl to exit, so the caller's timing covers the whole process.
    pclose(pipe);
    return read ? std::string(line).substr(0, 64) : std::string();
}

}  // namespace

int main() {
    const auto file = std::filesystem::temp_directory_path() / "marovela-sha256-bench.bin";
    std::vector<char> block(kBlock);
    // The fixed seed gives the same file, and so the same digest, on each run.
    std::mt19937_64 random(42);
    for (auto& byte : block)
        byte = static_cast<char>(random());
    {
        // The stream lives only in this scope: its destructor flushes and closes the file before
        // anything hashes it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (std::size_t i = 0; i < kBlocks; ++i)
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    const double mib = static_cast<double>(kBlock * kBlocks) / (1024.0 * 1024.0);

    // Warm the page cache so both readers see the same conditions, then take the
    // better of two runs each.
    (void)run_openssl(file);
    // Far above any real run, so the first round replaces it.
    double openssl_best = 1e9;
    double ours_best = 1e9;
    std::string openssl_digest;
    std::string our_digest;
    for (int round = 0; round < 2; ++round) {
        auto start = std::chrono::steady_clock::now();
        // This time includes starting a shell and openssl, while sha256_file runs inside this
        // process.
        openssl_digest = run_openssl(file);
        openssl_best = std::min(openssl_best, seconds_since(start));
        start = std::chrono::steady_clock::now();
        // A failed read becomes "error", which can't equal a digest and so ends in the mismatch
        // below.
        our_digest = marovela::sha256_file(file).value_or("error");
        ours_best = std::min(ours_best, seconds_since(start));
    }
    std::filesystem::remove(file);
    std::printf("sha256_file:       %.3f s  %.0f MiB/s  %s\n", ours_best, mib / ours_best, our_digest.c_str());
    std::printf("openssl dgst:      %.3f s  %.0f MiB/s  %s\n", openssl_best, mib / openssl_best, openssl_digest.c_str());
    // Both hash the same bytes, so the inverse ratio of times is the ratio of throughputs: 1.0 s
    // against 0.8 s gives 1.25.
    std::printf("throughput ratio:  %.3f (goal >= 0.95)\n", openssl_best / ours_best);
    // Only differing digests change the exit code; missing the speed goal doesn't.
    if (our_digest != openssl_digest) {
        std::printf("the digests differ\n");
        return 1;
    }
    return 0;
}
