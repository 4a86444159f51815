// Renders the whole main window at its default size through the frame function,
// in the dark and the light theme, by default in English and Japanese (over the
// small test catalogue): the plain window, a notice banner, an alert, the
// self-update banner and the launcher-update dialog, the apps table of a test
// list, the list's scroll bar at rest, hovered and under the pointer, the
// settings window and the uninstall dialog; also the range's app alone (the
// compact toolbar), the details sheet, the install dialog and the release notes.
// Usage: ui_window_gallery <output folder> [<language codes> [<scenes>]]
// MAROVELA_GALLERY_SIZE (for instance 720x500) and MAROVELA_GALLERY_ZOOM (for
// instance 2.59) render the window at another size, zoomed in as Ctrl+wheel does
// (with fonts baked at the zoom's pixels, as the window loop bakes them), and
// MAROVELA_GALLERY_NOTES_ZOOM (for instance 2.5) the release notes at their own zoom;
// MAROVELA_GALLERY_SCROLL=end shows the main area scrolled to its end (the list
// below a toolbar that takes a small window's height).
#include "support/fake_backend.hpp"
#include "ui/app/host_services.hpp"
#include "ui/app/tick.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/i18n/languages.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/textures.hpp"
#include "ui/kit/theme.hpp"
#include "ui/list/list_catalogue.hpp"
#include "ui/window/update_ui.hpp"

#include "gallery_arguments.hpp"
#include "gallery_notes.hpp"
#include "gallery_services.hpp"
#include "gallery_window.hpp"

#include <imgui_internal.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace marovela;
using namespace marovela::ui;
using marovela::testing::GalleryHost;
using marovela::testing::GlTextures;

constexpr int kDefaultWidth = 1120;
constexpr int kDefaultHeight = 760;

// The window's size on the screen and its zoom, from the environment.
struct Look {
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    float zoom = 1.0f;
    float notes_zoom = 1.0f;
};

