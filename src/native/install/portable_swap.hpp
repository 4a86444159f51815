// The step of a portable install that changes the install folder: the files it
// replaces move into the work folder's backup, the new files are copied in, and
// the commit step decides; a failure is undone by roll_back_swap.
#pragma once

#include "native/install/portable_version_check.hpp"
#include "native/model/installed.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace marovela {

using RelativePaths = std::vector<std::filesystem::path>;

struct SwapFolders {
    std::filesystem::path destination;  // the install folder
    std::filesystem::path backup;       // the work folder's "backup"
    std::filesystem::path unpacked;     // the work folder's "unpacked"
};

// What the swap did so far, so that a roll-back can undo it.
struct SwapProgress {
    RelativePaths backed_up;  // in the order they were moved to the backup
    RelativePaths placed;     // created in the destination, in order
};

// Moves each owned file that exists into the backup, creates each extracted file
// anew in the destination (listed in `progress.placed` before its first byte is
// written), then calls `commit` with `record`. Any failure is answered at once.
std::expected<void, std::string> swap_with_backup(const RelativePaths& owned, const RelativePaths& extracted,
                                                  const SwapFolders& folders, const CommitStep& commit,
                                                  const Record& record, SwapProgress& progress);

// Undoes a failed swap: deletes the placed files (ignoring failures), then copies
// the backed-up files back in order. Answers `failure` when everything is back,
// else "{failure}; could not restore the previous version ({error}). Recovery
// files: {work folder}" and sets `keep_work_folder`.
std::string roll_back_swap(const std::string& failure, const SwapFolders& folders, const SwapProgress& progress,
                           const std::filesystem::path& work_folder, bool& keep_work_folder);

}  // namespace marovela
