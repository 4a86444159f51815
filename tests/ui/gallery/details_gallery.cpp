// Renders the apps table sorted by each sortable column, the details drawer wide
// and narrow (with and without the lightbox) and the release-notes dialog at two
// zooms, in the dark and the light theme, into PNG files under Xvfb.
// Usage: ui_details_gallery <output folder>
#include "native/model/catalogue.hpp"
#include "support/fake_backend.hpp"
#include "ui/app/app_actions.hpp"
#include "ui/app/host_services.hpp"
#include "ui/app/ui_app.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/textures.hpp"
#include "ui/kit/theme.hpp"
#include "ui/list/apps_table.hpp"
#include "ui/list/details_overlay.hpp"
#include "ui/window/dialog_host.hpp"

#include "gallery_notes.hpp"
#include "gallery_services.hpp"
#include "gallery_window.hpp"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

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

// Draws twelve scenes in two themes, 24 PNG files in a full run. For each theme and scene, main
// builds a fresh UiApp with gallery_app, lets the scene's set_up change its state, draws six
// frames through the scene's draw function and saves the last one. State that needs the drawer to
// be open already goes in through after_first_frame, between the first and the second frame. The
// scenes share one window, GL context and font atlas, so none may be larger than the 1280 x 900
// window. Release dates count back from kNow, not from the system clock.
constexpr std::int64_t kNow = 1'767'225'600;  // 2026-01-01
constexpr std::string_view kPiano = "marovela-piano";

// A 16:10 picture of soft diagonal bands in one hue, as a JPEG file.
std::shared_ptr<const std::vector<std::uint8_t>> sample_jpeg(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    constexpr int kW = 320;
    constexpr int kH = 200;
    // Three bytes per pixel and no padding between rows, the layout the JPEG writer reads for
    // three components.
    std::vector<std::uint8_t> pixels(kW * kH * 3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // The integer division makes bands 40 steps of x + y wide: at x + y = 39 the band is 0
            // and the shade 0.55, at 40 the band is 1 and the shade 1.0. A red of 47 thus becomes
            // 25 or 47. The shade doesn't go above full, so the casts back to a byte can't
            // overflow.
            const float shade = 0.55f + 0.45f * static_cast<float>(((x + y) / 40) % 2);
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * kW + x) * 3)];
            p[0] = static_cast<std::uint8_t>(r * shade);
            p[1] = static_cast<std::uint8_t>(g * shade);
            p[2] = static_cast<std::uint8_t>(b * shade);
        }
    auto out = std::make_shared<std::vector<std::uint8_t>>();
    // The writer hands over the file in several pieces, so the callback appends rather than
    // assigns. It has to be a lambda without captures to convert to a C function pointer, which is
    // why the target vector travels through the context argument.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
            bytes->insert(bytes->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        out.get(), kW, kH, 3, pixels.data(), 90);
    return out;
}

// These names are also half of the keys of app.pictures: gallery_app stores an image for the first
// three and a failure for the last.
constexpr std::string_view kPictureNames[] = {"practice", "songs", "progress", "settings"};
constexpr AppFeature kFeatures[] = {
    {"Song by song", "Lessons that follow the music you want to play."},
    {"Hands apart", "Practise each hand at its own pace, then together."},
    {"Progress", "See what you mastered and what to play next."},
};
const AppDetails kPianoDetails{
    kPiano,
    "Learn the piano with the songs you love",
    "Marovela Piano listens while you play and shows what comes next.\n\nIt works with any MIDI keyboard.",
    kFeatures,
    kPictureNames,
    "Windows"};

// Replaces the texts of the one app whose drawer is opened and leaves other ids to the regular
// lookup. It returns the address of a static object, so the pointer stays valid between frames.
const AppDetails* gallery_details(std::string_view id) {
    return id == kPiano ? &kPianoDetails : app_details_for(id);
}

