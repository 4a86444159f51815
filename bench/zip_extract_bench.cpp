// Extracting a portable archive of about 500 MB in a few thousand files with the
// launcher's extract_portable_zip against `unzip -q` of the same archive into the
// same disk: the ratio of their speeds (goal: at least 0.9) and each one's peak
// memory. Both run as child processes, timed from start to exit, best of three.
// Usage: zip_extract_bench [work folder]   (default: zip_extract_bench.work here)
#include "native/install/zip_extract.hpp"
#include "support/zip_writer.hpp"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

namespace {

struct Run {
    double seconds = 0;
    long peak_kib = 0;
    bool ok = false;
};

// A file's bytes: stretches of text-like repetition between random runs, so that
// DEFLATE shrinks them about as much as a program's files.
std::string file_bytes(std::mt19937_64& random, std::size_t size) {
    std::string bytes;
    bytes.reserve(size);
    while (bytes.size() < size) {
        const std::size_t run = std::min<std::size_t>(size - bytes.size(), 64 + random() % 4096);
        if (random() % 2 == 0) {
            for (std::size_t i = 0; i < run; ++i)
                bytes.push_back(static_cast<char>(random()));
        } else {
            const std::string word = "sample-" + std::to_string(random() % 100) + " ";
            for (std::size_t i = 0; i < run; ++i)
                bytes.push_back(word[i % word.size()]);
        }
    }
    return bytes;
}

std::uint64_t make_archive(const std::filesystem::path& path) {
    std::mt19937_64 random(20261214);
    marovela::testing::ZipWriter writer(path);
    std::uint64_t total = 0;
    int index = 0;
    // A few large files, like a program's libraries, then many small and medium ones.
    for (; index < 6; ++index) {
        const std::size_t size = 40u << 20;
        writer.add({.name = "lib/big" + std::to_string(index) + ".dll", .data = file_bytes(random, size),
                    .deflate = true});
        total += size;
    }
    for (; total < 500ull << 20; ++index) {
        const std::size_t size = 1024 + random() % (200u << 10);
        writer.add({.name = "data/" + std::to_string(index % 40) + "/file" + std::to_string(index) + ".bin",
                    .data = file_bytes(random, size), .deflate = true});
        total += size;
    }
    writer.finish();
    std::printf("archive: %d files, %.1f MB unpacked, %.1f MB packed\n", index, total / 1e6,
                std::filesystem::file_size(path) / 1e6);
    return total;
}

Run run_child(const std::vector<std::string>& arguments) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), usage.ru_maxrss,
            WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

Run best_of_three(const std::vector<std::string>& command, const std::filesystem::path& out) {
    Run best;
    for (int i = 0; i < 3; ++i) {
        std::filesystem::remove_all(out);
        std::filesystem::create_directories(out);
        sync();
        const Run run = run_child(command);
        if (!run.ok)
            return run;
        if (!best.ok || run.seconds < best.seconds)
            best = run;
        best.peak_kib = std::max(best.peak_kib, run.peak_kib);
    }
    std::filesystem::remove_all(out);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--extract") == 0) {
        const auto result = marovela::extract_portable_zip(argv[2], argv[3]);
        if (!result)
            std::fprintf(stderr, "extraction failed: %s\n", result.error().c_str());
        return result ? 0 : 1;
    }
    const std::filesystem::path work =
        std::filesystem::absolute(argc > 1 ? argv[1] : "zip_extract_bench.work");
    std::filesystem::create_directories(work);
    const std::filesystem::path archive = work / "portable.zip";
    const std::uint64_t total = make_archive(archive);
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");

    const Run launcher = best_of_three({self.string(), "--extract", archive.string(), (work / "out").string()},
                                       work / "out");
    const Run unzip = best_of_three({"unzip", "-q", archive.string(), "-d", (work / "out").string()}, work / "out");
    std::filesystem::remove_all(work);
    if (!launcher.ok || !unzip.ok) {
        std::printf("a run failed (launcher %s, unzip %s)\n", launcher.ok ? "ok" : "failed",
                    unzip.ok ? "ok" : "failed");
        return 1;
    }
    std::printf("extract_portable_zip: %.2f s, %.0f MB/s, peak %ld KiB\n", launcher.seconds,
                total / 1e6 / launcher.seconds, launcher.peak_kib);
    std::printf("unzip -q:             %.2f s, %.0f MB/s, peak %ld KiB\n", unzip.seconds, total / 1e6 / unzip.seconds,
                unzip.peak_kib);
    std::printf("speed ratio (launcher / unzip): %.2f (goal: at least 0.90)\n", unzip.seconds / launcher.seconds);
    return 0;
}
