// Backup, placement and roll-back of VST3 bundles.
#include "native/install/vst3_bundle_copy.hpp"

#include "platform/file_entries.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <system_error>

namespace marovela {
namespace {

// Copies bundle folders file by file and keeps enough record of each step to undo a replacement.
// BundleSwap is used in a fixed order: move_aside for each previous bundle, then place, and
// roll_back once if either fails. m_moved lists the bundles whose delete was tried, and m_placing
// tells whether the target may hold new files. From these roll_back picks a full copy back for a
// bundle that was wholly deleted and a merge for one whose delete stopped part-way.
std::string with_error(std::string_view what, const std::filesystem::path& path, std::string_view error) {
    return std::string(what) + " " + platform::path_display(path) + " (" + std::string(error) + ")";
}

// The entries of a folder in listing order, or the error's text.
std::expected<std::vector<std::filesystem::path>, std::string> list_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    std::vector<std::filesystem::path> paths;
    // A failed open or increment ends the loop, and the check after it turns that into an error,
    // so a cut-short listing is never returned as complete.
    for (auto it = entries; !error && it != std::filesystem::directory_iterator(); it.increment(error))
        paths.push_back(it->path());
    if (error)
        return std::unexpected(platform::error_code_text(error));
    return paths;
}

// Copies what is missing at `destination` from the backup copy of a bundle whose
// delete stopped part-way; what is still there is the user's own file and stays.
std::expected<void, std::string> merge_back(const std::filesystem::path& copy,
                                            const std::filesystem::path& destination) {
    // Nothing at the destination means this whole subtree was deleted, so it is copied back in
    // full.
    const auto at_destination = platform::read_entry_attributes(destination);
    if (!at_destination)
        return check_vst3_archive_links(copy, destination);
    // A file or link now stands where the backup has a folder. It is left as it is and counts as
    // success.
    if (!at_destination->is_directory() || at_destination->is_reparse_point())
        return {};
    const auto entries = list_folder(copy);
    if (!entries)
        return std::unexpected(entries.error());
    for (const std::filesystem::path& entry : *entries) {
        const std::filesystem::path child = destination / entry.filename();
        const auto attributes = platform::read_entry_attributes(entry);
        if (!attributes)
            return std::unexpected(attributes.error().text);
        // Folders are entered even when they still exist, since the delete may have taken only
        // some of their files.
        if (attributes->is_directory()) {
            if (auto merged = merge_back(entry, child); !merged)
                return merged;
            continue;
        }
        // If a.dll survived and b.dll was deleted, only b.dll is written.
        if (platform::read_entry_attributes(child))
            continue;
        if (auto copied = platform::copy_file(entry, child, platform::CopyMode::CreateNew); !copied)
            return std::unexpected(with_error("couldn't write", child, copied.error()));
    }
    return {};
}

}  // namespace

std::expected<void, std::string> check_vst3_archive_links(const std::filesystem::path& source,
                                                          const std::filesystem::path& destination) {
    std::error_code error;
    // create_directory answers false without an error when the folder is already there. That case
    // is reported as file_exists, so a copy never mixes with older content.
    if (!std::filesystem::create_directory(destination, error))
        return std::unexpected(with_error(
            "couldn't create", destination,
            platform::error_code_text(error ? error : std::make_error_code(std::errc::file_exists))));
    const auto entries = list_folder(source);
    if (!entries)
        return std::unexpected(entries.error());
    for (const std::filesystem::path& entry : *entries) {
        const std::filesystem::path child = destination / entry.filename();
        const auto attributes = platform::read_entry_attributes(entry);
        if (!attributes)
            return std::unexpected(attributes.error().text);
        // This must come before the folder test: a junction also carries the directory attribute
        // and would otherwise be entered and copied through.
        if (attributes->is_name_surrogate())
            return std::unexpected(std::string(kPluginArchiveContainsLink));
        if (attributes->is_directory()) {
            if (auto copied = check_vst3_archive_links(entry, child); !copied)
                return copied;
            continue;
        }
        // A failure returns at once and leaves the files copied so far; move_aside and roll_back
        // remove such a partial tree.
        if (auto copied = platform::copy_file(entry, child, platform::CopyMode::CreateNew); !copied)
            return std::unexpected(with_error("couldn't write", child, copied.error()));
    }
    return {};
}

std::expected<void, std::string> BundleSwap::move_aside(const std::filesystem::path& path) {
    const auto attributes = platform::read_entry_attributes(path);
    if (!attributes)
        return {};
    // A link standing in the bundle's place would be copied through and then
    // replaced by a plain folder on a roll-back.
    if (attributes->is_name_surrogate())
        return std::unexpected(std::string(kPluginArchiveContainsLink));
    // The number is the count of bundles already listed, so the first one present goes to "0" and
    // the next to "1". A missing bundle uses no number.
    const std::filesystem::path copy = m_backup / std::to_string(m_moved.size());
    if (auto copied = check_vst3_archive_links(path, copy); !copied) {
        // The bundle is untouched; its incomplete copy is of no use.
        (void)platform::remove_tree(copy);
        return copied;
    }
    // The delete starts only after the copy has succeeded in full, so every file it removes also
    // exists in the backup.
    if (auto removed = m_remove_tree(path); !removed) {
        // The bundle is listed although the step failed, because roll_back has to put back the
        // files that are already gone.
        m_moved.push_back({path, copy, /*partly_removed=*/true});
        return std::unexpected("couldn't replace " + platform::path_display(path) + " (" + removed.error() +
                               "). Is a DAW using it?");
    }
    m_moved.push_back({path, copy, /*partly_removed=*/false});
    return {};
}

std::expected<void, std::string> BundleSwap::place(const std::filesystem::path& source,
                                                   const std::filesystem::path& target) {
    // Set before the copy starts, so that a copy failing half-way is also removed by roll_back.
    m_placing = true;
    return check_vst3_archive_links(source, target);
}

std::string BundleSwap::roll_back(const std::string& failure, const std::filesystem::path& target,
                                  const std::filesystem::path& work, bool& keep_work) {
    // Before the copy of the new bundle began, whatever stands at the target is a
    // previous bundle that wasn't moved aside: it stays.
    if (m_placing)
        (void)platform::remove_tree(target);
    // If removing the target failed above, a full copy back to the same path fails too, as its
    // folder still exists, and the recovery message is given. The loop stops at the first failure;
    // bundles later in the list then remain only in the backup, which keep_work preserves.
    for (const Moved& moved : m_moved) {
        auto restored = moved.partly_removed ? merge_back(moved.copy, moved.former)
                                             : check_vst3_archive_links(moved.copy, moved.former);
        // Kept even when the merge succeeds, since files found at the destination were not
        // compared with their backup copies.
        if (moved.partly_removed)
            keep_work = true;
        if (!restored) {
            keep_work = true;
            return failure + "; could not restore the previous version (" + restored.error() +
                   "). Recovery files: " + platform::path_display(work);
        }
    }
    return failure;
}

}  // namespace marovela
