// The layout swept through the main window: every view, sheet, dialog, menu,
// banner and toast state it draws, at zooms from 100 % to 500 % in windows from
// the smallest the program allows to 2560 x 1440, each frame checked from the
// window's own records (layout_checks.hpp); a dialog or sheet that shows less
// than all of itself is then read with the keyboard (arrows, page keys, Home
// and End), which must show each of its texts and controls whole at some step.
// The list, as the main area opens, must show at least a third of it, and a
// dialog or sheet, as it opens, a line of its body whole.
//
// A case is a scene at a window size and zoom, written "notes 720x500@3.14",
// and in another language than English with its code, "cards 800x560@2.59 ja";
// a failure names its case and the check that broke, in the words the table of
// known open faults below holds (which passes over the same fault, amounts
// aside, in any case). CI sweeps a fixed set of cases, each scene at three
// zooms and window sizes taken in turn from those the faults were seen at, and
// the cases the faults were first seen in; the whole sweep, every scene at
// every size and zoom (about ten minutes under the sanitizers):
//
//   MAROVELA_LAYOUT_SWEEP=all ui_tests --gtest_filter='LayoutSweep.*'
//
// MAROVELA_LAYOUT_SWEEP="notes 720x500@3.14" sweeps that one case and prints
// every fault it meets, the known open ones too; MAROVELA_LAYOUT_SWEEP_PRINT=1
// prints every fault of a larger sweep.
#include "keyboard_fixture.hpp"
#include "layout_checks.hpp"

#include "native/core/job_progress.hpp"
#include "ui/app/toasts.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/text_records.hpp"
#include "ui/kit/theme.hpp"
#include "ui/window/update_ui.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::testing::layout_sweep {
namespace {

namespace lc = layout_checks;

// The states of the window a case draws, by their words in a case.
enum class SceneKind {
    Cards,
    Table,
    Demo,
    Installed,
    Updates,
    UpdatesTable,
    NoMatch,
    Banners,
    UpdateBanner,
    SelfUpdateProgress,
    Alert,
    Toasts,
    Menu,
    Settings,
    SettingsLight,
    Sheet,
    SheetMenu,
    Install,
    Uninstall,
    Replace,
    Notes,
    NotesUnfetched,
    LauncherUpdate,
};

struct SceneName {
    SceneKind kind;
    const char* word;
};
constexpr SceneName kScenes[] = {
    {SceneKind::Cards, "cards"},
    {SceneKind::Table, "table"},
    {SceneKind::Demo, "demo"},
    {SceneKind::Installed, "installed"},
    {SceneKind::Updates, "updates"},
    {SceneKind::UpdatesTable, "updates-table"},
    {SceneKind::NoMatch, "no-match"},
    {SceneKind::Banners, "banners"},
    {SceneKind::UpdateBanner, "update-banner"},
    {SceneKind::SelfUpdateProgress, "self-update-progress"},
    {SceneKind::Alert, "alert"},
    {SceneKind::Toasts, "toasts"},
    {SceneKind::Menu, "menu"},
    {SceneKind::Settings, "settings"},
    {SceneKind::SettingsLight, "settings-light"},
    {SceneKind::Sheet, "sheet"},
    {SceneKind::SheetMenu, "sheet-menu"},
    {SceneKind::Install, "install"},
    {SceneKind::Uninstall, "uninstall"},
    {SceneKind::Replace, "replace"},
    {SceneKind::Notes, "notes"},
    {SceneKind::NotesUnfetched, "notes-unfetched"},
    {SceneKind::LauncherUpdate, "launcher-update"},
};

// The window sizes, in pixels: the smallest the program allows, those the
// faults were seen at, the default and the largest.
const ImVec2 kSweepSizes[] = {{720, 500}, {800, 560}, {900, 630}, {1120, 760}, {1600, 1000}, {2560, 1440}};
// The zooms: every step the faults were seen at, and the ends.
constexpr float kSweepZooms[] = {1.0f, 1.25f, 1.46f, 1.95f, 2.36f, 2.59f, 2.85f, 3.14f, 4.0f, 5.0f};
// CI's zooms: those of the faults, and the largest.
constexpr float kCiZooms[] = {1.0f, 1.46f, 1.95f, 2.36f, 2.59f, 2.85f, 3.14f, 5.0f};

struct SweepCase {
    SceneKind scene = SceneKind::Cards;
    ImVec2 pixels;
    float zoom = 1;
    std::string language;  // a language code; none: English
};

std::string case_words(const SweepCase& c) {
    std::ostringstream out;
    for (const SceneName& s : kScenes)
        if (s.kind == c.scene) out << s.word;
    out << " " << c.pixels.x << "x" << c.pixels.y << "@" << c.zoom;
    if (!c.language.empty()) out << " " << c.language;
    return out.str();
}

// "notes 720x500@3.14", in another language "cards 800x560@2.59 ja"; an
// unknown scene or language fails the test that wrote it.
SweepCase parse_case(std::string_view text) {
    SweepCase c;
    const std::string t(text);
    const std::size_t blank = t.find(' '), x = t.find('x', blank), at = t.find('@');
    bool known = false;
    for (const SceneName& s : kScenes)
        if (t.substr(0, blank) == s.word) c.scene = s.kind, known = true;
    EXPECT_TRUE(known) << "no such scene: " << t.substr(0, blank);
    c.pixels = ImVec2(std::stof(t.substr(blank + 1, x - blank - 1)), std::stof(t.substr(x + 1, at - x - 1)));
    c.zoom = std::stof(t.substr(at + 1));
    if (const std::size_t language = t.find(' ', at); language != std::string::npos) {
        c.language = t.substr(language + 1);
        EXPECT_NE(i18n::language_by_code(c.language), nullptr) << "no such language: " << c.language;
    }
    return c;
}

// Release notes of a few sections, a long line of words and a version.
std::string sweep_notes() {
    std::string notes = "## What changed in Marovela Piano 2.10.3\n\n"
                        "The keyboard now follows the sustain pedal on every instrument, and the recorder keeps "
                        "takes longer than an hour without a gap.\n\n";
    for (int i = 1; i <= 12; ++i) notes += "- Change " + std::to_string(i) + " to the app, with a few words more\n";
    notes += "\n### Fixed\n\n- Version 2.10.2 lost the metronome's tempo after a restart\n";
    return notes;
}

// ---------------------------------------------------------------------------
// The window a case draws: the keyboard tests' window at the case's size and
// zoom, with the records of drawn texts kept.

class SweptWindow final : public KeyboardTest {
public:
    explicit SweptWindow(const SweepCase& c) : KeyboardTest(ImVec2(c.pixels.x / c.zoom, c.pixels.y / c.zoom)), m_case(c) {
        ui::keep_text_records(true);
    }
    void TestBody() override {}

