// The running check through a stand-in process list, and detached starts of
// installed programs.
#include "native/install/processes.hpp"

#include "platform/environment.hpp"
#include "platform/file_entries.hpp"
#include "platform/path_text.hpp"
#include "support/build_paths.hpp"
#include "support/log_capture.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace marovela {
namespace {

using namespace std::chrono_literals;

std::filesystem::path helper() { return *platform::path_from_utf8(testing::process_helper_program()); }

// The child inherits the environment, so its record should end with this value. The text for a
// missing variable has to match what the helper prints.
std::string our_locale() { return platform::environment_variable("LC_ALL").value_or("<unset>"); }

// A copy of the helper under the tool's name answers as a stand-in: it prints
// MAROVELA_STAND_IN_OUTPUT and records its arguments.
struct ProcessStandIn {
    // Declared before program, whose path is built from it.
    testing::ScratchFolder scratch;
    std::filesystem::path program;
    explicit ProcessStandIn(std::string_view name) : program(scratch / name) {
        std::filesystem::copy_file(helper(), program);
        platform::set_environment_variable("MAROVELA_STAND_IN_RECORD", platform::path_display(scratch / "record.txt"));
    }
    // Clears both variables so that a later test does not inherit this answer or write to a folder
    // that is gone.
    ~ProcessStandIn() {
        platform::set_environment_variable("MAROVELA_STAND_IN_RECORD", std::nullopt);
        platform::set_environment_variable("MAROVELA_STAND_IN_OUTPUT", std::nullopt);
    }
    void answer(std::string_view output) {
        platform::set_environment_variable("MAROVELA_STAND_IN_OUTPUT", std::string(output));
    }
    // Carriage returns are dropped so that the same expected text fits Windows line ends. The test
    // for paths without a file name relies on getting an empty text when the helper never ran.
    std::string record() const {
        std::string text = testing::read_test_file(scratch / "record.txt");
        std::erase(text, '\r');
        return text;
    }
    // The record once a detached start has written it whole (its last line is the
    // locale), or what there is after ten seconds.
    std::string wait_for_record() const {
        std::string text;
        // 400 tries of 25 ms make the ten seconds. Both conditions are needed: a half-written
        // record may end in a newline before the locale line, or stop in the middle of that line.
        for (int tries = 0; tries < 400 && (text.find("LC_ALL=") == std::string::npos || !text.ends_with("\n")); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            text = record();
        }
        return text;
    }
};

TEST(IsAppRunning, MatchesTheWholeImageNameInTheFirstField) {
    ProcessStandIn tasklist("tasklist.exe");
    const platform::SystemTools tools{tasklist.program, std::nullopt};
    // This path need not exist, because only its file name goes into the query. The mixed case
    // also shows that tool.exe and TOOL.exe both match.
    const auto executable = tasklist.scratch / "Tool" / "Tool.EXE";
    struct Case {
        const char* output;
        bool running;
    };
    // The true cases cover letter case, both line endings and a match on the second line. The
    // false ones cover a longer name on either side, the name in the second field, a notice
    // instead of a list, and no output.
    const Case cases[] = {
        {"\"tool.exe\",\"1234\",\"Console\",\"1\",\"10,000 K\"\r\n", true},
        {"\"TOOL.exe\",\"1234\",\"Console\",\"1\",\"10,000 K\"\n", true},
        {"\"other.exe\",\"1\",\"Console\",\"1\",\"1 K\"\r\n\"Tool.EXE\",\"2\",\"Console\",\"1\",\"1 K\"\r\n", true},
        {"\"mytool.exe\",\"1234\",\"Console\",\"1\",\"10,000 K\"\r\n", false},
        {"\"tool.exe.bak\",\"1234\",\"Console\",\"1\",\"10,000 K\"\r\n", false},
        {"\"other.exe\",\"tool.exe\",\"Console\",\"1\",\"1 K\"\r\n", false},
        {"INFO: No tasks are running which match the specified criteria.\r\n", false},
        {"", false},
    };
    for (const auto& item : cases) {
        tasklist.answer(item.output);
        EXPECT_EQ(is_app_running(executable, tools), item.running) << item.output;
    }
    // Eight runs leave the text of a single one, so each run replaces the record. The filter gets
    // the bare file name with its case kept.
    EXPECT_EQ(tasklist.record(), "/FI\nIMAGENAME eq Tool.EXE\n/NH\n/FO\nCSV\ncwd=" +
                                     platform::path_display(std::filesystem::current_path()) + "\nLC_ALL=" + our_locale() + "\n");
}

TEST(IsAppRunning, AnswersFalseWithoutAskingForAPathWithoutFileName) {
    ProcessStandIn tasklist("tasklist.exe");
    // This answer would be there to read if the tool were started; the empty record at the end
    // shows that it was not.
    tasklist.answer("\"tool.exe\",\"1\"\r\n");
    const platform::SystemTools tools{tasklist.program, std::nullopt};
    // The empty path, the root alone and a path ending in a separator all have an empty file name.
    for (const auto& path : {std::filesystem::path(), tasklist.scratch.path().root_path(), tasklist.scratch / "Tool" / ""})
        EXPECT_FALSE(is_app_running(path, tools)) << path;
    EXPECT_EQ(tasklist.record(), "");
}

TEST(IsAppRunning, LogsAFailedCheckAndAnswersNotRunning) {
    testing::LogCapture capture;
    testing::ScratchFolder scratch;
    // Covers the two ways the check can fail: no tool is known, or the known one cannot be
    // started. Each gives false and one warning, so a failed check does not look like a running
    // app.
    EXPECT_FALSE(is_app_running(scratch / "Tool.exe", platform::SystemTools{}));
    EXPECT_FALSE(is_app_running(scratch / "Tool.exe", platform::SystemTools{scratch / "no-tasklist.exe", std::nullopt}));
    const auto records = capture.records();
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records) {
        EXPECT_EQ(record.level, platform::LogLevel::Warn);
        EXPECT_EQ(record.target, "marovela_launcher_native::process");
    }
    EXPECT_EQ(records[0].message, "couldn't check whether Tool.exe is running: the process list isn't available on this system");
    EXPECT_TRUE(records[1].message.starts_with("couldn't check whether Tool.exe is running: couldn't start tasklist ("))
        << records[1].message;
}

