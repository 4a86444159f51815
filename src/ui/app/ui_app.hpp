// The whole state of the launcher's user interface. One UiApp lives for the life of
// the process, also while the window is hidden in the tray. The shell builds it once,
// then runs the per-pass tick (tick.hpp) and draws from it; every view, menu and
// dialog reads and changes it on the UI thread only. The backend is reached only
// through the BackendHandle that UiApp owns; worker threads reach the UI only
// through the backend's event queue, which the tick drains.
#pragma once

#include "native/backend/backend_handle.hpp"
#include "native/model/catalogue.hpp"
#include "native/settings/settings.hpp"
#include "ui/i18n/languages.hpp"

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

struct ImGuiContext;

namespace marovela::ui {

// An app's release information as the list keeps it; Pending until the first report.
struct UiReleaseState {
    enum class Kind : std::uint8_t { Pending, Release, NoRelease, CheckFailed };
    Kind kind = Kind::Pending;
    std::optional<Release> release;  // Kind::Release
    std::string message;             // Kind::CheckFailed: the failure, as received
    friend bool operator==(const UiReleaseState&, const UiReleaseState&) = default;

    static UiReleaseState from(const ReleaseState& state);
    const Release* as_release() const { return kind == Kind::Release && release ? &*release : nullptr; }
};

// One app of the list, matched everywhere by its catalogue id.
struct AppEntry {
    std::optional<std::pair<std::uint64_t, std::uint64_t>> kept_download;  // bytes on disk, full size
    UiReleaseState release;
    std::optional<JobProgress> job;
    std::optional<DetectedInstall> installed;
    const CatalogueEntry* catalogue = nullptr;  // a row of the built-in table; never null
    bool local_known = false;                   // an InstallRecord has arrived
    bool download_ready = false;                // the whole release file waits in the downloads folder
    ReleaseSource source = ReleaseSource::NoneYet;

    std::string_view id() const { return catalogue->id; }
};

// A copy that views keep while they hand UiApp on for changes. Every field owns its
// data, so a plain copy is deep.
inline AppEntry clone_app_entry(const AppEntry& entry) { return entry; }

namespace dialogs {
struct Notes {
    std::string app_id;
};
struct Uninstall {
    std::string app_id;
};
struct Install {
    std::string app_id;
    std::string folder;  // editable in the dialog
};
struct Replace {
    std::string app_id;
    std::string path;
};
struct Settings {};
struct LauncherUpdate {
    Release release;
};
}  // namespace dialogs

// The one open modal; opening another drops it.
using Dialog = std::variant<dialogs::Notes, dialogs::Uninstall, dialogs::Install, dialogs::Replace, dialogs::Settings,
                            dialogs::LauncherUpdate>;

namespace pictures {
struct Loading {};
struct Loaded {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;  // shared, never copied when read
};
struct Failed {
    std::string error;
};
}  // namespace pictures

using PictureState = std::variant<pictures::Loading, pictures::Loaded, pictures::Failed>;

// A transient message. The text stays in English and is translated when the toast
// is drawn, so a toast follows a change of language and never shows letters that
// the fonts of the moment lack.
struct Toast {
    enum class Source : std::uint8_t {
        Message,  // a sentence from the backend, translated through the message templates
        Label,    // one of the UI's own fixed texts, translated by its English text
    };
    std::string text;
    double expires_at = 0;  // seconds of the UI clock
    bool error = false;
    Source source = Source::Message;
};

inline constexpr std::size_t kMaxToasts = 4;
inline constexpr std::string_view kLauncherId = "marovela-launcher";
inline constexpr std::uint8_t kNoCheckFinished = 255;

struct UiApp {
    // Preferences and backend.
    Settings settings;
    std::unique_ptr<BackendHandle> backend;
    Capabilities capabilities;
    BackendPlatform platform;
    std::optional<BackendPrefs> last_prefs;

    // App list and details.
    std::vector<AppEntry> apps;
    std::string search_text;
    std::optional<std::string> selected_app;
    std::optional<std::string> drawer_app;
    std::map<std::pair<std::string, std::string>, PictureState> pictures;
    std::uint64_t picture_index = 0;
    bool lightbox_open = false;
    // How far the details sheet has opened, linearly from 0 to 1, before easing.
    float drawer_openness = 0;

    // Launcher release and feed.
    std::optional<Release> launcher_release;
    std::optional<JobProgress> launcher_job;
    std::vector<Notice> notices;
    std::vector<Notice> alerts;
    bool check_running = false;
    std::uint8_t feed_check_outcome = kNoCheckFinished;
    std::optional<std::int64_t> rate_limit_reset;
    bool first_pass_done = false;
    bool window_focused = true;
    std::int64_t last_refresh = 0;
    std::set<std::pair<std::string, std::string>> auto_queued;
    bool quit_requested = false;
    // When the tick last submitted an automatic feed check (Unix seconds); keeps a
    // check that the backend refuses at once from being asked for on every pass.
    std::optional<std::int64_t> last_auto_check_submit;

    // Dialogs and messages.
    std::optional<Dialog> dialog;
    std::vector<Toast> toasts;
    // What the dialog host saw at the end of the last frame: whether a modal (a
    // dialog or an alert) showed, and whether a menu or drop-down was open over it.
    bool modal_showing = false;
    bool popup_over_modal = false;
    // A click on the backdrop that closed a dialog: until its button is up and
    // its double click is over (toolkit seconds), the dialog host keeps the views
    // that were under the dialog from seeing it.
    std::optional<double> swallow_click_since;
    // How tall the settings body's content was in the last frame, for shrinking the
    // body to it.
    float settings_content_height = 0;

    // Account and sign-in page.
    AccountSnapshot account;
    std::string email_text;
    std::string code_text;
    std::string link_code_text;
    bool use_other_address = false;

    // Appearance.
    float zoom = 1.0f;
    const i18n::Language* cjk_language = nullptr;
    bool fonts_ready = false;
    bool reduced_motion = false;
    double next_motion_check = 0.0;
    std::uint8_t applied_motion = 2;
    std::uint8_t applied_theme = 255;
    std::string_view community_link;

    // Window. Whether the top bar's drag area asked for a move during the press
    // that is still held; a press asks once.
    bool move_asked = false;

    AppEntry* find_app(std::string_view app_id);
    const AppEntry* find_app(std::string_view app_id) const;
};

// The state at start, without touching fonts or the toolkit: the settings with a
// restored Installed, Updates or NotInstalled filter reset to All; the backend's
// capabilities and platform; one entry per catalogue row of the piano app.
UiApp make_ui_app(Settings settings, std::unique_ptr<BackendHandle> backend);

// The fonts for the chosen (or detected) language, with its CJK face when it is
// Chinese or Japanese and the system has one; answers that CJK language, if any.
const i18n::Language* install_start_fonts(const Settings& settings, ImGuiContext* context);

// The same on a helper thread, so that the baking overlaps the opening of the
// window. The baking allocates through the toolkit: until the future is ready,
// the caller makes no toolkit call (the future's destructor waits too).
std::future<const i18n::Language*> bake_start_fonts(Settings settings, ImGuiContext* context);

// install_start_fonts, then make_ui_app with the CJK language it answered.
UiApp new_ui_app(Settings settings, ImGuiContext* context, std::unique_ptr<BackendHandle> backend);

}  // namespace marovela::ui