Look look_from_environment() {
    Look look;
    if (const char* size = std::getenv("MAROVELA_GALLERY_SIZE")) {
        int w = 0;
        int h = 0;
        if (std::sscanf(size, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            look.width = w;
            look.height = h;
        }
    }
    if (const char* zoom = std::getenv("MAROVELA_GALLERY_ZOOM")) {
        const float z = std::strtof(zoom, nullptr);
        if (z >= 0.2f && z <= 5.0f) look.zoom = z;
    }
    if (const char* zoom = std::getenv("MAROVELA_GALLERY_NOTES_ZOOM")) {
        const float z = std::strtof(zoom, nullptr);
        if (z >= kMinNotesZoom && z <= kMaxNotesZoom) look.notes_zoom = z;
    }
    return look;
}

const Look kLook = look_from_environment();
const bool kScrollToEnd = std::getenv("MAROVELA_GALLERY_SCROLL") != nullptr &&
                          std::string(std::getenv("MAROVELA_GALLERY_SCROLL")) == "end";
const int kWidth = kLook.width;
const int kHeight = kLook.height;

Release launcher_release() {
    Release release;
    release.version = *parse_version_lenient("2.4.0");
    release.tag = "v2.4.0";
    release.html_url = "https://www.example.com/launcher/2.4.0";
    return release;
}

struct Scene {
    std::string name;
    std::function<void(UiApp&)> set_up;
    ImVec2 pointer{-1000, -1000};  // where the pointer rests
};

std::vector<Scene> scenes() {
    return {
        {"window", [](UiApp&) {}},
        {"notice",
         [](UiApp& app) {
             Notice notice;
             notice.id = "gallery-notice";
             notice.title = "New sound banks for the piano";
             notice.body = "Three concert grands join the library this week.";
             notice.link = "https://www.example.com/news";
             app.notices = {notice};
         }},
        {"alert",
         [](UiApp& app) {
             Notice alert;
             alert.id = "gallery-alert";
             alert.title = "Server maintenance";
             alert.body = "Downloads pause on Sunday from 02:00 to 04:00 UTC.";
             alert.link = "https://www.example.com/status";
             app.alerts = {alert};
         }},
        {"self-update-banner",
         [](UiApp& app) {
             app.capabilities.can_self_update = true;
             app.launcher_release = launcher_release();
         }},
        {"self-update-progress",
         [](UiApp& app) {
             app.launcher_release = launcher_release();
             app.launcher_job = JobProgress::downloading(20'000'000, 52'428'800);
         }},
        {"launcher-update-dialog",
         [](UiApp& app) {
             app.capabilities.can_self_update = true;
             app.launcher_release = launcher_release();
             app.dialog = dialogs::LauncherUpdate{launcher_release()};
         }},
        {"table",
         [](UiApp& app) {
             testing::use_list_catalogue(app);
             app.settings.view = ViewMode::Table;
         }},
        // The list's scroll bar: hidden at rest, faint with the pointer in the
        // list, whole with the pointer on the bar.
        {"list-scroll-rest", [](UiApp& app) { testing::use_list_catalogue(app); }},
        {"list-scroll-hovered", [](UiApp& app) { testing::use_list_catalogue(app); }, ImVec2(560, 520)},
        {"list-scroll-on-bar", [](UiApp& app) { testing::use_list_catalogue(app); },
         ImVec2(kWidth - 20 - 4, 520)},
        {"settings", [](UiApp& app) { app.dialog = dialogs::Settings{}; }},
        {"range-alone",
         [](UiApp& app) {
             testing::use_list_catalogue(app);
             app.apps.resize(1);  // the piano app: the compact toolbar
         }},
        {"details",
         [](UiApp& app) {
             testing::use_list_catalogue(app);
             app.selected_app = std::string(app.apps.front().id());
         }},
        {"install-dialog",
         [](UiApp& app) {
             testing::use_list_catalogue(app);
             app.dialog = dialogs::Install{std::string(app.apps.front().id()), ""};
         }},
        {"uninstall-dialog",
         [](UiApp& app) {
             testing::use_list_catalogue(app);
             app.dialog = dialogs::Uninstall{std::string(app.apps.front().id())};
         }},
        {"notes",
         [](UiApp& app) {
             testing::use_list_catalogue(app);
             Release release = launcher_release();
             release.published_at = 1'767'225'600;
             release.notes = std::string(testing::kGalleryNotes);
             AppEntry& piano = app.apps.front();
             piano.release = UiReleaseState{UiReleaseState::Kind::Release, release, {}};
             app.dialog = dialogs::Notes{std::string(piano.id())};
             app.zoom = kLook.notes_zoom;
         }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<testing::GalleryArguments> arguments =
        testing::read_gallery_arguments(argc, argv, "ui_window_gallery");
    if (!arguments) return 2;
    const std::filesystem::path& out = arguments->out;
    const std::vector<std::string>& codes = arguments->codes;
    const std::vector<std::string>& only = arguments->scenes;

    testing::GalleryWindow gallery("window", kWidth, kHeight);
    if (!gallery.is_open()) return 1;
    SDL_Window* window = gallery.window();
    GlTextures textures;
    set_texture_maker(&textures);

    GalleryHost host;
    int failures = 0;
    for (const std::string& code : codes) {
        for (const ThemeChoice theme : {ThemeChoice::Dark, ThemeChoice::Light}) {
            for (const Scene& scene : scenes()) {
                if (!testing::chosen(only, scene.name)) continue;
                auto state = std::make_shared<testing::FakeBackendState>();
                state->now = 1'767'225'600;
                Settings settings;
                settings.language = code;
                settings.theme = theme;
                settings.last_check = state->now - 180;
                UiApp app = new_ui_app(settings, gallery.context(), std::make_unique<testing::FakeBackend>(state));
                app.feed_check_outcome = 0;
                scene.set_up(app);
                for (int frame = 0; frame < 6; ++frame) {
                    SDL_Event event;
                    while (SDL_PollEvent(&event)) ImGui_ImplSDL2_ProcessEvent(&event);
                    // Fonts given to the toolkit take effect in the next frame.
                    if (!app.fonts_ready) {
                        ImGui_ImplOpenGL3_DestroyFontsTexture();
                        ImGui_ImplOpenGL3_CreateFontsTexture();
                    }
                    ImGui_ImplOpenGL3_NewFrame();
                    ImGui_ImplSDL2_NewFrame();
                    ImGui::GetIO().MousePos = scene.pointer;
                    // Zoomed: fewer points, each drawn over more pixels.
                    ImGui::GetIO().DisplaySize = ImVec2(kWidth / kLook.zoom, kHeight / kLook.zoom);
                    ImGui::GetIO().DisplayFramebufferScale = ImVec2(kLook.zoom, kLook.zoom);
                    set_font_zoom(kLook.zoom);
                    ImGui::NewFrame();
                    if (kScrollToEnd && frame >= 2)
                        if (ImGuiWindow* central = ImGui::FindWindowByName("##central"))
                            ImGui::SetScrollY(central, central->ScrollMax.y);
                    PassContext pass;
                    pass.ui_time = ImGui::GetTime();
                    update_ui(app, pass, host);
                    ImGui::Render();
                    glViewport(0, 0, kWidth, kHeight);
                    glClearColor(1, 0, 1, 1);  // magenta shows any spot no panel fills
                    glClear(GL_COLOR_BUFFER_BIT);
                    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
                    if (frame == 5) {
                        const auto path = out / (scene.name + "-" + (theme == ThemeChoice::Dark ? "dark" : "light") +
                                                 "-" + code + ".png");
                        if (!gallery.save_png(path))
                            ++failures;
                    }
                    SDL_GL_SwapWindow(window);
                }
            }
        }
    }
    set_texture_maker(nullptr);
    return failures == 0 ? 0 : 1;
}
