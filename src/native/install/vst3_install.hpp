// Installs, replaces and removes an app's VST3 plug-in bundle (a folder named
// "{plug-in}.vst3") in the VST3 folders that music programs load from, and finds a
// bundle that is already installed there together with its version.
//
// An install unpacks the archive into a private work folder below the cache
// folder, copies each bundle it replaces into that work folder's backup before
// deleting it, copies the new bundle into place, and puts the previous bundles
// back when a step fails. A previous bundle is never deleted before its backup copy
// is complete, and a backup that is the only complete copy is never deleted.
//
// Everything runs on the caller's thread (the app's job thread for installs and
// removals; any thread for the lookups), keeps no state and takes no lock. The
// install sends no progress and does not look at the job's control byte.
#pragma once

#include "native/install/discovery.hpp"
#include "native/model/catalogue.hpp"
#include "native/model/data_dirs.hpp"
#include "native/model/installed.hpp"
#include "native/model/version.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

inline constexpr std::string_view kNoVst3Folder = "no VST3 folder for this user";
inline constexpr std::string_view kPluginArchiveContainsLink = "The plugin archive contains a link.";

// Largest "moduleinfo.json" that is read for a bundle's version.
inline constexpr std::uint64_t kModuleInfoLimit = 1048576;

// Deletes a folder with everything in it without following links; the install
// deletes a previous bundle through it (tests put a failing one in its place).
using TreeRemover = std::function<std::expected<void, std::string>(const std::filesystem::path&)>;

struct Vst3InstallRequest {
    const CatalogueEntry& entry;
    std::filesystem::path archive;                        // verified download, only read
    std::string version;                                  // recorded as given
    std::optional<std::filesystem::path> current_bundle;  // the app's installed bundle, when known
    DataDirs dirs;
    std::optional<std::filesystem::path> custom_folder;   // already checked by the dispatcher
    bool replacing = false;                               // the user agreed to replace what is there
    TreeRemover remove_tree = {};                         // empty: platform::remove_tree
};

// Installs the archive's one bundle and returns the new record (not stored here),
// or the sentence of the first failure. After a failure the VST3 folder holds what
// it held before, except when the sentence names recovery files.
std::expected<Record, std::string> install_vst3_zip(const Vst3InstallRequest& request);

// Deletes the app's bundle at `bundle`; anything that isn't one of the app's bundle
// folders is left alone with "{path} isn't {name}'s plugin folder, so it was left
// alone"; a failed delete gives "couldn't remove {path} ({error}). Is a DAW using it?".
std::expected<void, std::string> uninstall_vst3(const CatalogueEntry& entry, const std::filesystem::path& bundle);

// The app's bundle in the first VST3 folder that holds one under one of its bundle
// names (in the order of vst3_bundle_names), with its version. Only reads.
std::optional<FoundBundle> find_vst3_bundle(const CatalogueEntry& entry);

// "CommonProgramW6432", else "CommonProgramFiles", joined with "VST3".
std::optional<std::filesystem::path> common_vst3_folder();
// "LOCALAPPDATA" joined with "Programs\Common\VST3".
std::optional<std::filesystem::path> user_vst3_folder();
// The common folder, then the user folder, each when its variable is set.
std::vector<std::filesystem::path> vst3_folders();

// True when the path's last component is one of the app's bundle names (ASCII case
// ignored) and the entry itself, links not followed, is a plain directory.
bool is_app_vst3_bundle(const CatalogueEntry& entry, const std::filesystem::path& path);

// The "Version" string of the bundle's Contents\Resources\moduleinfo.json, read
// leniently; none when the file is missing, too large, not a JSON object or has no
// such string.
std::optional<Version> vst3_bundle_version(const std::filesystem::path& bundle);

}  // namespace marovela
