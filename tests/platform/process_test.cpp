// Child processes started for real: the test helper program prints, fails, sleeps
// and leaves a grandchild behind, natively and under wine.
#include "platform/process.hpp"

#include "platform/environment.hpp"
#include "platform/path_text.hpp"
#include "support/build_paths.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace marovela::platform {
namespace {

using namespace std::chrono_literals;

std::filesystem::path helper() { return *path_from_utf8(testing::process_helper_program()); }

ChildCommand helper_command(std::vector<std::string> arguments) {
    ChildCommand command;
    command.program = helper();
    command.arguments = std::move(arguments);
    return command;
}

// The name "helper" is what the error sentences below begin with. The 20 seconds are only an upper
// bound for runs that should end by themselves.
std::expected<std::string, std::string> run_helper(std::vector<std::string> arguments,
                                                   std::chrono::nanoseconds timeout = 20s) {
    return run_with_timeout(helper_command(std::move(arguments)), "helper", timeout);
}

TEST(RunWithTimeout, KeepsTheFirstEightMebibytesAndLetsTheChildFinish) {
    // Prints 20 MiB, well past the capture limit. What lies beyond it still has to be read and
    // dropped, or the child would block on a full pipe and never reach its exit code 0.
    const auto ran = run_helper({"--out", std::to_string(20 * 1024 * 1024), "--exit", "0"});
    ASSERT_TRUE(ran.has_value()) << ran.error();
    EXPECT_EQ(ran->size(), kOutputCaptureLimit);
    EXPECT_EQ(ran->find_first_not_of('x'), std::string::npos);
}

struct OutcomeCase {
    const char* what;
    std::vector<std::string> arguments;
    std::expected<std::string, std::string> expected;
};

TEST(RunWithTimeout, ReportsEachOutcomeOfTheChild) {
    // Bytes after --raw are in hexadecimal, so 6f6b0a is "ok" and a line break. On success only
    // standard output counts, and it stays untrimmed. On failure the trimmed standard error is the
    // whole message and standard output is dropped; if nothing is left after trimming, the exit
    // code is named instead.
    const std::vector<OutcomeCase> cases = {
        {"success drops standard error", {"--raw", "6f6b0a", "--err", "warning", "--exit", "0"}, "ok\n"},
        {"output is not trimmed", {"--raw", "20200a"}, "  \n"},
        {"invalid UTF-8 becomes U+FFFD", {"--raw", "61ff62"}, "a\xef\xbf\xbd" "b"},
        {"exit code with empty standard error", {"--exit", "3"}, std::unexpected("helper failed (exit code: 3)")},
        {"exit code with blank standard error", {"--err", " \t\n", "--exit", "3"},
         std::unexpected("helper failed (exit code: 3)")},
        {"standard error alone is the message", {"--raw", "6f7574", "--err", "  boom\n", "--exit", "1"},
         std::unexpected("boom")},
#ifdef _WIN32
        {"an access violation in hexadecimal", {"--exit", "0xC0000005"},
         std::unexpected("helper failed (exit code: 0xc0000005)")},
#endif
    };
    for (const auto& item : cases)
        EXPECT_EQ(run_helper(item.arguments), item.expected) << item.what;
}

TEST(RunWithTimeout, PassesArgumentsEnvironmentAndFolderAsGiven) {
    testing::ScratchFolder scratch;
    // Each argument breaks under careless quoting: an empty one would vanish, and a backslash
    // before a closing quote would swallow it.
    std::vector<std::string> arguments = {"plain", "", "two words", "quote\"inside", "trailing\\",
                                          "back\\\\\"slash", "tab\there", "C:\\my folder\\"};
#ifndef _WIN32
    arguments.push_back("grüße");  // the Windows helper reads its arguments in the narrow code page
#endif
    std::vector<std::string> call = {"--env", "MAROVELA_PROCESS_TEST", "--env", "MAROVELA_PROCESS_REMOVED", "--cwd",
                                     "--args"};
    call.insert(call.end(), arguments.begin(), arguments.end());
    // Set in this process so that the child would inherit it. Only the nullopt change below can
    // then explain the <unset> in the child's output.
    set_environment_variable("MAROVELA_PROCESS_REMOVED", "inherited otherwise");
    ChildCommand command = helper_command(call);
    command.working_folder = scratch.path();
    command.environment_changes = {{"MAROVELA_PROCESS_TEST", "set for the child"},
                                   {"MAROVELA_PROCESS_REMOVED", std::nullopt}};
    const auto ran = run_with_timeout(std::move(command), "helper", 20s);
    // Removed before the first assertion, because a failing one leaves the test at once and would
    // pass the variable on to later tests.
    set_environment_variable("MAROVELA_PROCESS_REMOVED", std::nullopt);
    ASSERT_TRUE(ran.has_value()) << ran.error();
    // The canonical path is compared, so a symbolic link on the way to the scratch folder makes no
    // difference.
    std::string expected =
        "set for the child\n<unset>\n" + path_display(std::filesystem::canonical(scratch.path())) + "\n";
    for (const auto& argument : arguments)
        expected += argument + "\n";
    std::string got = *ran;
    std::erase(got, '\r');
    EXPECT_EQ(got, expected);
}

// The children sleep for far longer than the deadline, so that only the deadline
// can end these runs within the bound below, with room for a slow machine to start
// them. (A longer-lived grandchild would hold up the end of the suite under wine,
// which waits for it.)
TEST(RunWithTimeout, TerminatesAChildThatRunsPastTheDeadline) {
    const auto start = std::chrono::steady_clock::now();
    // The message counts whole seconds and cuts off the rest, so 1500 ms reads as 1.
    EXPECT_EQ(run_helper({"--sleep", "30000"}, 1500ms), std::unexpected(std::string("helper didn't finish within 1 seconds")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

TEST(RunWithTimeout, HoldsTheDeadlineWhenAGrandchildKeepsThePipeOpen) {
    const auto start = std::chrono::steady_clock::now();
    // The child itself ends at once with success, but its grandchild holds the output pipe open
    // for 20 seconds. Waiting for the end of the output must stop at the deadline too, and the
    // result is a timeout despite the exit code 0.
    EXPECT_EQ(run_helper({"--grandchild", "20000", "--exit", "0"}, 2s),
              std::unexpected(std::string("helper didn't finish within 2 seconds")));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
}

TEST(RunWithTimeout, NamesAProgramThatCannotStart) {
    testing::ScratchFolder scratch;
    ChildCommand command;
    command.program = scratch / "missing-program.exe";
    const auto ran = run_with_timeout(std::move(command), "missing", 5s);
    ASSERT_FALSE(ran.has_value());
    EXPECT_TRUE(ran.error().starts_with("couldn't start missing (")) << ran.error();
    // A missing file is error 2 on both Linux and Windows, so one ending fits both.
    EXPECT_TRUE(ran.error().ends_with(" (os error 2))")) << ran.error();
    EXPECT_EQ(hidden_command(scratch / "missing-program.exe", {}, 5s), std::nullopt);
}

TEST(HiddenCommand, GivesOutputOfSuccessOnly) {
    EXPECT_EQ(hidden_command(helper(), {"--raw", "68690a"}, 20s), "hi\n");
    // The child did print "hi", but the failing exit code discards it.
    EXPECT_EQ(hidden_command(helper(), {"--raw", "68690a", "--exit", "2"}, 20s), std::nullopt);
}

TEST(SpawnDetached, ReturnsAtOnceAndTheChildRunsOnAlone) {
    testing::ScratchFolder scratch;
    // The stand-in records its arguments and folder, then ends.
    const auto stand_in = scratch / "stand-in.exe";
    std::filesystem::copy_file(helper(), stand_in);
    ChildCommand command;
    command.program = stand_in;
    command.arguments = {"first", "second arg"};
    command.working_folder = scratch.path();
    command.environment_changes = {{"MAROVELA_STAND_IN_RECORD", path_display(scratch / "record.txt")}};
    ASSERT_TRUE(spawn_detached(std::move(command)).has_value());
    std::string record;
    // Nothing reports when a detached child is done, so its record is polled for up to 400 x 25
    // ms, ten seconds. Requiring both LC_ALL= and a final line break keeps a half-written record
    // from being accepted.
    for (int tries = 0; tries < 400 && (record.find("LC_ALL=") == std::string::npos || !record.ends_with("\n")); ++tries) {
        std::this_thread::sleep_for(25ms);
        record = testing::read_test_file(scratch / "record.txt");
    }
    std::erase(record, '\r');
    EXPECT_TRUE(record.starts_with("first\nsecond arg\ncwd=")) << record;
    std::this_thread::sleep_for(100ms);  // let the child end before the folder goes
}

TEST(SpawnDetached, NamesAProgramThatCannotStart) {
    testing::ScratchFolder scratch;
    ChildCommand command;
    command.program = scratch / "missing-program.exe";
    const auto started = spawn_detached(std::move(command));
    ASSERT_FALSE(started.has_value());
    EXPECT_TRUE(started.error().starts_with("couldn't start it (")) << started.error();
    EXPECT_TRUE(started.error().ends_with(" (os error 2))")) << started.error();
}

TEST(WindowsCommandLine, QuotesByTheStandardRules) {
    struct Case {
        std::wstring argument;
        std::wstring quoted;
    };
    const Case cases[] = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"two words", L"\"two words\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"C:\\folder\\", L"C:\\folder\\"},
        {L"C:\\my folder\\", L"\"C:\\my folder\\\\\""},
        {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
        {L"tab\there", L"\"tab\there\""},
    };
    // The program is quoted even though its path has no space.
    for (const auto& item : cases)
        EXPECT_EQ(windows_command_line(L"C:\\Tools\\x.exe", {item.argument}), L"\"C:\\Tools\\x.exe\" " + item.quoted);
}

TEST(SplitSearchPath, FollowsTheSystemsRules) {
#ifdef _WIN32
    // Quotes protect the semicolon inside a folder's name and are then removed; the empty entry is
    // kept, not skipped.
    EXPECT_EQ(split_search_path("C:\\a;\"C:\\b;c\";;D:\\"),
              (std::vector<std::filesystem::path>{L"C:\\a", L"C:\\b;c", L"", L"D:\\"}));
#else
    // The empty entry between the colons stays in the list, where POSIX takes it to mean the
    // current folder.
    EXPECT_EQ(split_search_path("/usr/bin::/bin"), (std::vector<std::filesystem::path>{"/usr/bin", "", "/bin"}));
#endif
}

TEST(InFlatpak, FollowsTheSandboxVariableEvenWhenEmpty) {
    // The test can't run inside a Flatpak itself, and stops here before it would overwrite the
    // real variable.
    ASSERT_FALSE(environment_variable("FLATPAK_ID").has_value());
    EXPECT_FALSE(in_flatpak());
    set_environment_variable("FLATPAK_ID", "");
#ifdef _WIN32
    EXPECT_FALSE(in_flatpak());
#else
    EXPECT_TRUE(in_flatpak());
#endif
    set_environment_variable("FLATPAK_ID", std::nullopt);
    EXPECT_FALSE(in_flatpak());
}

}  // namespace
}  // namespace marovela::platform
