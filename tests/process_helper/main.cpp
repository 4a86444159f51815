// A tiny program that the process tests start as a real child. Its arguments are
// steps run in order:
//   --out N          writes N bytes ('x') to standard output
//   --raw HEX        writes the bytes given in hexadecimal to standard output
//   --err TEXT       writes TEXT to standard error
//   --args           writes each further argument on a line of its own and stops
//   --env NAME       writes the variable's value, or "<unset>", and a line feed
//   --cwd            writes the current folder and a line feed
//   --sleep MS       sleeps
//   --grandchild MS  starts a copy that sleeps MS holding the standard streams
//   --exit CODE      ends with CODE (decimal or 0x hexadecimal)
// Started under another name (a stand-in for a system tool), it writes the text of
// MAROVELA_STAND_IN_OUTPUT to standard output, ends with MAROVELA_STAND_IN_EXIT
// (0 when unset) and, when MAROVELA_STAND_IN_RECORD names a file, writes its
// arguments, current folder and LC_ALL there, one a line.
#include "process_helper/process_helper.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

namespace {

void write_out(std::string_view bytes) {
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

int run_as_stand_in(int argc, char** argv) {
    if (const char* record = std::getenv("MAROVELA_STAND_IN_RECORD")) {
        std::ofstream file(record, std::ios::binary);
        for (int i = 1; i < argc; ++i)
            file << argv[i] << '\n';
        file << "cwd=" << std::filesystem::current_path().string() << '\n';
        const char* locale = std::getenv("LC_ALL");
        file << "LC_ALL=" << (locale != nullptr ? locale : "<unset>") << '\n';
    }
    if (const char* output = std::getenv("MAROVELA_STAND_IN_OUTPUT"))
        write_out(output);
    std::fflush(stdout);
    const char* code = std::getenv("MAROVELA_STAND_IN_EXIT");
    return code != nullptr ? std::atoi(code) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    marovela::testing::use_binary_streams();
    const std::string stem = std::filesystem::path(argv[0]).stem().string();
    if (stem != "process_helper")
        return run_as_stand_in(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view step = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (step == "--args") {
            for (int j = i + 1; j < argc; ++j) {
                write_out(argv[j]);
                write_out("\n");
            }
            break;
        }
        if (step == "--cwd") {
            write_out(std::filesystem::current_path().string() + "\n");
            continue;
        }
        ++i;
        if (step == "--out") {
            const std::string block(64 * 1024, 'x');
            for (long long left = std::atoll(value); left > 0; left -= static_cast<long long>(block.size()))
                write_out(std::string_view(block).substr(0, static_cast<std::size_t>(std::min<long long>(left, block.size()))));
        } else if (step == "--raw") {
            for (const char* p = value; p[0] != '\0' && p[1] != '\0'; p += 2) {
                const char pair[3] = {p[0], p[1], '\0'};
                std::fputc(static_cast<int>(std::strtoul(pair, nullptr, 16)), stdout);
            }
        } else if (step == "--err") {
            std::fputs(value, stderr);
        } else if (step == "--env") {
            const char* found = std::getenv(value);
            write_out(found != nullptr ? found : "<unset>");
            write_out("\n");
        } else if (step == "--sleep") {
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(value)));
        } else if (step == "--grandchild") {
            std::fflush(stdout);
            if (!marovela::testing::start_sleeping_copy(argv[0], std::atoi(value)))
                return 90;
        } else if (step == "--exit") {
            std::fflush(stdout);
            std::fflush(stderr);
            std::exit(static_cast<int>(std::strtoul(value, nullptr, 0)));
        }
    }
    std::fflush(stdout);
    return 0;
}
