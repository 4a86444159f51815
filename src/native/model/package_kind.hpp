// The kinds of release file and installed package, with their stored names.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace marovela {

// The order is each value's index; the names are their stored form everywhere a
// kind is written or read (installed.json, the settings).
enum class PackageKind {
    Msi,
    PortableZip,
    Dmg,
    AppImage,
    Deb,
    Rpm,
    ArchPkg,
    Flatpak,
    TarGz,
    Vst3Zip,
    Setup,
};

inline constexpr std::array<PackageKind, 11> kAllPackageKinds = {
    PackageKind::Msi,     PackageKind::PortableZip, PackageKind::Dmg,   PackageKind::AppImage,
    PackageKind::Deb,     PackageKind::Rpm,         PackageKind::ArchPkg, PackageKind::Flatpak,
    PackageKind::TarGz,   PackageKind::Vst3Zip,     PackageKind::Setup,
};

std::string_view package_kind_name(PackageKind kind);

// Exact, case-sensitive match of a stored name.
std::optional<PackageKind> package_kind_from_name(std::string_view name);

}  // namespace marovela
