// The real backend without the window: builds it over a data folder given as the
// first argument (this user's folders when none is given), reads one command a
// line from standard input and prints every event it sends, one a line.
//
//   check | refresh | selfupdate | signout | quit (winds the backend down as the launcher does)
//   install ID | replace ID | uninstall ID | open ID | reveal ID | pause ID | cancel ID | pictures ID
//   code EMAIL | verify CODE | link CODE
#include "native/backend/backend.hpp"
#include "native/backend/event_text.hpp"  // from the tests folder

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace marovela;

std::optional<BackendCommand> parse_command(const std::string& line) {
    std::istringstream words(line);
    std::string verb;
    std::string arg;
    words >> verb >> arg;
    if (verb == "check") return commands::CheckFeed{true};
    if (verb == "refresh") return commands::Refresh{};
    if (verb == "selfupdate") return commands::SelfUpdate{};
    if (verb == "signout") return commands::SignOut{};
    if (verb == "install") return commands::Install{arg};
    if (verb == "replace") return commands::InstallReplacing{arg};
    if (verb == "uninstall") return commands::Uninstall{arg};
    if (verb == "open") return commands::Open{arg};
    if (verb == "reveal") return commands::Reveal{arg};
    if (verb == "pause") return commands::Pause{arg};
    if (verb == "cancel") return commands::Cancel{arg};
    if (verb == "pictures") return commands::FetchPictures{arg};
    if (verb == "code") return commands::RequestCode{arg, std::nullopt};
    if (verb == "verify") return commands::VerifyCode{arg};
    if (verb == "link") return commands::LinkComputer{arg};
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    std::mutex mutex;
    std::condition_variable woken;
    std::deque<std::string> lines;
    bool input_ended = false;
    BackendStartup startup = system_backend_startup([&] { woken.notify_all(); });
    if (argc > 1)
        startup.dirs = data_dirs_under(argv[1]);
    std::cout << "data folder: " << startup.dirs.data.string() << "\n";
    std::unique_ptr<BackendHandle> backend = make_backend(std::move(startup));

    std::thread([&] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
            woken.notify_all();
        }
        std::lock_guard lock(mutex);
        input_ended = true;
        woken.notify_all();
    }).detach();

    while (true) {
        std::optional<std::string> line;
        bool ended = false;
        {
            std::unique_lock lock(mutex);
            woken.wait_for(lock, std::chrono::milliseconds(100));
            if (!lines.empty()) {
                line = lines.front();
                lines.pop_front();
            }
            ended = input_ended && lines.empty();
        }
        for (const BackendEvent& event : backend->take_events())
            std::cout << testing::event_text(event) << std::endl;
        if (line) {
            if (*line == "quit")
                break;
            if (std::optional<BackendCommand> command = parse_command(*line))
                backend->submit(std::move(*command));
            else if (!line->empty())
                std::cout << "unknown command: " << *line << std::endl;
        }
        if (ended && !line)
            break;
    }
    // As the launcher quits: an install that is placing files finishes or rolls back first.
    const bool settled = backend->wind_down(std::chrono::seconds(15));
    for (const BackendEvent& event : backend->take_events())
        std::cout << testing::event_text(event) << std::endl;
    if (!settled)
        std::cout << "quit while an install was still placing files" << std::endl;
    return 0;
}
