// The steps of a VST3 install that change the VST3 folders: previous bundles are
// copied into the work folder's backup and then deleted, the new bundle is copied
// into place, and a failure puts the previous bundles back. Folder trees are copied
// file by file and every link or junction met on the way is refused.
#pragma once

#include "native/install/vst3_install.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace marovela {

// Copies the folder tree at `source` into the new folder `destination` (its parent
// must exist; an existing destination fails with "couldn't create {} ({})"). A link
// or junction anywhere below gives "The plugin archive contains a link."; a file
// that can't be copied "couldn't write {} ({})".
std::expected<void, std::string> check_vst3_archive_links(const std::filesystem::path& source,
                                                          const std::filesystem::path& destination);

class BundleSwap {
public:
    BundleSwap(std::filesystem::path backup, TreeRemover remove_tree)
        : m_backup(std::move(backup)), m_remove_tree(std::move(remove_tree)) {}

    const std::filesystem::path& backup() const { return m_backup; }

    // Copies the bundle at `path` into the backup as "0", "1", ... and deletes it;
    // nothing there is success. A failed delete leaves the bundle listed as partly
    // removed, its backup copy being the only complete one.
    std::expected<void, std::string> move_aside(const std::filesystem::path& path);

    // Copies the new bundle into place.
    std::expected<void, std::string> place(const std::filesystem::path& source, const std::filesystem::path& target);

    // Undoes what happened after `failure`: removes the new bundle when its copy had
    // begun, then restores each previous bundle in order. Answers `failure` when all is
    // back, else "{failure}; could not restore the previous version ({error}). Recovery
    // files: {work}". Keeps the work folder when a restore failed or a bundle had
    // been partly removed.
    std::string roll_back(const std::string& failure, const std::filesystem::path& target,
                          const std::filesystem::path& work, bool& keep_work);

private:
    struct Moved {
        std::filesystem::path former;
        std::filesystem::path copy;
        bool partly_removed = false;
    };
    std::filesystem::path m_backup;
    TreeRemover m_remove_tree;
    std::vector<Moved> m_moved;
    bool m_placing = false;
};

}  // namespace marovela