Release release(std::string_view tag, std::optional<std::int64_t> date, std::vector<std::string> assets) {
    Release r;
    r.tag = std::string(tag);
    // Drops the leading letter before parsing, so "v2.4.0" is read as 2.4.0. The result is
    // dereferenced unchecked: callers must pass a tag whose remainder parses. The URL below keeps
    // the whole tag.
    r.version = *parse_version_lenient(tag.substr(1));
    r.published_at = date;
    r.html_url = "https://example.org/marovela/releases/" + r.tag;
    r.notes = std::string(testing::kGalleryNotes);
    for (std::string& name : assets)
        r.assets.push_back({std::move(name), "https://downloads.example/x", std::string(64, 'a'), 84'000'000});
    return r;
}

DetectedInstall installed(std::string_view version) {
    DetectedInstall install;
    install.location = "C:\\Apps\\app.exe";
    // Kept as the parser returns it, without the dereference that release() does.
    install.version = parse_version_lenient(version);
    return install;
}

// Every catalogue app in a variety of states.
UiApp gallery_app() {
    auto state = std::make_shared<testing::FakeBackendState>();
    state->now = kNow;
    state->capabilities.installs_apps = true;
    UiApp app = make_ui_app({}, std::make_unique<testing::FakeBackend>(state));
    app.platform = {Os::Windows, Arch::X64};
    app.capabilities.installs_apps = true;
    // Removes the entries make_ui_app may have put there, so that the list holds just the ones
    // built below, one per catalogue row.
    app.apps.clear();
    int n = 0;
    // Bound by reference because the entry stores the row's address; a copy made for the loop
    // would be gone after the iteration.
    for (const CatalogueEntry& row : catalogue()) {
        AppEntry entry;
        entry.catalogue = &row;
        entry.local_known = true;
        // The name carries the same system and architecture as app.platform above.
        const std::string zip = std::string(row.id) + "-2.4.0-windows-x64-portable.zip";
        // Moves 11 days further back per app: 3 days before kNow for the first, 14 for the second,
        // 25 for the third. No two dated apps share a date, so sorting by release date has no ties
        // among them.
        const std::int64_t date = kNow - 86'400 * (3 + 11 * n);
        // The states repeat after six apps: an older version installed, the current one installed,
        // not installed, downloading, failed check, and a release with neither date nor files. The
        // order matters to the pictures, since an app's place in the catalogue decides which state
        // it shows.
        switch (n % 6) {
        case 0:
            entry.release = UiReleaseState::from({ReleaseState::Kind::Release, release("v2.4.0", date, {zip})});
            entry.installed = installed("2.3.0");
            break;
        case 1:
            entry.release = UiReleaseState::from({ReleaseState::Kind::Release, release("v2.4.0", date, {zip})});
            entry.installed = installed("2.4.0");
            break;
        case 2:
            entry.release = UiReleaseState::from({ReleaseState::Kind::Release, release("v2.4.0", date, {zip})});
            break;
        case 3:
            entry.release = UiReleaseState::from({ReleaseState::Kind::Release, release("v2.4.0", date, {zip})});
            // 30 of 84 million bytes, about 36 percent; the total equals the file size that
            // release() gives its assets.
            entry.job = JobProgress::downloading(30'000'000, 84'000'000);
            break;
        case 4:
            entry.release.kind = UiReleaseState::Kind::CheckFailed;
            entry.release.message = "The server answered 503.";
            break;
        default:
            // Without a date this row shows where undated apps land when the table is sorted by
            // release date.
            entry.release = UiReleaseState::from({ReleaseState::Kind::Release, release("v2.4.0", std::nullopt, {})});
            break;
        }
        app.apps.push_back(std::move(entry));
        ++n;
    }
    const std::array<std::tuple<std::uint8_t, std::uint8_t, std::uint8_t>, 4> hues = {
        std::tuple{47, 123, 245}, std::tuple{232, 87, 63}, std::tuple{63, 214, 184}, std::tuple{255, 193, 77}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto [r, g, b] = hues[i];
        // Keyed by app id and picture name, so the id must equal the one in kPianoDetails for the
        // drawer to find its pictures.
        app.pictures[{std::string(kPiano), std::string(kPictureNames[i])}] = pictures::Loaded{sample_jpeg(r, g, b)};
    }
    // The fourth picture stands in the failed state, so the drawer scenes hold both outcomes.
    app.pictures[{std::string(kPiano), std::string(kPictureNames[3])}] =
        pictures::Failed{"this picture isn't published"};
    return app;
}

