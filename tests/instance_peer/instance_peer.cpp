// A stand-in launcher for the single-instance tests: claims the single instance
// on a given port with a given version, like a real start, and writes what
// happened to a report file, one line at a time:
//   "exit"        another copy handles this start
//   "unlistened"  runs without listening
//   "owner"       owns the port; then "show" or "newer" for each request, and
//                 "quit" when a newer copy waits (as an idle launcher does)
// Its handshake limits are long, so that a loaded machine's slow answer is never
// taken for a silent owner (the program's own limits have tests of their own). An
// owner gives up after 10 minutes so that a failed test leaves nothing behind.
// Usage: instance_peer VERSION PORT REPORT-FILE
#include "native/instance/single_instance.hpp"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    using namespace marovela;
    if (argc != 4)
        return 2;
    std::ofstream report(argv[3], std::ios::app | std::ios::binary);
    auto say = [&report](const char* line) { report << line << '\n' << std::flush; };
    InstanceClaimOptions options;
    options.version_text = argv[1];
    options.port = static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 10));
    constexpr auto kLong = std::chrono::seconds(60);
    options.limits = {.connect = kLong, .answer = kLong, .greeting = kLong, .take_over = kLong};
    auto receiver = claim_single_instance(std::make_shared<RepaintSlot>(), options);
    if (!receiver) {
        say("exit");
        return 0;
    }
    if (!receiver->is_live()) {
        say("unlistened");
        return 0;
    }
    say("owner");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (std::chrono::steady_clock::now() < give_up) {
        for (InstanceRequest request : receiver->take_all()) {
            if (request == InstanceRequest::Show) {
                say("show");
                continue;
            }
            say("newer");
            say("quit");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}
