// The launcher's window against the smallest Dear ImGui + SDL2 + OpenGL window:
// time from start to the first frame and peak memory, each program started the
// same way in one run, then the launcher's processor time over 30 seconds with its
// window open and nothing happening. Goals: first frame within 100 ms of the
// yardstick, peak memory within 25 MB of it, idle use under 1 % of one core.
// Beside it, the Windows program's idle use under wine, in wine's virtual desktop
// with the pointer resting inside the window, when the Windows build is there
// (MAROVELA_WINDOWS_LAUNCHER names another). Without a display it starts itself
// again under xvfb-run.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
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

// In a forked child: replaces the process with `command`, or ends it with 127.
[[noreturn]] void exec_command(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& part : command)
        argv.push_back(const_cast<char*>(part.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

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
        exec_command(command);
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

// Whether the process was started with `variable` set to `value` (wine passes
// its Unix environment on to the Windows processes it starts).
bool started_with(const char* pid, const std::string& variable, const std::string& value) {
    std::ifstream in(std::string("/proc/") + pid + "/environ");
    const std::string wanted = variable + "=" + value;
    for (std::string entry; std::getline(in, entry, '\0');)
        if (entry == wanted)
            return true;
    return false;
}

// The process of the bench's own wine prefix whose command line starts with
// `program`'s file name: wine gives each Windows process its Windows command
// line. Another launcher on the machine (a developer's, another run's) is not
// the one measured.
pid_t process_of(const std::string& program, const std::string& prefix) {
    std::string name = std::filesystem::path(program).filename().string();
    std::ranges::transform(name, name.begin(), [](unsigned char c) { return std::tolower(c); });
    DIR* proc = opendir("/proc");
    if (proc == nullptr)
        return -1;
    pid_t found = -1;
    while (dirent* entry = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        std::ifstream in(std::string("/proc/") + entry->d_name + "/cmdline");
        std::string first;
        std::getline(in, first, '\0');
        std::ranges::replace(first, '\\', '/');
        std::ranges::transform(first, first.begin(), [](unsigned char c) { return std::tolower(c); });
        if (first.size() >= name.size() && first.ends_with("/" + name) &&
            started_with(entry->d_name, "WINEPREFIX", prefix)) {
            found = std::stoi(entry->d_name);
            break;
        }
    }
    closedir(proc);
    return found;
}

// In a child before its exec: its output goes nowhere.
void quiet_output() {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
}

int run_quietly(const std::vector<std::string>& command, const std::string& prefix) {
    const pid_t child = fork();
    if (child == 0) {
        setenv("WINEPREFIX", prefix.c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        quiet_output();
        exec_command(command);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// The Windows program's processor use over `idle_seconds` under wine, with its
// window open in a virtual desktop and the pointer resting inside it, in a wine
// prefix of its own; negative when it couldn't be measured.
double windows_idle_percent(const std::string& program, double idle_seconds) {
    const std::string wine = "/usr/lib/wine/wine64", wineserver = "/usr/lib/wine/wineserver";
    if (!std::filesystem::exists(program) || !std::filesystem::exists(wine))
        return -1;
    const std::string root = std::filesystem::temp_directory_path() / ("window-bench-wine-" + std::to_string(getpid()));
    const std::string prefix = root + "/prefix";
    std::filesystem::create_directories(prefix);
    run_quietly({wine, "wineboot", "--init"}, prefix);
    const std::string items = root + "/items.txt";
    const pid_t child = fork();
    if (child == 0) {
        setenv("WINEPREFIX", prefix.c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);
        // The item log's first lines tell that the first frame is drawn.
        std::string windows_items = "Z:" + items;
        std::ranges::replace(windows_items, '/', '\\');
        setenv("MAROVELA_ITEM_LOG", windows_items.c_str(), 1);
        quiet_output();
        execl(wine.c_str(), wine.c_str(), "explorer", "/desktop=window-bench,1280x800", program.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    double percent = -1;
    pid_t launcher = -1;
    const auto give_up = Clock::now() + std::chrono::seconds(180);
    while (Clock::now() < give_up && (launcher < 0 || !std::filesystem::exists(items))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        if (launcher < 0)
            launcher = process_of(program, prefix);
    }
    if (launcher > 0 && std::filesystem::exists(items)) {
        // The pointer rests over the middle of the screen, where the window opens.
        run_quietly({"/usr/bin/xdotool", "mousemove", "--sync", "640", "400"}, prefix);
        std::this_thread::sleep_for(std::chrono::seconds(5));  // let start-up work settle
        const double before = cpu_seconds(launcher);
        std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
        percent = (cpu_seconds(launcher) - before) / idle_seconds * 100.0;
    }
    run_quietly({wineserver, "-k"}, prefix);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    std::filesystem::remove_all(root);
    return percent;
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
    const char* windows_program = std::getenv("MAROVELA_WINDOWS_LAUNCHER");
    const std::string windows = windows_program != nullptr ? windows_program : MAROVELA_WINDOWS_LAUNCHER;
    if (const double percent = windows_idle_percent(windows, 30); percent >= 0)
        std::printf("idle processor use over 30 s, the Windows program under wine with the pointer inside its window: "
                    "%.3f %% of one core (goal under 1 %%)\n", percent);
    else
        std::printf("idle processor use of the Windows program: not measured (no %s, or wine didn't start it)\n",
                    windows.c_str());
    return 0;
}
