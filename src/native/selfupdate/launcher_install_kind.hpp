// How this copy of the launcher was installed. The self-update picks the release
// asset it wants and the way it hands over from this; the backend detects it at
// most once per process and keeps it in its shared state. A plain value.
#pragma once

#include "native/model/package_kind.hpp"

#include <cstdint>
#include <filesystem>

namespace marovela {

struct LauncherInstallKind {
    enum class Kind : std::uint8_t { AppBundle, Msi, Portable, Setup, AppImage, Package, Flatpak };
    Kind kind = Kind::Portable;
    std::filesystem::path program;           // Msi, Portable and Setup: the running program
    PackageKind package = PackageKind::Msi;  // Package only
    friend bool operator==(const LauncherInstallKind&, const LauncherInstallKind&) = default;
};

}  // namespace marovela
