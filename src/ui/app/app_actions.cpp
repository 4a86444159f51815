// The install action, the visible list, the user's check, the preferences sync and
// automatic updates.
#include "ui/app/app_actions.hpp"

#include "platform/log.hpp"
#include "platform/text/unicode.hpp"
#include "ui/app/app_entry.hpp"
#include "ui/app/app_list_order.hpp"

namespace marovela::ui {
namespace {

// Checking falls on the other side, so an app whose status is still being worked out passes the
// NotInstalled filter and fails the Installed one.
bool counts_as_installed(AppStatus status) {
    return status == AppStatus::UpToDate || status == AppStatus::UpdateAvailable || status == AppStatus::Installed;
}

bool is_hidden(const UiApp& app, const AppEntry& entry) {
    return app.settings.hidden.contains(std::string(entry.id()));
}

// The key must already be in lower case, since only the catalogue texts are folded here;
// filtered_entries sees to that. An empty key lets each entry through.
bool matches_search(const AppEntry& entry, std::string_view key) {
    if (key.empty())
        return true;
    if (text::to_lower(entry.catalogue->name).find(key) != std::string::npos)
        return true;
    return text::to_lower(entry.catalogue->tagline).find(key) != std::string::npos;
}

}  // namespace

void request_install(UiApp& app, std::string_view app_id) {
    const AppEntry* entry = app.find_app(app_id);
    const bool in_place = app.capabilities.installs_apps && app.platform.os && *app.platform.os != Os::FreeBsd;
    // An id that find_app does not know is treated like an app that is not installed and also gets
    // the dialog. While the system is unknown, in_place is false and the request goes straight to
    // the backend.
    if (in_place && (entry == nullptr || !entry->installed)) {
        const auto& per_app = app.settings.install_locations.per_app;
        const auto folder = per_app.find(std::string(app_id));
        app.dialog = dialogs::Install{std::string(app_id), folder == per_app.end() ? std::string() : folder->second};
        return;
    }
    app.backend->submit(commands::Install{std::string(app_id)});
}

// The hidden flag is tested first in each case, so a hidden app passes only the Hidden filter and
// its status is not computed. auto_update_candidates relies on this: hiding an app also keeps it
// out of automatic updates.
bool app_in_state(const UiApp& app, const AppEntry& entry, Filter kind) {
    const bool hidden = is_hidden(app, entry);
    switch (kind) {
    case Filter::All:
        return !hidden;
    case Filter::Installed:
        return !hidden && counts_as_installed(entry_status(app, entry));
    case Filter::Updates:
        return !hidden && entry_status(app, entry) == AppStatus::UpdateAvailable;
    case Filter::NotInstalled:
        return !hidden && !counts_as_installed(entry_status(app, entry));
    case Filter::Hidden:
        return hidden;
    }
    return false;
}

// The pointers lead into app.apps, so use the result before that list changes. A search text of "
// Ed " is trimmed and lowered to "ed" once, ahead of the loop.
std::vector<std::pair<std::size_t, const AppEntry*>> filtered_entries(const UiApp& app) {
    const std::string key = text::to_lower(text::trim_white_space(app.search_text));
    std::vector<std::pair<std::size_t, const AppEntry*>> result;
    for (std::size_t i = 0; i < app.apps.size(); ++i) {
        const AppEntry& entry = app.apps[i];
        if (app_in_state(app, entry, app.settings.filter) && matches_search(entry, key))
            result.emplace_back(i, &entry);
    }
    return result;
}

std::vector<std::string_view> visible_app_ids(const UiApp& app) {
    std::vector<SortItem> items;
    for (const auto& [position, entry] : filtered_entries(app))
        items.push_back({position, entry});
    order_apps(app, items);
    std::vector<std::string_view> ids;
    ids.reserve(items.size());
    for (const SortItem& item : items)
        ids.push_back(item.entry->id());
    return ids;
}

void check_now(UiApp& app) {
    // Forgetting the queued pairs lets a version that was queued before become a candidate again
    // at the next queue_auto_updates.
    app.auto_queued.clear();
    app.backend->submit(commands::CheckFeed{/*asked_by_user=*/true});
    app.backend->submit(commands::Refresh{});
    app.last_refresh = app.backend->now_secs();
}

void sync_backend_prefs(UiApp& app) {
    BackendPrefs prefs;
    prefs.install_locations = app.settings.install_locations;
    prefs.preferred_kinds = app.settings.preferred_kinds;
    prefs.prereleases = app.settings.prereleases;
    if (app.last_prefs == prefs)
        return;
    // The copy must be taken before prefs is moved into the command, or the next comparison would
    // run against a moved-from value.
    app.last_prefs = prefs;
    app.backend->submit(commands::Configure{std::move(prefs)});
}

std::vector<std::pair<std::string, std::string>> auto_update_candidates(const UiApp& app) {
    std::vector<std::pair<std::string, std::string>> candidates;
    for (const AppEntry& entry : app.apps) {
        if (!app_in_state(app, entry, Filter::Updates) || entry.job || entry.download_ready)
            continue;
        const Release* release = entry.release.as_release();
        if (!release)
            continue;
        std::pair<std::string, std::string> pair{std::string(entry.id()), release_version_text(*release)};
        // The version is part of the key: once 1.2.0 has been queued it is not offered again,
        // while a later 1.3.0 of the same app makes a new pair and is.
        if (!app.auto_queued.contains(pair))
            candidates.push_back(std::move(pair));
    }
    return candidates;
}

void queue_auto_updates(UiApp& app) {
    if (!app.capabilities.installs_apps || !app.settings.auto_update_v2)
        return;
    for (auto& [app_id, version] : auto_update_candidates(app)) {
        platform::log(platform::LogLevel::Info, kAppLogTarget,
                      "auto-update: queuing update for " + app_id + " to " + version);
        // Recorded as soon as the update is queued, whatever becomes of it, so that a later call
        // does not submit the same version again; check_now clears the set.
        app.auto_queued.emplace(app_id, version);
        app.backend->submit(commands::Install{app_id});
    }
    if (!app.capabilities.can_self_update || !app.launcher_release || app.launcher_job)
        return;
    std::pair<std::string, std::string> pair{std::string(kLauncherId), release_version_text(*app.launcher_release)};
    if (app.auto_queued.contains(pair))
        return;
    platform::log(platform::LogLevel::Info, kAppLogTarget, "auto-update: queuing launcher self-update to " + pair.second);
    // The pair is moved away here, so the log line that reads its version has to come first.
    app.auto_queued.insert(std::move(pair));
    app.backend->submit(commands::SelfUpdate{});
}

}  // namespace marovela::ui
