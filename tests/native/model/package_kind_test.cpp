// Package kinds keep their index order and round-trip through their stored names.
#include "native/model/package_kind.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

// Walks kAllPackageKinds by index and checks value, stored name and the way back together. The
// names array is indexed with the size of kAllPackageKinds, so a new kind needs its name here at
// the same position.
TEST(PackageKind, StoredNamesInIndexOrderRoundTrip) {
    const char* names[] = {"Msi",     "PortableZip", "Dmg",   "AppImage", "Deb",  "Rpm",
                           "ArchPkg", "Flatpak",     "TarGz", "Vst3Zip",  "Setup"};
    for (std::size_t i = 0; i < kAllPackageKinds.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(kAllPackageKinds[i]), i);
        EXPECT_EQ(package_kind_name(kAllPackageKinds[i]), names[i]);
        EXPECT_EQ(package_kind_from_name(names[i]), kAllPackageKinds[i]);
    }
}

TEST(PackageKind, OtherNamesAreRefused) {
    // The lookup is exact: case, a trailing blank and a shortened name each lead to nullopt.
    for (const char* name : {"msi", "MSI", "", "Msi ", "Portable", "Vst3zip"})
        EXPECT_EQ(package_kind_from_name(name), std::nullopt) << name;
}

}  // namespace
}  // namespace marovela
