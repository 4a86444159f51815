// The step of an install or update job that puts one release of an app on the
// computer: which folder it goes to, whether a first install would overwrite
// something, the running check and the downgrade refusal, the verified download,
// and the engine of the package's kind. Runs on the job's worker thread, takes no
// lock and writes no record itself: the job stores the record it returns.
#pragma once

#include "native/backend/install_engines.hpp"
#include "native/backend/install_recorder.hpp"
#include "native/core/install_locations.hpp"
#include "native/install/install_asset_choice.hpp"
#include "native/install/install_origin.hpp"
#include "native/install/release_asset_download.hpp"
#include "native/model/release.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

inline constexpr std::string_view kInstallLogTarget = "marovela_launcher_native::install";
inline constexpr std::string_view kNoCustomFolders = "custom install folders aren't supported on this system";
inline constexpr std::string_view kNoHomeFolder = "no home folder";
inline constexpr std::string_view kInvalidFolderCharacters = "the path contains invalid characters";
inline constexpr std::string_view kFolderNotAbsolute = "choose an absolute path";
inline constexpr std::string_view kFolderUnavailable =
    "the folder is unavailable. Create it or reconnect its drive first";

// "Installer (.msi)", "Portable (.zip)", ...
std::string_view package_kind_label(PackageKind kind);

// The release's version as messages show it.
std::string release_version_text(const Release& release);

// No folder (the engine's default), a folder, or the sentence that fails the job.
using FolderDecision = std::expected<std::optional<std::filesystem::path>, std::string>;

// The custom folder the install of this kind uses: none for an update of a
// portable install or of a found copy (a Windows Installer package goes beside the
// found copy), else the app's own folder or the common root, checked in order
// ("~" expansion, characters, absolute, an existing folder, then for Msi the app's
// name appended and for the other kinds an exclusive write-probe file).
FolderDecision check_install_folder(const CatalogueEntry& entry, PackageKind kind,
                                    const std::optional<DetectedInstall>& detected, const std::optional<Record>& record,
                                    const InstallLocations& locations, const InstallEngines& engines);

// What a first install would overwrite: the path of the app's install that already
// exists there (anything, a dangling link included), or none.
std::expected<std::optional<std::filesystem::path>, std::string> install_destination(
    const CatalogueEntry& entry, PackageKind kind, const std::optional<DetectedInstall>& detected,
    const std::optional<Record>& record, const InstallLocations& locations, const DataDirs& dirs,
    const InstallEngines& engines);

// Folder check, running check, downgrade refusal, download, engine. The record to
// keep, none to keep no record (Windows Installer), or the failure: a sentence, the
// download's pause or cancel, or an install cancelled by the package's engine.
JobResult<std::optional<Record>> install_release(
    const CatalogueEntry& entry, const Release& release, const ChosenAsset& asset,
    const std::optional<DetectedInstall>& detected, const std::optional<Record>& record,
    const InstallJobContext& context, const InstallRecorder& recorder, const InstallEngines& engines);

}  // namespace marovela
