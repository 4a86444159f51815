// Hashing, naming, measuring and pruning the files of the downloads folder.
#include "native/net/download_files.hpp"

#include "native/net/net_log.hpp"
#include "support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace marovela {
namespace {

using namespace std::chrono_literals;

void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

constexpr std::string_view kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

TEST(DownloadFiles, HashesFilesAndComparesDigestsIgnoringCase) {
    testing::TempFolder folder;
    const auto file = folder.path() / "abc.bin";
    write_file(file, "abc");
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
    testing::TempFolder folder;
    const auto destination = folder.path() / "app.msi";
    EXPECT_EQ(partial_download_path(destination, 1234), folder.path() / "app.msi.1234.part");
    EXPECT_EQ(partial_download_path(destination, 0), folder.path() / "app.msi.0.part");
    EXPECT_EQ(partial_download_len(destination, 1234), std::nullopt);
    write_file(partial_download_path(destination, 1234), "");
    EXPECT_EQ(partial_download_len(destination, 1234), std::nullopt);
    write_file(partial_download_path(destination, 1234), "12345");
    EXPECT_EQ(partial_download_len(destination, 1234), 5u);

    write_file(destination, "done");
    discard_download(destination, 1234);
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_FALSE(std::filesystem::exists(partial_download_path(destination, 1234)));
    discard_download(destination, 1234);  // nothing left: no complaint
}

TEST(DownloadFiles, PrunesOnlyStaleFiles) {
    testing::TempFolder folder;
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
        write_file(folder.path() / c.name, "x");
        std::filesystem::last_write_time(folder.path() / c.name, now - c.age);
    }
    std::filesystem::create_directory(folder.path() / "old-folder.part");
    std::error_code not_everywhere;  // some systems refuse to date a folder
    std::filesystem::last_write_time(folder.path() / "old-folder.part", now - 40 * 24h, not_everywhere);
    std::vector<std::string> logged;
    set_log_observer([&](LogLevel level, std::string_view, std::string_view message) {
        EXPECT_EQ(level, LogLevel::Info);
        logged.emplace_back(message);
    });
    prune_downloads(folder.path(), 30 * 24h, 7 * 24h);
    set_log_observer({});
    for (const auto& c : cases)
        EXPECT_EQ(std::filesystem::exists(folder.path() / c.name), !c.deleted) << c.name;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "old-folder.part"));
    EXPECT_EQ(logged.size(), static_cast<std::size_t>(std::ranges::count_if(cases, [](const Case& c) { return c.deleted; })));
    prune_downloads(folder.path() / "missing", 30 * 24h, 7 * 24h);
}

}  // namespace
}  // namespace marovela
