// Status labels, version lines, sort and check labels, relative times and dates.
#include "ui/text/display_texts.hpp"

#include "platform/environment.hpp"
#include "ui/test_catalogues.hpp"
#include "ui/text/local_date.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace marovela::ui {
namespace {

// Passes fixed statuses, version facts and instants to the text functions and compares the exact
// wording, in English unless a test holds a CurrentLanguage. Times are Unix seconds and
// relative_time is given its own now, so those results don't follow the clock. format_local_date
// does follow the machine's zone, so ordinary tests build their expected text with it, and only
// the last test, which needs a known zone, spells local dates out.
constexpr std::int64_t kMarch5 = 1772668800;  // 2026-03-05T00:00:00Z

TEST(DisplayTexts, StatusLabels) {
    // The flag chooses between the two texts of Available; the other statuses are checked with
    // true only.
    EXPECT_EQ(app_status_label(AppStatus::Available, true), (StatusLabel{"Available to install", StatusTone::Accent}));
    EXPECT_EQ(app_status_label(AppStatus::Available, false), (StatusLabel{"Available", StatusTone::Accent}));
    EXPECT_EQ(app_status_label(AppStatus::UpToDate, true), (StatusLabel{"Installed · up to date", StatusTone::Positive}));
    EXPECT_EQ(app_status_label(AppStatus::UpdateAvailable, true), (StatusLabel{"Update available", StatusTone::Attention}));
    EXPECT_EQ(app_status_label(AppStatus::Installed, true), (StatusLabel{"Installed", StatusTone::Muted}));
    EXPECT_EQ(app_status_label(AppStatus::Checking, true), (StatusLabel{"Checking…", StatusTone::Faint}));
    EXPECT_EQ(app_status_label(AppStatus::ComingSoon, true), (StatusLabel{"Coming soon", StatusTone::Faint}));
    EXPECT_EQ(app_status_label(AppStatus::NotAvailableHere, true), (StatusLabel{"Not available here", StatusTone::Faint}));
}

TEST(DisplayTexts, JobLabels) {
    AppLabelFacts app;
    // A kept download with no job running reads as paused, and the status decides whether it is
    // called a download or an update.
    app.download_kept = true;
    EXPECT_EQ(job_progress_label(app, AppStatus::Available, true), (StatusLabel{"Download paused", StatusTone::Attention}));
    EXPECT_EQ(job_progress_label(app, AppStatus::UpdateAvailable, true), (StatusLabel{"Update paused", StatusTone::Attention}));
    // download_kept stays true from here on, so these rows also show that a job's phase comes
    // before the paused text.
    app.job = JobPhase::Downloading;
    EXPECT_EQ(job_progress_label(app, AppStatus::Available, true), (StatusLabel{"Downloading…", StatusTone::Accent}));
    EXPECT_EQ(job_progress_label(app, AppStatus::Installed, true), (StatusLabel{"Updating…", StatusTone::Accent}));
    app.job = JobPhase::Reconnecting;
    EXPECT_EQ(job_progress_label(app, AppStatus::Installed, true), (StatusLabel{"Reconnecting…", StatusTone::Attention}));
    app.job = JobPhase::Installing;  // any other phase shows the status
    EXPECT_EQ(job_progress_label(app, AppStatus::UpdateAvailable, true), (StatusLabel{"Update available", StatusTone::Attention}));
}

TEST(DisplayTexts, VersionLines) {
    // Built with the formatter itself because kMarch5 is midnight UTC: west of UTC the local date
    // is still March 4.
    const std::string date = " · " + format_local_date(kMarch5);
    AppLabelFacts app;
    EXPECT_EQ(version_line(app, AppStatus::ComingSoon), "No release published yet");
    // With neither a release nor an installed version the line is one space, not an empty string.
    EXPECT_EQ(version_line(app, AppStatus::Available), " ");
    app.latest = "nightly";
    app.published_at = kMarch5;
    EXPECT_EQ(version_line(app, AppStatus::Available), "Version nightly" + date);
    // A record without a version number: the app counts as installed, but the line has no number
    // to show.
    app.has_record = true;
    EXPECT_EQ(version_line(app, AppStatus::Installed), "Installed · latest nightly");
    app.latest.reset();
    EXPECT_EQ(version_line(app, AppStatus::Installed), "Installed");

    app.installed_version = "1.2.0";
    app.latest = "1.3.0";
    EXPECT_EQ(version_line(app, AppStatus::UpdateAvailable), "1.2.0 installed → 1.3.0 released" + date);
    // The status passed in picks the wording. The versions aren't compared, so UpToDate shows
    // 1.2.0 although latest is 1.3.0.
    EXPECT_EQ(version_line(app, AppStatus::UpToDate), "Version 1.2.0" + date);
    EXPECT_EQ(version_line(app, AppStatus::Installed), "1.2.0 installed · latest 1.3.0");
    // published_at is still set here, yet no date is expected: it is shown only along with a
    // latest release. The last case is the reverse, a release without a date.
    app.latest.reset();
    EXPECT_EQ(version_line(app, AppStatus::UpdateAvailable), "Version 1.2.0 installed");
    app.published_at.reset();
    app.latest = "1.2.0";
    EXPECT_EQ(version_line(app, AppStatus::UpToDate), "Version 1.2.0");
}

TEST(DisplayTexts, SortAndCheckLabels) {
    // Suite and Name share the label "Name"; the flag turns A–Z into Z–A.
    EXPECT_EQ(sort_key_label(SortKey::Suite, false), "Name (A–Z)");
    EXPECT_EQ(sort_key_label(SortKey::Name, true), "Name (Z–A)");
    EXPECT_EQ(sort_key_label(SortKey::Released, false), "Recently updated");
    EXPECT_EQ(sort_key_label(SortKey::Frequent, false), "Frequently used");
    EXPECT_EQ(check_every_label(CheckEvery::Never), "Only when I ask");
    EXPECT_EQ(check_every_label(CheckEvery::FourHours), "Automatically");
}

TEST(DisplayTexts, RelativeTimeBoundaries) {
    const std::int64_t now = 1'800'000'000;
    // Each row is an age in seconds and its text, with rows on both sides of every change of unit:
    // 60, 3600, 86400, 172800 and 2592000 (30 days). Counts round down, so 3599 s is 59 min and
    // 2591999 s is 29 days. An age of -5, an instant in the future, reads as "just now".
    const std::pair<std::int64_t, std::string> cases[] = {
        {-5, "just now"},           {59, "just now"},       {60, "1 min ago"},
        {3599, "59 min ago"},       {3600, "1 h ago"},      {86399, "23 h ago"},
        {86400, "yesterday"},       {172799, "yesterday"},  {172800, "2 days ago"},
        {2591999, "29 days ago"},   {2592000, format_local_date(now - 2592000)},
    };
    for (const auto& [d, text] : cases) EXPECT_EQ(relative_time(now - d, now), text) << d;
    // The difference of these two doesn't fit in 64 bits, so a plain subtraction would overflow.
    // The instant lies after now, hence "just now".
    EXPECT_EQ(relative_time(std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()),
              "just now");
    EXPECT_FALSE(relative_time(std::numeric_limits<std::int64_t>::min(), 0).empty());
}

TEST(DisplayTexts, RelativeTimeInRussian) {
    testing::CurrentLanguage russian("ru");
    const std::int64_t now = 1'800'000'000;
    // Russian picks the noun's form by the number: 21 takes the singular, 11 is an exception that
    // takes the many form, and 22 takes the few form.
    EXPECT_EQ(relative_time(now - 21 * 86400, now), "21 день назад");
    EXPECT_EQ(relative_time(now - 11 * 86400, now), "11 дней назад");
    EXPECT_EQ(relative_time(now - 22 * 60, now), "22 минуты назад");
}

TEST(LocalDate, CivilCalendar) {
    const CivilDate epoch = civil_from_days(0);
    EXPECT_EQ(epoch.year, 1970);
    // 2000-01-01 is day 10957 (30 × 365 plus 7 leap days); 31 days of January and 28 more give
    // 11016.
    const CivilDate leap = civil_from_days(11016);  // 2000-02-29
    EXPECT_EQ(leap.year, 2000);
    EXPECT_EQ(leap.month, 2u);
    EXPECT_EQ(leap.day, 29u);
    // Days before 1970 are negative and must count backwards from the epoch, not round towards it.
    const CivilDate before = civil_from_days(-1);
    EXPECT_EQ(before.year, 1969);
    EXPECT_EQ(before.month, 12u);
    EXPECT_EQ(before.day, 31u);
}

TEST(LocalDate, OffsetMovesTheDateAcrossTheNewYear) {
    // In UTC this is 15:00 on December 31; adding 9 × 3600 s lands exactly on midnight of the new
    // year.
    const std::int64_t instant = 1767193200;  // 2026-01-01T00:00:00 at UTC+9
    EXPECT_EQ(format_date_with_offset(instant, 9 * 3600), "Jan 1, 2026");
    EXPECT_EQ(format_date_with_offset(instant, std::nullopt), "Dec 31, 2025");  // zone unreadable: UTC
    EXPECT_EQ(format_date_with_offset(kMarch5, 0), "Mar 5, 2026");
    // Extreme instants still give a date rather than failing.
    EXPECT_FALSE(format_date_with_offset(std::numeric_limits<std::int64_t>::max(), 3600).empty());
}

TEST(LocalDate, InstantsTheSystemCantConvertShowTheUtcDate) {
    // Far outside the system's calendar the local conversion fails; the date is UTC's.
    for (const std::int64_t instant : {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(format_local_date(instant), format_date_with_offset(instant, std::nullopt)) << instant;
    }
    // The year needs more than 32 bits, and the day count is far below zero.
    EXPECT_EQ(format_date_with_offset(std::numeric_limits<std::int64_t>::min(), std::nullopt),
              "Jan 27, -292277022657");
}

TEST(LocalDate, CataloguePatternAndMonth) {
    testing::CurrentLanguage german("de");
    // The zero offset keeps the machine's zone out of it; the day-first pattern and the month's
    // name come from the German catalogue.
    EXPECT_EQ(format_date_with_offset(kMarch5 + 3600, 0), "5. März 2026");
}

TEST(LocalDate, SystemZoneEastOfUtc) {
#ifdef _WIN32
    // Wine takes the zone from the TZ variable its process starts with, so a test
    // can't change it: the run "ui_zone_east" (tests/CMakeLists.txt) starts with one.
    if (platform::environment_variable("TZ") != "JST-9") GTEST_SKIP() << "needs TZ=JST-9 at the start";
    // Two instants one second apart, on either side of midnight at UTC+9.
    EXPECT_EQ(format_local_date(1767193200), "Jan 1, 2026");
    EXPECT_EQ(format_local_date(1767193199), "Dec 31, 2025");
#else
    const char* previous = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned.
    const std::string saved = previous != nullptr ? previous : "";
    // In POSIX zone strings the sign is reversed: JST-9 lies nine hours east of UTC.
    setenv("TZ", "JST-9", 1);
    tzset();
    EXPECT_EQ(format_local_date(1767193200), "Jan 1, 2026");
    EXPECT_EQ(format_local_date(1767193199), "Dec 31, 2025");
    // A variable that was unset is removed again rather than left empty, and tzset makes the C
    // library read the restored zone for the tests that follow.
    if (previous != nullptr) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
    tzset();
#endif
}

}  // namespace
}  // namespace marovela::ui
