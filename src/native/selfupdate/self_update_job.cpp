// The self-update job's steps.
#include "native/selfupdate/self_update_job.hpp"

#include "native/model/asset_choice.hpp"
#include "native/net/verified_download.hpp"
#include "native/selfupdate/handover_script.hpp"
#include "native/selfupdate/handover_start.hpp"
#include "native/selfupdate/install_kind_detection.hpp"
#include "native/selfupdate/launcher_version.hpp"
#include "native/selfupdate/self_update_note.hpp"
#include "platform/log.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <algorithm>
#include <array>

namespace marovela {
namespace {

namespace fs = std::filesystem;

// Carries a self-update from a found release to a started hand-over script. run_self_update is the
// driver: it compares versions, picks the asset, downloads it through the services, passes the
// gate, writes the note and then asks handover_step for the command that fits this kind of copy.
// Failures travel back as results, and each step runs only after the one before it has succeeded,
// except that a note that can't be written is merely logged. The remaining functions are building
// blocks with no shared state.
constexpr std::string_view kLauncherId = "marovela-launcher";

// A program path that is empty or a bare file name has an empty parent path. That is refused here,
// because the Portable and Setup steps need a real folder to name.
std::expected<fs::path, std::string> program_folder(const LauncherInstallKind& kind) {
    fs::path folder = kind.program.parent_path();
    if (folder.empty())
        return std::unexpected("the launcher isn't in a folder");
    return folder;
}

// The step the script runs for this kind of copy.
std::expected<std::string, std::string> handover_step(const LauncherInstallKind& kind, const fs::path& download,
                                                      const DataDirs& dirs, const SelfUpdateServices& services) {
    using Kind = LauncherInstallKind::Kind;
    switch (kind.kind) {
    case Kind::Msi: {
        // A test can put in its own resolver; otherwise the real one is used. The step needs an
        // absolute path because a relative one depends on the working directory of the process
        // that reads it.
        auto resolve = services.absolute_package_path ? services.absolute_package_path : absolute_installer_path;
        auto package = resolve(download);
        if (!package)
            return std::unexpected(package.error());
        return msi_step(*package);
    }
    case Kind::Portable: {
        auto folder = program_folder(kind);
        if (!folder)
            return std::unexpected(folder.error());
        return portable_zip_step(dirs.cache / "launcher-update", download, *folder);
    }
    case Kind::Setup: {
        auto folder = program_folder(kind);
        if (!folder)
            return std::unexpected(folder.error());
        return setup_step(download, *folder);
    }
    // These kinds are listed instead of using a default label, so a compiler that checks switches
    // over enums can point here when a new kind is added. They have no step and end in the refusal
    // below.
    case Kind::AppBundle:
    case Kind::AppImage:
    case Kind::Package:
    case Kind::Flatpak: break;
    }
    return std::unexpected(std::string(kCantSelfUpdate));
}

}  // namespace

fs::path downloads_folder(const DataDirs& dirs) { return dirs.cache / "downloads"; }

JobResult<fs::path> download_launcher_asset(const HttpClients& clients, const DataDirs& dirs,
                                            const ReleaseAsset& asset, const JobControl& control,
                                            const ProgressSink& progress, const platform::Clock& clock) {
    fs::path target = downloads_folder(dirs) / asset.name;
    // Translates the download's progress into the job's. Whatever phase isn't Downloading is shown
    // as reconnecting, with the same byte counts.
    auto report = [&progress](const DownloadProgress& value) {
        progress(value.phase == DownloadProgress::Phase::Downloading
                     ? JobProgress::downloading(value.done, value.total)
                     : JobProgress::reconnecting(value.done, value.total));
    };
    // The size and the SHA-256 hash come from the release's asset, so the file is checked against
    // what the release states.
    auto done = download_verified(clients, asset.download_url, target, asset.size_bytes, asset.sha256, control,
                                  report, clock);
    if (!done)
        return std::unexpected(done.error());
    progress(JobProgress::of(JobProgress::Phase::Verifying));
    return target;
}

// The overload with an error code keeps a file system error from being thrown, so it reaches the
// caller as text. The package need not exist for this.
std::expected<fs::path, std::string> absolute_installer_path(const fs::path& package) {
    std::error_code error;
    fs::path absolute = fs::absolute(package, error);
    if (error)
        return std::unexpected("couldn't resolve the Windows Installer package " + platform::path_display(package) +
                               " (" + platform::error_code_text(error) + ")");
    return absolute;
}

std::string busy_apps_message(std::vector<std::string> names) {
    // Sorting comes first because std::unique drops only neighbouring duplicates. Beta, Alpha,
    // Beta becomes "Alpha, Beta".
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string list;
    for (const auto& name : names)
        list += (list.empty() ? "" : ", ") + name;
    // Counted after the duplicates are gone, so two jobs of one app still read "was" and "it".
    const bool one = names.size() == 1;
    const std::string them = one ? "it" : "them";
    return "Marovela Launcher didn't restart to update: " + list + (one ? " was" : " were") +
           " still installing. Answer or close any password prompt, let " + them + " finish or cancel " + them +
           ", then press Update and restart again.";
}

JobResult<void> run_self_update(const LauncherInstallKind& kind, const Release& release, Platform platform,
                                const DataDirs& dirs, const JobControl& control, const ProgressSink& progress,
                                const SelfUpdateServices& services) {
    const Version own = running_launcher_version();
    // An equal version is refused too: with 0.7.5 running, a 0.7.5 release ends the job before
    // anything is downloaded.
    if (!version_newer_than(release.version, own))
        return job_failure("Marovela Launcher " + to_string(release.version) +
                           " is not newer than currently running version " + to_string(own));

    const std::array wanted{wanted_asset_kind(kind)};
    const std::array stems{std::string(kLauncherId)};
    auto asset = match_release_asset(release, stems, platform.os, platform.arch, wanted);
    // An asset of another kind counts as none, since the hand-over step is chosen by the kind of
    // copy and would be given the wrong sort of file.
    if (!asset || asset->kind != wanted[0])
        return job_failure("Marovela Launcher " + to_string(release.version) + " has no " +
                           std::string(install_kind_label(kind)) + " for " +
                           platform_display_name(platform.os, platform.arch));

    // Unlike the resolver and the hand-over, the download and the gate have no fallback and must
    // be set. Errors of both are returned unchanged, so that a pause or cancel isn't turned into a
    // failure.
    auto download = services.download(asset->asset, control, progress);
    if (!download)
        return std::unexpected(download.error());

    // Checked before the gate and the note, so a bad archive neither waits for other jobs nor
    // counts as an attempt.
    if (kind.kind == LauncherInstallKind::Kind::Portable) {
        auto checked = check_launcher_archive(*download, platform::path_display(kind.program.filename()),
                                              services.zip_entry_rule);
        if (!checked)
            return job_failure(checked.error());
    }

    if (auto passed = services.gate(); !passed)
        return std::unexpected(passed.error());

    progress(JobProgress::of(JobProgress::Phase::Installing));
    // The note only affects whether this release is offered again, so failing to write it doesn't
    // stop the update. It is written before the hand-over, so an attempt that fails from here on
    // is still remembered.
    if (auto noted = record_self_update(dirs, release.tag, services.clock->unix_seconds()); !noted)
        platform::log(platform::LogLevel::Warn, kSelfUpdateLogTarget, "couldn't record the self-update: " + noted.error());

    auto step = handover_step(kind, *download, dirs, services);
    if (!step)
        return job_failure(step.error());
    // Zero stands for "not set" and selects the running process.
    const std::uint32_t process_id = services.process_id ? services.process_id : platform::current_process_id();
    if (services.hand_over)
        return as_job_result(services.hand_over(process_id, *step, kind.program));
    return as_job_result(spawn_update_handover(process_id, *step, kind.program));
}

}  // namespace marovela
