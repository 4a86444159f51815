// Renders every widget of the kit in the dark and the light theme, in English and
// in Japanese, into PNG files: a way to look at what users will see.
// Usage: ui_gallery <output folder>
#include "ui/i18n/languages.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/buttons.hpp"
#include "ui/kit/caption_button.hpp"
#include "ui/kit/fonts.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/panels.hpp"
#include "ui/kit/scrollbars.hpp"
#include "ui/kit/theme.hpp"
#include "ui/text/display_texts.hpp"
#include "ui/text/local_date.hpp"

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
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace marovela;
using namespace marovela::ui;
using i18n::t;

// Draws one page with the kit's widgets and saves it five times: English and Japanese in both
// themes, and the built-in font in the dark theme. For each pass main sets the language, rebuilds
// the font atlas and applies the theme, then calls draw_gallery for four frames and saves the
// last. draw_gallery takes its colours from the palette in effect, so the theme must be applied
// first. The two share g_hover_target: drawing a frame records where a button lies, and the next
// frame puts the mouse there to show it hovered.
constexpr int kWidth = 1100;
constexpr int kHeight = 980;

// Written by draw_gallery and read by main one frame later, as a button's place is known after it
// is laid out. It starts off screen, where it hovers nothing.
ImVec2 g_hover_target(-1000, -1000);

void section(std::string_view number, std::string_view title) {
    ImGui::Dummy(ImVec2(0, 6));
    numbered_heading(number, title);
}

