// The kinds of release file and installed package, with their stored names.
#include "native/model/package_kind.hpp"

namespace marovela {

std::string_view package_kind_name(PackageKind kind) {
    switch (kind) {
    case PackageKind::Msi: return "Msi";
    case PackageKind::PortableZip: return "PortableZip";
    case PackageKind::Dmg: return "Dmg";
    case PackageKind::AppImage: return "AppImage";
    case PackageKind::Deb: return "Deb";
    case PackageKind::Rpm: return "Rpm";
    case PackageKind::ArchPkg: return "ArchPkg";
    case PackageKind::Flatpak: return "Flatpak";
    case PackageKind::TarGz: return "TarGz";
    case PackageKind::Vst3Zip: return "Vst3Zip";
    case PackageKind::Setup: return "Setup";
    }
    return "Msi";  // unreachable: every value is handled above
}

std::optional<PackageKind> package_kind_from_name(std::string_view name) {
    for (PackageKind kind : kAllPackageKinds)
        if (package_kind_name(kind) == name)
            return kind;
    return std::nullopt;
}

}  // namespace marovela
