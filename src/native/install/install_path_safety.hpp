// The rules that guard every path the install engines create, replace or delete:
// a chosen install folder must be absolute and anchored in an existing directory;
// a path about to be written must lie inside its folder and cross no link,
// junction or non-directory; a portable install is replaced or removed only
// through a record that passes the ownership check. The rules keep no state, read
// the file system at the moment of the call and run on the job's worker thread.
#pragma once

#include "native/model/catalogue.hpp"
#include "native/model/installed.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

inline constexpr std::string_view kNotAbsoluteFolder =
    "Choose an absolute installation folder without parent-directory components.";
inline constexpr std::string_view kNoExistingAncestor = "The installation folder has no existing ancestor.";
inline constexpr std::string_view kNonDirectoryComponent =
    "The installation folder contains a non-directory component.";
inline constexpr std::string_view kDanglingLink = "The installation folder contains a dangling link.";
inline constexpr std::string_view kPathOutsideFolder = "An installation path points outside its folder.";
inline constexpr std::string_view kLinkOrNonDirectory =
    "The installation folder contains a link or a non-directory component.";
inline constexpr std::string_view kNoParentFolder = "The portable installation has no parent folder.";
inline constexpr std::string_view kNoOwnershipRecord =
    "The launcher has no valid ownership record for this portable folder.";
inline constexpr std::string_view kChangedAlias =
    "The recorded portable folder resolves through a changed alias. Reinstall it to choose a safe location.";
inline constexpr std::string_view kRecordOutsideFolder = "An installation record points outside its folder.";
inline constexpr std::string_view kRecordUnsafePath = "The installation record contains an unsafe path.";
inline constexpr std::string_view kRecordedFileNoParent = "A recorded file has no parent folder.";
inline constexpr std::string_view kRecordedFileReplaced = "A recorded file was replaced by a link or directory.";

// An existing portable install that passed the ownership check.
struct VerifiedPortableInstall {
    std::filesystem::path folder;               // the record's folder, as recorded
    std::vector<std::filesystem::path> files;   // relative to the folder, in record order
};

// Checks a folder an install is about to use or create: absolute, without "..",
// and below an existing directory reached without a dangling link.
std::expected<void, std::string> verify_install_folder(const std::filesystem::path& folder);

// The resolved form of the nearest existing ancestor of `path` (the path itself
// included), with the part that does not exist yet appended unchanged.
std::expected<std::filesystem::path, std::string> resolve_existing_ancestor(const std::filesystem::path& path);

// `path` must pass verify_install_folder, lie inside `folder` (component by
// component) and reach it only through plain directories.
std::expected<void, std::string> ensure_inside_folder(const std::filesystem::path& folder,
                                                      const std::filesystem::path& path);

// True when both paths compare equal ignoring the verbatim prefix, trailing
// separators and letter case (Unicode lower case).
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// Checks that the launcher owns the portable install `record` describes and that
// the record can be trusted, before the install is replaced or removed.
std::expected<VerifiedPortableInstall, std::string> verify_portable_ownership(const CatalogueEntry& entry,
                                                                              const Record& record);

// Removes a portable install through its record: exactly the recorded files, then
// the folders that became empty. Files the record does not list stay, and so does
// every folder that still holds one.
std::expected<void, std::string> remove_portable_install(const CatalogueEntry& entry, const Record& record);

// "couldn't use install folder {folder}: {error}".
std::string install_folder_error(const std::filesystem::path& folder, std::string_view error);

// `relative` joined to `folder` component by component; for relative paths made
// by the install engines, which never hold a root or "..".
std::filesystem::path join_relative(const std::filesystem::path& folder, const std::filesystem::path& relative);

}  // namespace marovela