// The theme argument picks just the wording of the title; the colours come from
// effective_palette().
void draw_gallery(ThemeChoice theme) {
    const Palette& p = effective_palette();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
    // Begin reads the padding, so it is pushed before and can be popped right after without
    // changing this window.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20, 12));
    ImGui::Begin("gallery", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar();

    // A title bar with the caption buttons, laid out right to left.
    begin_row(48, true);
    // Placed first in a right-to-left row, so it ends up at the right edge.
    caption_button(CaptionKind::Close, 48);
    caption_button(CaptionKind::Maximize, 48);
    caption_button(CaptionKind::Restore, 48);
    caption_button(CaptionKind::Minimize, 48);
    end_row();

    styled_label(text_job(theme == ThemeChoice::Dark ? "Widget kit · dark" : "Widget kit · light", 24, p.text_strong));
    app_title("Marovela Kelth", {opaque(176, 64, 32), opaque(255, 150, 110)}, 26, true);
    ImGui::SameLine(0, 24);
    app_title("Marovela Piano", {opaque(176, 64, 32), opaque(255, 150, 110)}, 26, true);

    section("01", "BUTTONS");
    begin_row(kRowHeight + 8, false);
    styled_button(t("Install"), ButtonStyle::Primary, 100);
    const Response later = styled_button(t("Later"), ButtonStyle::Secondary, 80);
    // Eight pixels inside the button's top left corner. Taken from the response each frame, so it
    // stays on the button when another font or language moves it.
    g_hover_target = ImVec2(later.min.x + 8, later.min.y + 8);
    styled_button(t("Cancel"), ButtonStyle::Secondary, 90);
    styled_button(t("Uninstall"), ButtonStyle::Danger, 110);
    styled_button(t("Browse…"), ButtonStyle::Secondary, 100);
    ImGui::BeginDisabled();
    styled_button(t("Use default"), ButtonStyle::Primary, 120);
    ImGui::EndDisabled();
    end_row();
    begin_row(kRowHeight, false);
    small_button(false, t("Pause download"));
    small_button(true, t("Cancel download"));
    app_nav_button(true, t("Previous app"), p);
    app_nav_button(false, t("Next app"), p);
    const ImVec2 at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(0, 0));
    // Room for both picture buttons: two of 40 with a gap of 8 take 88 of the 90. They are given
    // as corner points, so their places are worked out from the cursor read here.
    place_in_row(ImVec2(90, 34));
    const ImVec2 picture = ImGui::GetCursorScreenPos();
    picture_nav_button(picture, ImVec2(picture.x + 40, picture.y + 34), "prev", true, t("Previous picture"), p);
    picture_nav_button(ImVec2(picture.x + 48, picture.y), ImVec2(picture.x + 88, picture.y + 34), "next", false,
                       t("Next picture"), p);
    (void)at;
    text_link(t("Website"), "https://www.example.com/");
    text_link(t("Release notes"), "https://www.example.com/notes");
    end_row();

    section("02", "TEXT AND CHIPS");
    begin_row(kRowHeight, false);
    const AppStatus statuses[] = {AppStatus::Checking,  AppStatus::Available,        AppStatus::UpToDate,
                                  AppStatus::UpdateAvailable, AppStatus::Installed, AppStatus::ComingSoon};
    for (AppStatus status : statuses) {
        const StatusLabel label = app_status_label(status, true);
        // Indexed by the numeric value of label.tone, so the order must match that enum. A new
        // tone needs its colour here too, or the index would run past the end.
        const Rgba tones[] = {p.positive, p.attention, p.accent_text, p.text_muted, p.text_faint};
        mono_chip(label.text, tones[static_cast<int>(label.tone)]);
    }
    end_row();
    begin_row(kRowHeight, false);
    mono_label("MONO LABEL · CAPTION", p.text_muted);
    mono_label_clipped("A CLIPPED CAPTION THAT IS FAR TOO LONG TO FIT", p.text_muted, 220);
    // Accented Latin, Cyrillic, arrows and punctuation in one line, to show which of them the
    // fonts of the pass can draw.
    mono_label("ÄÖÜ ČŘŽ ĄŁŻ ŐŰ ЖЯЁ → ↗ … ·", p.text);
    end_row();
    AppLabelFacts facts;
    // The installed version is lower than the latest, in keeping with the UpdateAvailable status
    // passed below.
    facts.installed_version = "1.2.0";
    facts.latest = "1.3.0";
    facts.published_at = 1772668800;
    facts.has_record = true;
    mono_label(version_line(facts, AppStatus::UpdateAvailable), p.text_muted);
    // Both arguments are fixed, so the texts don't depend on the day of the run: one moment lies 3
    // days before the reference time, the other 7200 seconds, or 2 hours.
    mono_label(relative_time(1772668800 - 3 * 86400, 1772668800) + " · " + relative_time(1772668800 - 7200, 1772668800) +
                   " · " + format_local_date(1772668800),
               p.text_muted);
    hint_text(t("Shown in the language of your system."));

    section("03", "ROWS");
    // A child without a border gets no window padding unless the flag asks for it. A height of 0
    // takes what is left of the window.
    ImGui::BeginChild("rows", ImVec2(560, 0), false, ImGuiWindowFlags_AlwaysUseWindowPadding);
    setting_row(t("Language"), 180, [] {
        ImGui::SetNextItemWidth(180);
        // Static because the lambda runs again each frame and the combo needs its choice to last
        // between frames; the same goes for the checkbox below.
        static int choice = 0;
        const char* items[] = {"English", "日本語", "Deutsch"};
        return ImGui::Combo("##language", &choice, items, 3);
    });
    setting_row(t("Check for updates automatically"), 34, [] {
        static bool on = true;
        return ImGui::Checkbox("##check", &on);
    });
    dialog_header(nullptr, t("Settings"), "MAROVELA LAUNCHER 0.7.5");
    progress_bar(true, 0.42f, t("Downloading…"), p.accent, 520);
    progress_bar(false, 0, "VERIFYING", p.accent, 520);
    ImGui::EndChild();
    ImGui::SameLine();
    // Has to come before BeginChild, which draws the scrollbar with the style then in force. The
    // returned style is put back after EndChild, so that the thin bars don't spread to other
    // windows.
    const ScrollbarStyle saved = thin_scrollbars(ImGui::GetID("scrolling"), p.surface, p.dark, p.accent);
    ImGui::BeginChild("scrolling", ImVec2(0, 230), true);
    // Thirty lines don't fit a height of 230, which brings up the scrollbar. The std::string gives
    // %s a terminated text and lives until the call ends.
    for (int i = 1; i <= 30; ++i) ImGui::Text("%s %d", std::string(t("Updates")).c_str(), i);
    ImGui::EndChild();
    restore_scrollbars(saved);
    ImGui::End();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ui_gallery <output folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::filesystem::create_directories(out);
    // Static, so the text stays alive for the rest of the program, and registered before the loop
    // makes Japanese the current language.
    static const std::string japanese = testing::read_text(std::string(MAROVELA_FIXTURES_DIR) + "/i18n/ja.tsv");
    i18n::use_catalogue_text("ja", japanese);

    testing::GalleryWindow gallery("gallery", kWidth, kHeight);
    if (!gallery.is_open())
        return 1;
    SDL_Window* window = gallery.window();
    ImGuiContext* context = gallery.context();

    int failures = 0;
    // "builtin" draws with the toolkit's own font only, where the kit's symbols
    // come from drawn shapes.
    for (const std::string code : {"en", "ja", "builtin"}) {
        // "builtin" is a font choice and not a language code, so it borrows English. The lookup is
        // dereferenced unchecked: a code added to the list must be a known language.
        const i18n::Language& language = *i18n::language_by_code(code == "builtin" ? "en" : code);
        i18n::set_current_language(language);
        if (code == "builtin") {
            install_font_definitions(context, build_font_definitions({}, nullptr), "");
        } else {
            // English has no CJK script and passes null; Japanese passes its language so that
            // fonts for its script can be chosen.
            install_fonts(context, language.cjk_script == i18n::CjkScript::None ? nullptr : &language);
        }
        bake_every_size();  // every view of the gallery is drawn in one frame
        // The fonts differ between passes, so the backend's texture is made anew each time. This
        // happens between frames, as Dear ImGui locks the atlas while a frame is being built.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        for (const ThemeChoice theme : {ThemeChoice::Dark, ThemeChoice::Light}) {
            if (code == "builtin" && theme == ThemeChoice::Light) continue;
            apply_theme(context, theme);
            for (int frame = 0; frame < 4; ++frame) {
                SDL_Event event;
                while (SDL_PollEvent(&event)) ImGui_ImplSDL2_ProcessEvent(&event);
                ImGui_ImplOpenGL3_NewFrame();
                ImGui_ImplSDL2_NewFrame();
                // The first frame has no hover and finds the button's place in the current
                // language; the remaining three keep the mouse on it. The position is set after
                // the SDL backend's NewFrame so that it replaces the real one.
                ImGui::GetIO().MousePos = frame == 0 ? ImVec2(-1000, -1000) : g_hover_target;
                ImGui::NewFrame();
                use_effective_style();
                draw_gallery(theme);
                ImGui::Render();
                glViewport(0, 0, kWidth, kHeight);
                const Palette& p = effective_palette();
                glClearColor(p.window_fill.r / 255.0f, p.window_fill.g / 255.0f, p.window_fill.b / 255.0f, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
                if (frame == 3) {
                    // The code tells the passes apart, as in gallery-dark-ja.png or
                    // gallery-dark-builtin.png.
                    const auto path = out / (std::string("gallery-") + (theme == ThemeChoice::Dark ? "dark" : "light") +
                                             "-" + code + ".png");
                    // A failed write is counted and the run goes on; the exit code is 1 if there
                    // was any.
                    if (!gallery.save_png(path))
                        ++failures;
                }
                SDL_GL_SwapWindow(window);
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
