// Installs and removes apps through the Windows Installer: runs the system's
// msiexec for a Windows Installer package, removes the products that the Uninstall
// registry lists for an app (through msiexec, or the product's own uninstaller),
// and turns exit codes into the launcher's sentences.
//
// The launcher runs one Windows Installer operation at a time: every operation
// first takes the process-wide InstallerSlot, and a job that finds it taken shows
// WaitingForOtherApp until the slot is free or the job is cancelled. The slot's
// mutex is held only for short checks, never while a child runs or the sink is
// called. Both operations run on the app job's worker thread and block it until
// the child ends; once a child has started, pause and cancel no longer act.
#pragma once

#include "native/core/job_control.hpp"
#include "native/core/job_outcome.hpp"
#include "native/core/job_progress.hpp"
#include "native/install/discovery.hpp"
#include "native/model/catalogue.hpp"

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

inline constexpr std::string_view kWindowsInstallerUnavailable = "The Windows Installer isn't available on this system.";
inline constexpr std::string_view kUninstallCommandUnreadable = "the uninstaller's command can't be read";

// Lets one Windows Installer operation of this process run at a time.
class InstallerSlot {
public:
    // Owning the slot; dropping it frees the slot and wakes every waiter.
    class Holder {
    public:
        Holder(Holder&& other) noexcept;
        Holder& operator=(Holder&&) = delete;
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        ~Holder();

    private:
        friend class InstallerSlot;
        explicit Holder(InstallerSlot* slot) : m_slot(slot) {}
        InstallerSlot* m_slot;
    };

    // The one slot of this process, created free.
    static InstallerSlot& process_wide();

    // Takes the slot. A free slot is taken at once without progress, unless the
    // job is already cancelled. A busy one sends WaitingForOtherApp once, then waits
    // in steps of 100 ms, rechecking the control byte before every try: cancel ends
    // the wait with a cancelled outcome (also when the slot has just become free), pause
    // changes nothing. Once taken after a wait, `phase_after_wait` is sent.
    std::expected<Holder, JobOutcome> acquire(const JobControl& control, const ProgressSink& sink,
                                               JobProgress phase_after_wait);

    bool is_busy() const;

private:
    void release();

    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    bool m_busy = false;
};

// What the operations use of the system; tests hand in a stand-in msiexec and a
// slot of their own.
struct WindowsInstaller {
    // Absolute path of System32\msiexec.exe; none where there is no Windows Installer.
    std::optional<std::filesystem::path> msiexec = default_msiexec();
    InstallerSlot* slot = &InstallerSlot::process_wide();

    static std::optional<std::filesystem::path> default_msiexec();
};

enum class MsiAction : std::uint8_t { Install, Remove };

// The outcome of an msiexec exit code: 0, 1641 and 3010 succeed; for a removal 1605
// (the product is no longer installed) succeeds too; 1602 (the user cancelled in
// the installer's window) is a cancel; every other code is the sentence the user sees.
JobResult<void> msi_exit_status(std::int32_t code, MsiAction action);

// Installs or updates from a Windows Installer package; `install_folder` goes to
// msiexec as INSTALLFOLDER="{folder}", exactly so written.
JobResult<void> install_msi(const std::filesystem::path& package,
                            const std::optional<std::filesystem::path>& install_folder, const JobControl& control,
                            const ProgressSink& sink, const WindowsInstaller& installer = {});

// Removes every Uninstall entry that discovery finds for the app, in its order,
// stopping at the first failure.
JobResult<void> uninstall_windows_product(const CatalogueEntry& entry, const DiscoverySources& sources,
                                          const JobControl& control, const ProgressSink& sink,
                                          const WindowsInstaller& installer = {});

// The arguments an uninstall command holds after its program: split at white space
// outside double quotes (the quotes are dropped), with "/silent", "/verysilent" and
// "/norestart" (ASCII case ignored) left out.
std::vector<std::string> split_command_line(std::string_view rest);

// A parsed uninstall command: the program and its own arguments followed by
// "/SILENT" and "/NORESTART"; none when it can't be read.
struct UninstallCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    friend bool operator==(const UninstallCommand&, const UninstallCommand&) = default;
};
std::optional<UninstallCommand> parse_uninstall_command(std::string_view command);

}  // namespace marovela
