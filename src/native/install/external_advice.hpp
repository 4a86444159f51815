// Advice for a copy of an app that the user installed by hand or that a system
// package manager owns: the sentence that tells how to update it instead, which
// ends the app's install or update job. Runs on the app job's worker thread.
#pragma once

#include "native/install/install_origin.hpp"
#include "native/model/catalogue.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

// The sentence for a copy of origin SystemBinary or ArchPackage (for the latter it
// asks pacman for the package's repository, within 5 s, and looks for paru and yay
// on the search path); none for every other copy. Never fails.
std::optional<std::string> system_package_update_advice(const CatalogueEntry& entry, const DetectedInstall& installed);

// The first folder of "PATH" that holds a regular file of exactly this name (no
// ending added). Folders that are empty or not absolute are passed over, so a
// program is never found in the current folder by accident.
std::optional<std::filesystem::path> find_on_path(std::string_view name);

// The repository named by pacman's "-Si" output: the value of the first
// "Repository" line whose value is not blank, trimmed.
std::optional<std::string> pacman_repository(std::string_view output);

}  // namespace marovela
