// The running check through tasklist, and detached starts of installed programs.
#include "native/install/processes.hpp"

#include "platform/file_entries.hpp"
#include "platform/log.hpp"
#include "platform/path_text.hpp"
#include "platform/text/ascii.hpp"

#include <chrono>

namespace marovela {
namespace {

// Finds out whether a program is running by comparing its file name with the first field of each
// line tasklist prints, and starts programs detached, through flatpak-spawn when inside a Flatpak
// sandbox. The running check is a best effort: false means either that no line matched or that the
// check couldn't be made. A missing tasklist or a failed run is logged as a warning, so the two
// can be told apart there.
constexpr std::chrono::seconds kTasklistTimeout{5};

void log_check_failure(std::string_view image_name, std::string_view why) {
    platform::log(platform::LogLevel::Warn, kProcessLogTarget,
                  "couldn't check whether " + std::string(image_name) + " is running: " + std::string(why));
}

}  // namespace

// Reads only the first CSV field: `"app.exe","1234"` gives app.exe, and the rest of the line is
// ignored.
bool tasklist_line_names(std::string_view line, std::string_view image_name) {
    std::string field;
    if (line.starts_with('"')) {
        for (std::size_t i = 1; i < line.size(); ++i) {
            if (line[i] != '"') {
                field.push_back(line[i]);
                continue;
            }
            // Inside a quoted field two quotes stand for one, so `"a""b"` reads as a"b; a single
            // quote ends the field.
            if (i + 1 < line.size() && line[i + 1] == '"') {
                field.push_back('"');
                ++i;
                continue;
            }
            break;
        }
    } else {
        // With no comma, find gives npos and the whole line becomes the field, so a plain message
        // line doesn't match a program name.
        field = line.substr(0, line.find(','));
    }
    return text::equals_ignoring_ascii_case(field, image_name);
}

bool is_app_running(const std::filesystem::path& executable, const platform::SystemTools& tools) {
    const std::filesystem::path file_name = executable.filename();
    // A path ending in a separator has an empty file name, and "." and ".." name folders, so there
    // is no program to look for.
    if (file_name.empty() || file_name == "." || file_name == "..")
        return false;
    const auto image_name = platform::path_to_utf8(file_name);
    if (!image_name)
        return false;
    if (!tools.tasklist) {
        log_check_failure(*image_name, "the process list isn't available on this system");
        return false;
    }
    platform::ChildCommand command;
    command.program = *tools.tasklist;
    // The filter is one argument despite its spaces. /NH leaves out the header line, and the CSV
    // format is what tasklist_line_names reads.
    command.arguments = {"/FI", "IMAGENAME eq " + *image_name, "/NH", "/FO", "CSV"};
    command.creation_flags = platform::kCreateNoWindow;
    const auto listed = platform::run_with_timeout(std::move(command), "tasklist", kTasklistTimeout);
    if (!listed) {
        log_check_failure(*image_name, listed.error());
        return false;
    }
    std::string_view rest = *listed;
    while (!rest.empty()) {
        // Without a further line break `end` is npos: the line takes all that is left, `rest`
        // becomes empty and the loop ends after it.
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (tasklist_line_names(line, *image_name))
            return true;
    }
    return false;
}

platform::ChildCommand detached_program_command(const std::filesystem::path& program,
                                                const std::vector<std::string>& arguments, bool sandboxed) {
    platform::ChildCommand command;
    if (sandboxed) {
        command.program = "flatpak-spawn";
        // --host runs the program outside the sandbox. The program's path comes first and its own
        // arguments follow: "--host", "/opt/app/run", "-x".
        command.arguments = {"--host", platform::path_display(program)};
        command.arguments.insert(command.arguments.end(), arguments.begin(), arguments.end());
    } else {
        command.program = program;
        command.arguments = arguments;
    }
    command.creation_flags = platform::kCreateNoWindow;
    command.working_folder = program.parent_path();
    return command;
}

std::expected<void, std::string> spawn_detached_program(const std::filesystem::path& program,
                                                        const std::vector<std::string>& arguments) {
    // The standard library takes a verbatim "\\?\C:\..." path (the form installs
    // are recorded in on Windows) for a relative one.
    if (!platform::is_absolute_path(program))
        return std::unexpected("couldn't start it (" + platform::path_display(program) + " isn't a full path)");
    return platform::spawn_detached(detached_program_command(program, arguments, platform::in_flatpak()));
}

}  // namespace marovela