// All three functions are called without a check, and an empty std::function would throw. A scene
// with nothing to do passes a no-op. The name becomes part of the file name, so two scenes with
// the same name would overwrite each other's pictures.
struct Scene {
    std::string name;
    int width;
    int height;
    std::function<void(UiApp&)> set_up;                // before the first frame
    std::function<void(UiApp&)> after_first_frame;     // once the overlay has opened the app
    std::function<void(UiApp&, HostServices&)> draw;
};

void table_view(UiApp& app, HostServices&) {
    // Turns the ids into positions in app.apps. The outer loop runs over the ids, so the result
    // keeps their order and not that of app.apps: ids c, a over entries a, b, c give 2, 0. An id
    // without an entry adds nothing.
    std::vector<std::size_t> visible;
    for (const std::string_view id : visible_app_ids(app))
        for (std::size_t i = 0; i < app.apps.size(); ++i)
            if (app.apps[i].id() == id) visible.push_back(i);
    apps_table(app, visible, to_packed(effective_palette().text_muted));
}

// Serves both the drawer and the notes scenes: the state left by set_up, selected_app or dialog,
// differs between them, while the calls stay the same. The table comes first because the other two
// are drawn over it.
void overlay_view(UiApp& app, HostServices& host) {
    table_view(app, host);
    details_overlay(app, gallery_details);
    dialog_host(app, host);
}

