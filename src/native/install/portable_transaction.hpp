// Installs or updates a portable app from its verified ZIP archive as one
// transaction: unpack into a private work folder below the cache folder, check
// what would be overwritten, move the previous version's files into a backup,
// copy the new files into place, let the commit step verify and record the
// result, and put everything back when a step fails.
//
// Runs on the app's job thread and blocks it until done. It writes only inside
// the app's install folder and its own work folder, and every path passes the
// install-path safety rules first. It sends no progress and does not look at the
// job's pause or cancel control: once started it runs to its end, so a pause or
// cancel never leaves an install half-done.
#pragma once

#include "native/install/portable_swap.hpp"
#include "native/install/portable_version_check.hpp"
#include "native/model/catalogue.hpp"
#include "native/model/data_dirs.hpp"
#include "native/model/installed.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

inline constexpr std::string_view kNoPortableExecutable =
    "The portable ZIP does not contain the expected executable at its root.";
inline constexpr std::string_view kWouldOverwriteUnrecorded = "The installation would overwrite an unrecorded file.";

struct PortableInstallRequest {
    const CatalogueEntry& entry;
    std::filesystem::path archive;                  // verified download, only read
    std::string version;                            // recorded as given
    std::optional<Record> current;                  // the app's launcher record, for an update
    DataDirs dirs;
    std::optional<std::filesystem::path> custom_folder;  // already checked by the dispatcher
    bool replacing = false;                         // the user agreed to replace what is there
    CommitStep commit;                              // stores the record; its error rolls back
};

// The new record (already stored by the commit step) or the sentence of the
// failure; after a failure the install folder holds what it held before, except
// when the sentence names recovery files.
std::expected<Record, std::string> install_portable_zip(const PortableInstallRequest& request);

// The first extracted file at the archive's root named "{id}.exe", "{former
// id}.exe", "{name}.exe" or "{former name}.exe" (ASCII case ignored).
std::optional<std::filesystem::path> find_portable_executable(const RelativePaths& extracted,
                                                              const CatalogueEntry& entry);

// `folder` joined with each relative path, in order.
std::vector<std::filesystem::path> collect_transaction_paths(const RelativePaths& relative,
                                                             const std::filesystem::path& folder);

}  // namespace marovela
