// Finding the data and cache folders, portable mode, and the names inside them.
#include "native/model/data_dirs.hpp"

#include "platform/folders.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using testing::ScratchFolder;

// Follows the launcher's folders from the portable marker to the per-user location and the
// temporary fallback. portable_root_beside decides whether a portable root exists, and
// data_dirs_under splits such a root into data and cache. The first test also shows that an empty
// marker is enough and that the program file needn't exist, since only its folder is looked at.
TEST(DataDirs, PortableTxtBesideTheProgramMakesItPortable) {
    ScratchFolder scratch;
    testing::write_test_file(scratch / "portable.txt", "");
    const auto program = scratch / "marovela-launcher.exe";
    EXPECT_EQ(portable_root_beside(program), scratch / "MarovelaLauncherData");
    const DataDirs dirs = data_dirs_under(*portable_root_beside(program));
    EXPECT_EQ(dirs.data, scratch / "MarovelaLauncherData" / "data");
    EXPECT_EQ(dirs.cache, scratch / "MarovelaLauncherData" / "cache");
    EXPECT_FALSE(std::filesystem::exists(scratch / "MarovelaLauncherData")) << "finding the folders creates nothing";
}

// A folder with the marker's name doesn't count. Neither does an unknown program path, or a bare
// file name, which has no parent folder to search.
TEST(DataDirs, OnlyARegularFileCalledPortableTxtCounts) {
    ScratchFolder scratch;
    std::filesystem::create_directories(scratch / "portable.txt");
    EXPECT_EQ(portable_root_beside(scratch / "launcher.exe"), std::nullopt);
    EXPECT_EQ(portable_root_beside(std::nullopt), std::nullopt);
    EXPECT_EQ(portable_root_beside(std::filesystem::path("launcher.exe")), std::nullopt);
}

// Outside portable mode there is no data and cache split: both are the one folder, so file names
// must not clash between them.
TEST(DataDirs, PerUserDataAndCacheAreTheSameFolderInLocalAppData) {
    // The test program has no portable.txt beside it.
    const auto dirs = data_dirs();
    ASSERT_TRUE(dirs) << dirs.error();
    EXPECT_EQ(dirs->data, dirs->cache);
    EXPECT_EQ(dirs->data, platform::local_app_data_folder().value() / "Marovela Launcher");
}

// Gives data and cache different folders to show which one each file belongs to; with the per-user
// layout a mix-up wouldn't show.
TEST(DataDirs, NamedFilesAndFoldersJoinTheirFolder) {
    const DataDirs dirs{"/d", "/c"};
    EXPECT_EQ(logs_dir(dirs), std::filesystem::path("/d") / "logs");
    EXPECT_EQ(account_file_path(dirs), std::filesystem::path("/d") / "account.json");
    EXPECT_EQ(feed_throttle_path(dirs), std::filesystem::path("/c") / "feed-throttle.json");
}

TEST(DataDirs, TheTemporaryFallbackIsAPrivateFolderWithDataAndCache) {
    const auto dirs = temporary_data_dirs();
    ASSERT_TRUE(dirs) << dirs.error();
    const auto root = platform::temporary_folder() / "marovela-launcher";
    EXPECT_EQ(*dirs, data_dirs_under(root));
    // Unlike the portable lookup, this call creates its root folder.
    EXPECT_TRUE(std::filesystem::is_directory(root));
}

}  // namespace
}  // namespace marovela