TEST(TasklistLine, UnquotesTheFirstField) {
    // Inside quotes a doubled quote stands for one, so the field reads a "b".exe. Without quotes
    // the field ends at the comma, and in the last case bare is not accepted for bare.exe.
    EXPECT_TRUE(tasklist_line_names("\"a \"\"b\"\".exe\",\"1\"", "a \"b\".exe"));
    EXPECT_TRUE(tasklist_line_names("bare.exe,1", "BARE.EXE"));
    EXPECT_FALSE(tasklist_line_names("\"bare.exe", "bare"));
}

TEST(DetachedProgram, StartsInTheProgramsFolderOrThroughTheSandbox) {
    // The drive form is absolute only on Windows. Elsewhere it would be a relative name, so the
    // other path is used.
    const std::filesystem::path program = std::filesystem::path("C:\\x\\app.exe").is_absolute()
                                              ? std::filesystem::path("C:\\x\\app.exe")
                                              : std::filesystem::path("/x/app.exe");
    const auto direct = detached_program_command(program, {"-a"}, /*sandboxed=*/false);
    EXPECT_EQ(direct.program, program);
    EXPECT_EQ(direct.arguments, (std::vector<std::string>{"-a"}));
    EXPECT_EQ(direct.working_folder, program.parent_path());
    EXPECT_EQ(direct.creation_flags, platform::kCreateNoWindow);

    // flatpak-spawn with --host starts the program outside the sandbox. The program's path
    // therefore moves into the arguments, ahead of its own ones, while the working folder stays
    // the same.
    const auto sandboxed = detached_program_command(program, {"-a"}, /*sandboxed=*/true);
    EXPECT_EQ(sandboxed.program, "flatpak-spawn");
    EXPECT_EQ(sandboxed.arguments, (std::vector<std::string>{"--host", platform::path_display(program), "-a"}));
    EXPECT_EQ(sandboxed.working_folder, program.parent_path());
    EXPECT_EQ(sandboxed.creation_flags, platform::kCreateNoWindow);
}

TEST(DetachedProgram, StartsARealProgramAndNeverARelativeOne) {
    ProcessStandIn app("app.exe");
    ASSERT_TRUE(spawn_detached_program(app.program, {"--flag", "two words"}).has_value());
    // A detached start returns without waiting for the child, so the record has to be polled. The
    // folder is compared in canonical form because the temporary folder may be reached through a
    // link.
    const std::string record = app.wait_for_record();
    EXPECT_EQ(record, "--flag\ntwo words\ncwd=" +
                          platform::path_display(std::filesystem::canonical(app.scratch.path())) + "\nLC_ALL=" + our_locale() + "\n");

    // Refused although a program of that name exists in the scratch folder: a bare name is not
    // searched for, and the error repeats it.
    EXPECT_EQ(spawn_detached_program("app.exe", {}),
              std::unexpected(std::string("couldn't start it (app.exe isn't a full path)")));
    std::this_thread::sleep_for(100ms);  // let the child end before its folder goes
}

// Installed programs are recorded by their resolved path, which on Windows is the
// verbatim "\\?\C:\..." form; Open starts them by it.
TEST(DetachedProgram, StartsAProgramByItsResolvedPath) {
    ProcessStandIn app("app.exe");
    const auto resolved = platform::resolve_final_path(app.program);
    ASSERT_TRUE(resolved);
    ASSERT_TRUE(spawn_detached_program(*resolved, {"--resolved"}).has_value());
    const std::string record = app.wait_for_record();
    // Only the argument and the start of the folder line are compared, so the test does not depend
    // on how the working folder is spelled for a resolved path.
    EXPECT_TRUE(record.starts_with("--resolved\ncwd=")) << record;
    std::this_thread::sleep_for(100ms);  // let the child end before its folder goes
}

}  // namespace
}  // namespace marovela
