// Hashing, naming, measuring and pruning the files of the downloads folder.
#include "native/net/download_files.hpp"

#include "native/net/log_targets.hpp"
#include "platform/log.hpp"
#include "support/log_capture.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace marovela {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(DownloadFiles, HashesFilesAndComparesDigestsIgnoringCase) {
    testing::ScratchFolder folder;
    const auto file = folder.path() / "abc.bin";
    testing::write_test_file(file, "abc");
    EXPECT_EQ(sha256_file(file), std::string(kAbcDigest));
    std::string upper(kAbcDigest);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(file_matches_sha256(file, upper));
    EXPECT_FALSE(file_matches_sha256(file, kAbcDigest.substr(0, 63)));
    EXPECT_FALSE(file_matches_sha256(folder.path() / "missing", kAbcDigest));
    auto missing = sha256_file(folder.path() / "missing");
    ASSERT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().starts_with("couldn't read ")) << missing.error();
    EXPECT_TRUE(missing.error().ends_with(")")) << missing.error();
}

TEST(DownloadFiles, NamesAndMeasuresPartialFiles) {
    testing::ScratchFolder folder;
    const auto destination = folder.path() / "app.msi";
    EXPECT_EQ(partial_download_path(destination, 1234), folder.path() / "app.msi.1234.part");
    EXPECT_EQ(partial_download_path(destination, 0), folder.path() / "app.msi.0.part");
    EXPECT_EQ(partial_download_len(destination, 1234), std::nullopt);
    testing::write_test_file(partial_download_path(destination, 1234), "");
    EXPECT_EQ(partial_download_len(destination, 1234), std::nullopt);
    testing::write_test_file(partial_download_path(destination, 1234), "12345");
    EXPECT_EQ(partial_download_len(destination, 1234), 5u);

    testing::write_test_file(destination, "done");
    discard_download(destination, 1234);
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_FALSE(std::filesystem::exists(partial_download_path(destination, 1234)));
    discard_download(destination, 1234);  // nothing left: no complaint
}

TEST(DownloadFiles, PrunesOnlyStaleFiles) {
    testing::ScratchFolder folder;
    const auto now = std::filesystem::file_time_type::clock::now();
    struct Case {
        std::string name;
        std::chrono::seconds age;
        bool deleted;
    };
    const std::vector<Case> cases = {
        {"a.zip.100.part", 31 * 24h, true},   {"b.zip.100.part", 29 * 24h, false},
        {"c.zip", 8 * 24h, true},             {"d.zip", 6 * 24h, false},
        {"e.part", 2min, true},               {"f.zip.part", 2min, true},
        {"g.zip.x1.part", 2min, true},        {"h.zip.100.part", 30s, false},
        {"i.part", 30s, false},               {"j.zip", -1h, false},
        {"k", 8 * 24h, true},
    };
    for (const auto& c : cases) {
        testing::write_test_file(folder.path() / c.name, "x");
        std::filesystem::last_write_time(folder.path() / c.name, now - c.age);
    }
    std::filesystem::create_directory(folder.path() / "old-folder.part");
    std::error_code not_everywhere;  // some systems refuse to date a folder
    std::filesystem::last_write_time(folder.path() / "old-folder.part", now - 40 * 24h, not_everywhere);
    testing::LogCapture logs;
    prune_downloads(folder.path(), 30 * 24h, 7 * 24h);
    const auto logged = logs.records();
    for (const auto& record : logged) {
        EXPECT_EQ(record.level, platform::LogLevel::Info);
        EXPECT_TRUE(record.message.starts_with("removing stale download ")) << record.message;
    }
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(folder.path() / c.name), !c.deleted) << c.name;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "old-folder.part"));
    EXPECT_EQ(logged.size(), static_cast<std::size_t>(std::ranges::count_if(cases, [](const Case& c) { return c.deleted; })));
    prune_downloads(folder.path() / "missing", 30 * 24h, 7 * 24h);
}

}  // namespace
}  // namespace marovela
