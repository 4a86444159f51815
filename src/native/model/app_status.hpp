// The status the app list shows for each app, derived from its install record and
// what is known of its release. Pure; any thread may call it.
#pragma once

#include "native/model/version.hpp"

#include <cstdint>
#include <optional>

namespace marovela {

enum class AppStatus : std::uint8_t {
    Checking,          // not installed; the release is not yet known
    Available,         // not installed; the release has an asset for this computer
    UpToDate,          // installed; the release is not newer
    UpdateAvailable,   // installed; the release is newer
    Installed,         // installed; the versions cannot be compared
    NotAvailableHere,  // not installed; the check failed or nothing suits this computer
    ComingSoon,        // not installed; the feed has no release for the app
};

// The part of an app's release state that its status needs.
struct ReleaseSummary {
    enum class Kind : std::uint8_t { Pending, CheckFailed, NoRelease, Release };
    Kind kind = Kind::Pending;
    bool installable = false;  // Release only: an asset suits this computer
    Version version;           // Release only

    static ReleaseSummary pending() { return {Kind::Pending, false, {}}; }
    static ReleaseSummary check_failed() { return {Kind::CheckFailed, false, {}}; }
    static ReleaseSummary no_release() { return {Kind::NoRelease, false, {}}; }
    static ReleaseSummary release(Version version, bool installable) {
        return {Kind::Release, installable, std::move(version)};
    }
};

// An installed copy's version as parse_version_lenient read it; none when its
// version text does not read.
struct InstalledVersion {
    std::optional<Version> version;
};

// `installed` is present when the app is installed (by the launcher or found on
// the system).
AppStatus app_status(const std::optional<InstalledVersion>& installed, const ReleaseSummary& summary);

}  // namespace marovela
