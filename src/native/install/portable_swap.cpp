// Backup, placement and roll-back of a portable install's files.
#include "native/install/portable_swap.hpp"

#include "native/install/install_path_safety.hpp"
#include "platform/file_entries.hpp"
#include "platform/file_stream.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <array>
#include <span>

namespace marovela {
namespace {

// Moves files between the three folders of a swap and notes each finished step, so that a failure
// can be undone. swap_with_backup runs back_up over the owned paths, then place over the extracted
// ones, then the commit. That order matters: place creates a file only where none exists, so
// back_up must have freed the name first. The two lists in SwapProgress tell roll_back_swap which
// files to delete and which to copy back.
std::expected<void, std::string> create_parents(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return std::unexpected(platform::error_code_text(error));
    return {};
}

std::expected<void, std::string> back_up(const std::filesystem::path& relative, const SwapFolders& folders) {
    const std::filesystem::path current = join_relative(folders.destination, relative);
    const std::filesystem::path copy = join_relative(folders.backup, relative);
    if (!copy.has_parent_path())
        return std::unexpected("no backup folder");
    if (auto made = create_parents(copy); !made)
        return made;
    if (auto copied = platform::copy_file(current, copy, platform::CopyMode::CreateNew); !copied)
        return copied;
    // The original goes only after its copy is complete, so a failed copy leaves the installed
    // file where it was.
    if (auto removed = platform::remove_file(current); !removed)
        return std::unexpected(removed.error().text);
    return {};
}

std::expected<void, std::string> copy_stream(platform::InputFile& from, platform::OutputFile& to) {
    std::array<std::byte, 64 * 1024> buffer;
    for (;;) {
        const auto got = from.read(buffer);
        if (!got)
            return std::unexpected(got.error());
        // A read of zero bytes is the end of the file, so an empty source gives an empty target.
        if (*got == 0)
            return {};
        // Only the bytes just read are written: with full reads, a file of 150,000 bytes goes out
        // as 65,536, 65,536 and 18,928.
        if (auto wrote = to.write(std::span<const std::byte>(buffer.data(), *got)); !wrote)
            return wrote;
    }
}

std::expected<void, std::string> place(const std::filesystem::path& relative, const SwapFolders& folders,
                                       RelativePaths& placed) {
    const std::filesystem::path target = join_relative(folders.destination, relative);
    if (!target.has_parent_path())
        return std::unexpected("no destination folder");
    if (auto made = create_parents(target); !made)
        return made;
    // The source is opened before the target is created, so a missing source leaves no empty file
    // behind.
    auto source = platform::InputFile::open(join_relative(folders.unpacked, relative));
    if (!source)
        return std::unexpected(source.error());
    auto output = platform::OutputFile::open(target, platform::OutputFile::Mode::CreateNew);
    if (!output)
        return std::unexpected(output.error());
    // Listed only once the open has succeeded: a file that was already there makes CreateNew fail,
    // and the roll-back must not delete it.
    placed.push_back(relative);
    return copy_stream(*source, *output);
}

}  // namespace

std::expected<void, std::string> swap_with_backup(const RelativePaths& owned, const RelativePaths& extracted,
                                                  const SwapFolders& folders, const CommitStep& commit,
                                                  const Record& record, SwapProgress& progress) {
    for (const std::filesystem::path& relative : owned) {
        // A path listed twice is skipped the second time, because back_up has removed the file by
        // then.
        if (!platform::read_target_attributes(join_relative(folders.destination, relative)))
            continue;
        if (auto moved = back_up(relative, folders); !moved)
            return moved;
        progress.backed_up.push_back(relative);
    }
    for (const std::filesystem::path& relative : extracted)
        if (auto placed = place(relative, folders, progress.placed); !placed)
            return placed;
    return commit ? commit(record) : std::expected<void, std::string>{};
}

std::string roll_back_swap(const std::string& failure, const SwapFolders& folders, const SwapProgress& progress,
                           const std::filesystem::path& work_folder, bool& keep_work_folder) {
    // Placed files go first, since a new file can sit under the same name as a backed-up one.
    for (const std::filesystem::path& relative : progress.placed)
        (void)platform::remove_file(join_relative(folders.destination, relative));
    for (const std::filesystem::path& relative : progress.backed_up) {
        auto restored = platform::copy_file(join_relative(folders.backup, relative),
                                            join_relative(folders.destination, relative), platform::CopyMode::Replace);
        if (!restored) {
            // Stopping here leaves this file and the ones after it unrestored, so the backup may
            // hold their only copy and the caller must keep the folder.
            keep_work_folder = true;
            return failure + "; could not restore the previous version (" + restored.error() +
                   "). Recovery files: " + platform::path_display(work_folder);
        }
    }
    return failure;
}

}  // namespace marovela
