// Deriving an app's status.
#include "native/model/app_status.hpp"

namespace marovela {

// Maps an install record and a release summary to one status. Without an install, the release kind
// decides, with `installable` splitting the Release case; with one, versions are compared only
// when both are known, and otherwise the app is just Installed.
AppStatus app_status(const std::optional<InstalledVersion>& installed, const ReleaseSummary& summary) {
    using Kind = ReleaseSummary::Kind;
    if (!installed) {
        switch (summary.kind) {
        case Kind::Pending: return AppStatus::Checking;
        case Kind::CheckFailed: return AppStatus::NotAvailableHere;
        case Kind::NoRelease: return AppStatus::ComingSoon;
        case Kind::Release: return summary.installable ? AppStatus::Available : AppStatus::NotAvailableHere;
        }
        return AppStatus::Checking;  // unreachable: every kind is handled above
    }
    if (summary.kind != Kind::Release || !installed->version)
        return AppStatus::Installed;
    // Equal versions are up to date, and so is an installed 1.3.0 when the release is 1.2.0.
    return version_newer_than(summary.version, *installed->version) ? AppStatus::UpdateAvailable
                                                                     : AppStatus::UpToDate;
}

}  // namespace marovela
