// The status table of the app list.
#include "native/model/app_status.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

// Runs app_status over one table that crosses an install state with a release summary. Without an
// installed copy the summary alone decides, down to whether the release has a file for this
// computer. With one, the status stays Installed until both versions are known, and then their
// order picks UpdateAvailable or UpToDate.
Version v(std::string_view text) {
    return parse_version_lenient(text).value();
}

// Text that can't be parsed still gives an installed app, just one without a known version. That
// is how the "not a version" row ends as Installed even against release 9.0.0.
std::optional<InstalledVersion> installed(std::string_view text) {
    return InstalledVersion{parse_version_lenient(text)};
}

// Versions compare by number, so 1.10.0 is newer than 1.2.0, while build metadata such as +5 makes
// no update. An update is reported even when the release has no file for this computer.
TEST(AppStatus, FollowsTheTable) {
    const std::optional<InstalledVersion> none;
    const struct {
        std::optional<InstalledVersion> installed;
        ReleaseSummary summary;
        AppStatus status;
    } cases[] = {
        {none, ReleaseSummary::pending(), AppStatus::Checking},
        {none, ReleaseSummary::check_failed(), AppStatus::NotAvailableHere},
        {none, ReleaseSummary::no_release(), AppStatus::ComingSoon},
        {none, ReleaseSummary::release(v("1.0.0"), true), AppStatus::Available},
        {none, ReleaseSummary::release(v("1.0.0"), false), AppStatus::NotAvailableHere},
        {installed("1.0.0"), ReleaseSummary::pending(), AppStatus::Installed},
        {installed("1.0.0"), ReleaseSummary::check_failed(), AppStatus::Installed},
        {installed("1.0.0"), ReleaseSummary::no_release(), AppStatus::Installed},
        {installed("not a version"), ReleaseSummary::release(v("9.0.0"), true), AppStatus::Installed},
        {installed("1.2.0"), ReleaseSummary::release(v("1.10.0"), false), AppStatus::UpdateAvailable},
        {installed("1.2.0"), ReleaseSummary::release(v("1.2.0"), true), AppStatus::UpToDate},
        {installed("1.2.0"), ReleaseSummary::release(v("1.1.9"), true), AppStatus::UpToDate},
        {installed("1.2.0"), ReleaseSummary::release(v("1.2.0+5"), true), AppStatus::UpToDate},
        {installed("1.2.0"), ReleaseSummary::release(v("1.2.0-beta"), true), AppStatus::UpToDate},
        {installed("1.2.0-beta"), ReleaseSummary::release(v("1.2.0"), true), AppStatus::UpdateAvailable},
    };
    int row = 0;
    for (const auto& c : cases)
        EXPECT_EQ(app_status(c.installed, c.summary), c.status) << "row " << row++;
}

}  // namespace
}  // namespace marovela
