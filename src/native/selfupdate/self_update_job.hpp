// The launcher's self-update job: check that the release is newer, choose the
// asset this copy wants, download it, wait until no other app job runs, note the
// attempt, and start the hand-over script that replaces the program after it has
// quit. Every step and every service it calls is named, so that tests drive each
// outcome.
//
// run_self_update runs on the self-update worker thread and holds no lock; the
// gate takes the backend's locks itself.
#pragma once

#include "native/core/job_progress.hpp"
#include "native/core/job_control.hpp"
#include "native/core/job_outcome.hpp"
#include "native/model/data_dirs.hpp"
#include "native/model/platform.hpp"
#include "native/model/release.hpp"
#include "native/net/http_clients.hpp"
#include "native/selfupdate/launcher_archive_check.hpp"
#include "native/selfupdate/launcher_install_kind.hpp"
#include "platform/clock.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace marovela {

inline constexpr std::string_view kSelfUpdateLogTarget = "marovela_launcher_native::self_update";
inline constexpr std::string_view kCantSelfUpdate =
    "this copy of Marovela Launcher can't update itself; download the new version instead";

using AssetDownload =
    std::function<JobResult<std::filesystem::path>(const ReleaseAsset&, const JobControl&, const ProgressSink&)>;
using SelfUpdateGate = std::function<JobResult<void>()>;
using PackagePathResolver =
    std::function<std::expected<std::filesystem::path, std::string>(const std::filesystem::path&)>;
using HandOver = std::function<std::expected<void, std::string>(std::uint32_t process_id, std::string_view step,
                                                                const std::filesystem::path& program)>;

struct SelfUpdateServices {
    AssetDownload download;
    SelfUpdateGate gate;
    ZipEntryRule zip_entry_rule;  // the portable-ZIP rules for one entry name
    PackagePathResolver absolute_package_path = nullptr;  // none: absolute_installer_path
    HandOver hand_over = nullptr;                         // none: spawn_update_handover
    std::uint32_t process_id = 0;                         // 0: this process
    const platform::Clock* clock = &platform::system_clock();
};

// Succeeds once the hand-over script runs; the caller then quits the program. On
// failure the program runs on unchanged and the download stays for a later try;
// a pause or cancel of the download or of the gate passes through as it is.
JobResult<void> run_self_update(const LauncherInstallKind& kind, const Release& release, Platform platform,
                                const DataDirs& dirs, const JobControl& control, const ProgressSink& progress,
                                const SelfUpdateServices& services);

// The download folder of the launcher's data: "downloads" in the cache folder.
std::filesystem::path downloads_folder(const DataDirs& dirs);

// The verified, resumable download of an asset into the downloads folder; reports
// Downloading and Reconnecting, then Verifying once the file is complete.
JobResult<std::filesystem::path> download_launcher_asset(
    const HttpClients& clients, const DataDirs& dirs, const ReleaseAsset& asset, const JobControl& control,
    const ProgressSink& progress, const platform::Clock& clock = platform::system_clock());

// The package's absolute path, or "couldn't resolve the Windows Installer package
// {} ({})".
std::expected<std::filesystem::path, std::string> absolute_installer_path(const std::filesystem::path& package);

// The message when other app jobs keep the launcher from restarting: the apps'
// display names (any order, duplicates allowed).
std::string busy_apps_message(std::vector<std::string> names);

}  // namespace marovela
