// Renders the app list in the dark and the light theme into PNG files under Xvfb:
// the range view of the real catalogue, the card grid of a test catalogue, the
// action button in every row state, a card with a download running and a card
// with its menu open.
// Usage: ui_list_gallery <output folder>
#include "support/fake_backend.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/i18n/languages.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/textures.hpp"
#include "ui/kit/theme.hpp"
#include "ui/kit/widget_core.hpp"
#include "ui/list/action_button.hpp"
#include "ui/list/app_card.hpp"
#include "ui/list/app_icons.hpp"
#include "ui/list/app_list_view.hpp"
#include "ui/kit/labels.hpp"

#include "gallery_services.hpp"
#include "gallery_window.hpp"
#include "ui/list/list_catalogue.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace marovela;
using namespace marovela::ui;
using marovela::testing::GalleryHost;
using marovela::testing::GlTextures;

// One picture to take, once per theme. main runs set_up a single time on a fresh app, before the
// first frame, and calls draw in each of the eight frames, between Begin and End of a window of
// width by height that fills the picture. The name starts the file name: "grid" becomes
// grid-dark.png and grid-light.png.
struct Scene {
    std::string name;
    int width;
    int height;
    std::function<void(UiApp&)> set_up;
    std::function<void(UiApp&)> draw;
    // Where to press the pointer in the second frame, found by an accessible label
    // of the first; the pointer then rests there.
    std::optional<std::string> press;
    // Where the pointer rests without a press. It counts only while press is empty, as main looks
    // at press first.
    std::optional<std::string> rest;
};

// Takes the place of a filter: each index once, in catalogue order. An empty catalogue gives an
// empty list.
std::vector<std::size_t> all_indices(const UiApp& app) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < app.apps.size(); ++i) indices.push_back(i);
    return indices;
}

void list(UiApp& app) {
    const std::vector<std::size_t> visible = all_indices(app);
    app_list_view(app, visible, to_packed(effective_palette().text_muted));
}

// Needs at least one app, since front() of an empty vector is undefined. The offered 2.0.0 is
// newer than the installed 1.8.0, so the entry holds both an installed version and a later
// release.
void installed_piano(UiApp& app) {
    app.platform = {Os::Windows, Arch::X64};
    app.capabilities.installs_apps = true;
    AppEntry& piano = app.apps.front();
    piano.local_known = true;
    testing::offer_release(piano, "2.0.0");
    testing::install_version(piano, "1.8.0");
}

