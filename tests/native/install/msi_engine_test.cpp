// The Windows Installer engine with stand-ins for msiexec and product uninstallers:
// exit codes, command lines, uninstall commands from the registry, and the installer
// slot that lets one operation run at a time.
#include "native/install/msi_engine.hpp"

#include "native/install/release_asset_download.hpp"
#include "platform/path_text.hpp"
#include "support/patience.hpp"
#include "support/saved_environment.hpp"
#include "support/scratch_folder.hpp"
#include "support/stand_in_program.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace marovela {
namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryValue;
using platform::RegistryView;
using testing::ScratchFolder;
using testing::StandIn;
using JobPhase = JobProgress::Phase;

const CatalogueEntry& zelt() { return *catalogue_entry_for("qiv-zelt"); }

TEST(MsiExitStatus, TranslatesTheInstallersCodes) {
    const std::string admin = "Windows didn't allow the install (administrator permission is needed)";
    // The action matters for 1605: for an install it is a failure, for a removal it means the goal
    // is already reached. 1641 and 3010 announce a restart after success, so they carry no error.
    // 1602 becomes a cancelled job and not a failed one, and codes without a sentence of their own
    // are quoted, negative ones with their sign.
    const struct {
        std::int32_t code;
        MsiAction action;
        std::optional<JobOutcome> error;
    } cases[] = {
        {0, MsiAction::Install, std::nullopt},
        {1641, MsiAction::Install, std::nullopt},
        {3010, MsiAction::Remove, std::nullopt},
        {1303, MsiAction::Install, JobOutcome::failure(admin)},
        {1925, MsiAction::Install, JobOutcome::failure(admin)},
        {1602, MsiAction::Install, JobOutcome::cancelled()},
        {1618, MsiAction::Remove,
         JobOutcome::failure("another installation is in progress. Wait for it to finish, then try again.")},
        {1605, MsiAction::Install, JobOutcome::failure("the Windows Installer stopped with error 1605")},
        {1605, MsiAction::Remove, std::nullopt},  // the product is already gone
        {1603, MsiAction::Install, JobOutcome::failure("the Windows Installer stopped with error 1603")},
        {-1073741819, MsiAction::Install,
         JobOutcome::failure("the Windows Installer stopped with error -1073741819")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const auto status = msi_exit_status(c.code, c.action);
        EXPECT_EQ(status.has_value(), !c.error);
        // Both sides are tested so that a mismatch, already reported above, doesn't read an error
        // that isn't there.
        if (c.error && !status) {
            EXPECT_EQ(status.error(), *c.error);
        }
    }
}

TEST(SplitCommandLine, SplitsAtWhiteSpaceOutsideQuotesAndDropsTheSilentSwitches) {
    const struct {
        std::string_view rest;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {}},
        {"  /S  --purge\t/x ", {"/S", "--purge", "/x"}},
        {" /SILENT /norestart /VerySilent /keep", {"/keep"}},
        {R"( /LOG="C:\My Logs\u.log" "two words")", {R"(/LOG=C:\My Logs\u.log)", "two words"}},
        {"a\u2003b\u00a0c", {"a", "b", "c"}},
        {R"(/x "" /y)", {"/x", "/y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        EXPECT_EQ(split_command_line(c.rest), c.expected);
    }
}

TEST(ParseUninstallCommand, FindsTheProgramAndAddsTheSwitchesOnce) {
    ScratchFolder scratch;
    const auto text = [&](const std::filesystem::path& path) { return platform::path_display(path); };
    const auto program = scratch / "QIV Zelt" / "unins000.exe";
    // Without quotes, the blanks in this path leave the ending as the sign of where the program
    // stops, and here it is in capitals.
    const auto capitals = scratch / "My Apps" / "Uninstall QIV.EXE";
    const auto dotted = scratch / "v1.exe.d" / "unins000.exe";
    // A silent switch already in the command is dropped and the usual pair appended, so "/SILENT"
    // gives /SILENT and /NORESTART once each. Refused are a relative program, one that isn't an
    // .exe, a quote that is never closed, a file called just ".exe" and a blank command.
    const struct {
        std::string command;
        std::optional<UninstallCommand> expected;
    } cases[] = {
        {"\"" + text(program) + "\" /SILENT", UninstallCommand{program, {"/SILENT", "/NORESTART"}}},
        {"  " + text(capitals) + " --purge ", UninstallCommand{capitals, {"--purge", "/SILENT", "/NORESTART"}}},
        // The first ".exe" is not the end of the program: it is followed by ".d".
        {text(dotted) + " /S", UninstallCommand{dotted, {"/S", "/SILENT", "/NORESTART"}}},
        {text(program), UninstallCommand{program, {"/SILENT", "/NORESTART"}}},
        {"unins000.exe /S", std::nullopt},
        {"\"" + text(scratch / "uninstall.bat") + "\"", std::nullopt},
        {text(scratch / "uninstall.bat") + " /S", std::nullopt},
        {"\"" + text(program) + " /S", std::nullopt},
        {"\"" + text(scratch / ".exe") + "\"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(parse_uninstall_command(c.command), c.expected);
    }
}

// A job's phases as the sink saw them, from any thread.
struct Phases {
    // The job's thread adds phases while the test polls copy(), so both go through this lock.
    std::mutex mutex;
    std::vector<JobPhase> seen;
    // The sink keeps a pointer to this object, which therefore has to outlive the job that reports
    // to it.
    ProgressSink sink() {
        return [this](const JobProgress& progress) {
            std::lock_guard lock(mutex);
            seen.push_back(progress.phase);
        };
    }
    // Hands out a snapshot, so a test can compare it while the job goes on reporting.
    std::vector<JobPhase> copy() {
        std::lock_guard lock(mutex);
        return seen;
    }
};

// Upper limit for a second job to finish. wait_for returns as soon as the result is there, so a
// passing run doesn't spend this time.
constexpr auto kHangGuard = testing::kPatience;

TEST(InstallerSlot, AFreeSlotIsTakenWithoutProgressAndFreedWithItsHolder) {
    InstallerSlot slot;
    // The number is the request the job sees: 0 is none, and the tests below use 1 for a pause and
    // 2 for a cancel.
    JobControl control{0};
    Phases phases;
    {
        auto holder = slot.acquire(control, phases.sink(), JobProgress::of(JobPhase::Installing));
        ASSERT_TRUE(holder);
        EXPECT_TRUE(slot.is_busy());
        // Ownership moves along with the holder, and the emptied one must not free the slot. At
        // the end of the block both are destroyed and the slot is freed.
        auto moved = std::move(*holder);
        EXPECT_TRUE(slot.is_busy());
    }
    EXPECT_FALSE(slot.is_busy());
    // A job that gets the slot at once reports nothing, not even the phase passed to acquire.
    EXPECT_TRUE(phases.copy().empty());
}

TEST(InstallerSlot, ACancelledJobNeverTakesAFreeSlot) {
    InstallerSlot slot;
    // The cancel is there before the call, so acquire has to look at it even when no wait is
    // needed.
    JobControl control{2};
    Phases phases;
    const auto holder = slot.acquire(control, phases.sink(), JobProgress::of(JobPhase::Installing));
    ASSERT_FALSE(holder);
    EXPECT_EQ(holder.error(), JobOutcome::cancelled());
    EXPECT_FALSE(slot.is_busy());
}

TEST(InstallerSlot, TwoJobsTakeTurnsAndTheSecondWaitsVisiblyOnce) {
    InstallerSlot slot;
    JobControl first_control{0};
    JobControl second_control{1};  // a pause changes nothing while waiting
    // An empty sink is allowed; this job has nothing to report.
    auto first = slot.acquire(first_control, {}, JobProgress::of(JobPhase::Installing));
    ASSERT_TRUE(first);
    Phases phases;
    std::atomic<bool> first_done{false};
    std::atomic<bool> took_while_first_held{false};
    auto second = std::async(std::launch::async, [&] {
        auto holder = slot.acquire(second_control, phases.sink(), JobProgress::of(JobPhase::Removing));
        // The flag is set just before the slot is released, so finding it still unset here would
        // mean that both jobs held the slot together.
        took_while_first_held = !first_done.load();
        // The holder is destroyed when this function returns, which is why the slot is free once
        // the future is ready.
        return holder.has_value();
    });
    // Once the second job waits, long enough for several of its timed waits to
    // pass: none of them may say it waits again.
    while (phases.copy().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    EXPECT_EQ(phases.copy(), std::vector<JobPhase>{JobPhase::WaitingForOtherApp});
    // Must come before the release. The other way round, the second job could take the slot
    // rightly and still read the old value.
    first_done = true;
    { auto release = std::move(*first); }
    ASSERT_EQ(second.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_TRUE(second.get());
    EXPECT_FALSE(took_while_first_held);
    // After the wait the job reports the phase it passed to acquire, here Removing, so the display
    // doesn't stay on waiting.
    EXPECT_EQ(phases.copy(), (std::vector<JobPhase>{JobPhase::WaitingForOtherApp, JobPhase::Removing}));
    EXPECT_FALSE(slot.is_busy());
}

TEST(InstallerSlot, ACancelEndsTheWaitWhileTheSlotIsStillTaken) {
    InstallerSlot slot;
    JobControl first_control{0};
    JobControl second_control{0};
    auto first = slot.acquire(first_control, {}, JobProgress::of(JobPhase::Installing));
    ASSERT_TRUE(first);
    Phases phases;
    // The result goes back through the future, so a holder taken by mistake would stay alive and
    // show in the checks below.
    auto second = std::async(std::launch::async, [&] {
        return slot.acquire(second_control, phases.sink(), JobProgress::of(JobPhase::Installing));
    });
    // The cancel must arrive during the wait; before it, the test would merely repeat the case of
    // a job cancelled from the start.
    while (phases.copy().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    request_cancel(second_control);
    // The first job keeps the slot: only the cancel can end the second one's wait.
    ASSERT_EQ(second.wait_for(kHangGuard), std::future_status::ready);
    const auto result = second.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), JobOutcome::cancelled());
    // The first job still has its holder, so the cancelled wait must not have freed a slot it
    // never owned.
    EXPECT_TRUE(slot.is_busy());
    EXPECT_EQ(phases.copy(), std::vector<JobPhase>{JobPhase::WaitingForOtherApp});
}

TEST(InstallerSlot, ACancelWinsOverASlotThatWasJustFreed) {
    InstallerSlot slot;
    JobControl first_control{0};
    JobControl second_control{0};
    auto first = slot.acquire(first_control, {}, JobProgress::of(JobPhase::Installing));
    ASSERT_TRUE(first);
    Phases phases;
    auto second = std::async(std::launch::async, [&] {
        return slot.acquire(second_control, phases.sink(), JobProgress::of(JobPhase::Installing));
    });
    while (phases.copy().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Cancelling before the release means that a second job woken by the free slot finds the
    // request already there. It must give up and leave the slot free.
    request_cancel(second_control);
    { auto release = std::move(*first); }
    ASSERT_EQ(second.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_EQ(second.get().error(), JobOutcome::cancelled());
    EXPECT_FALSE(slot.is_busy());
}

// Writes an uninstall entry whose publisher and name fit QIV Zelt. With an uninstall string the
// entry stands for a product with its own uninstaller; without one it is marked as a Windows
// Installer product, and its key name serves as the product code. A failed ASSERT leaves this
// helper but not the calling test.
void add_entry(platform::Registry& registry, std::string_view key_name, std::optional<std::string_view> version,
               std::optional<RegistryValue> uninstall_string) {
    const RegistryKey key{RegistryRoot::LocalMachine,
                          "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + std::string(key_name),
                          RegistryView::Bits64};
    ASSERT_TRUE(registry.write(key, "Publisher", RegistryValue::string("QIV Instruments")));
    ASSERT_TRUE(registry.write(key, "DisplayName", RegistryValue::string("QIV Zelt")));
    if (version) {
        ASSERT_TRUE(registry.write(key, "DisplayVersion", RegistryValue::string(*version)));
    }
    if (uninstall_string) {
        ASSERT_TRUE(registry.write(key, "UninstallString", *uninstall_string));
    } else {
        ASSERT_TRUE(registry.write(key, "WindowsInstaller", RegistryValue::dword(1)));
    }
}

class MsiEngine : public ::testing::Test {
protected:
    testing::SavedEnvironment m_environment{{"MAROVELA_STAND_IN_RECORD", "MAROVELA_STAND_IN_EXIT", "MAROVELA_UNINSTALLERS"}};
    ScratchFolder m_scratch;
    StandIn m_msiexec{m_scratch, "msiexec.exe"};
    InstallerSlot m_slot;
    WindowsInstaller m_installer{m_msiexec.program(), &m_slot};
    JobControl m_control{0};
    Phases m_phases;
    platform::MemoryRegistry m_registry;
    DiscoverySources m_sources{m_registry, {}, {}};

    // Creates the file on first use and returns the same path after that. The blanks in its name
    // test that the path reaches msiexec as one argument.
    std::filesystem::path package() {
        const auto path = m_scratch / "downloads" / "QIV Zelt 2.0.0.msi";
        if (!std::filesystem::exists(path))
            testing::write_test_file(path, "package");
        return path;
    }
    // Gives the path in the form the engine passes on. The result is dereferenced, so the file
    // must exist, which package() sees to.
    std::string package_text() { return platform::path_display(*absolute_package_path(package())); }

};

TEST_F(MsiEngine, InstallRunsMsiexecWithThePackageAndTheUsualSwitches) {
    ASSERT_TRUE(install_msi(package(), std::nullopt, m_control, m_phases.sink(), m_installer));
    EXPECT_EQ(m_msiexec.arguments(), (std::vector<std::string>{"/i", package_text(), "/passive", "/norestart"}));
    EXPECT_TRUE(m_phases.copy().empty());
    EXPECT_FALSE(m_slot.is_busy());
}

TEST_F(MsiEngine, AnExitCodeOfMsiexecBecomesTheOutcome) {
    // A small number that a child process can return on Linux as well; it has no sentence of its
    // own, so the general one is expected.
    m_msiexec.exit_with(3);
    const auto result = install_msi(package(), std::nullopt, m_control, {}, m_installer);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "the Windows Installer stopped with error 3");
    EXPECT_FALSE(m_slot.is_busy());
}

TEST_F(MsiEngine, AnInstallFolderWithCharactersThatChangeTheCommandLineIsRefused) {
    // A quote could end the quoted path early, and the others are control characters: tab, next
    // line and delete. The folder is refused before msiexec starts, and the slot isn't left taken.
    for (const std::string_view bad : {"Quote\"d", "Tab\there", "Next\u0085Line", "Delete\x7f"}) {
        SCOPED_TRACE(bad);
        const auto folder = m_scratch.path() / *platform::path_from_utf8(bad);
        const auto result = install_msi(package(), folder, m_control, {}, m_installer);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message,
                  "couldn't use install folder " + platform::path_display(folder) + ": the path contains invalid characters");
        EXPECT_FALSE(m_msiexec.ran());
        EXPECT_FALSE(m_slot.is_busy());
    }
}

TEST_F(MsiEngine, FailuresBeforeMsiexecStartsFreeTheSlot) {
    // The three failures come at different points: a package that can't be resolved, an msiexec
    // that doesn't exist, and an installer with no program at all.
    const auto missing = install_msi(m_scratch / "missing.msi", std::nullopt, m_control, {}, m_installer);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().message.starts_with("couldn't resolve the Windows Installer package "));
    EXPECT_FALSE(m_slot.is_busy());

    const WindowsInstaller broken{m_scratch / "no-such-msiexec.exe", &m_slot};
    const auto not_started = install_msi(package(), std::nullopt, m_control, {}, broken);
    ASSERT_FALSE(not_started);
    // Checks the beginning alone, as the reason in brackets comes from the system and differs
    // between platforms.
    EXPECT_TRUE(not_started.error().message.starts_with("couldn't start the Windows Installer ("))
        << not_started.error().message;
    EXPECT_FALSE(m_slot.is_busy());

    const WindowsInstaller none{std::nullopt, &m_slot};
    EXPECT_EQ(install_msi(package(), std::nullopt, m_control, {}, none).error().message,
              "The Windows Installer isn't available on this system.");
}

TEST_F(MsiEngine, ASecondInstallWaitsForTheFirstAndStartsMsiexecOnlyThen) {
    // The test holds the slot itself, so the install started below is sure to find it taken.
    auto held = m_slot.acquire(m_control, {}, JobProgress::of(JobPhase::Installing));
    ASSERT_TRUE(held);
    auto second = std::async(std::launch::async,
                             [&] { return install_msi(package(), std::nullopt, m_control, m_phases.sink(), m_installer); });
    while (m_phases.copy().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Gives an install that ignored the slot time to start msiexec and be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_FALSE(m_msiexec.ran());
    { auto release = std::move(*held); }
    ASSERT_EQ(second.wait_for(kHangGuard), std::future_status::ready);
    EXPECT_TRUE(second.get());
    EXPECT_TRUE(m_msiexec.ran());
    EXPECT_EQ(m_phases.copy(), (std::vector<JobPhase>{JobPhase::WaitingForOtherApp, JobPhase::Installing}));
}

TEST_F(MsiEngine, AnAppWithoutARegistryEntryIsRefusedWithoutWaitingForTheSlot) {
    // The removal below runs on this same thread, so if it waited for the slot nobody could
    // release it. Its return shows that the registry is searched before the slot is asked for.
    auto held = m_slot.acquire(m_control, {}, JobProgress::of(JobPhase::Installing));
    ASSERT_TRUE(held);
    const auto result = uninstall_windows_product(zelt(), m_sources, m_control, m_phases.sink(), m_installer);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "QIV Zelt isn't registered with the Windows Installer");
    EXPECT_TRUE(m_phases.copy().empty());
}

// Exit codes above 255 don't survive a Linux child; the Windows tests run those.
TEST_F(MsiEngine, AWindowsInstallerProductIsRemovedByItsProductCode) {
    const std::string code = "{6E0B7C52-3F1A-4C8E-9D3B-2A5F0C7E1B44}";
    // No uninstall string, so the entry is marked for the Windows Installer and the key name is
    // passed to /x.
    add_entry(m_registry, code, "1.0.0", std::nullopt);
    ASSERT_TRUE(uninstall_windows_product(zelt(), m_sources, m_control, m_phases.sink(), m_installer));
    EXPECT_EQ(m_msiexec.arguments(), (std::vector<std::string>{"/x", code, "/passive", "/norestart"}));
    EXPECT_TRUE(m_phases.copy().empty());
    m_msiexec.exit_with(3);
    EXPECT_EQ(uninstall_windows_product(zelt(), m_sources, m_control, {}, m_installer).error().message,
              "the Windows Installer stopped with error 3");
    EXPECT_FALSE(m_slot.is_busy());
}

TEST_F(MsiEngine, AKeyThatIsNoProductCodeNeverReachesMsiexec) {
    // None of the keys has the exact form of a product code: plain text, a switch in front of a
    // code, a last group with 11 digits where 12 belong, and a code without braces. Passed on
    // unchecked, the second could bring a switch of its own into the command.
    for (const std::string_view key : {"QIV Zelt", "/qn {6E0B7C52-3F1A-4C8E-9D3B-2A5F0C7E1B44}",
                                       "{6E0B7C52-3F1A-4C8E-9D3B-2A5F0C7E1B4}", "6E0B7C52-3F1A-4C8E-9D3B-2A5F0C7E1B44"}) {
        SCOPED_TRACE(key);
        // A new registry for each key keeps the entries of earlier rounds from being tried first.
        platform::MemoryRegistry registry;
        const DiscoverySources sources{registry, {}, {}};
        add_entry(registry, key, std::nullopt, std::nullopt);
        const auto result = uninstall_windows_product(zelt(), sources, m_control, {}, m_installer);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message, "the uninstaller's command can't be read");
        EXPECT_FALSE(m_msiexec.ran());
    }
}

TEST_F(MsiEngine, AProductsOwnUninstallerRunsWithItsArgumentsAndTheSwitchesOnce) {
    StandIn uninstaller(m_scratch, "unins000.exe");
    const std::string program = platform::path_display(uninstaller.program());
    // The first command already holds /SILENT and still ends with one of each switch; in the
    // second, --purge stays in front of the added pair.
    const struct {
        const char* name;
        RegistryValue value;
        std::vector<std::string> expected;
    } cases[] = {
        {"quoted with its own silent switch", RegistryValue::string("\"" + program + "\" /SILENT"),
         {"/SILENT", "/NORESTART"}},
        {"unquoted with an argument", RegistryValue::string(program + " --purge"), {"--purge", "/SILENT", "/NORESTART"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MemoryRegistry registry;
        const DiscoverySources sources{registry, {}, {}};
        add_entry(registry, "QIV Zelt", std::nullopt, c.value);
        ASSERT_TRUE(uninstall_windows_product(zelt(), sources, m_control, {}, m_installer));
        EXPECT_EQ(uninstaller.arguments(), c.expected);
    }
    // The same code 3 gives another sentence than with msiexec, since a product's own uninstaller
    // has no shared table of codes.
    uninstaller.exit_with(3);
    add_entry(m_registry, "QIV Zelt", std::nullopt, RegistryValue::string(program));
    EXPECT_EQ(uninstall_windows_product(zelt(), m_sources, m_control, {}, m_installer).error().message,
              "the uninstaller stopped (exit code 3)");
    EXPECT_FALSE(m_slot.is_busy());
}

TEST_F(MsiEngine, AnUninstallCommandStoredForExpansionIsExpandedFirst) {
    StandIn uninstaller(m_scratch, "unins000.exe");
    platform::set_environment_variable("MAROVELA_UNINSTALLERS", platform::path_display(uninstaller.program().parent_path()));
    // Takes the platform's separator from the middle of a displayed two-part path, so the command
    // below is valid on Windows and Linux.
    const auto separator = platform::path_display(std::filesystem::path("a") / "b").substr(1, 1);
    RegistryValue value = RegistryValue::string("\"%MAROVELA_UNINSTALLERS%" + separator + "unins000.exe\" /keep");
    // The type is what asks for expansion. The variable stands inside the program's path, so the
    // path is absolute just after expansion and parsing has to come second.
    value.type = platform::RegistryType::ExpandString;
    add_entry(m_registry, "QIV Zelt", std::nullopt, value);
    ASSERT_TRUE(uninstall_windows_product(zelt(), m_sources, m_control, {}, m_installer));
    EXPECT_EQ(uninstaller.arguments(), (std::vector<std::string>{"/keep", "/SILENT", "/NORESTART"}));
}

TEST_F(MsiEngine, TheFirstFailingEntryStopsTheRemoval) {
    StandIn uninstaller(m_scratch, "unins000.exe");
    const std::string program = platform::path_display(uninstaller.program());
    // Both entries belong to the same app and are tried in turn. The first exits with 4, and the
    // recorded argument "first" shows that the second wasn't started after it.
    add_entry(m_registry, "Zelt 1", std::nullopt, RegistryValue::string(program + " first"));
    add_entry(m_registry, "Zelt 2", "2.0.0", RegistryValue::string(program + " second"));
    uninstaller.exit_with(4);
    EXPECT_EQ(uninstall_windows_product(zelt(), m_sources, m_control, {}, m_installer).error().message,
              "the uninstaller stopped (exit code 4)");
    EXPECT_EQ(uninstaller.arguments(), (std::vector<std::string>{"first", "/SILENT", "/NORESTART"}));

    // Replaces the command of the first entry with a relative one. It can't be parsed, and that
    // stops the removal as a failing exit code does: the second entry, whose command is usable,
    // isn't run.
    add_entry(m_registry, "Zelt 1", std::nullopt, RegistryValue::string("relative\\unins000.exe"));
    EXPECT_EQ(uninstall_windows_product(zelt(), m_sources, m_control, {}, m_installer).error().message,
              "the uninstaller's command can't be read");
    EXPECT_FALSE(uninstaller.ran());
}

}  // namespace
}  // namespace marovela
