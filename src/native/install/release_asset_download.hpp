// Turns the asset chosen for an install into a verified package in the downloads
// folder, reporting progress in the job's terms, and gives the Windows Installer
// the package's full path. Runs on the job's worker thread and holds no lock.
#pragma once

#include "native/core/job_progress.hpp"
#include "native/core/install_locations.hpp"
#include "native/core/job_control.hpp"
#include "native/core/job_outcome.hpp"
#include "native/install/install_asset_choice.hpp"
#include "native/model/data_dirs.hpp"
#include "native/net/http_clients.hpp"
#include "platform/clock.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

// What an app job lends the install code for one job; every field is borrowed.
struct InstallJobContext {
    const std::optional<HttpClients>& http_clients;  // present whenever a download is asked for
    const DataDirs& data_folder;
    const JobControl& control;
    const ProgressSink& progress;
    const InstallLocations& install_locations;
    bool replacing = false;  // an install that replaces what is there
    const platform::Clock& clock = platform::system_clock();  // the download's retry waits
    // Asked once the package is ready, before the engine touches the disk: false
    // when the program is quitting, and the install then stops as paused,
    // keeping the package for the next start. Empty: always go on.
    std::function<bool()> begin_placing = {};
};

inline constexpr std::string_view kUnexpectedAssetName = "the release has an unexpected file name";

// The verified package's path. Refuses an unsafe file name and an asset without a
// digest or a size before anything is downloaded; a complete matching file already
// there is used without a request. A pause, a cancel and every other download
// error pass through unchanged; a partial file stays for the next attempt.
JobResult<std::filesystem::path> download_release_asset(const ChosenAsset& asset, const InstallJobContext& context);

// The package's canonical absolute path, without the extended-length prefix when
// the plain form names the same file; or "couldn't resolve the Windows Installer
// package {} ({})".
std::expected<std::filesystem::path, std::string> absolute_package_path(const std::filesystem::path& path);

// The plain form of a canonical path text: "\\?\C:\..." as "C:\..." and
// "\\?\UNC\server\share\..." as "\\server\share\...", when that form is shorter than
// 260 characters and no component is a device name or ends in '.' or a blank;
// otherwise the text unchanged.
std::string without_extended_prefix(const std::string& text);

}  // namespace marovela