std::vector<Scene> scenes() {
    const auto sorted = [](SortKey key, bool descending) {
        // Captures by value, since the returned function outlives this call and its parameters.
        return [key, descending](UiApp& app) {
            app.settings.view = ViewMode::Table;
            app.settings.sort = key;
            app.settings.sort_descending = descending;
        };
    };
    const auto open_drawer = [](UiApp& app) {
        app.settings.view = ViewMode::Table;
        app.settings.sort = SortKey::Name;
        app.selected_app = std::string(kPiano);
    };
    // Used as after_first_frame, when open_drawer has already selected the app and one frame has
    // been drawn. Index 1 is the second picture, one of those that loaded.
    const auto lightbox = [](UiApp& app) {
        app.picture_index = 1;
        app.lightbox_open = true;
    };
    const auto notes = [](float zoom) {
        return [zoom](UiApp& app) {
            app.settings.view = ViewMode::Table;
            app.zoom = zoom;
            app.dialog = dialogs::Notes{std::string(kPiano)};
        };
    };
    const auto nothing = [](UiApp&) {};
    return {
        {"table-name-ascending", 1200, 760, sorted(SortKey::Name, false), nothing, table_view},
        {"table-name-descending", 1200, 760, sorted(SortKey::Name, true), nothing, table_view},
        {"table-status-ascending", 1200, 760, sorted(SortKey::Status, false), nothing, table_view},
        {"table-status-descending", 1200, 760, sorted(SortKey::Status, true), nothing, table_view},
        {"table-released-descending", 1200, 760, sorted(SortKey::Released, true), nothing, table_view},
        {"table-released-ascending", 1200, 760, sorted(SortKey::Released, false), nothing, table_view},
        {"drawer-wide", 1280, 900, open_drawer, nothing, overlay_view},
        {"drawer-wide-lightbox", 1280, 900, open_drawer, lightbox, overlay_view},
        {"drawer-narrow", 860, 900, open_drawer, nothing, overlay_view},
        {"drawer-narrow-lightbox", 860, 900, open_drawer, lightbox, overlay_view},
        {"notes-zoom-100", 1000, 760, notes(1.0f), nothing, overlay_view},
        {"notes-zoom-200", 1000, 760, notes(2.0f), nothing, overlay_view},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_details_gallery <output folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);

    constexpr int kMaxWidth = 1280;
    constexpr int kMaxHeight = 900;
    // Opened once at the size of the largest scene; smaller scenes use a part of it.
    testing::GalleryWindow gallery("details", kMaxWidth, kMaxHeight);
    if (!gallery.is_open()) return 1;
    SDL_Window* window = gallery.window();
    ImGuiContext* context = gallery.context();
    // Declared after the window, so it is destroyed before the GL context its textures belong to.
    GlTextures textures;
    set_texture_maker(&textures);
    install_fonts(context, nullptr);
    bake_every_size();  // every view of the gallery is drawn in one frame
    // The backend still holds a texture of the earlier atlas. It must be replaced after the fonts
    // are installed and baked, or text would be drawn from the wrong places.
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();

    GalleryHost host;
    int failures = 0;
    for (const ThemeChoice theme : {ThemeChoice::Dark, ThemeChoice::Light}) {
        apply_theme(context, theme);
        for (const Scene& scene : scenes()) {
            // A new app for each scene keeps the sorting, selection, zoom and dialog of one from
            // showing up in the next.
            UiApp app = gallery_app();
            app.reduced_motion = true;
            scene.set_up(app);
            // Several frames, because Dear ImGui lays out some windows from sizes measured in the
            // frame before. Changes made after frame 0 still get five frames.
            for (int frame = 0; frame < 6; ++frame) {
                SDL_Event event;
                while (SDL_PollEvent(&event)) ImGui_ImplSDL2_ProcessEvent(&event);
                ImGui_ImplOpenGL3_NewFrame();
                ImGui_ImplSDL2_NewFrame();
                ImGuiIO& io = ImGui::GetIO();
                // Must follow the SDL backend's NewFrame, which writes the real window size here,
                // and precede ImGui::NewFrame, which reads it. An 860-wide scene is thus laid out
                // as if the window were 860 wide.
                io.DisplaySize = ImVec2(static_cast<float>(scene.width), static_cast<float>(scene.height));
                io.MousePos = ImVec2(-1000, -1000);
                ImGui::NewFrame();
                use_effective_style();
                ImGui::SetNextWindowPos(ImVec2(0, 0));
                ImGui::SetNextWindowSize(io.DisplaySize);
                // Kept from coming to the front on focus, since it fills the display and would
                // cover the drawer and the dialog.
                ImGui::Begin("main", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings |
                                                  ImGuiWindowFlags_NoBringToFrontOnFocus);
                scene.draw(app, host);
                ImGui::End();
                // The first frame's widgets are already submitted, so the change first shows in
                // the second.
                if (frame == 0) scene.after_first_frame(app);
                ImGui::Render();
                glViewport(0, 0, kMaxWidth, kMaxHeight);
                const Palette& p = effective_palette();
                glClearColor(p.window_fill.r / 255.0f, p.window_fill.g / 255.0f, p.window_fill.b / 255.0f, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
                // Read before the swap, after which the contents of the back buffer are undefined.
                if (frame == 5) {
                    const auto path =
                        out / (scene.name + "-" + (theme == ThemeChoice::Dark ? "dark" : "light") + ".png");
                    // The scene's part of the back buffer: the renderer draws it at the bottom left.
                    if (!testing::save_frame_png(path, scene.width, scene.height))
                        ++failures;
                }
                SDL_GL_SwapWindow(window);
            }
        }
    }
    // The kit holds a pointer to the local textures object, so it is cleared before that object
    // goes away.
    set_texture_maker(nullptr);
    return failures == 0 ? 0 : 1;
}
