// Where new installs go: a common root and per-app folders. Shared by the settings,
// the catalogue's folder lookup and the backend's install jobs.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace marovela {

// A per-app folder wins over the common root.
struct InstallLocations {
    std::optional<std::string> root;
    std::map<std::string, std::string> per_app;  // app id -> folder

    friend bool operator==(const InstallLocations&, const InstallLocations&) = default;
};

}  // namespace marovela
