// The small operations on UiApp that the views, the tray and the tick share: the
// install action with its folder dialog, the filtered and sorted list of apps to
// show, the status filter of one app, the check the user asks for, the hand-over of
// install preferences to the backend, and the automatic updates of the apps and of
// the launcher. UI thread; the backend is reached only by submitting commands.
#pragma once

#include "ui/app/ui_app.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marovela::ui {

inline constexpr std::string_view kAppLogTarget = "marovela_launcher_ui::app";

// Opens the Install dialog for an app that is not installed, where the build
// installs apps in place; otherwise submits Install at once.
void request_install(UiApp& app, std::string_view app_id);

// Whether the entry passes the filter.
bool app_in_state(const UiApp& app, const AppEntry& entry, Filter kind);

// The entries that pass the settings' filter and the search text, in list order,
// with their positions in UiApp::apps.
std::vector<std::pair<std::size_t, const AppEntry*>> filtered_entries(const UiApp& app);

// The ids to show, filtered, searched and in display order.
std::vector<std::string_view> visible_app_ids(const UiApp& app);

// The user's check: updates queued before may be queued again; a feed check that
// the backend does not throttle, and a local refresh.
void check_now(UiApp& app);

// Submits Configure when the install locations, preferred kinds or pre-release
// choice differ from what the backend was last told.
void sync_backend_prefs(UiApp& app);

// (app id, version text) of each app with an update that is neither running, nor
// downloaded and waiting, nor queued before.
std::vector<std::pair<std::string, std::string>> auto_update_candidates(const UiApp& app);

// Queues the candidates, and the launcher's own update when it can update itself;
// nothing while automatic updates are off or the build does not install apps.
void queue_auto_updates(UiApp& app);

}  // namespace marovela::ui
