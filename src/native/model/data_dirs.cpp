// The launcher's data folder and cache folder.
#include "native/model/data_dirs.hpp"

#include "platform/folders.hpp"

namespace marovela {

// Picks the pair of folders for the launcher's records and cache, preferring a portable folder
// beside the program to the per-user one. data_dirs asks portable_root, which hands the program's
// path to portable_root_beside, and goes on to local application data when no root comes back.
// temporary_data_dirs is a separate route that a caller takes itself. The joining functions at the
// end work on whichever pair they are given.
std::optional<std::filesystem::path> portable_root_beside(const std::optional<std::filesystem::path>& program) {
    if (!program)
        return std::nullopt;
    const std::filesystem::path folder = program->parent_path();
    // A bare file name has an empty parent, and joining that with "portable.txt" would look in the
    // current directory instead.
    if (folder.empty())
        return std::nullopt;
    std::error_code error;
    // The error-code overload does not throw on a file system error, so a marker that can't be
    // examined counts as absent.
    if (!std::filesystem::is_regular_file(folder / "portable.txt", error) || error)
        return std::nullopt;
    return folder / "MarovelaLauncherData";
}

std::optional<std::filesystem::path> portable_root() {
    std::expected<std::filesystem::path, std::string> program = platform::program_path();
    if (!program)
        return std::nullopt;
    return portable_root_beside(*program);
}

std::expected<DataDirs, std::string> data_dirs() {
    if (std::optional<std::filesystem::path> root = portable_root())
        return data_dirs_under(*root);
    std::expected<std::filesystem::path, std::string> data = platform::local_app_data_folder();
    if (!data)
        return std::unexpected("no per-user data folder on this system");
    std::expected<std::filesystem::path, std::string> cache = platform::local_app_data_folder();
    if (!cache)
        return std::unexpected("no per-user cache folder on this system");
    // Both paths are the same folder, so file names chosen for data and for cache must not
    // collide.
    return DataDirs{*data / "Marovela Launcher", *cache / "Marovela Launcher"};
}

DataDirs data_dirs_under(const std::filesystem::path& root) {
    return DataDirs{root / "data", root / "cache"};
}

std::expected<DataDirs, std::string> temporary_data_dirs() {
    const std::filesystem::path root = platform::temporary_folder() / "marovela-launcher";
    std::expected<void, std::string> made = platform::make_private_folder(root);
    if (!made)
        return std::unexpected(made.error());
    return data_dirs_under(root);
}

std::filesystem::path logs_dir(const DataDirs& dirs) {
    return dirs.data / "logs";
}

std::filesystem::path account_file_path(const DataDirs& dirs) {
    return dirs.data / "account.json";
}

std::filesystem::path feed_throttle_path(const DataDirs& dirs) {
    return dirs.cache / "feed-throttle.json";
}

}  // namespace marovela
