// The install preferences that the UI hands the backend with the Configure command.
#pragma once

#include "native/core/install_locations.hpp"
#include "native/model/package_kind.hpp"

#include <vector>

namespace marovela {

struct BackendPrefs {
    std::vector<PackageKind> preferred_kinds;
    InstallLocations install_locations;
    bool prereleases = false;
    friend bool operator==(const BackendPrefs&, const BackendPrefs&) = default;
};

}  // namespace marovela