    // The faults of the case, each as "case: check: what", once each.
    std::vector<std::string> sweep() {
        if (!m_case.language.empty()) {
            // The language's face goes in between frames, as the window loop
            // installs it; a system without one (wine has no CJK face) is not
            // swept in that language.
            const i18n::Language* language = i18n::language_by_code(m_case.language);
            if (language == nullptr) return {};
            if (language->cjk_script != i18n::CjkScript::None && ui::load_cjk_font(*language) == nullptr) {
                std::cout << "  " << case_words(m_case) << ": no face for the language here, not swept\n";
                return {};
            }
            app->settings.language = m_case.language;
            (void)ui::install_language_fonts(*app);
        }
        open();
        look();
        body_shows();
        list_shows();
        reach_with_keys();
        return m_faults;
    }

private:
    void installed(std::string_view id) {
        ui::AppEntry& e = entry(id);
        e.local_known = true;
        e.installed = installed_at("1.0.0");
        e.release = ui::UiReleaseState::from(release_state(release_of("1.0.0")));
    }

    void with_notes(Release release) {
        ui::AppEntry& piano = entry("marovela-piano");
        piano.local_known = true;
        release.html_url = "https://example.org/releases/v2.10.3";
        piano.release = ui::UiReleaseState::from(release_state(release));
    }

    Release launcher_release() const {
        Release release = release_of("9.1.0", {"marovela-launcher-9.1.0-windows-x64.msi"});
        release.html_url = "https://www.example.com/releases/9.1.0";
        release.notes = sweep_notes();
        return release;
    }

    static Notice notice(std::string id, std::string title, std::string body) {
        Notice n;
        n.id = std::move(id);
        n.title = std::move(title);
        n.body = std::move(body);
        n.link = "https://www.example.com/notice";
        return n;
    }

    // The first "…" of the part given, scrolled into view where it lies out of
    // it, opened by a click.
    void open_menu_in(ui::AccessArea area) {
        for (int round = 0; round < 4; ++round) {
            const ui::AccessRecord* menu = nullptr;
            for (const ui::AccessRecord& r : ui::access_records())
                if (r.label == "\u2026" && r.area == area && !r.covered && menu == nullptr) menu = &r;
            if (menu == nullptr) {
                // The list below the banners and the toolbar, not drawn at
                // all: the main area scrolled to its end shows it.
                if (ImGuiWindow* central = ImGui::FindWindowByName("##central"))
                    ImGui::SetScrollY(central, central->ScrollMax.y);
                for (int i = 0; i < 5; ++i) frame();
                continue;
            }
            const ImVec2 seen_min = menu->visible_min, seen_max = menu->visible_max;
            if (seen_max.x > seen_min.x + 2 && seen_max.y > seen_min.y + 2) {
                click_at(ImVec2((seen_min.x + seen_max.x) / 2, (seen_min.y + seen_max.y) / 2));
                return;
            }
            const float top = menu->min.y;
            for (ImGuiWindow* w = ImGui::FindWindowByID(menu->window); w != nullptr;
                 w = (w->Flags & ImGuiWindowFlags_ChildWindow) != 0 ? w->ParentWindow : nullptr)
                ImGui::SetScrollY(w, std::max(0.0f, w->Scroll.y + top - w->InnerRect.Min.y - 8));
            for (int i = 0; i < 5; ++i) frame();
        }
        m_faults.push_back(case_words(m_case) + ": scene: no menu to open");
    }

