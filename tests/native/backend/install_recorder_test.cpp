// The install job's recorder: the record lands in memory and in installed.json
// together, or in neither.
#include "native/backend/install_recorder.hpp"

#include "platform/path_text.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace marovela {
namespace {

using testing::ScratchFolder;

// Each call builds an equal record, which lets the tests compare a stored one with a fresh one.
// The install time is fixed for that reason; the current time could differ between two calls.
Record piano_record() {
    Record record;
    record.version = "2.1.0";
    record.kind = PackageKind::PortableZip;
    record.path = *platform::path_from_utf8("C:\\Apps\\Piano\\piano.exe");
    record.installed_at = 1767225600;
    record.files = {*platform::path_from_utf8("C:\\Apps\\Piano\\piano.exe")};
    return record;
}

TEST(RecordInstall, AFailedSaveLeavesMemoryAndFileAsTheyWere) {
    ScratchFolder scratch;
    // A plain file takes the name of the data folder, so the folder can't be created and the save
    // fails on any system, without changing permissions.
    testing::write_test_file(scratch / "data", "a file where the data folder should be");
    const DataDirs dirs{scratch / "data", scratch / "cache"};
    InstalledApps apps;
    // Another app's record is present beforehand, so the last check also notices a failed save
    // that clears the store instead of restoring it.
    apps["trackloom"] = piano_record();
    const InstalledApps before = apps;
    InstalledStore store(apps);
    const InstallRecorder recorder(store, "marovela-piano", dirs);
    const auto recorded = recorder.record(piano_record());
    ASSERT_FALSE(recorded);
    // Only the start is compared, because the part in brackets is the system's own error text.
    EXPECT_TRUE(recorded.error().starts_with("couldn't create " + platform::path_display(scratch / "data") + " ("))
        << recorded.error();
    EXPECT_EQ(store.copy(), before);
}

TEST(InstallRecorder, StoresTheRecordUnderItsAppId) {
    ScratchFolder scratch;
    const DataDirs dirs{scratch / "data", scratch / "cache"};
    InstalledStore store;
    const InstallRecorder recorder(store, "marovela-piano", dirs);
    ASSERT_TRUE(recorder.record(piano_record()));
    EXPECT_EQ(store.copy().at("marovela-piano"), piano_record());
    // Reads the file back and compares whole maps, so a field lost while saving or loading fails
    // the test as well.
    EXPECT_EQ(load_installed(installed_file_path(dirs)), store.copy());
}

TEST(InstallRecorder, KeepsItsAppIdWhenTheCallersTextIsGone) {
    ScratchFolder scratch;
    const DataDirs dirs{scratch / "data", scratch / "cache"};
    InstalledStore store;
    auto id = std::make_unique<std::string>("marovela-piano");
    const InstallRecorder recorder(store, *id, dirs);
    // The caller's string is changed and then freed before the record is made. A recorder that
    // kept only a view of it would store the record under other text or read freed memory.
    id->assign("overwritten-before-the-job-records");
    id.reset();
    ASSERT_TRUE(recorder.record(piano_record()));
    EXPECT_EQ(store.copy().count("marovela-piano"), 1u);
}

}  // namespace
}  // namespace marovela
