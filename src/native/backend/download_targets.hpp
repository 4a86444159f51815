// Where an app's current release is downloaded, what of it is already in the
// downloads folder, and the platform every asset choice of this run uses.
//
// download_target and publish_download_state run on whichever thread calls them
// (feed check, local scan, app jobs, the dispatcher); they take the releases,
// installs and installed locks one after another, never together, and write
// nothing but events.
#pragma once

#include "native/backend/backend_shared.hpp"
#include "native/model/catalogue.hpp"
#include "native/model/platform.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace marovela {

struct DownloadTarget {
    std::filesystem::path path;  // cache folder / "downloads" / the chosen asset's file name
    std::uint64_t size = 0;      // the asset's size as the feed gives it
    friend bool operator==(const DownloadTarget&, const DownloadTarget&) = default;
};

// Windows on ARM64 when the processor variables name arm64 (any letter case),
// else Windows on x64. Reads the environment only; never fails.
Platform detect_arm64_host();

// The same decision from the values of "PROCESSOR_ARCHITEW6432" and
// "PROCESSOR_ARCHITECTURE" (none when unset or not valid Unicode).
Platform arm64_host_from(const std::optional<std::string>& wow64_arch, const std::optional<std::string>& arch);

// The download of the app's last known release, or none when there is no known
// release, no asset for this platform, or an asset with an unsafe file name.
std::optional<DownloadTarget> download_target(const CatalogueEntry& entry, BackendShared& shared,
                                              const std::filesystem::path& cache_folder, Platform platform,
                                              const BackendPrefs& prefs);

// Pushes KeptDownload (the partial file's length and the expected size, when a
// non-empty partial file exists) and then DownloadFlag (whether the finished file
// is there with exactly the expected size) for the app.
void publish_download_state(const CatalogueEntry& entry, BackendShared& shared,
                            const std::filesystem::path& cache_folder, Platform platform, const BackendPrefs& prefs);

}  // namespace marovela
