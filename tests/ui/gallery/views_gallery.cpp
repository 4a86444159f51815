// Renders the dialogs (the release notes among them), the settings window with its sign-in page and the toasts in
// the dark and the light theme, by default in English and Japanese (over the small test catalogue), into PNG files
// under Xvfb.
// Usage: ui_views_gallery <output folder> [<language codes> [<scenes>]]
#include "native/model/version.hpp"
#include "support/fake_backend.hpp"
#include "ui/app/host_services.hpp"
#include "ui/app/toasts.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/i18n/languages.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/textures.hpp"
#include "ui/kit/theme.hpp"
#include "ui/window/dialog_host.hpp"
#include "ui/views/toast_layer.hpp"

#include "gallery_arguments.hpp"
#include "gallery_notes.hpp"
#include "gallery_services.hpp"
#include "gallery_window.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace marovela;
using namespace marovela::ui;
using marovela::testing::GalleryHost;
using marovela::testing::GlTextures;

// The launcher's default window size.
constexpr int kWidth = 1120;
constexpr int kHeight = 760;

// One picture to take, per language and theme. Here set_up runs inside the first frame, after
// ImGui::NewFrame, and main does all the drawing, so a scene differs from the others just by the
// state it puts into the app, its width and its scrolling.
struct Scene {
    std::string name;
    std::function<void(UiApp&)> set_up;
    float width = kWidth;  // a narrower window is drawn at the left of the picture
    bool scrolled = false;   // the wheel turned over the middle, to show what lies below
};

// Shared start of the settings and sign-in scenes: the account snapshot decides which sign-in
// state is shown. The code text and use_other_address are left alone, so a scene may set them
// after this call.
void open_settings(UiApp& app, AccountSnapshot account) {
    app.account = std::move(account);
    app.email_text = "ada@example.com";
    app.dialog = dialogs::Settings{};
}

// The Notes dialog is given just the app's id, so the release with its text has to be placed in
// the matching entry of the catalogue. An id without a match changes no entry, yet the dialog is
// still opened.
void show_notes(UiApp& app, const std::string& id) {
    Release release;
    // The result is dereferenced without a check, so this literal must stay a version the parser
    // accepts.
    release.version = *parse_version_lenient("2.4.0");
    release.tag = "v2.4.0";
    release.published_at = 1'767'225'600;
    release.html_url = "https://example.org/marovela/piano/releases/v2.4.0";
    release.notes = std::string(testing::kGalleryNotes);
    for (AppEntry& entry : app.apps)
        if (entry.id() == id) entry.release = UiReleaseState{UiReleaseState::Kind::Release, release, {}};
    app.dialog = dialogs::Notes{id};
}

std::vector<Scene> scenes() {
    // The lambdas below copy this string, since they run after this function has returned; a
    // reference to it would dangle.
    const std::string piano = "marovela-piano";
    return {
        {"install",
         [piano](UiApp& app) {
             app.settings.install_locations.root = "D:\\Apps";
             app.dialog = dialogs::Install{piano, ""};
         }},
        {"replace", [piano](UiApp& app) { app.dialog = dialogs::Replace{piano, "C:\\Apps\\Marovela Piano"}; }},
        {"uninstall", [piano](UiApp& app) { app.dialog = dialogs::Uninstall{piano}; }},
        {"notes", [piano](UiApp& app) { show_notes(app, piano); }},
        {"alert",
         [](UiApp& app) {
             Notice notice;
             notice.id = "gallery-alert";
             notice.title = "Server maintenance";
             notice.body = "Downloads pause on Sunday from 02:00 to 04:00 UTC.";
             notice.link = "https://example.com/status";
             app.alerts = {notice};
         }},
        {"settings-two-columns", [](UiApp& app) { open_settings(app, {}); }},
        {"settings-one-column", [](UiApp& app) { open_settings(app, {}); }, 700},
        {"settings-scrolled",
         [](UiApp& app) {
             app.community_link = "https://discord.example/invite";
             open_settings(app, {});
         },
         kWidth, true},
        {"settings-linux",
         [](UiApp& app) {
             app.platform.os = Os::Linux;
             app.settings.install_locations.root = "/home/ada/Apps";
             open_settings(app, {});
         }},
        {"sign-in-sending", [](UiApp& app) { open_settings(app, {.busy = true}); }},
        {"sign-in-code",
         [](UiApp& app) {
             // Named members only: the rest of the snapshot keeps its defaults, so each sign-in
             // scene spells out just what sets its state apart.
             open_settings(app, {.pending = "ada@example.com",
                                 .error = "The code is wrong or has expired. Ask for a new one."});
             app.code_text = "123455";
         }},
        {"sign-in-unknown",
         [](UiApp& app) {
             open_settings(app, {.pending = "ada@example.com",
                                 .error = "No shop account uses this address.",
                                 .account_unknown = true});
             app.use_other_address = true;
         }},
        {"sign-in-signed-in", [](UiApp& app) { open_settings(app, {.signed_in = "ada@example.com"}); }},
        {"toasts",
         [](UiApp& app) {
             // Stamped with the same clock that main passes to draw_toasts, so the age of a toast
             // is counted from the frame that pushed it.
             push_info_toast(app, ImGui::GetTime(), "Install cancelled");
             push_toast(app, ImGui::GetTime(), "Couldn't write the file: the disk is full.", true);
         }},
    };
}

}  // namespace

