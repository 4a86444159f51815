// Finding copies of a catalogue app that were installed by other means than the
// launcher: the maker's entries in the Windows Uninstall registry (with the
// program file found through App Paths or in the folders the registry and Program
// Files name), then the app's plug-in bundle in the VST3 folders.
//
// Everything here only reads the registry and the file system, keeps no state and
// may run on any thread at the same time. A place that can't be read is skipped;
// nothing is reported or logged. Callers pass the registry (the system's, or a
// MemoryRegistry in tests) and the bundle lookup of the VST3 engine.
#pragma once

#include "native/install/install_origin.hpp"
#include "native/model/catalogue.hpp"
#include "native/model/version.hpp"
#include "platform/registry.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

// One matching subkey of the Uninstall registry.
struct UninstallEntry {
    std::string key_name;
    std::optional<std::filesystem::path> location;  // the product's program file, never a folder
    std::optional<std::string> uninstall_command;   // none for a Windows Installer product
    std::optional<Version> version;                 // from "DisplayVersion"
    friend bool operator==(const UninstallEntry&, const UninstallEntry&) = default;
};

// An installed plug-in bundle, as the VST3 engine finds it.
struct FoundBundle {
    std::filesystem::path path;
    std::optional<Version> version;
};
using BundleFinder = std::function<std::optional<FoundBundle>(const CatalogueEntry&)>;

// The VST3 engine's lookup in the system's VST3 folders (vst3_install.hpp).
std::optional<FoundBundle> find_vst3_bundle(const CatalogueEntry& entry);

// The base folders named by "ProgramW6432", "ProgramFiles" and "ProgramFiles(x86)",
// in that order; unset ones are left out, a folder named twice is kept twice.
std::vector<std::filesystem::path> program_files_folders();

// Where discovery looks.
struct DiscoverySources {
    const platform::Registry& registry;
    std::vector<std::filesystem::path> program_files = program_files_folders();
    BundleFinder find_bundle = find_vst3_bundle;  // empty: no bundle is ever found
};

// The app's entries in the Uninstall keys of HKLM (64-bit view, then 32-bit view)
// and HKCU whose publisher and display name are the maker's and the app's (byte for
// byte); one per key name, the first found. Sorted: entries without a version
// first in the order found, then from the highest version down.
std::vector<UninstallEntry> find_uninstall_entry(const CatalogueEntry& entry, const DiscoverySources& sources);

// The copy of the app found on the system: the first Uninstall entry (origin
// WindowsInstaller; its location the plug-in bundle when one is installed, else the
// entry's program file, else the app's name), else the plug-in bundle alone
// (origin Vst3Folder). None when neither is there.
std::optional<DetectedInstall> find_system_install(const CatalogueEntry& entry, const DiscoverySources& sources);

// The product version that the program file declares in its version resource,
// read as a version; none when the file is missing or declares none that reads.
std::optional<Version> read_exe_product_version(const std::filesystem::path& program);

// True when `file_name` is `name` followed by ".exe", ignoring ASCII case.
bool is_exe_named(std::string_view file_name, std::string_view name);

}  // namespace marovela