// One action row per state, each under a caption.
void action_states(UiApp& app) {
    struct Row {
        const char* caption;
        std::function<void(AppEntry&)> set;
        AppStatus status;
    };
    // The status is handed to action_button as written here and is not worked out from the entry,
    // so set has to supply just the data that goes with it. Sizes are in bytes: 12 << 20 is
    // 12,582,912 and 50 << 20 is 52,428,800. A total of 0 is the unknown size.
    const std::vector<Row> rows = {
        {"JOB · DOWNLOADING", [](AppEntry& e) { e.job = JobProgress::downloading(12 << 20, 50 << 20); },
         AppStatus::Available},
        {"JOB · SIZE UNKNOWN", [](AppEntry& e) { e.job = JobProgress::downloading(340 << 20, 0); },
         AppStatus::Available},
        {"JOB · RECONNECTING", [](AppEntry& e) { e.job = JobProgress::reconnecting(12 << 20, 50 << 20); },
         AppStatus::Available},
        {"JOB · VERIFYING", [](AppEntry& e) { e.job = JobProgress::of(JobProgress::Phase::Verifying); },
         AppStatus::Available},
        {"JOB · WAITING", [](AppEntry& e) { e.job = JobProgress::of(JobProgress::Phase::WaitingForOtherApp); },
         AppStatus::Available},
        {"JOB · INSTALLING", [](AppEntry& e) { e.job = JobProgress::of(JobProgress::Phase::Installing); },
         AppStatus::Available},
        {"JOB · REMOVING", [](AppEntry& e) { e.job = JobProgress::of(JobProgress::Phase::Removing); },
         AppStatus::UpToDate},
        {"RESUME", [](AppEntry& e) { e.kept_download = std::pair<std::uint64_t, std::uint64_t>(21 << 20, 50 << 20); },
         AppStatus::Available},
        {"CHECKING", [](AppEntry&) {}, AppStatus::Checking},
        {"AVAILABLE", [](AppEntry&) {}, AppStatus::Available},
        {"AVAILABLE · READY", [](AppEntry& e) { e.download_ready = true; }, AppStatus::Available},
        {"UP TO DATE", [](AppEntry&) {}, AppStatus::UpToDate},
        {"UPDATE", [](AppEntry&) {}, AppStatus::UpdateAvailable},
        {"UPDATE · READY", [](AppEntry& e) { e.download_ready = true; }, AppStatus::UpdateAvailable},
        {"NOT HERE · OFFLINE",
         [](AppEntry& e) {
             // Reset the whole release first, so that nothing offered during set-up stays beside
             // the failed check.
             e.release = {};
             e.release.kind = UiReleaseState::Kind::CheckFailed;
         },
         AppStatus::NotAvailableHere},
        {"NOT HERE", [](AppEntry&) {}, AppStatus::NotAvailableHere},
        {"COMING SOON", [](AppEntry&) {}, AppStatus::ComingSoon},
    };
    const Palette& p = effective_palette();
    ImGui::Columns(2, "states", false);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows 0 to 8, the jobs, RESUME and CHECKING, fill the left column; row 9, AVAILABLE,
        // starts the right one. A row inserted above it shifts this split.
        if (i == 9)
            ImGui::NextColumn();
        // Each row changes a copy of its own, so a job or a ready download set for one row does
        // not show in the next, nor in the next frame.
        AppEntry entry = clone_app_entry(app.apps.front());
        rows[i].set(entry);
        // Seeds the ImGui ids made inside the row with its index, so that equal labels in two rows
        // do not share one id.
        ImGui::PushID(static_cast<int>(i));
        mono_label(rows[i].caption, p.text_muted);
        begin_row(kRowHeight, false);
        action_button(app, entry, rows[i].status, 360, true);
        end_row();
        ImGui::Dummy(ImVec2(0, 10));
        ImGui::PopID();
    }
    // With two columns, this call from the second one wraps to the first, on a new line below the
    // taller column. The two extra rows therefore stand at the lower left.
    ImGui::NextColumn();
    // A plug-in that is installed, and a build that only links downloads.
    AppEntry plugin = clone_app_entry(app.apps.back());
    mono_label("PLUG-IN INSTALLED", p.text_muted);
    begin_row(kRowHeight, false);
    action_button(app, plugin, AppStatus::UpToDate, 360, true);
    end_row();
    ImGui::Dummy(ImVec2(0, 10));
    app.capabilities.installs_apps = false;
    mono_label("DOWNLOAD LINK", p.text_muted);
    begin_row(kRowHeight, false);
    action_button(app, app.apps.front(), AppStatus::Available, 360, true);
    end_row();
    // This function runs again in the next frame with the same app. Left at false, the flag would
    // also apply to all rows above from the second frame on, and so in the saved picture.
    app.capabilities.installs_apps = true;
    ImGui::Columns(1);
}

std::vector<Scene> scenes() {
    return {
        {"range", 1100, 1160, installed_piano, list, std::nullopt, std::nullopt},
        {"grid", 1000, 1000, testing::use_list_catalogue, list, std::nullopt, "QIV Zelt details"},
        {"actions", 900, 820,
         [](UiApp& app) {
             installed_piano(app);
             // The next line and action_states both reach this app through apps.back(), so it has
             // to be the last entry.
             testing::add_list_app(app, "qiv-zelt");
             testing::offer_release(app.apps.back(), "1.3.0");
         },
         action_states, std::nullopt, std::nullopt},
        {"card-progress", 420, 380, testing::use_list_catalogue,
         [](UiApp& app) {
             // The card is drawn at explicit corners, while the Dummy reserves the same 340 by 314
             // area in the layout. From (40, 30) it reaches (380, 344), which leaves a margin of
             // 40 at the right and 36 at the bottom of the 420 by 380 picture.
             ImGui::SetCursorScreenPos(ImVec2(40, 30));
             const ImVec2 min = ImGui::GetCursorScreenPos();
             ImGui::Dummy(ImVec2(340, 314));
             app_card(app, "qiv-brass", min, ImVec2(min.x + 340, min.y + 314));
         },
         std::nullopt, "QIV Brass details"},
        {"menu", 1000, 700, testing::use_list_catalogue, list, "\u2026", std::nullopt},
    };
}