    void open() {
        settle();
        switch (m_case.scene) {
        case SceneKind::Cards: every_app_installable(); break;
        case SceneKind::Table:
            every_app_installable();
            app->settings.view = ViewMode::Table;
            break;
        case SceneKind::Demo:
            installable_piano();
            app->settings.view = ViewMode::Grid;
            break;
        case SceneKind::Installed:
            installed_piano();
            add_apps({"trackloom"});
            break;
        case SceneKind::Updates:
        case SceneKind::UpdatesTable:
            // Every app installed, each with a newer release than its own.
            every_app_installable();
            for (ui::AppEntry& e : app->apps) {
                e.installed = installed_at("1.0.0");
                e.release = ui::UiReleaseState::from(release_state(release_of(
                    "12.10.3", {std::string(e.id()) + "-12.10.3-windows-x64-portable.zip"})));
            }
            if (m_case.scene == SceneKind::UpdatesTable) app->settings.view = ViewMode::Table;
            break;
        case SceneKind::NoMatch:
            every_app_installable();
            app->search_text = "no app has a name like this";
            break;
        case SceneKind::SelfUpdateProgress:
            app->launcher_release = launcher_release();
            app->launcher_job = JobProgress::downloading(1'048'575, 1'610'612'736);
            break;
        case SceneKind::Banners:
            every_app_installable();
            show_two_banners();
            break;
        case SceneKind::UpdateBanner: app->launcher_release = launcher_release(); break;
        case SceneKind::Alert:
            app->alerts = {notice("alert", "The feed moved to a new address",
                                  "Marovela Launcher 9.1.0 reads the new address by itself; earlier versions "
                                  "stop finding updates after the first of March.")};
            break;
        case SceneKind::Toasts:
            every_app_installable();
            ui::push_toast(*app, ImGui::GetTime(), "Marovela Piano was installed", false);
            ui::push_toast(*app, ImGui::GetTime(), "Couldn't open Marovela Piano: the system can't start it", true);
            ui::push_toast(*app, ImGui::GetTime(),
                           "Couldn't download the release of Marovela Piano: the server closed the connection "
                           "before the whole file arrived, twice. The launcher tries again when you press "
                           "Install once more.",
                           true);
            break;
        case SceneKind::Menu:
            installed_piano();
            add_apps({"trackloom"});
            for (int i = 0; i < 10; ++i) frame();
            open_menu_in(ui::AccessArea::Main);
            break;
        case SceneKind::Settings: app->dialog = ui::dialogs::Settings{}; break;
        case SceneKind::SettingsLight:
            app->settings.theme = ThemeChoice::Light;
            app->dialog = ui::dialogs::Settings{};
            break;
        case SceneKind::Sheet:
            installed_piano();
            with_notes(release_of("2.10.3"));
            app->selected_app = "marovela-piano";
            break;
        case SceneKind::SheetMenu:
            installed_piano();
            app->selected_app = "marovela-piano";
            for (int i = 0; i < 40; ++i) frame();
            open_menu_in(ui::AccessArea::Sheet);
            break;
        case SceneKind::Install:
            installable_piano();
            app->dialog = ui::dialogs::Install{"marovela-piano", ""};
            break;
        case SceneKind::Uninstall:
            installed_piano();
            app->dialog = ui::dialogs::Uninstall{"marovela-piano"};
            break;
        case SceneKind::Replace:
            installable_piano();
            app->dialog = ui::dialogs::Replace{"marovela-piano", "C:\\Users\\Someone\\Apps\\Marovela Piano"};
            break;
        case SceneKind::Notes: {
            Release release = release_of("2.10.3");
            release.notes = sweep_notes();
            with_notes(release);
            app->dialog = ui::dialogs::Notes{"marovela-piano"};
            break;
        }
        case SceneKind::NotesUnfetched:
            with_notes(release_of("2.10.3"));
            app->dialog = ui::dialogs::Notes{"marovela-piano"};
            break;
        case SceneKind::LauncherUpdate:
            app->launcher_release = launcher_release();
            app->dialog = ui::dialogs::LauncherUpdate{launcher_release()};
            break;
        }
        // The sheet's motion takes a good twenty frames.
        for (int i = 0; i < 40; ++i) frame();
        opened();
    }

    static bool dialog_open() {
        for (const ImGuiPopupData& popup : GImGui->OpenPopupStack)
            if (popup.Window != nullptr && (popup.Window->Flags & ImGuiWindowFlags_Modal) != 0) return true;
        return false;
    }

    static bool sheet_open() {
        return std::ranges::any_of(ui::access_records(),
                                   [](const ui::AccessRecord& r) { return r.area == ui::AccessArea::Sheet; });
    }

    // A scene that asked for a menu, a dialog or the details sheet and drew
    // the window without it would sweep what it never showed.
    void opened() {
        bool shown = true;
        switch (m_case.scene) {
        case SceneKind::Menu: shown = menu_open(); break;
        case SceneKind::SheetMenu: shown = menu_open() && sheet_open(); break;
        case SceneKind::Sheet: shown = sheet_open(); break;
        case SceneKind::Settings:
        case SceneKind::SettingsLight:
        case SceneKind::Install:
        case SceneKind::Uninstall:
        case SceneKind::Replace:
        case SceneKind::Notes:
        case SceneKind::NotesUnfetched:
        case SceneKind::LauncherUpdate: shown = dialog_open(); break;
        default: break;
        }
        if (!shown) note("scene: what the scene opens isn't open");
    }

    // The faults of the frame just drawn, each kept once.
    void look() {
        for (const std::string& fault : lc::check_frame()) note(fault);
    }

    void note(const std::string& fault) {
        const std::string line = case_words(m_case) + ": " + fault;
        if (std::find(m_faults.begin(), m_faults.end(), line) == m_faults.end()) m_faults.push_back(line);
    }

    // A dialog or sheet, as it opens, shows a line of its body: its header and
    // footer never fill what shows of it.
    void body_shows() {
        if (menu_open()) return;
        if (const std::optional<std::string> fault = lc::body_shows()) note(*fault);
    }

    // The list, as the main area opens at its top, shows at least a third of
    // the area, wherever the area holds more than the toolbar's line: the
    // toolbar never fills what shows. Scenes that open something over the
    // list or banners above it are left out.
    void list_shows() {
        switch (m_case.scene) {
        case SceneKind::Cards:
        case SceneKind::Table:
        case SceneKind::Installed:
        case SceneKind::Updates:
        case SceneKind::UpdatesTable: break;
        default: return;
        }
        ImGuiWindow* central = ImGui::FindWindowByName("##central");
        ImGuiWindow* list = child_area("##app-list");
        if (central == nullptr || list == nullptr || central->Scroll.y > 0) return;
        const ImRect area = central->InnerClipRect;
        if (area.GetHeight() < 2 * ui::kRowHeight) return;
        ImRect shown = list->Rect();
        shown.ClipWithFull(area);
        const float height = std::max(0.0f, shown.GetHeight());
        if (height < area.GetHeight() / 3 - 1)
            note("list: as the main area opens, the list shows " + std::to_string(std::lround(height)) + " of its " +
                 std::to_string(std::lround(area.GetHeight())) + " points");
    }

    static bool over_the_window(const ui::AccessRecord& r) {
        return r.area == ui::AccessArea::Dialog || r.area == ui::AccessArea::Sheet;
    }

    // A text or control that fits its view but doesn't show whole in it.
    static bool hidden_in_part(const ui::AccessRecord& r) {
        const ImGuiWindow* window = ImGui::FindWindowByID(r.window);
        if (window == nullptr || r.max.x - r.min.x <= 0 || r.max.y - r.min.y <= 0) return false;
        const ImRect view = window->InnerClipRect;
        if (r.max.x - r.min.x > view.GetWidth() + 1 || r.max.y - r.min.y > view.GetHeight() + 1) return false;
        return r.visible_min.x > r.min.x + 1 || r.visible_min.y > r.min.y + 1 || r.visible_max.x < r.max.x - 1 ||
               r.visible_max.y < r.max.y - 1;
    }

    // The dialog or sheet read with the keys: each of its texts and controls
    // that doesn't show whole must show whole after one of the keys.
    void reach_with_keys() {
        // An open menu takes the keys.
        if (menu_open()) return;
        std::map<ImGuiID, std::string> hidden;
        for (const ui::AccessRecord& r : ui::access_records())
            if (over_the_window(r) && hidden_in_part(r)) hidden.emplace(r.id, r.label);
        if (hidden.empty()) return;
        const auto seen = [&] {
            for (const ui::AccessRecord& r : ui::access_records())
                if (over_the_window(r) && !hidden_in_part(r)) hidden.erase(r.id);
            look();
        };
        const auto keep_pressing = [&](int key, int most) {
            for (int i = 0; i < most && !hidden.empty(); ++i) {
                const ImGuiID ring = GImGui->NavId;
                const float scroll = total_scroll();
                press(key);
                frame();
                seen();
                if (GImGui->NavId == ring && total_scroll() == scroll) return;
            }
        };
        keep_pressing(kEnd, 1);
        keep_pressing(kPageUp, 30);
        keep_pressing(kHome, 1);
        keep_pressing(kPageDown, 30);
        keep_pressing(kHome, 1);
        keep_pressing(kDown, 60);
        keep_pressing(kRight, 20);
        keep_pressing(kUp, 60);
        keep_pressing(kLeft, 20);
        for (const auto& [id, label] : hidden)
            note("reach: the arrows, page keys, Home and End never showed " + lc::in_quotes(label) + " whole");
    }

    SweepCase m_case;
    std::vector<std::string> m_faults;
};

std::vector<std::string> sweep_case(const SweepCase& c) {
    SweptWindow window(c);
    return window.sweep();
}

// ---------------------------------------------------------------------------
// The known open faults: what the sweep finds that no mend has reached yet,
// each the exact line the sweep wrote in the case that showed it. The sweep
// passes over the same fault in any case, amounts aside, and fails on any
// other. Each is swept again in its own case below and must still show there:
// once mended, it moves to the found cases.
// The fonts differ between the systems (the Windows build draws with its own
// faces), and with them the widths of the texts: some faults show on one only.
enum class Shows : std::uint8_t { Everywhere, OnLinux, OnWindows };
struct KnownOpenFault {
    const char* fault;
    Shows shows = Shows::Everywhere;
};

#ifdef _WIN32
constexpr Shows kThisSystem = Shows::OnWindows;
#else
constexpr Shows kThisSystem = Shows::OnLinux;
#endif

bool shows_here(const KnownOpenFault& k) { return k.shows == Shows::Everywhere || k.shows == kThisSystem; }
constexpr std::array kKnownOpenFaults{
    // The toolbar on its lines (the search field under the view switch, the
    // sort menu or the update-all button on a second row) and its margins
    // fill a main area of 77 points at 314 % in 720 x 500; the list lies
    // below them until the main area is scrolled.
    KnownOpenFault{"cards 720x500@3.14: list: as the main area opens, the list shows 0 of its 77 points"},
};

// A fault as the known open faults match it in every case: without its case,
// and with its amounts left out (a fault cut by 6 points in one window is cut
// by 9 in the next).
std::string fault_key(std::string_view fault) {
    fault = fault.substr(fault.find(": ") + 2);
    std::string key;
    for (std::size_t i = 0; i < fault.size(); ++i) {
        const bool digit = fault[i] >= '0' && fault[i] <= '9';
        if (!digit) key += fault[i];
        else if (key.empty() || key.back() != '#') key += '#';
    }
    return key;
}

bool known_open(const std::string& fault) {
    const std::string key = fault_key(fault);
    return std::ranges::any_of(kKnownOpenFaults,
                               [&](const KnownOpenFault& k) { return shows_here(k) && fault_key(k.fault) == key; });
}

std::string env_option(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// CI's cases: each scene at three of CI's zooms and sizes, taken in turn so
// that every zoom and size comes round, and the places the faults were seen.
std::vector<SweepCase> ci_cases() {
    std::vector<SweepCase> cases;
    std::size_t turn = 0;
    for (const SceneName& s : kScenes)
        for (int k = 0; k < 3; ++k, ++turn)
            cases.push_back({s.kind, kSweepSizes[(turn * 5) % std::size(kSweepSizes)], kCiZooms[turn % std::size(kCiZooms)]});
    // The list in Japanese, whose heading wraps between its characters.
    for (const char* seen : {"cards 800x560@2.59 ja", "uninstall 800x560@2.59", "uninstall 900x630@2.36", "notes 720x500@3.14",
                             "settings 800x560@2.59", "settings 720x500@3.14", "cards 720x500@2.85",
                             "sheet 720x500@3.14", "table 800x560@2.59"})
        cases.push_back(parse_case(seen));
    return cases;
}

std::vector<SweepCase> every_case() {
    std::vector<SweepCase> cases;
    for (const SceneName& s : kScenes)
        for (const ImVec2 size : kSweepSizes)
            for (const float zoom : kSweepZooms) cases.push_back({s.kind, size, zoom});
    return cases;
}

TEST(LayoutSweep, EveryViewFitsAtEverySizeAndZoom) {
    const std::string option = env_option("MAROVELA_LAYOUT_SWEEP");
    const bool one = !option.empty() && option != "all";
    const bool printing = env_option("MAROVELA_LAYOUT_SWEEP_PRINT") == "1";
    const std::vector<SweepCase> cases = one ? std::vector<SweepCase>{parse_case(option)}
                                         : option == "all" ? every_case()
                                                           : ci_cases();
    std::cout << "layout sweep: " << cases.size() << " cases\n";
    // Every case is swept; past the first 40 faults the rest are only counted.
    int failures = 0;
    for (const SweepCase& c : cases) {
        for (const std::string& fault : sweep_case(c)) {
            if (one || printing) std::cout << "  " << fault << "\n";
            if (known_open(fault)) continue;
            if (++failures <= 40) ADD_FAILURE() << fault;
        }
    }
    if (failures > 40) ADD_FAILURE() << failures - 40 << " faults more";
}

// Each known open fault of this system, swept in its own case (each case
// once): it still shows there, amounts aside.
TEST(LayoutSweep, TheKnownOpenFaultsStillShow) {
    std::map<std::string, std::vector<std::string>> swept;
    for (const KnownOpenFault& k : kKnownOpenFaults) {
        if (!shows_here(k)) continue;
        const std::string fault = k.fault;
        const std::string words = fault.substr(0, fault.find(':'));
        if (!swept.contains(words)) swept[words] = sweep_case(parse_case(words));
        EXPECT_TRUE(std::ranges::any_of(swept[words], [&](const std::string& now) {
            return fault_key(now) == fault_key(fault);
        })) << "no longer found, so mended: make it a found case\n  " << fault;
    }
}

// What the sweep found and what was mended: each row the case that showed a
// fault and the fault as the sweep wrote it there, which it no longer finds
// (amounts aside, as fault_key reads them).
struct FoundLayoutCase {
    const char* name;
    const char* fault;
    Shows mended = Shows::Everywhere;  // where the mend holds; elsewhere it is a known open fault
};

void PrintTo(const FoundLayoutCase& c, std::ostream* out) { *out << c.name << " (" << c.fault << ")"; }

class LayoutSweepFound : public ::testing::TestWithParam<FoundLayoutCase> {};

TEST_P(LayoutSweepFound, TheFaultIsGone) {
    if (GetParam().mended != Shows::Everywhere && GetParam().mended != kThisSystem)
        GTEST_SKIP() << "open on this system: a known open fault";
    const std::string fault = GetParam().fault;
    const std::vector<std::string> found = sweep_case(parse_case(fault.substr(0, fault.find(':'))));
    for (const std::string& now : found) EXPECT_NE(fault_key(now), fault_key(fault)) << now;
}

INSTANTIATE_TEST_SUITE_P(
    LayoutSweep, LayoutSweepFound,
    ::testing::Values(
        // The one-column settings at 195 % in 720 x 500 showed a strip of
        // their body between the header and the footer, and Up from the
        // footer never entered it: no key showed the Language drop-down.
        // Up from a footer now enters a body that shows no control.
        FoundLayoutCase{"TheLanguageDropDownOutOfTheKeysReach",
                        "settings-light 720x500@1.95: reach: the arrows, page keys, Home and End never showed "
                        "\"Language\" whole"},
        // Section titles of the settings drawn as one line however narrow the
        // card: at 500 % they reached past it. A caption or heading wider than
        // its room now goes on over further lines, between its words.
        FoundLayoutCase{"ASectionTitleWiderThanItsCard",
                        "settings 800x560@5: past: the text \"Default install folder\" reaches past its room in "
                        "\"settings-body\" (right by 58)"},
        FoundLayoutCase{"AnotherSectionTitleWiderThanItsCard",
                        "settings 800x560@5: past: the text \"Installing on Windows\" reaches past its room in "
                        "\"settings-body\" (right by 51)"},
        // Buttons drawn as wide as their label whatever their room: at 314 %
        // in 720 x 500 "Quit Marovela Launcher" reached past the settings
        // sheet, and at 500 % the account's and the folder's buttons past
        // their cards. A button now keeps to its room, its words on further
        // lines (or cut on its line in a row that keeps to one).
        FoundLayoutCase{"QuitWiderThanTheSettingsSheet",
                        "settings 720x500@3.14: past: the button \"Quit Marovela Launcher\" reaches past its room in "
                        "\"##Popup_9161f1ea\" (right by 2)"},
        FoundLayoutCase{"SendMeACodeWiderThanItsCard",
                        "settings 800x560@5: past: the button \"Send me a code\" reaches past its room in "
                        "\"settings-body\" (right by 30)"},
        FoundLayoutCase{"LinkThisComputerWiderThanItsCard",
                        "settings 800x560@5: past: the button \"Link this computer\" reaches past its room in "
                        "\"settings-body\" (right by 51)"},
        FoundLayoutCase{"UseDefaultWiderThanItsCard",
                        "settings 800x560@5: past: the button \"Use default\" reaches past its room in "
                        "\"settings-body\" (right by 10)"},
        // The uninstall confirmation kept its width in a narrower window: at
        // 259 % in 800 x 560 and 236 % in 900 x 630 both its sides lay outside
        // the window, and no key showed its button or its title whole.
        FoundLayoutCase{"TheUninstallDialogWiderThanTheWindow",
                        "uninstall 800x560@2.59: window: \"##Popup_5419e378\", 468 x 176, reaches past the "
                        "program's window (left by 79, right by 80)"},
        FoundLayoutCase{"TheUninstallDialogsButtonOutOfReach",
                        "uninstall 800x560@2.59: reach: the arrows, page keys, Home and End never showed "
                        "\"Uninstall\" whole"},
        FoundLayoutCase{"TheUninstallDialogWiderThanTheWindowAt236",
                        "uninstall 900x630@2.36: window: \"##Popup_5419e378\", 468 x 176, reaches past the "
                        "program's window (left by 43, right by 44)"},
        FoundLayoutCase{"TheUninstallDialogsSentenceOutOfReach",
                        "uninstall 900x630@2.36: reach: the arrows, page keys, Home and End never showed \"The app "
                        "will be removed. Your documents and settings stay.\" whole"},
        // The release notes at 314 % in 720 x 500: the title on one line past
        // the dialog, the notes wider than their pane, Close over the link,
        // and the changes out of the keys' reach.
        FoundLayoutCase{"TheNotesTitlePastTheDialog",
                        "notes 720x500@3.14: past: the text \"Marovela Piano 2.10.3\" reaches past its room in "
                        "\"##Popup_b0d43d0e\" (right by 105)"},
        FoundLayoutCase{"TheNotesWiderThanTheirPane",
                        "notes 720x500@3.14: past: what \"notes-dialog-scroll\" holds reaches 42 past its right "
                        "edge, which doesn't scroll sideways",
                        Shows::OnLinux},
        FoundLayoutCase{"CloseOverWhatsNew",
                        "notes 720x500@3.14: overlap: the link \"What's new ↗\" and the button \"Close\" overlap by "
                        "65 x 11"},
        // The settings at 314 % in 720 x 500: the theme's segments, the
        // e-mail field, the install format's drop-down and the community's
        // sentences past their cards, and the version beside the title past
        // the sheet.
        FoundLayoutCase{"TheThemeSegmentsPastTheirCard",
                        "settings 720x500@3.14: past: the item \"Light\" reaches past its room in \"settings-body\" "
                        "(right by 64)"},
        FoundLayoutCase{"TheEmailFieldWiderThanItsCard",
                        "settings 720x500@3.14: past: the field \"E-mail\" reaches past its room in \"settings-body\" "
                        "(right by 71)"},
        FoundLayoutCase{"TheInstallFormatPastItsCard",
                        "settings 720x500@3.14: past: the drop-down \"Install new apps as\" reaches past its room in "
                        "\"settings-body\" (right by 41)"},
        FoundLayoutCase{"TheFolderSentencePastItsCard",
                        "settings 720x500@3.14: past: the text \"Apps are placed inside this folder.\" reaches past "
                        "its room in \"settings-body\" (right by 35)"},
        FoundLayoutCase{"TheCommunitySentencePastItsCard",
                        "settings 720x500@3.14: past: the text \"Questions, ideas and news from the Marovela team\" "
                        "reaches past its room in \"settings-body\" (right by 139)"},
        FoundLayoutCase{"TheVersionPastTheSettingsSheet",
                        "settings 720x500@3.14: past: the text \"Marovela Launcher 0.7.5\" reaches past its room in "
                        "\"##Popup_9161f1ea\" (right by 49)"},
        // The range's heading on one line, its last letters cut at 285 % in
        // 720 x 500 and at 314 %.
        FoundLayoutCase{"TheRangeHeadingCut",
                        "settings 720x500@3.14: past: the text \"Marovela range\" reaches past its room in "
                        "\"##app-list\" (right by 85)"},
        // The details sheet's "…" menu kept the 200 points its caller asks for
        // in a window of 180: at 400 % in 720 x 500 it reached past the
        // window's right edge. A menu is now no wider than the window.
        FoundLayoutCase{"AMenuWiderThanTheWindow",
                        "sheet-menu 720x500@4: window: \"##Popup_dea4809d\", 200 x 119, reaches past the program's "
                        "window (right by 20)"},
        // The details sheet's caption under Previous, Next and Close at 500 %
        // in 800 x 560.
        FoundLayoutCase{"TheSheetsCaptionUnderItsButtons",
                        "sheet 800x560@5: overlap: the text \"App details\" and the button \"Close (Esc)\" overlap "
                        "by 32 x 11"},
        // At 500 % the settings' buttons that go on over two lines stood
        // centred on rows a line tall: Quit over Done in the stacked footer,
        // the sign-in buttons over the fields above them. A row now grows to
        // hold an item taller than itself.
        FoundLayoutCase{"QuitOverDone",
                        "settings 720x500@5: overlap: the button \"Quit Marovela Launcher\" and the button \"Done\" "
                        "overlap by 90 x 8"},
        FoundLayoutCase{"SendMeACodeOverTheEmailField",
                        "settings 720x500@5: overlap: the field \"E-mail\" and the button \"Send me a code\" overlap "
                        "by 74 x 8"},
        FoundLayoutCase{"LinkThisComputerOverTheCodeField",
                        "settings 720x500@5: overlap: the field \"Activation code\" and the button \"Link this "
                        "computer\" overlap by 74 x 8"},
        FoundLayoutCase{"TheNotesChangesOutOfReach",
                        "notes 720x500@3.14: reach: the arrows, page keys, Home and End never showed \"Show 7 more "
                        "changes\" whole"},
        // A range cell and a card kept the width of an action row whose
        // widgets had floors of 90 to 120 points: at 314 % in 720 x 500 the
        // cells reached 67 past the list, which doesn't scroll sideways. The
        // row's widgets now follow its width down to a square, the main
        // button's label cut with "…" where the squares after it keep their
        // room, and a cell's status line is cut likewise.
        FoundLayoutCase{"TheRangeWiderThanTheList",
                        "demo 720x500@3.14: past: what \"##app-list\" holds reaches 67 past its right edge, which "
                        "doesn't scroll sideways"},
        FoundLayoutCase{"TheRangesTitlePastTheList",
                        "demo 720x500@3.14: past: the text \"Marovela Piano\" reaches past its room in "
                        "\"##app-list\" (right by 47)"},
        FoundLayoutCase{"TheRangesHeadlinePastTheList",
                        "demo 720x500@3.14: past: the text \"Learn the piano with the songs you want to play.\" "
                        "reaches past its room in \"##app-list\" (right by 47)"},
        FoundLayoutCase{"TheRangesVersionPastTheList",
                        "demo 720x500@3.14: past: the text \"Version 1.0.0\" reaches past its room in "
                        "\"##app-list\" (right by 47)"},
        FoundLayoutCase{"InstallPastTheRangeCell",
                        "demo 720x500@3.14: past: the button \"Install\" reaches past its room in \"##app-list\" "
                        "(right by 5)"},
        FoundLayoutCase{"TheRangeCellsMenuPastTheList",
                        "demo 720x500@3.14: past: the button \"…\" reaches past its room in \"##app-list\" (right "
                        "by 47)"},
        FoundLayoutCase{"DrumsPastTheList",
                        "demo 720x500@3.14: past: the text \"Marovela Drums\" reaches past its room in "
                        "\"##app-list\" (right by 47)"},
        FoundLayoutCase{"ComingSoonPastTheList",
                        "demo 720x500@3.14: past: the text \"Coming soon\" reaches past its room in "
                        "\"##app-list\" (right by 47)"},
        FoundLayoutCase{"SaxoPastTheList",
                        "demo 720x500@3.14: past: the text \"Marovela Saxo\" reaches past its room in "
                        "\"##app-list\" (right by 47)"},
        FoundLayoutCase{"GuitarPastTheList",
                        "demo 720x500@3.14: past: the text \"Marovela Guitar\" reaches past its room in "
                        "\"##app-list\" (right by 47)"},
        FoundLayoutCase{"ViolinPastTheList",
                        "demo 720x500@3.14: past: the text \"Marovela Violin\" reaches past its room in "
                        "\"##app-list\" (right by 47)"},
        FoundLayoutCase{"ACutTextPastTheList",
                        "demo 720x500@3.14: past: the text \"…\" reaches past its room in \"##app-list\" (right "
                        "by 37)"},
        // The top bar kept its buttons' widths in a bar narrower than them: at
        // 500 % in 800 x 560 Settings lay past the bar's left edge. The
        // buttons now narrow to the bar.
        FoundLayoutCase{"SettingsPastTheTopBarsLeftEdge",
                        "banners 800x560@5: past: the button \"Settings\" reaches past its room in \"##top-bar\" "
                        "(left by 27)"},
        FoundLayoutCase{"AnEmptyVersionLinePastTheList",
                        "alert 720x500@3.14: past: the text \" \" reaches past its room in \"##app-list\" (right "
                        "by 47)"},
        FoundLayoutCase{"CheckingPastTheRangeCell",
                        "alert 720x500@3.14: past: the button \"Checking…\" reaches past its room in "
                        "\"##app-list\" (right by 5)"},
        // A card as wide as its action row's floors, wider than the list at
        // 259 % in 720 x 500; its title now wraps, and leaves out the icon
        // where its longest word doesn't fit beside it.
        FoundLayoutCase{"APianoCardWiderThanTheList",
                        "menu 720x500@2.59: past: the button \"Marovela Piano details\" reaches past its room in "
                        "\"##app-list\" (right by 19)"},
        FoundLayoutCase{"ATrackloomCardWiderThanTheList",
                        "menu 720x500@2.59: past: the button \"Trackloom details\" reaches past its room in "
                        "\"##app-list\" (right by 19)"},
        // The details sheet at 500 % in 800 x 560: its action row's "…" past
        // the sheet, a feature's title on one line past its box. A feature's
        // title now wraps, under its number where a word doesn't fit beside
        // it.
        FoundLayoutCase{"TheSheetWiderThanItself",
                        "sheet 800x560@5: past: what \"DBE8DFE9\" holds reaches 26 past its right edge, which "
                        "doesn't scroll sideways"},
        FoundLayoutCase{"TheSheetsMenuPastTheSheet",
                        "sheet 800x560@5: past: the button \"…\" reaches past its room in \"DBE8DFE9\" (right by "
                        "18)"},
        FoundLayoutCase{"TheSheetsCutTextPastTheSheet",
                        "sheet 800x560@5: past: the text \"…\" reaches past its room in \"DBE8DFE9\" (right by 8)"},
        FoundLayoutCase{"PlayAlongPastItsFeatureBox",
                        "sheet 800x560@5: past: the text \"Play along\" reaches past its room in \"DBE8DFE9\" "
                        "(right by 1)"},
        FoundLayoutCase{"HandByHandPastItsFeatureBox",
                        "sheet 800x560@5: past: the text \"Hand by hand\" reaches past its room in \"DBE8DFE9\" "
                        "(right by 26)"},
        FoundLayoutCase{"TheSheetsMenuOutOfReach",
                        "sheet 800x560@5: reach: the arrows, page keys, Home and End never showed \"…\" whole"},
        FoundLayoutCase{"TheRangeCellsStatusPastTheList",
                        "uninstall 720x500@3.14: past: the text \"Installed · up to date\" reaches past its room "
                        "in \"##app-list\" (right by 3)"},
        FoundLayoutCase{"OpenPastTheRangeCell",
                        "uninstall 720x500@3.14: past: the button \"Open\" reaches past its room in "
                        "\"##app-list\" (right by 5)"},
        // The release notes at 259 % in 720 x 500 kept their footer fixed
        // over a pane too short to show their first paragraph whole; the
        // footer now scrolls with the notes where it leaves them less than
        // their least height.
        FoundLayoutCase{"TheNotesFirstParagraphOutOfReach",
                        "notes 720x500@2.59: reach: the arrows, page keys, Home and End never showed \"The "
                        "keyboard now follows the sustain pedal on every instrume...\" whole"},
        FoundLayoutCase{"NotAvailablePastTheRangeCell",
                        "notes 720x500@3.14: past: the button \"Not available\" reaches past its room in "
                        "\"##app-list\" (right by 5)"},
        FoundLayoutCase{"TheRangeCellsVersionsPastTheList",
                        "sheet 720x500@3.14: past: the text \"1.0.0 installed → 2.10.3 released\" reaches past "
                        "its room in \"##app-list\" (right by 47)"},
        FoundLayoutCase{"UpdateToPastTheRangeCell",
                        "sheet 720x500@3.14: past: the button \"Update to 2.10.3\" reaches past its room in "
                        "\"##app-list\" (right by 5)"},
        // Texts measured in the Windows build's own faces are a few points
        // wider than in the Linux build's, and overhung where a layout took
        // its room from the text rather than the text from its room: the
        // main button of an action row pushed its "…" past the table's cell,
        // a feature's title stood on one line past its box, the notes' "Show
        // 7 more changes" header was laid out as wide as its label. The row
        // now keeps its squares' room, the title wraps, the header's label
        // is cut to the pane; the list's texts past it went with its width.
        FoundLayoutCase{"AvailableToInstallPastTheListOnWindows",
                        "demo 720x500@3.14: past: the text \"Available to install\" reaches past its room in "
                        "\"##app-list\" (right by 37)"},
        FoundLayoutCase{"TheTablesMenuPastItsCellOnWindows",
                        "updates-table 900x630@1: past: the button \"…\" reaches past its room in \"apps-table\" "
                        "(right by 4)"},
        FoundLayoutCase{"ExercisesPastItsFeatureBoxOnWindows",
                        "sheet 800x560@5: past: the text \"Exercises\" reaches past its room in \"DBE8DFE9\" "
                        "(right by 2)"},
        FoundLayoutCase{"ImprovisePastItsFeatureBoxOnWindows",
                        "sheet 800x560@5: past: the text \"Improvise\" reaches past its room in \"DBE8DFE9\" "
                        "(right by 2)"},
        FoundLayoutCase{"TheMoreChangesHeaderWiderThanTheNotesOnWindows",
                        "notes 720x500@3.14: past: what \"notes-dialog-scroll\" holds reaches 8 past its right "
                        "edge, which doesn't scroll sideways"},
        FoundLayoutCase{"NotAvailableHerePastTheListOnWindows",
                        "notes 720x500@3.14: past: the text \"Not available here\" reaches past its room in "
                        "\"##app-list\" (right by 21)"},
        FoundLayoutCase{"UpdateAvailablePastTheListOnWindows",
                        "sheet 720x500@3.14: past: the text \"Update available\" reaches past its room in "
                        "\"##app-list\" (right by 5)"},
        FoundLayoutCase{"UpdateToPastTheListOnWindows",
                        "sheet 720x500@3.14: past: the text \"Update to 2.10.3\" reaches past its room in "
                        "\"##app-list\" (right by 3)"},
        // The cards kept 20 points of padding round a row of three squares
        // whatever they showed: at 400 % in 720 x 500 (the full sweep's menu
        // scene, which opens there now) they reached 50 past the list. A card
        // now keeps room for the squares its own row shows, and narrows its
        // padding down to 8 points for them.
        FoundLayoutCase{"TheCardsWiderThanTheListAt400",
                        "menu 720x500@4: past: what \"##app-list\" holds reaches 50 past its right edge, which "
                        "doesn't scroll sideways"},
        // The release notes' title at 26 took three lines, 78 of the 82
        // points their pane showed at 500 % in 720 x 500, and no line's
        // scroll showed it whole. The title now steps down to 22 or 18 where
        // at 26 it would stand more than a third of the dialog's height.
        FoundLayoutCase{"TheNotesTitleTallerThanItsScrollsShowAt500",
                        "notes 720x500@5: reach: the arrows, page keys, Home and End never showed \"Marovela "
                        "Piano 2.10.3\" whole"},
        // The settings in a small window zoomed far in kept their header and
        // footer fixed round a body a row or two tall, where no key showed a
        // section's caption, a sentence over lines or a field with its label
        // whole. Where the body would be left less than its least height the
        // whole sheet now scrolls as one, reading its texts by line.
        FoundLayoutCase{"TheSettingsCaptionsOutOfReachAt500",
                        "settings 1120x760@5: reach: the arrows, page keys, Home and End never showed \"Account\" "
                        "whole"},
        FoundLayoutCase{"TheEmailFieldOutOfReachAt195",
                        "settings-light 720x500@1.95: reach: the arrows, page keys, Home and End never showed "
                        "\"E-mail\" whole"},
        FoundLayoutCase{"TheUpdateCheckBoxOutOfReachAt195",
                        "settings-light 720x500@1.95: reach: the arrows, page keys, Home and End never showed "
                        "\"Notify me when an installed app has an update\" whole"},
        FoundLayoutCase{"TheCommunitySentenceOutOfReachAt195",
                        "settings-light 720x500@1.95: reach: the arrows, page keys, Home and End never showed "
                        "\"Questions, ideas and news from the Marovela team\" whole"},
        // The page keys scrolled the release notes by their view less a line
        // whatever lay cut at its edge: a change of two lines, or the
        // paragraph, cut at the bottom of one page lay cut at the top of the
        // next, at 195 % and 236 %, and so did the sentence of notes not
        // fetched at 500 % in 800 x 560. A page of text now ends where a text
        // that fits in the view lies cut at its edge, which starts the next.
        FoundLayoutCase{"AChangeCutByThePageKeysAt195",
                        "notes 720x500@1.95: reach: the arrows, page keys, Home and End never showed \"Change 4 to "
                        "the app, with a few words more\" whole"},
        FoundLayoutCase{"AChangeCutByThePageKeysAt236",
                        "notes 800x560@2.36: reach: the arrows, page keys, Home and End never showed \"Change 2 to "
                        "the app, with a few words more\" whole"},
        FoundLayoutCase{"TheNotesParagraphCutByThePageKeysAt236",
                        "notes 900x630@2.36: reach: the arrows, page keys, Home and End never showed \"The "
                        "keyboard now follows the sustain pedal on every instrume...\" whole"},
        FoundLayoutCase{"TheNotFetchedSentenceCutByThePageKeysAt500",
                        "notes-unfetched 800x560@5: reach: the arrows, page keys, Home and End never showed \"These "
                        "notes weren't fetched (GitHub's request limit was reac...\" whole"},
        // The self-update's progress bar painted its label whole under a bar
        // narrowed to the banner: at 400 % and 500 % it reached past the main
        // area. The label is now cut to the bar with "…", whole in its
        // tooltip.
        FoundLayoutCase{"TheSelfUpdatesProgressLabelPastTheMainArea",
                        "self-update-progress 720x500@5: past: the text \"Downloading 1024 KB of 1.5 GB\" reaches "
                        "past its room in \"##central\" (right by 73)"},
        // The install, replace, uninstall and launcher-update dialogs scroll as
        // a whole at 400 % and 500 %, and the page keys passed their sentence
        // cut at one edge and then at the other, as the arrows jumped from the
        // title to the buttons. They are now read as text, by lines and pages
        // that stop where a text that fits lies cut at the view's edge.
        FoundLayoutCase{"TheUninstallSentenceCutByThePageKeysAt400",
                        "uninstall 720x500@4: reach: the arrows, page keys, Home and End never showed \"The app "
                        "will be removed. Your documents and settings stay.\" whole"},
        FoundLayoutCase{"TheReplaceSentenceCutByThePageKeysAt400",
                        "replace 800x560@4: reach: the arrows, page keys, Home and End never showed "
                        "\"C:\\Users\\Someone\\Apps\\Marovela Piano already exists. Install...\" whole"},
        FoundLayoutCase{"TheLauncherUpdateSentenceCutByThePageKeysAt500",
                        "launcher-update 800x560@5: reach: the arrows, page keys, Home and End never showed \"A "
                        "new version is available. Download it to replace this vers...\" whole"},
        FoundLayoutCase{"TheInstallFolderSentenceCutByThePageKeysAt500",
                        "install 720x500@5: reach: the arrows, page keys, Home and End never showed \"Apps are "
                        "placed inside this folder.\" whole"},
        // The release notes scrolling as a whole at 259 % in 800 x 560 and
        // 400 % in 720 x 500 opened with the header filling what showed and
        // no line of the notes below it. The header that scrolls with the
        // notes is now a short one, which leaves a line of them as it opens.
        FoundLayoutCase{"TheNotesHeaderFillingTheDialogAt259",
                        "notes 800x560@2.59: body: as the dialog opens, it shows no line of its body whole, only its "
                        "header \"Marovela Piano 2.10.3\" and its footer"},
        FoundLayoutCase{"TheNotesHeaderFillingTheDialogAt400",
                        "notes 720x500@4: body: as the dialog opens, it shows no line of its body whole, only its "
                        "header \"Marovela Piano 2.10.3\" and its footer"},
        // The install, uninstall, replace and launcher-update dialogs at 400 %
        // and 500 % in the smallest windows scroll as a whole, and opened with
        // their title, a word a line under the picture, filling what showed.
        // Where the header would stand more than a third of the window's
        // height, the title now steps down and the picture above it is left
        // out, so that the body's first line shows below it.
        FoundLayoutCase{"TheInstallTitleFillingTheDialogAt500",
                        "install 720x500@5: body: as the dialog opens, it shows no line of its body whole, only its "
                        "header \"Marovela Piano\" and its footer"},
        FoundLayoutCase{"TheUninstallTitleFillingTheDialogAt500",
                        "uninstall 720x500@5: body: as the dialog opens, it shows no line of its body whole, only "
                        "its header \"Uninstall Marovela Piano?\" and its footer"},
        FoundLayoutCase{"TheReplaceTitleFillingTheDialogAt500",
                        "replace 800x560@5: body: as the dialog opens, it shows no line of its body whole, only its "
                        "header \"Replace what's there?\" and its footer"},
        FoundLayoutCase{"TheLauncherUpdateTitleFillingTheDialogAt400",
                        "launcher-update 720x500@4: body: as the dialog opens, it shows no line of its body whole, "
                        "only its header \"Marovela Launcher 9.1.0 is available.\" and its footer"},
        // The main area kept the toolkit's least window height at 500 % in
        // 720 x 500, 14 points over the status bar, which took the click on
        // a card's "…": its menu never opened. The status bar now gives up
        // the height the main area keeps, and no panel lies over another.
        FoundLayoutCase{"TheMainAreaOverTheStatusBar",
                        "menu 720x500@5: scene: what the scene opens isn't open"},
        // The settings scrolling as a whole at 400 % and 500 % show their
        // stacked footer's buttons only one at a time: End shows Done with
        // Quit cut above it, and the sheet is longer than the sweep's pages
        // and lines from the top reach. Read back from End a page at a time,
        // Quit shows whole.
        FoundLayoutCase{"QuitCutAboveDoneAtTheSheetsEnd",
                        "settings 720x500@4: reach: the arrows, page keys, Home and End never showed \"Quit "
                        "Marovela Launcher\" whole"},
        FoundLayoutCase{"QuitCutAboveDoneInALargerWindow",
                        "settings-light 900x630@5: reach: the arrows, page keys, Home and End never showed \"Quit "
                        "Marovela Launcher\" whole"},
        // The body narrowed by the whole sheet's bar lane at 500 %: the
        // shop's address, a link of one word, was drawn whole past its card.
        // A link now goes on over lines between its words, a word wider than
        // its room cut with "…" and whole in its tooltip.
        FoundLayoutCase{"TheShopsAddressWiderThanItsCard",
                        "settings 800x560@5: past: the link \"shop.example.com\" reaches past its room in "
                        "\"settings-body\" (right by 4)"},
        FoundLayoutCase{"TheSettingsBodyWiderThanItsWindow",
                        "settings 800x560@5: past: what \"settings-body\" holds reaches 4 past its right edge, "
                        "which doesn't scroll sideways"},
        // Dialogs and sheets whose header filled what showed of them as they
        // opened. The settings scrolling as a whole from 285 % in 720 x 500:
        // the header now steps down where it would stand more than a third of
        // the sheet's view (the mark goes, the title gets smaller, the version
        // keeps to a line), and the margins above and below the sheet and the
        // body's padding narrow in a short, narrow window. The details sheet
        // at 500 %: the margins above and below its header narrow with the
        // sheet's height, so that the name shows under its buttons. The
        // launcher-update dialog at 500 %: a title still taller than a third
        // of the window at its smallest step keeps to the lines that stand
        // within it, ending in "…".
        FoundLayoutCase{"TheSettingsHeaderFillingTheSheetAt314",
                        "settings 720x500@3.14: body: as the dialog opens, it shows no line of its body whole, only "
                        "its header \"Settings\" and its footer"},
        FoundLayoutCase{"TheSettingsHeaderFillingTheSheetAt500",
                        "settings 720x500@5: body: as the dialog opens, it shows no line of its body whole, only its "
                        "header \"Settings\" and its footer"},
        FoundLayoutCase{"TheSheetsButtonsFillingTheSheetAt500",
                        "sheet 800x560@5: body: as the sheet opens, it shows no line of its body whole, only its "
                        "header \"App details\" and its footer"},
        FoundLayoutCase{"TheSheetsButtonsFillingTheSheetInTheSmallestWindow",
                        "sheet 720x500@5: body: as the sheet opens, it shows no line of its body whole, only its "
                        "header \"App details\" and its footer"},
        FoundLayoutCase{"TheLauncherUpdateTitleFillingTheDialogAt500",
                        "launcher-update 720x500@5: body: as the dialog opens, it shows no line of its body whole, "
                        "only its header \"Marovela Launcher 9.1.0 is available.\" and its footer"},
        // The cards keep room for their row of buttons: at 500 % in 720 x 500
        // the main area's side margins of 20 left the list 104 of the
        // window's 144 points, 16 less than that, and the cards, their
        // texts and buttons reached past the list. The side margins now
        // narrow with the window, down to 8.
        FoundLayoutCase{"TheCardsWiderThanTheList",
                        "menu 720x500@5: past: what \"##app-list\" holds reaches 16 past its right edge, which "
                        "doesn't scroll sideways"},
        FoundLayoutCase{"ACardsDetailsButtonPastTheList",
                        "menu 720x500@5: past: the button \"Marovela Piano details\" reaches past its room in "
                        "\"##app-list\" (right by 16)"},
        FoundLayoutCase{"ACardsLinkPastTheList",
                        "menu 720x500@5: past: the link \"Website ↗\" reaches past its room in \"##app-list\" "
                        "(right by 8)"},
        FoundLayoutCase{"ACardsDescriptionPastTheList",
                        "menu 720x500@5: past: the text \"A studio for recording, arranging and mixing.\" reaches "
                        "past its room in \"##app-list\" (right by 8)"}),
    [](const ::testing::TestParamInfo<FoundLayoutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marovela::testing::layout_sweep