// One window and one ImGui context serve all pictures, while each scene gets its own app and fake
// backend. Returns 2 for arguments that can't be read, and 1 if the window can't be opened or at
// least one picture can't be saved.
int main(int argc, char** argv) {
    const std::optional<testing::GalleryArguments> arguments =
        testing::read_gallery_arguments(argc, argv, "ui_views_gallery");
    if (!arguments) return 2;
    const std::filesystem::path& out = arguments->out;
    const std::vector<std::string>& codes = arguments->codes;
    const std::vector<std::string>& only = arguments->scenes;

    testing::GalleryWindow gallery("views", kWidth, kHeight);
    if (!gallery.is_open())
        return 1;
    SDL_Window* window = gallery.window();
    ImGuiContext* context = gallery.context();
    // The brand mark and the app icons of the dialogs' headers.
    GlTextures textures;
    // The maker is a local of main, so it stays registered for all scenes and is withdrawn before
    // main returns.
    set_texture_maker(&textures);

    GalleryHost host;
    int failures = 0;
    for (const std::string& code : codes) {
        // Dereferenced right away, so each code has to be one that language_by_code knows.
        const i18n::Language& language = *i18n::language_by_code(code);
        i18n::set_current_language(language);
        // Only a language with a CJK script is passed on; the others give nullptr. Fonts depend on
        // the language and not on the theme, so they are installed outside the theme loop.
        install_fonts(context, language.cjk_script == i18n::CjkScript::None ? nullptr : &language);
        bake_every_size();  // every view of the gallery is drawn in one frame
        // Replaces the backend's GPU copy of the font atlas, which would otherwise still hold the
        // glyphs of the previous language.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        for (const ThemeChoice theme : {ThemeChoice::Dark, ThemeChoice::Light}) {
            apply_theme(context, theme);
            for (const Scene& scene : scenes()) {
                if (!testing::chosen(only, scene.name)) continue;
                auto state = std::make_shared<testing::FakeBackendState>();
                UiApp app = make_ui_app({}, std::make_unique<testing::FakeBackend>(state));
                bool set_up = false;
                for (int frame = 0; frame < 5; ++frame) {
                    SDL_Event event;
                    while (SDL_PollEvent(&event)) ImGui_ImplSDL2_ProcessEvent(&event);
                    ImGui_ImplOpenGL3_NewFrame();
                    ImGui_ImplSDL2_NewFrame();
                    // Overrides the size the SDL backend has just taken from the window. For a
                    // scene 700 wide, ImGui lays out and draws in the left 700 of 1120 pixels, and
                    // the other 420 show the clear colour.
                    ImGui::GetIO().DisplaySize = ImVec2(scene.width, kHeight);
                    // Outside the window in the first and last frames, so the saved picture shows
                    // no hover.
                    ImGui::GetIO().MousePos = ImVec2(-1000, -1000);
                    // The settings body keeps its scroll offset from scene to scene:
                    // wind it to the end or back to the top.
                    if (frame > 0 && frame < 4) {
                        // The wheel acts on what lies under the pointer, so it is put over the
                        // body first: at (840, 380) for the default width, at (525, 380) for 700.
                        ImGui::GetIO().MousePos = ImVec2(scene.width * 0.75f, kHeight * 0.5f);
                        // Negative turns down, positive up. ImGui clears the value at the end of a
                        // frame, so it is set again in frames 1 to 3, which makes 60 notches in
                        // all; frame 4 adds none and is the one saved.
                        ImGui::GetIO().MouseWheel = scene.scrolled ? -20 : 20;
                    }
                    ImGui::NewFrame();
                    use_effective_style();
                    // Done once and after NewFrame, so that the time read by the toast scene is
                    // that of this frame.
                    if (!set_up) {
                        scene.set_up(app);
                        set_up = true;
                    }
                    ImGui::SetNextWindowPos(ImVec2(0, 0));
                    ImGui::SetNextWindowSize(ImVec2(scene.width, kHeight));
                    ImGui::Begin("main", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
                    ImGui::TextUnformatted("Marovela Launcher");
                    dialog_host(app, host);
                    ImGui::End();
                    // Called after End, so the toasts are not part of the main window or its
                    // layout.
                    draw_toasts(app, effective_palette(), ImGui::GetTime());
                    ImGui::Render();
                    // The clear fills the whole picture, also for a narrow scene; the OpenGL
                    // backend then sets its own viewport from DisplaySize.
                    glViewport(0, 0, kWidth, kHeight);
                    const Palette& p = effective_palette();
                    glClearColor(p.window_fill.r / 255.0f, p.window_fill.g / 255.0f, p.window_fill.b / 255.0f, 1);
                    glClear(GL_COLOR_BUFFER_BIT);
                    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
                    if (frame == 4) {
                        // Scene, theme and language code together keep the names apart: "alert" in
                        // the light theme with the code "ja" gives alert-light-ja.png.
                        const auto path = out / (scene.name + "-" + (theme == ThemeChoice::Dark ? "dark" : "light") +
                                                 "-" + code + ".png");
                        // A failed save is counted and the run goes on. It comes before the swap,
                        // after which the back buffer is undefined.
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