// Compares whole labels and takes the first match, so with several equal labels, such as one menu
// button per card, the earliest record wins. Without a match main leaves the pointer outside the
// window and the picture is taken without hover or press.
std::optional<ImVec2> centre_of(std::string_view label) {
    for (const AccessRecord& record : access_records())
        if (record.label == label)
            return ImVec2((record.min.x + record.max.x) / 2, (record.min.y + record.max.y) / 2);
    return std::nullopt;
}

}  // namespace

// Returns 2 for wrong usage, and 1 if a window can't be opened or at least one picture can't be
// saved. A window that fails ends the run at once; a failed save is counted and the remaining
// pictures are still drawn.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_list_gallery <output folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    int failures = 0;
    for (const Scene& scene : scenes()) {
        for (const ThemeChoice theme : {ThemeChoice::Dark, ThemeChoice::Light}) {
            // A window of its own for each picture, so that no popup or hover
            // carries over from the one before.
            testing::GalleryWindow gallery("list", scene.width, scene.height);
            if (!gallery.is_open())
                return 1;
            GlTextures textures;
            // The maker is a local of this loop pass, so its address must be withdrawn before the
            // pass ends. Declared after the window, it is also destroyed before it.
            set_texture_maker(&textures);
            install_fonts(gallery.context(), nullptr);
            bake_every_size();  // every view of the gallery is drawn in one frame
            // The OpenGL backend holds its own copy of the font atlas on the GPU. After the fonts
            // change, that copy is dropped and uploaded again, or the text would be drawn from the
            // old glyphs.
            ImGui_ImplOpenGL3_DestroyFontsTexture();
            ImGui_ImplOpenGL3_CreateFontsTexture();
            apply_theme(gallery.context(), theme);
            auto state = std::make_shared<testing::FakeBackendState>();
            UiApp app = make_ui_app({}, std::make_unique<testing::FakeBackend>(state));
            app.reduced_motion = true;
            scene.set_up(app);
            ImVec2 mouse(-1000, -1000);
            // Frame 0 lays out and finds the label, frame 1 hovers, frame 2 presses, frame 3
            // releases, and the frames up to 7 let the result settle. The last one is saved.
            constexpr int kFrames = 8;
            for (int frame = 0; frame < kFrames; ++frame) {
                SDL_Event event;
                while (SDL_PollEvent(&event)) ImGui_ImplSDL2_ProcessEvent(&event);
                ImGui_ImplOpenGL3_NewFrame();
                ImGui_ImplSDL2_NewFrame();
                ImGuiIO& io = ImGui::GetIO();
                // Set after the SDL backend's NewFrame, which can write the mouse state itself,
                // and before ImGui::NewFrame, which reads it.
                io.MousePos = mouse;
                io.MouseDown[0] = scene.press && frame == 2;
                ImGui::NewFrame();
                use_effective_style();
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(ImVec2(static_cast<float>(scene.width), static_cast<float>(scene.height)));
                ImGui::Begin("main", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
                scene.draw(app);
                ImGui::End();
                // Label positions exist only once the scene has been drawn, so the pointer found
                // here takes effect in frame 1.
                if (frame == 0) {
                    if (const auto& label = scene.press ? scene.press : scene.rest)
                        if (const std::optional<ImVec2> at = centre_of(*label))
                            mouse = *at;
                }
                // The release in frame 3 was already read at the old position, so the click still
                // lands on the button; the move counts from frame 4.
                if (scene.press && frame == 3)
                    mouse = ImVec2(mouse.x + 60, mouse.y + 60);  // over the open menu's entries
                ImGui::Render();
                glViewport(0, 0, scene.width, scene.height);
                const Palette& p = effective_palette();
                glClearColor(p.window_fill.r / 255.0f, p.window_fill.g / 255.0f, p.window_fill.b / 255.0f, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
                if (frame == kFrames - 1) {
                    const auto path =
                        out / (scene.name + "-" + (theme == ThemeChoice::Dark ? "dark" : "light") + ".png");
                    // Saved before the swap below, because the content of the back buffer is
                    // undefined after it.
                    if (!gallery.save_png(path))
                        ++failures;
                }
                SDL_GL_SwapWindow(gallery.window());
            }
            // The icons go while the texture maker is still set and the window is still open, as
            // the next picture brings a new one of each.
            release_app_icons();
            set_texture_maker(nullptr);
        }
    }
    return failures == 0 ? 0 : 1;
}
