// How the launcher's install kind is read from temporary folders and a registry.
#include "native/selfupdate/install_kind_detection.hpp"

#include "platform/path_text.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

namespace fs = std::filesystem;
using Kind = LauncherInstallKind::Kind;

// An in-memory registry belongs to one Layout, so a value written under this key in one layout is
// not seen by another.
const platform::RegistryKey kInstallKey{.root = platform::RegistryRoot::CurrentUser,
                                        .path = "Software\\Marovela\\Marovela Launcher"};

// The members initialise in declaration order: scratch must come before folder, and folder before
// program, because each path is built from the one above it.
struct Layout {
    testing::ScratchFolder scratch;
    platform::MemoryRegistry registry;
    fs::path folder = scratch / "Launcher";
    fs::path program = folder / "marovela-launcher.exe";
    Layout() { testing::write_test_file(program, "MZ"); }
    // The probe takes the paths as they are at the time of the call, so a test that moves the
    // program must do so first. It also holds a pointer to the registry member, so the layout has
    // to outlive it.
    InstallKindProbe probe() { return {.program = program, .registry = &registry, .local_app_data = scratch / "Local"}; }
    // Returns void because gtest's ASSERT macros need that. A failed write ends this helper, not
    // the test that called it.
    void set_install_dir(const std::string& text) {
        ASSERT_TRUE(registry.write(kInstallKey, "InstallDir", platform::RegistryValue::string(text)).has_value());
    }
};

std::optional<Kind> kind_of(const std::optional<LauncherInstallKind>& detected) {
    return detected ? std::optional(detected->kind) : std::nullopt;
}

TEST(InstallKindDetection, MarkersBesideTheProgramComeFirst) {
    Layout layout;
    // Program in place, no marker, an empty registry and a folder outside Local/Programs: nothing
    // gives a kind.
    EXPECT_EQ(detect_install_kind(layout.probe()), std::nullopt);

    testing::write_test_file(layout.folder / "unins000.exe", "MZ");
    EXPECT_EQ(kind_of(detect_install_kind(layout.probe())), Kind::Setup);

    // A portable copy that also has the uninstaller beside it is portable.
    testing::write_test_file(layout.folder / "portable.txt", "");
    auto detected = detect_install_kind(layout.probe());
    EXPECT_EQ(kind_of(detected), Kind::Portable);
    EXPECT_EQ(detected->program, fs::canonical(layout.program));
}

TEST(InstallKindDetection, AFolderNamedLikeAMarkerIsNoMarker) {
    Layout layout;
    fs::create_directories(layout.folder / "portable.txt");
    EXPECT_EQ(detect_install_kind(layout.probe()), std::nullopt);
}

TEST(InstallKindDetection, InstallerFolderFromTheRegistryOrLocalPrograms) {
    Layout registry_copy;
    // The stored text has spaces around it and a slash at the end, and must still compare equal to
    // the program's folder.
    registry_copy.set_install_dir("  " + platform::path_display(registry_copy.folder) + "/  ");
    EXPECT_EQ(kind_of(detect_install_kind(registry_copy.probe())), Kind::Msi);

    Layout elsewhere;
    elsewhere.set_install_dir(platform::path_display(elsewhere.scratch / "Other"));
    EXPECT_EQ(detect_install_kind(elsewhere.probe()), std::nullopt);

    Layout local;
    // Moves the program after construction. The copy the constructor wrote under Launcher stays on
    // disk but is no longer the one probed.
    local.folder = local.scratch / "Local" / "Programs" / "Marovela Launcher";
    local.program = local.folder / "marovela-launcher.exe";
    testing::write_test_file(local.program, "MZ");
    local.set_install_dir("   ");  // empty after trimming: goes on to the local folder
    EXPECT_EQ(kind_of(detect_install_kind(local.probe())), Kind::Msi);
    // With the same blank registry value and no local folder the kind is gone, which shows that
    // the Msi answer above came from the local folder.
    auto no_app_data = local.probe();
    no_app_data.local_app_data.reset();
    EXPECT_EQ(detect_install_kind(no_app_data), std::nullopt);
}

TEST(InstallKindDetection, NoProgramPathNoKind) {
    Layout layout;
    InstallKindProbe probe = layout.probe();
    // An error in place of the path ends in no kind, and its text isn't passed on.
    probe.program = std::unexpected("Access is denied. (os error 5)");
    EXPECT_EQ(detect_install_kind(probe), std::nullopt);
}

TEST(InstallKindDetection, WantedAssetAndLabel) {
    struct Case {
        LauncherInstallKind kind;
        PackageKind asset;
        std::string_view label;
    };
    // Kind::Package is the row that takes its asset from the package field; the other rows leave
    // that field unset.
    const Case cases[] = {
        {{.kind = Kind::Msi}, PackageKind::Msi, "Installer (.msi)"},
        {{.kind = Kind::Portable}, PackageKind::PortableZip, "Portable (.zip)"},
        {{.kind = Kind::Setup}, PackageKind::Setup, "Installer (.exe)"},
        {{.kind = Kind::AppBundle}, PackageKind::Dmg, "Disk image (.dmg)"},
        {{.kind = Kind::AppImage}, PackageKind::AppImage, "AppImage"},
        {{.kind = Kind::Flatpak}, PackageKind::Flatpak, "Flatpak bundle"},
        {{.kind = Kind::Package, .package = PackageKind::Deb}, PackageKind::Deb, "Debian package (.deb)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wanted_asset_kind(c.kind), c.asset);
        EXPECT_EQ(install_kind_label(c.kind), c.label);
    }
}

}  // namespace
}  // namespace marovela
