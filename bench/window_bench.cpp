// The launcher's window against the smallest Dear ImGui + SDL2 + OpenGL window:
// time from start to the first frame and peak memory, each program started the
// same way in one run, then the launcher's processor time over 30 seconds with its
// window open and nothing happening. Goals: first frame within 100 ms of the
// yardstick, peak memory within 25 MB of it, idle use under 1 % of one core.
// Without a display it starts itself again under xvfb-run.
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double first_frame_ms = -1;
    double peak_mb = 0;
    double idle_cpu_percent = -1;
};

// Processor time of a running process in seconds, from /proc.
double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

Run measure(const std::vector<std::string>& command, const char* marker, double idle_seconds) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return {};
    const std::string home = std::filesystem::temp_directory_path() / ("window-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(home);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipe_fds[1], 2);
        close(pipe_fds[0]);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("MAROVELA_LAUNCHER_LOG", "debug", 1);
        std::vector<char*> argv;
        for (const std::string& part : command)
            argv.push_back(const_cast<char*>(part.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipe_fds[1]);
    Run run;
    std::string seen;
    char buffer[4096];
    while (run.first_frame_ms < 0) {
        const ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        seen.append(buffer, static_cast<std::size_t>(n));
        if (seen.find(marker) != std::string::npos)
            run.first_frame_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    // Keep reading in the background so the child never blocks on a full pipe.
    std::thread drain([fd = pipe_fds[0]] {
        char sink[4096];
        while (read(fd, sink, sizeof sink) > 0) {
        }
        close(fd);
    });
    if (idle_seconds > 0) {
        std::this_thread::sleep_for(std::chrono::seconds(2));  // let start-up work settle
        const double before = cpu_seconds(child);
        std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
        run.idle_cpu_percent = (cpu_seconds(child) - before) / idle_seconds * 100.0;
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    drain.join();
    run.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    std::filesystem::remove_all(home);
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) {
        std::vector<char*> again{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                                 const_cast<char*>("-screen 0 1280x900x24")};
        for (int i = 0; i < argc; ++i)
            again.push_back(argv[i]);
        again.push_back(nullptr);
        execvp("xvfb-run", again.data());
        std::fprintf(stderr, "window_bench needs a display or xvfb-run\n");
        return 1;
    }
    const Run yardstick = measure({MAROVELA_MINIMAL_WINDOW}, "first frame", 0);
    const Run launcher = measure({MAROVELA_LAUNCHER}, "first frame shown", 30);
    std::printf("first frame: launcher %.0f ms, minimal window %.0f ms (difference %.0f ms; goal within 100 ms)\n",
                launcher.first_frame_ms, yardstick.first_frame_ms, launcher.first_frame_ms - yardstick.first_frame_ms);
    std::printf("peak memory: launcher %.1f MB, minimal window %.1f MB (difference %.1f MB; goal within 25 MB)\n",
                launcher.peak_mb, yardstick.peak_mb, launcher.peak_mb - yardstick.peak_mb);
    std::printf("idle processor use over 30 s with the window open: %.3f %% of one core (goal under 1 %%)\n",
                launcher.idle_cpu_percent);
    return 0;
}
