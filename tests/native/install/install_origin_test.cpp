// Origins of installed copies and the copy made from a launcher record.
#include "native/install/install_origin.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

// The first test casts raw byte values to InstallOrigin and checks the label and the two running
// rules for each, so renumbering the enumerators fails it. The second turns a launcher record into
// a DetectedInstall and checks what is carried over.
TEST(InstallOrigin, LabelsAndRunningRulesFollowTheByteValue) {
    struct Row {
        std::uint8_t value;
        const char* label;
        bool install_refused;
        bool uninstall_refused;
    };
    // Install and uninstall rules can differ: value 9 refuses an install while the app runs but
    // lets an uninstall go ahead.
    const Row rows[] = {
        {0, "Marovela Launcher", true, true},  {1, "Applications folder", true, true},
        {2, "Windows Installer", true, true},  {3, "Debian package", false, false},
        {4, "RPM package", false, false},      {5, "Arch package", false, false},
        {6, "Flatpak", false, false},          {7, "AppImage", true, true},
        {8, "System binary", false, false},    {9, "VST3 folder", true, false},
    };
    for (const auto& row : rows) {
        const auto origin = static_cast<InstallOrigin>(row.value);
        EXPECT_EQ(install_origin_label(origin), row.label);
        EXPECT_EQ(refused_while_running_for_install(origin), row.install_refused) << row.label;
        EXPECT_EQ(refused_while_running_for_uninstall(origin), row.uninstall_refused) << row.label;
    }
}

// The leading "v" is dropped when the version is parsed, so "v1.4.2" reads back as "1.4.2". Text
// that is no version, such as "nightly", leaves the version empty and the copy is still returned.
TEST(InstallOrigin, ARecordBecomesALauncherCopyWithoutPackageId) {
    Record record;
    record.version = "v1.4.2";
    record.path = std::filesystem::path("apps") / "marovela-piano" / "Marovela Piano.exe";
    const auto install = detected_install_from_record(record);
    EXPECT_EQ(install.origin, InstallOrigin::Launcher);
    EXPECT_EQ(install.package_id, std::nullopt);
    ASSERT_TRUE(install.version.has_value());
    EXPECT_EQ(to_string(*install.version), "1.4.2");
    EXPECT_NE(install.location.find("Marovela Piano.exe"), std::string::npos);

    record.version = "nightly";
    EXPECT_EQ(detected_install_from_record(record).version, std::nullopt);
}

}  // namespace
}  // namespace marovela
