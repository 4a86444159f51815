// The keyboard walked at random through the main window, its promises checked
// after every step (keyboard_promises.hpp): keys alone, pressed together and
// typed one right after the other (an arrow pressed with, or in the frame
// after, the Escape that closes a dialog, sheet or menu lands where the arrow
// pressed once it closed does, as a walk of its own to that step shows),
// the wheel over random points, resizes from the smallest window to a large
// one, zoom steps from 0.2 to 5.0, toasts arriving and frames of nothing,
// across the list (cards and table, the demo feed's list that ends in cells
// without a control), the settings, the details sheet, the dialogs and menus.
//
// A walk is a number of scenes, each a window size, a zoom and a list of steps
// drawn from a seed; a failure names the seed, the scene, the step and the last
// steps, and the scene's steps written as a case of the table below, which
// replays it. The walk in CI is bounded by its number of steps; a longer one:
//
//   MAROVELA_KEYBOARD_WALK_STEPS=20000 MAROVELA_KEYBOARD_WALK_SEED=random
//   ui_tests --gtest_filter='KeyboardWalk*'
//
// MAROVELA_KEYBOARD_WALK_SEED takes a number (the CI walk's is fixed) or
// "random"; MAROVELA_KEYBOARD_WALK_SCENE=n walks that scene of the seed alone;
// MAROVELA_KEYBOARD_WALK_SHRINK=1 drops the steps a failure doesn't need before
// it reports the case; MAROVELA_KEYBOARD_WALK_REPLAY="900x560@1.46: Tab End"
// walks one case, printing where the ring is after each step.
#include "keyboard_fixture.hpp"
#include "keyboard_promises.hpp"

#include "ui/app/app_actions.hpp"
#include "ui/app/toasts.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::testing::keyboard_walk {
namespace {

namespace kp = keyboard_promises;

// ---------------------------------------------------------------------------
// Steps, as data and as words: "Down", "S-Tab", "C-Tab", "Esc+Down" (pressed
// together), "Esc,Down" (typed one after the other, a frame apart), "PgDn*"
// (held until nothing moves), "wheel-3@0.42,0.61" (notches
// at a point given as shares of the window), "size900x560" (window pixels),
// "zoom1.46", "idle90" (frames), "toast" / "toast!" (an error) / "toast+" (a
// long one), "open:settings".

enum class Kind { Keys, Typed, Held, Wheel, Size, Zoom, Idle, Toast, Open };

enum class Opening {
    List, Table, Cards, Demo, DemoInstalled, Banners, Settings, Sheet, Install, Menu, Close, Notes, Update, Updated };

struct Opened {
    Opening what;
    const char* word;
};
constexpr Opened kOpenings[] = {
    {Opening::List, "list"},         {Opening::Table, "table"},     {Opening::Cards, "cards"},
    {Opening::Demo, "demo"},         {Opening::DemoInstalled, "installed"}, {Opening::Banners, "banners"},
    {Opening::Settings, "settings"}, {Opening::Sheet, "sheet"},     {Opening::Install, "install"},
    {Opening::Menu, "menu"},         {Opening::Close, "close"},     {Opening::Notes, "notes"},
    {Opening::Update, "update"},     {Opening::Updated, "updated"},
};

// The key codes of the keyboard tests' window.
struct Codes : KeyboardTest {
    using KeyboardWindowTest::kDown;
    using KeyboardWindowTest::kEnd;
    using KeyboardWindowTest::kEnter;
    using KeyboardWindowTest::kEscape;
    using KeyboardWindowTest::kHome;
    using KeyboardWindowTest::kLeft;
    using KeyboardWindowTest::kPageDown;
    using KeyboardWindowTest::kPageUp;
    using KeyboardWindowTest::kRight;
    using KeyboardWindowTest::kSpace;
    using KeyboardWindowTest::kTab;
    using KeyboardWindowTest::kUp;
};

// The keys a step presses, by their names in the words.
struct NamedKey {
    int code;
    const char* word;
};
constexpr NamedKey kKeys[] = {
    {Codes::kLeft, "Left"},   {Codes::kRight, "Right"},   {Codes::kUp, "Up"},
    {Codes::kDown, "Down"},   {Codes::kTab, "Tab"},       {Codes::kPageUp, "PgUp"},
    {Codes::kPageDown, "PgDn"}, {Codes::kHome, "Home"},   {Codes::kEnd, "End"},
    {Codes::kSpace, "Space"}, {Codes::kEnter, "Enter"},   {Codes::kEscape, "Esc"},
};

const char* key_word(int code) {
    for (const NamedKey& k : kKeys)
        if (k.code == code) return k.word;
    return "?";
}

std::optional<int> key_code(std::string_view word) {
    for (const NamedKey& k : kKeys)
        if (word == k.word) return k.code;
    return std::nullopt;
}

struct Step {
    Kind kind = Kind::Idle;
    std::vector<int> keys;  // Keys, Held: one key, or several pressed together; Typed: in turn
    bool shift = false;
    bool ctrl = false;
    ImVec2 at;  // Wheel: shares of the window
    int notches = 0;
    ImVec2 pixels;    // Size
    float zoom = 1;   // Zoom
    int frames = 0;   // Idle
    int toast = 0;    // Toast: 0 short, 1 error, 2 long
    Opening open = Opening::List;
};

std::string words(const Step& s) {
    std::ostringstream out;
    switch (s.kind) {
    case Kind::Keys:
    case Kind::Typed:
    case Kind::Held:
        if (s.ctrl || s.shift) out << (s.ctrl ? "C" : "") << (s.shift ? "S" : "") << "-";
        for (std::size_t i = 0; i < s.keys.size(); ++i)
            out << (i == 0 ? "" : s.kind == Kind::Typed ? "," : "+") << key_word(s.keys[i]);
        if (s.kind == Kind::Held) out << "*";
        break;
    case Kind::Wheel: out << "wheel" << s.notches << "@" << s.at.x << "," << s.at.y; break;
    case Kind::Size: out << "size" << s.pixels.x << "x" << s.pixels.y; break;
    case Kind::Zoom: out << "zoom" << s.zoom; break;
    case Kind::Idle: out << "idle" << s.frames; break;
    case Kind::Toast: out << "toast" << (s.toast == 1 ? "!" : s.toast == 2 ? "+" : ""); break;
    case Kind::Open:
        for (const Opened& o : kOpenings)
            if (o.what == s.open) out << "open:" << o.word;
        break;
    }
    return out.str();
}

std::string words(const std::vector<Step>& steps, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    std::string text;
    for (std::size_t i = from; i < std::min(to, steps.size()); ++i) text += (text.empty() ? "" : " ") + words(steps[i]);
    return text;
}

bool is_arrow(int key) { return key == Codes::kDown || key == Codes::kUp || key == Codes::kLeft || key == Codes::kRight; }

// Escape and an arrow, pressed together or typed one right after the other,
// no modifier held: the arrow is the closing one's to check.
bool escape_then_arrow(const Step& s) {
    if ((s.kind != Kind::Keys && s.kind != Kind::Typed) || s.ctrl || s.shift || s.keys.size() != 2) return false;
    return s.kind == Kind::Typed ? s.keys[0] == Codes::kEscape && is_arrow(s.keys[1])
                                 : std::ranges::count(s.keys, Codes::kEscape) == 1 &&
                                       std::ranges::any_of(s.keys, [](int k) { return is_arrow(k); });
}

int arrow_of(const Step& s) { return is_arrow(s.keys[0]) ? s.keys[0] : s.keys[1]; }

// The steps written as words; an unknown word fails the test that wrote it.
std::vector<Step> parse_steps(std::string_view text) {
    std::vector<Step> steps;
    std::istringstream in{std::string(text)};
    std::string w;
    while (in >> w) {
        Step s;
        const auto number = [&](std::size_t from) { return std::stof(w.substr(from)); };
        if (w.rfind("wheel", 0) == 0) {
            s.kind = Kind::Wheel;
            const std::size_t at = w.find('@'), comma = w.find(',');
            s.notches = std::stoi(w.substr(5, at - 5));
            s.at = ImVec2(std::stof(w.substr(at + 1, comma - at - 1)), std::stof(w.substr(comma + 1)));
        } else if (w.rfind("size", 0) == 0) {
            s.kind = Kind::Size;
            const std::size_t x = w.find('x');
            s.pixels = ImVec2(std::stof(w.substr(4, x - 4)), std::stof(w.substr(x + 1)));
        } else if (w.rfind("zoom", 0) == 0) {
            s.kind = Kind::Zoom;
            s.zoom = number(4);
        } else if (w.rfind("idle", 0) == 0) {
            s.kind = Kind::Idle;
            s.frames = static_cast<int>(number(4));
        } else if (w.rfind("toast", 0) == 0) {
            s.kind = Kind::Toast;
            s.toast = w == "toast!" ? 1 : w == "toast+" ? 2 : 0;
        } else if (w.rfind("open:", 0) == 0) {
            s.kind = Kind::Open;
            bool known = false;
            for (const Opened& o : kOpenings)
                if (w.substr(5) == o.word) s.open = o.what, known = true;
            EXPECT_TRUE(known) << "no such place: " << w;
        } else {
            std::string keys = w;
            if (!keys.empty() && keys.back() == '*') {
                s.kind = Kind::Held;
                keys.pop_back();
            } else {
                s.kind = Kind::Keys;
            }
            if (const std::size_t dash = keys.find('-'); dash != std::string::npos && dash <= 2) {
                const std::string mods = keys.substr(0, dash);
                s.ctrl = mods.find('C') != std::string::npos;
                s.shift = mods.find('S') != std::string::npos;
                keys = keys.substr(dash + 1);
            }
            const char between = keys.find(',') != std::string::npos ? ',' : '+';
            if (between == ',') s.kind = Kind::Typed;
            std::istringstream parts(keys);
            std::string part;
            while (std::getline(parts, part, between)) {
                const std::optional<int> code = key_code(part);
                EXPECT_TRUE(code.has_value()) << "no such key: " << part << " in " << w;
                if (code) s.keys.push_back(*code);
            }
        }
        steps.push_back(s);
    }
    return steps;
}

// A scene: the window's pixels, its zoom and the steps from there.
struct Scene {
    ImVec2 pixels;
    float zoom = 1;
    std::vector<Step> steps;
};

// A scene written as words: "900x560@1.46: Tab Down ...".
Scene parse_scene(std::string_view text) {
    Scene scene;
    const std::string t(text);
    const std::size_t x = t.find('x'), at = t.find('@'), colon = t.find(':');
    scene.pixels = ImVec2(std::stof(t.substr(0, x)), std::stof(t.substr(x + 1, at - x - 1)));
    scene.zoom = std::stof(t.substr(at + 1, colon - at - 1));
    scene.steps = parse_steps(t.substr(colon + 1));
    return scene;
}

// The window sizes a walk starts from and resizes to: the smallest the window
// allows, the ones the keyboard's faults were seen at, and large ones.
const ImVec2 kSizes[] = {{720, 500}, {900, 560}, {720, 630}, {900, 625}, {1120, 760}, {1600, 1000}, {2560, 1440}};
constexpr float kZooms[] = {0.2f, 0.5f, 0.8f, 1.0f, 1.0f, 1.25f, 1.46f, 1.5f, 2.0f, 2.25f, 2.5f, 3.0f, 4.0f, 5.0f};

class StepDraw {
public:
    explicit StepDraw(std::uint32_t seed) : m_rng(seed) {}

    int below(std::size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(m_rng); }
    float share() { return std::round(std::uniform_real_distribution<float>(0.02f, 0.98f)(m_rng) * 100) / 100; }

    Scene scene(int steps) {
        Scene s;
        s.pixels = kSizes[below(std::size(kSizes))];
        s.zoom = kZooms[below(std::size(kZooms))];
        // What the walk starts on: the list in its forms, then what opens over it.
        constexpr Opening lists[] = {Opening::List, Opening::Table, Opening::Demo, Opening::DemoInstalled};
        s.steps.push_back(opening(lists[below(std::size(lists))]));
        if (below(3) == 0) s.steps.push_back(opening(Opening::Banners));
        constexpr Opening over[] = {Opening::Settings, Opening::Sheet, Opening::Install, Opening::Menu, Opening::Close,
                                    Opening::Notes,    Opening::Update};
        if (below(2) == 0) s.steps.push_back(opening(over[below(std::size(over))]));
        while (static_cast<int>(s.steps.size()) < steps) s.steps.push_back(step());
        return s;
    }

    Step step() {
        Step s;
        const int roll = below(1000);
        if (roll < 300) {  // an arrow
            constexpr int arrows[] = {Codes::kDown, Codes::kUp, Codes::kLeft,
                                      Codes::kRight};
            return key(arrows[below(4)]);
        }
        if (roll < 390) {
            s = key(Codes::kTab);
            s.shift = below(3) == 0;
            return s;
        }
        if (roll < 470) {
            constexpr int pages[] = {Codes::kPageUp, Codes::kPageDown,
                                     Codes::kHome, Codes::kEnd};
            return key(pages[below(4)]);
        }
        if (roll < 495) {
            s = key(below(2) == 0 ? Codes::kPageDown : Codes::kPageUp);
            s.kind = Kind::Held;
            return s;
        }
        if (roll < 590) return key(below(2) == 0 ? Codes::kSpace : Codes::kEnter);
        if (roll < 625) return key(Codes::kEscape);
        if (roll < 650) {
            s = key(Codes::kTab);
            s.ctrl = true;
            s.shift = below(2) == 0;
            return s;
        }
        if (roll < 690) {  // two keys at once
            const int first = kKeys[below(std::size(kKeys))].code;
            int second = kKeys[below(std::size(kKeys))].code;
            if (second == first) second = Codes::kDown;
            s = key(first);
            s.keys.push_back(second);
            s.shift = below(6) == 0;
            return s;
        }
        if (roll < 697) {  // Escape and an arrow at once, or the arrow in the next frame
            constexpr int arrows[] = {Codes::kDown, Codes::kUp, Codes::kLeft, Codes::kRight};
            s = key(Codes::kEscape);
            s.keys.push_back(arrows[below(4)]);
            if (below(2) == 0) s.kind = Kind::Typed;
            return s;
        }
        if (roll < 800) {
            s.kind = Kind::Wheel;
            s.at = ImVec2(share(), share());
            constexpr int notches[] = {-1, -1, -1, 1, 1, 1, -3, 3, -10, 10};
            s.notches = notches[below(std::size(notches))];
            return s;
        }
        if (roll < 830) {
            s.kind = Kind::Size;
            s.pixels = kSizes[below(std::size(kSizes))];
            if (below(2) == 0)
                s.pixels = ImVec2(static_cast<float>(720 + below(1841)), static_cast<float>(500 + below(941)));
            return s;
        }
        if (roll < 865) {
            s.kind = Kind::Zoom;
            s.zoom = kZooms[below(std::size(kZooms))];
            return s;
        }
        if (roll < 905) {
            s.kind = Kind::Idle;
            constexpr int frames[] = {2, 10, 40, 120, 400};
            s.frames = frames[below(std::size(frames))];
            return s;
        }
        if (roll < 935) {
            s.kind = Kind::Toast;
            s.toast = below(3);
            return s;
        }
        constexpr Opening places[] = {Opening::Settings, Opening::Sheet,   Opening::Install, Opening::Menu,
                                      Opening::Menu,     Opening::Close,   Opening::Cards,   Opening::Table,
                                      Opening::List,     Opening::Demo,    Opening::Banners, Opening::DemoInstalled,
                                      Opening::Notes,    Opening::Update,  Opening::Updated, Opening::Updated};
        return opening(places[below(std::size(places))]);
    }

private:
    static Step key(int code) {
        Step s;
        s.kind = Kind::Keys;
        s.keys = {code};
        return s;
    }
    static Step opening(Opening what) {
        Step s;
        s.kind = Kind::Open;
        s.open = what;
        return s;
    }

    std::mt19937 m_rng;
};

// ---------------------------------------------------------------------------
// The window a scene walks: the keyboard tests' window, made afresh for each
// scene (its own toolkit context), which takes the steps and checks the
// promises after each.

struct Broken {
    std::string promise;  // which one
    std::string what;
    std::size_t step = 0;  // the step that broke it
};

class WalkedWindow final : public KeyboardTest {
public:
    // Where an arrow pressed once what Escape closed has closed puts the ring,
    // and how far it leaves each region scrolled.
    struct Closed {
        ImGuiID ring = 0;
        std::string where;
        std::vector<kp::Region> regions;
    };

    WalkedWindow(ImVec2 pixels, float zoom) : KeyboardTest(points(pixels, zoom)), m_pixels(pixels), m_zoom(zoom) {
        settle();
    }
    void TestBody() override {}

    // Walks the steps, stopping at the first promise broken.
    std::optional<Broken> walk(const std::vector<Step>& steps) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            m_step = i;
            take(steps[i]);
            if (m_trace) {
                const kp::Look now = look();
                std::cout << "  " << i << " " << words(steps[i]) << ": ring on " << kp::describe(now.ring)
                          << (now.ring.showing ? "" : " (no ring shows)");
                // A control shown in part: what of it, and of its view.
                if (now.ring.drawn && now.ring.shows() &&
                    now.ring.shown.GetHeight() < now.ring.rect.GetHeight() - 1)
                    std::cout << " showing " << kp::describe(now.ring.shown) << " of what its view can show "
                              << kp::describe(now.ring.can_show);
                std::cout << "; scroll";
                for (const kp::Region& r : now.regions)
                    if (r.scroll_max.y > 0) std::cout << " " << r.name << "=" << r.scroll.y << "/" << r.scroll_max.y;
                std::cout << "\n";
            }
            if (m_broken) return m_broken;
        }
        return std::nullopt;
    }

private:
    static ImVec2 points(ImVec2 pixels, float zoom) { return ImVec2(pixels.x / zoom, pixels.y / zoom); }

    void broke(std::string promise, std::string what) {
        if (!m_broken) m_broken = Broken{std::move(promise), std::move(what), m_step};
    }
    void broke(std::string promise, const std::optional<std::string>& what) {
        if (what) broke(std::move(promise), *what);
    }

    kp::Effects effects() const {
        kp::Effects e;
        e.settings = app->settings;
        e.dialog = app->dialog ? static_cast<int>(app->dialog->index()) : -1;
        if (app->dialog)
            if (const auto* install = std::get_if<ui::dialogs::Install>(&*app->dialog)) e.search_folder = install->folder;
        e.sheet = app->selected_app;
        e.lightbox = app->lightbox_open;
        e.notices = app->notices.size();
        for (const ui::Toast& t : app->toasts) e.toasts.emplace_back(t.text, t.expires_at);
        for (const BackendCommand& c : state->submitted)
            if (describe(c) != "CheckFeed(auto)") ++e.commands;
        e.links = links.size();
        for (const ui::WindowRequests& r : all_requests)
            if (r.any()) ++e.window_requests;
        e.window_requests += static_cast<std::size_t>(host.folder_picks + host.quit_requests);
        e.popups = GImGui->OpenPopupStack.Size;
        e.search = app->search_text;
        e.use_other_address = app->use_other_address;
        e.editing = GImGui->ActiveId != 0 && GImGui->InputTextState.ID == GImGui->ActiveId ? GImGui->ActiveId : 0;
        e.listed = ui::visible_app_ids(*app).size();
        return e;
    }
    kp::Look look() const { return kp::look_now(effects()); }

    // Frames with no key, each checked: the ring moves only off a control that
    // went away.
    void still_frames(int n, ImVec2 pointer = ImVec2(-1000, -1000), float wheel = 0) {
        for (int i = 0; i < n; ++i) {
            const ImGuiID held = GImGui->NavId;
            frame(pointer, false, i == 0 ? wheel : 0);
            const ImGuiID now = GImGui->NavId;
            // The pointer over a menu's entry gives it the keyboard, as the
            // toolkit has it: the pointer's doing, not the keyboard's.
            const ui::AccessRecord* under = find_record(now);
            const bool pointed = under != nullptr && ImRect(under->min, under->max).Contains(pointer);
            if (held != 0 && now != held && find_record(held) != nullptr && !pointed)
                broke("still", "the ring moved with no key pressed from a control still drawn (" +
                                    find_record(held)->label + ") to " + kp::describe(look().ring));
        }
    }

    static const ui::AccessRecord* find_record(ImGuiID id) {
        for (const ui::AccessRecord& r : ui::access_records())
            if (r.id == id) return &r;
        return nullptr;
    }

    // Frames until the ring, the scroll and what opens stand still for three in
    // a row (the sheet's motion takes a good twenty), at most 60.
    void settle_keys() {
        int still = 0;
        auto mark = [] {
            float scroll = 0;
            for (const ImGuiWindow* w : GImGui->Windows)
                if (w->Active) scroll += w->Scroll.x * 3 + w->Scroll.y + w->Pos.x * 7 + w->Pos.y * 5 + w->Size.y * 11;
            return std::make_pair(GImGui->NavId, scroll);
        };
        auto last = mark();
        for (int i = 0; i < 60 && still < 3; ++i) {
            frame();
            const auto now = mark();
            still = now == last ? still + 1 : 0;
            last = now;
        }
    }

    // The keys of a step pressed together for one frame, then let go.
    void press_keys(const Step& s) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = s.ctrl;
        io.KeyShift = s.shift;
        for (bool& down : io.KeysDown) down = false;
        for (const int k : s.keys) io.KeysDown[k] = true;
        const ImGuiID ring = GImGui->NavId;
        m_activated = false;
        frame();
        m_activated = m_activated || (ring != 0 && GImGui->NavActivateId == ring);
        for (const int k : s.keys) io.KeysDown[k] = false;
        frame();
        m_activated = m_activated || (ring != 0 && GImGui->NavActivateId == ring);
        io.KeyCtrl = io.KeyShift = false;
        frame();  // Ctrl let go: the part switch lands
        settle_keys();
    }

    // Keys typed one after the other, each pressed in the frame after the one
    // before and let go as the next goes down: quicker than any frame between.
    void press_typed(const Step& s) {
        ImGuiIO& io = ImGui::GetIO();
        io.KeyCtrl = s.ctrl;
        io.KeyShift = s.shift;
        for (bool& down : io.KeysDown) down = false;
        for (std::size_t i = 0; i < s.keys.size(); ++i) {
            if (i > 0) io.KeysDown[s.keys[i - 1]] = false;
            io.KeysDown[s.keys[i]] = true;
            frame();
        }
        io.KeysDown[s.keys.back()] = false;
        frame();
        io.KeyCtrl = io.KeyShift = false;
        frame();
        settle_keys();
    }

    // An arrow pressed with or just after the Escape that closes a dialog,
    // sheet or menu acts from the control the keyboard goes back to, as it
    // would once closed.
    void check_closing(const Step& s, const kp::Look& after) {
        if (!escape_then_arrow(s)) return;
        const auto once = m_once_closed.find(m_step);
        if (once == m_once_closed.end() || !once->second) return;
        const Closed& closed = *once->second;
        if (after.ring.id != closed.ring) {
            broke("closing", words(s) + " left the ring on " + kp::describe(after.ring) +
                                 ", where the arrow pressed once closed took it to " + closed.where);
            return;
        }
        for (const kp::Region& r : closed.regions)
            if (const kp::Region* now = after.region(r.id);
                now != nullptr && (std::fabs(now->scroll.y - r.scroll.y) >= 1 || std::fabs(now->scroll.x - r.scroll.x) >= 1)) {
                std::ostringstream broken;
                broken << words(s) << " left " << r.name << " scrolled to " << now->scroll.x << "," << now->scroll.y
                       << ", where the arrow pressed once closed scrolled it to " << r.scroll.x << "," << r.scroll.y
                       << " (the ring on " << closed.where << ")";
                broke("closing", broken.str());
                return;
            }
    }

    static bool has(const Step& s, int key) { return std::find(s.keys.begin(), s.keys.end(), key) != s.keys.end(); }

    void take(const Step& s) {
        switch (s.kind) {
        case Kind::Keys: keys(s); break;
        case Kind::Typed:
            press_typed(s);
            check_closing(s, look());
            break;
        case Kind::Held: held(s); break;
        case Kind::Wheel: {
            const ImVec2 display = ImGui::GetIO().DisplaySize;
            const ImVec2 at(s.at.x * display.x, s.at.y * display.y);
            still_frames(3, at, static_cast<float>(s.notches));
            still_frames(5);
            break;
        }
        case Kind::Size:
        case Kind::Zoom: {
            const kp::Look before = look();
            if (s.kind == Kind::Size) m_pixels = s.pixels;
            else m_zoom = std::clamp(s.zoom, 0.2f, 5.0f);
            resize(points(m_pixels, m_zoom));
            still_frames(8);
            broke("resize", kp::check_resize(before, look()));
            break;
        }
        case Kind::Idle: still_frames(s.frames); break;
        case Kind::Toast: {
            const char* texts[] = {"Marovela Piano was installed",
                                   "Couldn't open Marovela Piano: the system can't start it",
                                   "Couldn't download the release of Marovela Piano: the server closed the connection "
                                   "before the whole file arrived, twice. The launcher tries again when you press "
                                   "Install once more."};
            ui::push_toast(*app, ImGui::GetTime(), texts[s.toast], s.toast == 1);
            still_frames(5);
            break;
        }
        case Kind::Open: open(s.open); break;
        }
        if (!m_broken) broke("toast", kp::check_toasts(look()));
    }

    void open(Opening what) {
        switch (what) {
        case Opening::List:
            every_app_installable();
            break;
        case Opening::Table: app->settings.view = ViewMode::Table; break;
        case Opening::Cards: app->settings.view = ViewMode::Grid; break;
        case Opening::Demo:
            // The demo feed: the piano app alone, its card followed by the
            // range's cells that hold no control.
            app->apps.resize(std::min<std::size_t>(app->apps.size(), 1));
            installable_piano();
            app->settings.view = ViewMode::Grid;
            break;
        case Opening::DemoInstalled:
            app->apps.resize(std::min<std::size_t>(app->apps.size(), 1));
            installed_piano();
            add_apps({"trackloom"});
            break;
        case Opening::Banners: show_two_banners(); break;
        case Opening::Settings: app->dialog = ui::dialogs::Settings{}; break;
        case Opening::Sheet:
            if (!app->apps.empty()) app->selected_app = std::string(app->apps.front().id());
            break;
        case Opening::Install:
            if (!app->apps.empty()) app->dialog = ui::dialogs::Install{std::string(app->apps.front().id()), ""};
            break;
        case Opening::Menu:
            // The first "…" in view opened by a click, as a pointer user would;
            // the keys go on from its menu.
            for (const ui::AccessRecord& r : ui::access_records())
                if (r.label == "\u2026" && !r.covered && r.visible_max.x > r.visible_min.x + 2 &&
                    r.visible_max.y > r.visible_min.y + 2) {
                    click_at(ImVec2((r.visible_min.x + r.visible_max.x) / 2, (r.visible_min.y + r.visible_max.y) / 2));
                    break;
                }
            break;
        case Opening::Notes:
            // The release-notes dialog of the first app, its notes longer
            // than any window shows.
            if (!app->apps.empty()) {
                ui::AppEntry& first = app->apps.front();
                Release release = release_of("1.0.0", {std::string(first.id()) + "-1.0.0-windows-x64-portable.zip"});
                for (int i = 0; i < 12; ++i)
                    release.notes += "## Changes " + std::to_string(i) +
                                     "\n\nThe piano keeps its tuning across restarts, and the pedal answers "
                                     "sooner. See [the release page](https://example.org/notes) for more.\n\n";
                first.release = ui::UiReleaseState::from(release_state(release));
                app->dialog = ui::dialogs::Notes{std::string(first.id())};
            }
            break;
        case Opening::Update:
            // The first app installed with an update offered: its card shows
            // "Update".
            if (!app->apps.empty()) {
                ui::AppEntry& first = app->apps.front();
                first.local_known = true;
                first.installed = installed_at("1.0.0");
                first.job.reset();
                first.release = ui::UiReleaseState::from(release_state(
                    release_of("1.1.0", {std::string(first.id()) + "-1.1.0-windows-x64-portable.zip"})));
            }
            break;
        case Opening::Updated:
            // The first app's update runs to its end as a toast says so: its
            // download's row, then the checksum's bar, then Open.
            if (!app->apps.empty()) {
                app->apps.front().job = JobProgress::downloading(1, 2);
                still_frames(20);
                app->apps.front().job = JobProgress::of(JobProgress::Phase::Verifying);
                still_frames(20);
                ui::AppEntry& first = app->apps.front();
                first.job.reset();
                first.installed = installed_at("1.1.0");
                first.release = ui::UiReleaseState::from(release_state(release_of("1.1.0")));
                ui::push_toast(*app, ImGui::GetTime(), std::string(first.catalogue->name) + " updated to 1.1.0", false);
                still_frames(30);
                return;
            }
            break;
        case Opening::Close:
            app->selected_app.reset();
            app->dialog.reset();
            if (GImGui->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, true);
            break;
        }
        for (int i = 0; i < 30; ++i) frame();
    }

    void keys(const Step& s) {
        const kp::Look before = look();
        press_keys(s);
        kp::Look after = look();
        check_closing(s, after);
        const bool opened_or_closed = before.effects.dialog != after.effects.dialog ||
                                      before.effects.sheet != after.effects.sheet ||
                                      before.effects.popups != after.effects.popups || before.menu_open != after.menu_open;
        if (s.keys.size() == 1 && s.ctrl && s.keys.front() == kTab && !before.menu_open && !opened_or_closed)
            broke("landing", kp::check_landing(s.shift ? "Ctrl+Shift+Tab" : "Ctrl+Tab", after));
        if (s.keys.size() != 1 || s.ctrl) return;  // keys together: the toasts and the ring's stillness only
        const int key = s.keys.front();
        const bool settings = app->dialog && std::holds_alternative<ui::dialogs::Settings>(*app->dialog);
        switch (key) {
        case kDown:
        case kUp:
        case kLeft:
        case kRight: {
            if ((key == kUp || key == kDown) && !s.shift && !opened_or_closed)
                broke("field", kp::check_field_left(key == kDown, before, after));
            if (s.shift || before.editing_text || opened_or_closed) break;
            const ImGuiDir dir = key == kDown ? ImGuiDir_Down : key == kUp ? ImGuiDir_Up : key == kLeft ? ImGuiDir_Left : ImGuiDir_Right;
            broke("arrow", kp::check_arrow(dir, before, after, settings));
            if (key == kLeft || key == kRight) broke("beside", kp::check_beside(key == kRight, before, after));
            else broke("moves", kp::check_moves(key == kDown, before, after));
            // The control Up or Down moved to, from one drawn, scrolls into
            // view with its ring.
            if ((key == kUp || key == kDown) && after.ring.id != before.ring.id && after.ring.part == before.ring.part &&
                before.ring.drawn && !before.menu_open)
                broke("landing", kp::check_landing(key == kUp ? "Up" : "Down", after));
            if (!before.menu_open && !after.menu_open)
                broke("scroll", kp::check_scroll(before, after,
                                                 key == kLeft || key == kRight || (settings && kp::across_columns(before, after)) ? 0
                                                 : key == kDown                                                     ? 1
                                                                                                                    : -1,
                                                 after.ring.id != before.ring.id ? 0
                                                 : key == kDown                  ? before.reading_down
                                                 : key == kUp                    ? before.reading_up
                                                                                 : before.reading_region,
                                                 before.ring.window, key == kDown ? 1 : key == kUp ? -1 : 0));
            break;
        }
        case kTab:
            broke("tab", kp::check_tab(after));
            if (!before.menu_open) {
                broke("typing", kp::check_typing(after));
                broke("landing", kp::check_landing(s.shift ? "Shift+Tab" : "Tab", after));
            }
            if (!opened_or_closed && !before.editing_text && !before.menu_open)
                broke("scroll", kp::check_scroll(before, after, 0, 0));
            break;
        case kPageUp:
        case kPageDown:
        case kHome:
        case kEnd: {
            if ((key == kHome || key == kEnd) && !s.shift && !opened_or_closed)
                broke("menu ends", kp::check_menu_end(key == kEnd, before, after));
            if (s.shift || before.editing_text || before.menu_open || opened_or_closed) break;
            const bool down = key == kPageDown || key == kEnd;
            broke("scroll", kp::check_scroll(before, after, down ? 1 : -1, before.reading_region, 0, 0,
                                             key == kHome || key == kEnd));
            if (key == kHome || key == kEnd) {
                broke("ends", kp::check_end(after, before.reading_region, key == kEnd));
                broke("every end", kp::check_every_end(after, before.reading_region, key == kEnd));
                broke("end ring", kp::check_end_landing(key == kEnd, before, after));
            }
            broke("page", kp::check_page_landing(key_word(key), down, after));
            break;
        }
        case kSpace:
        case kEnter: {
            if (before.editing_text) break;
            // A dialog or sheet the key opened starts with its control in view.
            if ((after.effects.dialog != before.effects.dialog && after.effects.dialog >= 0) ||
                (after.effects.sheet != before.effects.sheet && after.effects.sheet))
                broke("landing", kp::check_landing("a dialog opened by the keyboard", after));
            broke("act", kp::check_acted_only_on_shown(before, after));
            // A control that does nothing the fakes can see (a choice already
            // made) counts as acting when the toolkit handed it the press.
            if (!kp::must_act(before.ring) || kp::acted(before.effects, after.effects, after.now) || m_activated)
                break;
            // Nothing yet: the first press may only have scrolled the control
            // into view. The second acts.
            if (after.ring.id != before.ring.id) {
                broke("act", "Space or Enter on " + kp::describe(before.ring) + " moved the ring to " +
                                 kp::describe(after.ring) + " without acting");
                break;
            }
            press_keys(s);
            const kp::Look again = look();
            if (!kp::acted(before.effects, again.effects, again.now) && !m_activated)
                broke("act", std::string(key_word(key)) + " pressed twice on " + kp::describe(before.ring) +
                                 ", which shows " + kp::describe(before.ring.shown) + " in its view " +
                                 kp::describe(before.ring.view) + ", did nothing");
            break;
        }
        default: break;
        }
    }

    // A page key pressed until neither the ring nor any region moves: the region
    // read is then at that end. A walk stops pressing after 40 presses; where
    // the regions still moved then (a list of small pages, zoomed far in, that
    // takes more to reach its end), the end is not yet due.
    void held(const Step& s) {
        const kp::Look first = look();
        if (first.editing_text || first.menu_open) {
            press_keys(s);
            return;
        }
        const int key = s.keys.front();
        const bool down = key == kPageDown;
        kp::Look before = first;
        for (int i = 0; i < 40; ++i) {
            Step one = s;
            one.kind = Kind::Keys;
            press_keys(one);
            const kp::Look after = look();
            if (after.effects.dialog != before.effects.dialog || after.effects.sheet != before.effects.sheet) return;
            broke("scroll", kp::check_scroll(before, after, down ? 1 : -1, before.reading_region));
            if (m_broken) return;
            bool moved = after.ring.id != before.ring.id;
            for (const kp::Region& r : after.regions)
                if (const kp::Region* then = before.region(r.id))
                    moved = moved || std::fabs(r.scroll.y - then->scroll.y) >= 0.5f;
            before = after;
            if (!moved) {
                broke("ends", kp::check_end(before, first.reading_region, down));
                return;
            }
        }
    }

public:
    // Walks `before`, then, where a dialog, sheet or menu is open, presses
    // Escape alone, lets the frames run until all stands still, and presses
    // the arrow of `closing` (Escape and an arrow): where the ring went.
    // Nothing where nothing was open, where the keyboard stayed in its window
    // part (what closed didn't hold it) or went back to no control, or where
    // `before` broke a promise.
    std::optional<Closed> once_closed(const std::vector<Step>& before, const Step& closing) {
        if (walk(before)) return std::nullopt;
        const kp::Look open = look();
        if (open.effects.dialog < 0 && !open.effects.sheet && !open.effects.lightbox && !open.menu_open &&
            open.effects.popups == 0)
            return std::nullopt;
        Step escape;
        escape.keys = {kEscape};
        press_keys(escape);
        still_frames(40);
        // What closed held the keyboard, which went back to a control
        // elsewhere.
        if (const kp::Look closed = look(); closed.keyboard_part == open.keyboard_part || closed.ring.id == 0)
            return std::nullopt;
        Step arrow;
        arrow.keys = {arrow_of(closing)};
        press_keys(arrow);
        const kp::Look after = look();
        return Closed{after.ring.id, kp::describe(after.ring), after.regions};
    }

    bool m_trace = false;
    // By the place of each step of Escape and an arrow: where the arrow
    // pressed once closed took the ring (nothing where nothing was open).
    std::map<std::size_t, std::optional<Closed>> m_once_closed;

private:
    ImVec2 m_pixels;
    float m_zoom;
    std::size_t m_step = 0;
    bool m_activated = false;  // the last keys' press was handed to the ring's control
    std::optional<Broken> m_broken;
};

std::optional<Broken> walk_scene(const Scene& scene, bool trace = false) {
    // Where Escape and an arrow come at once, the arrow pressed once closed,
    // each from a window of its own walked to that step.
    std::map<std::size_t, std::optional<WalkedWindow::Closed>> once_closed;
    for (std::size_t i = 0; i < scene.steps.size(); ++i)
        if (escape_then_arrow(scene.steps[i])) {
            WalkedWindow closed(scene.pixels, scene.zoom);
            const std::vector<Step> before(scene.steps.begin(), scene.steps.begin() + static_cast<std::ptrdiff_t>(i));
            once_closed[i] = closed.once_closed(before, scene.steps[i]);
        }
    WalkedWindow window(scene.pixels, scene.zoom);
    window.m_trace = trace;
    window.m_once_closed = std::move(once_closed);
    return window.walk(scene.steps);
}

// Drops the steps a failure doesn't need, keeping the same promise broken; at
// most `budget` walks.
Scene shrink(Scene scene, const Broken& broken, int budget) {
    scene.steps.resize(broken.step + 1);
    for (std::size_t chunk = std::max<std::size_t>(1, scene.steps.size() / 2); chunk >= 1 && budget > 0; chunk /= 2) {
        for (std::size_t at = 0; at + 1 < scene.steps.size() && budget > 0;) {
            Scene fewer = scene;
            const std::size_t n = std::min(chunk, fewer.steps.size() - 1 - at);
            fewer.steps.erase(fewer.steps.begin() + static_cast<std::ptrdiff_t>(at),
                              fewer.steps.begin() + static_cast<std::ptrdiff_t>(at + n));
            --budget;
            const std::optional<Broken> again = walk_scene(fewer);
            if (again && again->promise == broken.promise) {
                fewer.steps.resize(again->step + 1);
                scene = fewer;
            } else {
                at += n;
            }
        }
        if (chunk == 1) break;
    }
    return scene;
}

std::string as_case(const Scene& scene) {
    std::ostringstream out;
    out << "\"" << scene.pixels.x << "x" << scene.pixels.y << "@" << scene.zoom << ": " << words(scene.steps) << "\"";
    return out.str();
}

std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The CI walk: this many steps in all, spread over scenes of this many.
constexpr int kCiSteps = 1600;
constexpr int kSceneSteps = 80;
constexpr std::uint32_t kCiSeed = 20261217;

TEST(KeyboardWalk, TheKeyboardKeepsItsPromisesAtEverySizeAndZoom) {
    const std::string steps_option = env("MAROVELA_KEYBOARD_WALK_STEPS");
    const std::string seed_option = env("MAROVELA_KEYBOARD_WALK_SEED");
    const std::string scene_option = env("MAROVELA_KEYBOARD_WALK_SCENE");
    const bool shrinking = env("MAROVELA_KEYBOARD_WALK_SHRINK") == "1";
    const int total = steps_option.empty() ? kCiSteps : std::max(1, std::stoi(steps_option));
    std::uint32_t seed = kCiSeed;
    if (seed_option == "random")
        seed = std::random_device{}();
    else if (!seed_option.empty())
        seed = static_cast<std::uint32_t>(std::stoul(seed_option));
    // A scene written as a case ("900x560@1.46: Tab Down ..."), walked alone
    // and traced step by step.
    if (const std::string replay = env("MAROVELA_KEYBOARD_WALK_REPLAY"); !replay.empty()) {
        const std::optional<Broken> broken = walk_scene(parse_scene(replay), true);
        EXPECT_FALSE(broken) << "step " << broken->step << " broke \"" << broken->promise << "\": " << broken->what;
        return;
    }
    const int scenes = std::max(1, total / kSceneSteps);
    std::cout << "keyboard walk: MAROVELA_KEYBOARD_WALK_SEED=" << seed << ", " << scenes << " scenes of "
              << kSceneSteps << " steps\n";
    int failures = 0;
    for (int i = 0; i < scenes; ++i) {
        if (!scene_option.empty() && std::stoi(scene_option) != i) continue;
        StepDraw draw(seed + static_cast<std::uint32_t>(i) * 7919u);
        const Scene scene = draw.scene(kSceneSteps);
        const std::optional<Broken> broken = walk_scene(scene);
        if (!broken) continue;
        ++failures;
        const std::size_t from = broken->step >= 8 ? broken->step - 8 : 0;
        std::ostringstream message;
        message << "seed " << seed << " (MAROVELA_KEYBOARD_WALK_SEED=" << seed << " MAROVELA_KEYBOARD_WALK_SCENE=" << i
                << "), scene " << i << " at " << scene.pixels.x << " x " << scene.pixels.y << " pixels, zoom "
                << scene.zoom << ": step " << broken->step << " (" << words(scene.steps[broken->step])
                << ") broke the promise \"" << broken->promise << "\": " << broken->what << "\n  last steps: "
                << words(scene.steps, from, broken->step + 1);
        Scene replay = scene;
        replay.steps.resize(broken->step + 1);
        if (shrinking) replay = shrink(scene, *broken, 400);
        message << "\n  as a case: " << as_case(replay);
        ADD_FAILURE() << message.str();
        if (failures >= 10) break;
    }
}

// What the walk found, each as the fewest steps that showed it, from a fresh
// window of that size and zoom: every step must keep every promise.
struct FoundCase {
    const char* name;
    const char* scene;
};

void PrintTo(const FoundCase& c, std::ostream* out) { *out << c.name << " (" << c.scene << ")"; }

class KeyboardWalkFound : public ::testing::TestWithParam<FoundCase> {};

TEST_P(KeyboardWalkFound, TheStepsKeepThePromises) {
    const Scene scene = parse_scene(GetParam().scene);
    ASSERT_FALSE(scene.steps.empty());
    const std::optional<Broken> broken = walk_scene(scene);
    EXPECT_FALSE(broken.has_value()) << "step " << broken->step << " (" << words(scene.steps[broken->step])
                                     << ") broke the promise \"" << broken->promise << "\": " << broken->what;
}

INSTANTIATE_TEST_SUITE_P(
    KeyboardWalk, KeyboardWalkFound,
    ::testing::Values(
        // Escape in the list or a table took the keyboard out onto the area as
        // a whole, and the next Down went up to the toolbar.
        FoundCase{"EscapeInTheListThenDown", "1120x760@1: open:list Down Down Esc Down"},
        FoundCase{"EscapeInTheTableThenDown", "720x500@1: open:table Down Esc Down"},
        // Ctrl+Tab back to the main area gave the keyboard to the table's area
        // as a whole, with no ring.
        FoundCase{"CtrlTabBackToTheTable",
                  "2560x1440@1.5: open:installed PgDn toast! Tab Tab open:table Tab C-Tab Down"},
        // At 400 % the top bar runs a point past the window's left edge, which
        // it can't scroll to: Space on its Settings button did nothing.
        FoundCase{"SpaceOnTheTopBarCutByTheWindowsEdge", "747x539@4: CS-Tab Right Tab Space"},
        // Down read the sheet's text by a line and left "Website" as a strip at
        // the top; Right went up to the "…" hidden above it.
        FoundCase{"RightFromAStripAtTheSheetsTop", "1600x1000@2.25: open:sheet toast wheel-1@0.77,0.07 wheel-1@0.1,0.7 "
                                                   "S-Tab Down wheel-1@0.1,0.81 zoom3 Down Right"},
        // Home and PageUp with no control marked scrolled the list down to the
        // first card's "…"; at 400 % Home left the list where it was.
        FoundCase{"HomeAtStart", "720x630@1.25: Home"},
        FoundCase{"PageUpAtStartZoomed", "900x560@1.46: PgUp"},
        FoundCase{"HomeAfterDownZoomed", "1120x760@4: Down Home"},
        // PageDown and End scrolled the main area up at 250 % and 400 %.
        FoundCase{"EndAfterPageDownZoomed", "900x560@2.5: PgDn End"},
        FoundCase{"HeldPageDownAt400", "900x560@4: PgDn*"},
        // Held PageDown stopped where the demo feed's last control showed.
        FoundCase{"HeldPageDownToTheRangesEnd", "2560x1440@1: Tab C-Tab size720x500 PgDn*"},
        // The settings zoomed in: Tab left no ring, End stopped short of the
        // body's end, Home scrolled it down.
        FoundCase{"TabInTheSettingsAt250", "720x630@2.5: open:settings Right Tab"},
        FoundCase{"EndInTheSettingsAt225", "720x630@1.46: Tab C-Tab S-Tab S-Space+Down zoom2.25 End"},
        FoundCase{"HomeInTheSettingsAt400", "900x625@4: CS-Tab Enter Home"},
        // Held PageUp in the settings scrolling as a whole landed on Quit at the
        // sheet's lower edge and scrolled the sheet down to show its ring.
        FoundCase{"HeldPageUpInTheSettingsAt300", "720x630@2.5: open:settings size1650x577 zoom3 PgUp*"},
        // End from the settings' footer scrolled its body too, around neither.
        FoundCase{"EndFromTheSettingsFooterAt300", "720x630@3: open:settings End"},
        // At 500 % Home left the main area short of its top, or scrolled it down.
        FoundCase{"HomeAfterPageDownAt500", "900x560@5: PgDn Home"},
        FoundCase{"HomeAfterTheWheelAt500", "900x560@5: wheel-10@0.5,0.7 Home"},
        // Left from a card's "…" the wheel had hidden went up to the search field.
        FoundCase{"LeftFromAHiddenControl", "720x630@1.46: open:banners PgDn Down size720x500 Left"},
        // Toasts taller together than a window zoomed far in ran past its
        // edge: the wheel over them scrolled the first above the window, and
        // the second of a long and a short one lay below it.
        FoundCase{"WheelOverToastsTallerThanTheWindow", "720x630@4: toast! toast wheel-3@0.78,0.86"},
        FoundCase{"ALongToastAndAnotherAt400", "900x625@4: CS-Tab Enter toast+ toast!"},
        // A toast lay over the menu entry with the ring: the toolkit's own
        // entries were not seen as the ring's control.
        FoundCase{"ToastOverAMenusEntry", "720x630@2.5: toast+ Right zoom2.25 Tab PgDn Up Space"},
        // With no control beside the hidden one in its row, Left and Right
        // started from what shows and took a row above: the banner's Dismiss,
        // the settings' "Quit Marovela Launcher" above Done, a card's Website.
        FoundCase{"LeftFromAHiddenControlAloneInItsRow", "1600x1000@5: open:banners Down Space Left"},
        FoundCase{"LeftFromTheSettingsHiddenDone", "1600x1000@5: open:settings Left"},
        FoundCase{"RightFromAHiddenControlAloneInItsRow",
                  "2560x1440@1.46: Down Space Up open:installed size900x560 Down Down Space Right"},
        // At 500 % in a 720-pixel window the settings' margins left the
        // Language box no width: Tab put the keyboard on it and no ring showed.
        FoundCase{"TabInTheSettingsNarrowedToNothing", "720x630@5: open:settings Tab"},
        // Up from the settings' Done hidden below took "Quit Marovela
        // Launcher", a strip mostly below the view's lower edge.
        FoundCase{"UpFromTheSettingsHiddenDone", "1120x760@4: open:settings Up"},
        // Down from the settings' Done went up into the body, to a control
        // laid out below Done in the body's content but hidden below its view.
        FoundCase{"DownFromTheSettingsDone", "720x500@2: open:settings Down"},
        // Down from a card taller than the view, where PageDown left the
        // keyboard, took a button of the card scrolled away above the view.
        FoundCase{"DownFromATallCardAt400", "720x500@4: open:installed wheel1@0.71,0.41 PgDn* idle10 Down"},
        // Down from the sheet's Close, hidden above, took the "…" above the
        // view and scrolled back up to it.
        FoundCase{"DownInTheSheetAtItsEnd", "720x500@1: open:table open:sheet End idle2 size720x630 Down"},
        // Down from a card's Website link took the card around it and scrolled
        // back to the card's top.
        FoundCase{"DownFromALinkInACard", "720x630@4: open:table open:banners open:close idle10 zoom1.5 open:demo Left End "
                                          "Up idle120 wheel-1@0.81,0.38 open:list Tab Down"},
        // Down from the top bar, hidden above, onto a table's row scrolled the
        // main area back up to make room for the table's titles.
        FoundCase{"DownFromTheHiddenTopBarIntoTheTable", "1120x760@2.5: open:table open:install Left Home zoom5 PgDn* "
                                                         "Left Space Right S-Tab Tab open:menu wheel-3@0.94,0.67 Down"},
        // Shift+Tab from the status bar onto the list's last control, with the
        // list's view mostly under the main area's top edge: the main area
        // scrolled up to show the control, and the list's own scroll, measured
        // against its view as it lay before that, scrolled it away above.
        FoundCase{"ShiftTabFromTheStatusBarIntoAListUnderTheMainAreasTop", "900x560@4: open:list Down Down C-Tab S-Tab"},
        // At 400 % the table's "App" title is wider than the table's view:
        // Space and Enter counted it as a strip that scrolling sideways would
        // show whole, scrolled nothing and did nothing, press after press.
        FoundCase{"EnterOnATableTitleWiderThanItsView", "1120x760@4: open:table PgDn Up Enter"},
        // At 500 % in a 720-pixel window the list is narrower than a card's
        // action row: the cards, as narrow as the list, held their "…" past
        // their right edge, where the list couldn't scroll, and Tab and
        // Shift+Tab onto it left no ring. With the cards as wide as their row,
        // a list that Tab brought into view still knew no sideways range as
        // Tab landed in it, and the main area scrolled sideways for it.
        FoundCase{"ShiftTabOntoACardsMenuPastANarrowList", "900x560@5: open:list size720x630 Tab S-Tab S-Tab"},
        FoundCase{"TabOntoACardsMenuPastANarrowList", "1600x1000@0.2: Down open:list zoom4 S-Tab size720x500 Tab"},
        // Down onto a card taller than the list's view, with the list's view
        // under the main area's top edge at 500 %: the main area scrolled back
        // up to show the card's top.
        FoundCase{"DownOntoATallCardUnderTheMainAreasTop",
                  "1600x1000@1.5: open:installed zoom5 Right PgDn Down Down Down Down"},
        // Down from a control the wheel hid below the settings' view, with
        // only a strip at the view's top showing: it took the strip and
        // scrolled the body back up to show it.
        FoundCase{"DownFromAHiddenControlPastAStripAtTheTop",
                  "900x560@4: CS-Tab Enter Down Down Tab Up wheel3@0.45,0.95 Down"},
        // The keyboard left on a control that went with no other taking its
        // place (the "…" of the list's only app, hidden from its menu; a
        // card's control as the list became a table): Down went up to the
        // toolbar's first control.
        FoundCase{"DownAfterHidingTheListsOnlyApp", "1600x1000@1: Esc open:menu Down Space Down"},
        FoundCase{"DownAfterTheCardsBecameATable", "900x625@2.25: open:list zoom0.2 PgDn* open:table Down"},
        // The toasts took their identity from their place in the stack: with
        // the ring on one, a toast dismissed or a new one arriving handed the
        // ring to another toast, with no key pressed.
        FoundCase{"ANewToastWithTheTextOfTheOneWithTheRing", "900x560@2: S-Tab toast toast! Tab Tab Enter toast"},
        FoundCase{"ANewToastWhereTheDismissedOneWas",
                  "2560x1440@1.46: open:table toast PgDn toast! open:demo PgDn Space toast!"},
        // A long toast arriving with the ring on a settings check box made way
        // for the box's square alone and lay over its label.
        FoundCase{"ALongToastOverASettingsCheckBoxsLabel", "900x560@1.5: open:settings Home Down Down toast+"},
        // Home from the settings' Done at 500 %, the sheet scrolling as a
        // whole: the sheet and its body went to their tops, where nothing of
        // the body shows below the sheet's heading, and the ring stayed on
        // Done. The walk counted the body's scroll as one around neither the
        // ring nor the region read, where Home takes every scrolled area to
        // its top.
        FoundCase{"HomeFromTheSettingsFooterAt500", "900x625@5: open:settings Tab S-Tab Home"},
        // Tab from a card taller than the list's view, where End left the
        // keyboard, onto the card's Website link: the main area scrolled back
        // and the list with it, and the link stayed hidden below.
        FoundCase{"TabFromATallCardAtTheListsEnd", "900x625@4: open:list Home PgDn* wheel1@0.75,0.79 End Tab"},
        // Up from the install dialog's Install, hidden below its view at
        // 400 %, onto "Install folder", cut by the view's lower edge: the
        // dialog scrolls down the little that shows it whole with its ring.
        // The walk took that for a scroll against the key.
        FoundCase{"UpFromAHiddenInstallOntoAControlCutAtTheEdge", "720x630@1.5: open:install zoom4 Up"},
        // The same in the details drawer: Down from the "…" the wheel hid
        // above onto the Website link cut by the drawer's top edge.
        FoundCase{"DownFromAHiddenMenuOntoALinkCutAtTheDrawersTop",
                  "720x630@0.8: zoom2 End Up Enter wheel-3@0.16,0.85 Left Up wheel-1@0.87,0.96 Down"},
        // Right from a settings check box, in the sheet's one column at
        // 300 %: the arrows measured the box without its label and took
        // "Check for updates", a row above, under the label's end.
        FoundCase{"RightFromASettingsCheckBoxWithNothingBesideIt",
                  "1600x1000@5: Tab zoom3 Enter Tab Tab Space S-Esc+PgDn S-Tab Right"},
        // Up onto the list's last control, hidden above the few lines of the
        // list that show below the announcements: the main area scrolled
        // down to make room for the ring, against the key.
        FoundCase{"UpIntoAListShorterThanTheRing", "2560x1440@2.5: PgDn* size1600x1000 open:banners Up"},
        // The wheel took the main area up until none of the list showed, so
        // that the list drew none of its cards and the toolbar's sort stood
        // in for the card's Install; once a larger window showed the list
        // again, the keyboard went back to Install with no key pressed.
        FoundCase{"AListWheeledOutOfSightAndShownAgain",
                  "900x560@5: open:list Down wheel-1@0.07,0.47 PgDn Down wheel10@0.91,0.5 size1600x1000"},
        // The same with the table, whose rows lie in a window of their own:
        // that window was not drawn while out of sight, and as the larger
        // window showed it again the toolkit took the keyboard from its "…"
        // to the top bar's last control.
        FoundCase{"ATableWheeledOutOfSightAndShownAgain", "720x630@1.5: open:table open:banners zoom5 PgDn* size2560x1440"},
        // Down from a settings box whose body the wheel took wholly out of
        // sight at 500 %: the ring went rightly to Done, but the toolkit also
        // scrolled the unseen body by a line, as it does in a window with
        // nothing to move to.
        FoundCase{"DownFromABoxInASettingsBodyOutOfSight",
                  "900x560@1.25: size900x625 Tab zoom5 open:settings Tab Enter Space wheel-1@0.27,0.55 Down"},
        // Tab onto a table row's "…" at 500 % with the announcements open,
        // where the table's row of titles filled all that showed of it: the
        // main area, which would have shown the rows, was held still, and no
        // row showed.
        FoundCase{"TabInATableWhoseTitlesFillWhatShows",
                  "1600x1000@5: open:table open:banners Up open:list Space Esc size1120x760 Tab CS-Tab CS-Tab PgDn* PgUp Tab"},
        // The table laid out in a list whose view showed nothing of it, yet
        // reached across it: the toolkit's table stopped the program.
        FoundCase{"ATableOfWhichNothingShows",
                  "900x625@1: open:banners wheel-1@0.24,0.73 open:settings Down Space zoom2.25 Up open:table Tab Left"},
        // Down from a row's "…" that a narrower window hid below and beside
        // the strip of the table that shows: the arrow started from the main
        // area's top edge and went up to the toolbar.
        FoundCase{"DownFromARowsMenuHiddenBelowTheTablesStrip",
                  "1120x760@0.2: open:table size1600x1000 PgDn* Enter Esc S-Tab zoom3 Up Right size1120x760 Down"},
        // At 500 % in a 720-pixel window the toolbar squeezed the search
        // field to a point's width: Tab gave it the keyboard, and no ring
        // could show.
        FoundCase{"TabToTheSearchFieldOfANarrowToolbar", "900x560@5: open:list size720x630 Right Tab S-Tab Down Up S-Tab"},
        // Down from the toolbar's sort menu into a list scrolled by a page,
        // whose first card's top lay above the list's view: the ring went to
        // the card and the list scrolled back to its top, above the menu.
        FoundCase{"DownFromTheToolbarOntoACardWhoseTopIsScrolledAway",
                  "900x625@0.5: open:installed Left Tab open:list PgDn Down"},
        // Up from a link hidden below a strip of the settings' body at 500 %
        // onto a check box whose wrapped label spans all of the strip: the
        // walk measured the box by its middle, below the strip.
        FoundCase{"UpOntoACheckBoxSpanningAStripOfTheSettings", "900x560@1: open:settings Up PgDn zoom5 Up"},
        // Enter on "Quit Marovela Launcher" at 400 %, cut by less than a point
        // at the sheet's right edge: the sheet can't scroll by a fraction of
        // a point, and the button never acted.
        FoundCase{"EnterOnAButtonCutByLessThanAPoint", "1120x760@2: zoom4 size906x565 open:settings PgDn* S-Tab Enter"},
        // Down from the list's last "…", hidden below once the announcements
        // took room, onto the Open showing at the top of the list's view: the
        // walk took the view to be the card's own clip, below that Open.
        FoundCase{"DownFromACardsMenuHiddenBelowTheList",
                  "2560x1440@0.8: Tab open:installed C-Tab open:install Esc size720x500 End open:banners Down"},
        // Up at 500 % from a link hidden below a settings body that shows a
        // point less than a control: the sheet scrolls as a whole to make
        // room, which the walk took for a scroll against the arrow.
        FoundCase{"UpInASettingsBodyShorterThanItsControls", "720x630@1.25: open:settings Up zoom5 Up"},
        // Down from a card's link onto the card around it, at the list's top:
        // the card's ring reaches above the list, which no scroll can show,
        // and the main area scrolled back up for it all the same.
        FoundCase{"DownOntoACardWhoseRingReachesAboveTheList", "900x625@2.5: open:installed PgDn Down"},
        // Up at 500 % from a card's "…" that the zoom left undrawn below the
        // main area's view, onto the announcement's Dismiss cut at that edge:
        // the walk knew no place for a control not drawn, so the scroll that
        // showed Dismiss whole counted as against the arrow.
        FoundCase{"UpFromAnUndrawnMenuOntoADismissCutAtTheEdge",
                  "1120x760@1: open:list open:banners size2028x699 C-Tab S-Tab zoom5 Up"},
        // Down from the search field after End took the main area to its end,
        // the table scrolled away above its view: its first row, which the
        // table's own scroll leaves below the table's view, counted as lying
        // below, and the main area scrolled back up to it.
        FoundCase{"DownAfterEndPastATableScrolledAwayAbove",
                  "900x560@1.25: open:list PgUp zoom5 Down S-Tab Space End Down"},
        // Right from the release notes' link, hidden by the wheel at 500 %,
        // with nothing beside it: the keyboard went to the Close level with
        // it on its left, the first control in view.
        FoundCase{"RightFromAHiddenLinkWithNothingBesideIt",
                  "720x500@5: open:list Tab+Left CS-Tab S-Tab open:sheet Esc Enter Enter Tab wheel1@0.52,0.37 Right"},
        // Tab into the table at 500 % in a main area shorter than the table's
        // titles: the first row scrolled under the titles, and no ring showed.
        FoundCase{"TabIntoATableWhoseTitlesCoverTheMainArea",
                  "720x500@1: open:table S-Tab zoom1.5 open:list Tab+PgUp S-Tab CS-Tab S-End+Up zoom5 Tab"},
        // Up from a row hidden below a table at 300 %, whose titles covered
        // the strip of it the main area showed: the row's "…" went under the
        // titles, which the table measured by the strip of them that showed.
        FoundCase{"UpIntoATableWhoseTitlesCoverWhatShows",
                  "900x560@0.2: open:list open:settings Esc Right zoom1.46 S-Tab Enter PgDn* size1520x669 zoom3 Up"},
        // Right from a table's first row, with nothing beside it, went up to
        // the "Status" title above: the titles touch the row, and a row that
        // touched counted as level with it.
        FoundCase{"RightFromATablesFirstRowPastTheTitlesAbove",
                  "720x500@3: open:table S-Tab size1120x760 open:installed S-Tab Up wheel3@0.93,0.84 Right"},
        // The stack of two toasts above the ring at 250 %, as one went: for a
        // frame the one left lay above the window's top, placed by the size
        // the taller stack had.
        FoundCase{"AToastGoingFromAStackAboveTheRing",
                  "720x500@1: zoom2.5 toast+ End wheel1@0.91,0.71 wheel-3@0.14,0.91 C-Tab idle120 Home Left toast+ "
                  "Left Up Home+Space wheel-3@0.71,0.13 Esc Esc Down size900x625 size1989x546 Up Space Space Space "
                  "Up wheel3@0.27,0.32"},
        // Down at 300 % from a card's link onto the card around it, whose top
        // showed with its ring a point above the view: the main area, at its
        // end, scrolled back up for that point of ring.
        FoundCase{"DownOntoACardWhoseTopShows", "900x625@1.46: open:list Home+Left Tab zoom3 wheel-1@0.12,0.46 Up Down "
                                                "Tab Up Tab open:settings Enter wheel-3@0.59,0.53 Right Up Down"},
        // Shift+Tab at 500 % from the status bar into a list none of which
        // showed: the list, shown, took its scroll bar a frame later, its
        // cards wrapped anew, and the control landed on moved out of view.
        FoundCase{"ShiftTabIntoAListThatTakesItsScrollBar", "720x630@5: S-Tab S-Tab"},
        // Space on the install dialog's "Install" at 500 %, wider than the
        // dialog's view and showing from its start to the view's edge: each
        // press scrolled it by a point, and none acted.
        FoundCase{"SpaceOnAButtonWiderThanItsDialog", "1600x1000@3: size720x500 PgDn* zoom5 open:install Space"},
        // Zoomed from 400 % to 200 % with the ring on the table's last row:
        // for a frame the table, out of sight, was not drawn, nothing stood
        // in, and the toolkit gave the keyboard to the search field.
        FoundCase{"ZoomWithTheRingOnATableGoneForAFrame",
                  "720x630@0.2: open:table open:banners Down Down Enter open:menu Right Enter open:installed zoom4 Tab "
                  "Tab open:list Space Space PgDn* zoom2"},
        // Up at 500 % onto a card's "…" above the few lines of the list the
        // main area shows: the main area scrolled up to it, and the list then
        // scrolled back down to put the "…" in the middle.
        FoundCase{"UpOntoAMenuAboveAListAFewLinesTall",
                  "1600x1000@2: open:table open:banners open:sheet Home+Enter Enter Up End+Space Space zoom5 C-Tab "
                  "size900x625 S-Tab Up"},
        // Home after the table became cards, the keyboard still on a row of
        // the table, which went for good: it stayed on that row, held by the
        // list, and Home scrolled the main area around a control not drawn.
        FoundCase{"HomeAfterTheTableBecameCards", "900x560@4: open:table PgUp* open:list PgDn* Home"},
        // End in a list none of which showed after the window was made
        // smaller: the list learned how tall its cards had grown only as it
        // drew them, and End stopped halfway.
        FoundCase{"EndInAListThatGrowsAsItShows", "1600x1000@2: open:banners open:list PgDn* Enter size900x560 End"},
        // Down at 400 % from the table's last row, hidden below the main area,
        // where the table showed a strip of its titles over its first row:
        // the first row, reaching from under the titles past the strip,
        // counted as lying below, and the table scrolled back up to it.
        FoundCase{"DownFromAHiddenRowPastOneUnderTheTitles",
                  "900x560@1.46: open:installed open:banners open:install open:table zoom2.25 Esc Up S-Tab zoom1 "
                  "CS-Tab S-Tab Home zoom3 Tab PgDn size1600x1000 zoom4 Down"},
        // Home at 500 % with the keyboard on a row of the table at the main
        // area's end: the table, scrolled out of sight, was not drawn, the
        // keyboard never landed, and no control kept it.
        FoundCase{"HomeFromATableScrolledOutOfSight", "900x560@5: open:table open:installed toast End End Home"},
        // Down after the table took the place of the cards, with the keyboard
        // still on a card's "…": it started from the main area's top and
        // went up to the toolbar, above the list.
        FoundCase{"DownFromACardsControlAfterTheTableTookItsPlace",
                  "1120x760@1.25: End open:list PgUp open:table zoom3 Down"},
        // Down from a row of a table that End left wholly above the main
        // area's view took the table's next row, and the main area scrolled
        // back up 86 points for it.
        FoundCase{"DownFromARowOfATableScrolledAwayAbove", "720x500@5: open:list Down open:table Down Left+End Down"},
        // Down from the toolbar in a main area at its end reads on into the
        // list below, which holds no control once its one app is hidden: the
        // list scrolls by a line with the ring left on the toolbar (the walk
        // took only the main area as read).
        FoundCase{"DownFromTheToolbarIntoAListWithoutControls",
                  "900x560@0.8: open:banners size2560x1440 zoom4 PgDn* Down open:menu End Space+End Down"},
        // Down from a row's "…" hidden above the table's view takes the first
        // row's "…", whose ring the titles cut by two points: the table scrolls
        // back just far enough to show it (the walk measured the table's edge
        // above its titles).
        FoundCase{"DownOntoARowWhoseRingTheTitlesCut",
                  "900x625@4: open:installed open:banners PgUp* Space Up Tab Right Tab Enter End size2560x1440 Tab "
                  "open:list wheel-3@0.1,0.49 wheel10@0.24,0.28 Down"},
        // Up from a "…" hidden below a table whose titles leave a strip
        // shorter than a row: the main area makes room below the titles (the
        // walk measured the table's view with its titles).
        FoundCase{"UpIntoATableWhoseTitlesLeaveAStrip",
                  "720x630@2: Tab zoom4 toast! CS-Tab S-Tab open:list open:table S-Tab Enter wheel3@0.2,0.39 Up "
                  "Space Up"},
        // A resize took the list's sideways range away while the list lay out
        // of sight below the banners, and its scroll stayed past the range
        // until it was drawn again, as Right was pressed on Dismiss: a clamp,
        // not a scroll of the key's (the walk took it for one).
        FoundCase{"RightAfterAResizeLeftTheListScrolledSidewaysPastItsRange",
                  "1120x760@5: open:banners End Home+PgUp size1806x885 Right"},
        // Down from a card's "…" after the table took the cards' place, with
        // the main area at its end and a point of the table left at its top:
        // the table's first row was taken, and the main area scrolled back up
        // 75 points for it. Nothing lies below; the keyboard stays.
        FoundCase{"DownWithTheTableAllButScrolledAwayAbove",
                  "900x625@0.8: open:list C-Tab zoom5 S-Home+Tab open:table Down"},
        // Down from a row hidden below a strip of the table 7 points tall
        // under its titles: it took the "…" of the row above, whose ring the
        // titles cut, and the table scrolled back 10 points for it, away from
        // where the keyboard was. It now shows the row it was on.
        FoundCase{"DownFromARowHiddenBelowAStripUnderTheTitles",
                  "1600x1000@1: open:table zoom2.5 open:list PgDn* Enter Tab Enter size2111x519 Esc Home+Esc Down"},
        // Tab from the search field past a list out of sight that held no
        // control once its one app was hidden: Tab scrolled the main area to
        // the list to find its controls, found none, went on to the status
        // bar, and left the main area scrolled 63 points.
        FoundCase{"TabPastAListWithoutControlsOutOfSight",
                  "720x500@5: size900x625 Home Tab Tab Enter End Space Up Tab"},
        // Shift+Tab with no control marked landed on the last toast as it
        // timed out: the keyboard stayed in the toasts' part, gone, with no
        // ring anywhere. It goes back to the control it held before, in the
        // top bar.
        FoundCase{"ShiftTabOntoTheLastToastAsItTimesOut",
                  "2560x1440@1.46: Esc open:install Esc+Home toast+ Enter Tab Home Right Right Right Down open:cards Up "
                  "zoom1.5 Enter open:install Space Enter Right Left Down Left Tab+Down Down Down PgDn Space PgDn PgDn "
                  "wheel-1@0.65,0.39 wheel10@0.82,0.83 idle10 Right wheel-1@0.87,0.33 wheel1@0.49,0.63 Esc idle10 "
                  "S-Tab"},
        // Up from a row hidden below a table whose titles leave a strip
        // shorter than a row: the main area made room, its ring 8 points
        // above the main area's bottom, where the walk allowed 7 (the item
        // spacing and a point, while two windows' scrolls each land on whole
        // points).
        FoundCase{"UpFromARowHiddenBelowAZoomedTable", "900x625@1: open:table open:list End zoom2.25 Up"},
        // Up on the first toast as it timed out: the keyboard went to the
        // toast below, standing in for it (the walk took it for Up's move).
        FoundCase{"UpOnAToastAsItTimesOut",
                  "900x625@5: toast Up Enter Left Enter Esc Space Home Up Right Esc Down+Space Enter open:install Tab "
                  "Up toast! size2051x595 Tab Right+Left Enter toast+ Esc toast+ Tab zoom2.5 Left Up Space Esc Up "
                  "Left S-Tab wheel-10@0.25,0.75 End Left Space Down End Home Up"},
        // Left from "Light" in the one-column settings at 259 %: the theme's
        // segments touch, "Dark"'s right edge placed a fraction past "Light"'s
        // left, and Left passed over it to "Match system".
        FoundCase{"LeftFromLightInTheOneColumnSettings",
                  "800x560@2.59: open:settings Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Left"},
        // Tab from "Light" onto the sign-in's E-mail field, wider than what the
        // one-column settings show at 259 %: the field took the ring but its
        // editing was dropped as for a control out of view, and typing went
        // nowhere.
        FoundCase{"TabOntoAnEmailFieldWiderThanTheSettings",
                  "800x560@2.59: open:settings Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab"},
        // End with the keyboard on the toolbar while the banners took the main
        // area: the main area went to its end, the list below stayed 270
        // points from its own.
        FoundCase{"EndFromOutsideTheListTakesItToItsEnd", "1120x760@5: open:banners End"},
        // End at 500 % just after the cards became the table, out of sight
        // below the toolbar: the table, drawn for the first time once End
        // showed it, stayed at its top.
        FoundCase{"EndTakesOnATableFirstDrawnAsItShows", "900x560@1.25: open:list PgUp zoom5 Down S-Tab Space End"},
        // PageUp at 250 % from a card's "…" onto the middle of the tall first
        // card, where the list drew no control in view nor above it: the ring
        // stayed on the "…", out of view below.
        FoundCase{"PageUpOntoTheMiddleOfATallCard", "720x630@2.5: PgDn PgUp"},
        // An update running to its end with the ring on "Update to 1.1.0":
        // the keyboard went to "Learn more" as the row became the download's,
        // and jumped to Open with no key once the update was done.
        FoundCase{"AnUpdateRunsToItsEndWithTheRingOnItsButton", "1120x760@1.46: open:update Down open:updated"},
        // Up from "Quit Marovela Launcher" in the settings at 259 %, whose body
        // showed only its first heading above the footer: the sheet scrolled
        // as a whole by a few points, and then Up did nothing at all.
        FoundCase{"UpFromTheSettingsFooterIntoABodyShowingAHeading", "800x560@2.59: open:settings Up Up Up"},
        // Ctrl+Tab back to the main area, whose banner's Dismiss, last used
        // there, a page key had scrolled away: the keyboard arrived on it out
        // of view, with no ring.
        FoundCase{"CtrlTabBackOntoADismissScrolledAway", "1120x760@4: open:banners PgDn Esc CS-Tab C-Tab"},
        // A zoom to 500 % with the ring on the search field, which Tab was
        // editing: the field was left cut by the main area's lower edge.
        FoundCase{"AZoomKeepsTheSearchFieldInView", "900x625@2.25: PgUp* Tab zoom5"},
        // PageDown from the last card's "Learn more" left it as an 8-point
        // strip at the list's top: the cells of apps to come below hold no
        // control, and the list drew none past its view to go on to.
        FoundCase{"PageDownLeavesTheLastCardsLinkAsAStrip", "900x625@1.25: Down Down PgDn"},
        // End in the release notes at 236 % with the ring on Close: "What's
        // new", centred beside Close on the footer's line, its top a few
        // points lower, counted as the last control, and took the ring.
        FoundCase{"EndInTheReleaseNotesKeepsTheRingOnClose", "900x630@2.36: open:list open:notes End"},
        // Home from the table's last row where nothing scrolls: the toolkit
        // took the control it scored highest, the "App" title, with the
        // banner's Dismiss above it.
        FoundCase{"HomeWhereNothingScrollsGoesToThePartsFirstControl",
                  "900x560@1: open:installed open:banners open:table C-Tab S-Tab S-Tab Home"},
        // Down from the search field at 314 % in 720 x 500, where the toolbar
        // fills the main area's view and the list below, out of sight, draws
        // nothing: the main area scrolled until the field reached its top,
        // then the arrow went nowhere, the table's titles and rows never
        // reached.
        FoundCase{"DownFromTheToolbarIntoAListOutOfSight",
                  "720x500@3.14: open:table Tab Tab Tab Tab Tab Tab Down Down Down Down"},
        // Up from the table's row at 314 % in 720 x 500, PageDown having cut
        // it at the main area's top: the "App" title above took the ring as a
        // 6-point strip, the main area scrolled to keep room for the titles
        // above it as for a row below them.
        FoundCase{"UpOntoATablesTitleShowsItWhole",
                  "720x500@3.14: open:table Tab Tab Tab Tab Tab Tab PgDn PgDn PgDn PgDn Up"},
        // A resize at 400 % with the ring on the tall "Trackloom details" card:
        // for a frame, as the cards wrapped anew, the card was not drawn, and
        // the sort drop-down of the toolbar stood in for it, out of view.
        FoundCase{"AResizeKeepsTheRingOnATallCard", "900x560@4: open:installed open:banners End Space size1600x1000"},
        // Down from the toolbar's "Show apps as cards", scrolled away above the
        // main area's view at 400 %, with the table out of sight below: the
        // arrow started from the view's top, found no control drawn below,
        // and stayed.
        FoundCase{"DownFromAHiddenToolbarIntoATableOutOfSight",
                  "900x560@0.2: open:installed zoom4 Space+Down Tab open:table Down"},
        // Ctrl+Shift+Tab in the release notes after a zoom, the keyboard on
        // their last link, which the notes no longer drew so far out of view:
        // it stayed there, with no ring.
        FoundCase{"CtrlTabInTheNotesOnALinkNotDrawn", "900x560@4: open:notes zoom2.5 CS-Tab"},
        // Ctrl+Shift+Tab in the settings zoomed to 500 %, whose body showed
        // nothing and drew none of its controls: the keyboard stayed on the
        // Language drop-down, not drawn, with no ring.
        FoundCase{"CtrlTabInTheSettingsWhoseBodyDrawsNothing", "720x500@3: open:settings PgUp zoom5 CS-Tab"},
        // Ctrl+Tab in the details sheet with no control marked (the settings
        // closed by Space over it): no ring showed.
        FoundCase{"CtrlTabInTheSheetWithNoControlMarked",
                  "720x630@0.8: PgDn Tab Tab Space open:sheet Space C-Tab"},
        // PageDown in the details sheet's text from "Website ↗", shown whole
        // near its foot: the page left it as an 8-point strip at the top.
        FoundCase{"PageDownInTheSheetsTextPastItsLink", "720x500@2.25: Esc+Left open:sheet S-Tab PgDn"},
        // PageDown at 400 % from the only card's "Learn more" into the range's
        // cells of apps to come: the page went on for 24 half views and
        // stopped short of the list's end, the ring out of view.
        FoundCase{"PageDownPastTheLastCardStopsShortOfTheEnd", "900x625@4: PgDn Up PgDn* Up PgDn"},
        // PageUp at 400 % from a first card's "…", the card taller than the
        // main area: the list went to its top, nothing of the main area's
        // controls showed, and the ring stayed on the "…" out of view.
        FoundCase{"PageUpAboveAFirstCardTallerThanTheMainArea",
                  "720x500@5: PgUp+Enter zoom4 Tab Up Left Down PgUp"},
        // Down from the search field with the main area and the list at their
        // ends, the list showing the range's cells without a control: the
        // arrow did nothing, where the list's last control lay past its top.
        FoundCase{"DownFromTheSearchFieldIntoAListAtItsEnd", "720x500@1.5: open:banners End+PgUp Down"},
        FoundCase{"DownIntoAListAtItsEndInAMainAreaThatDoesNotScroll", "720x630@4: End+Esc size1143x1296 Down"},
        // Up from "Quit Marovela Launcher" with the settings sheet at its top,
        // its body showing only a heading: the arrow did nothing.
        FoundCase{"UpFromQuitIntoABodyShowingAHeadingAtTheSheetsTop",
                  "1600x1000@1.25: open:settings zoom3 size1739x674 PgUp* Up"},
        // Ctrl+Tab back to the main area at 500 %, whose control last used
        // there, a card far out of view, the list no longer drew: the
        // keyboard arrived on it with no ring.
        FoundCase{"CtrlTabBackToACardTheListNoLongerDraws",
                  "720x500@0.2: open:list open:banners zoom2 Right open:notes Enter PgDn* zoom5 Up+Tab C-Tab"},
        // Right from a card in the grid's last row, whose top shares a point
        // with the card above and to the right: the walk took that card for
        // one beside it in its row.
        FoundCase{"RightFromACardBelowTheRowAbove", "1120x760@0.8: open:list End Up Right"},
        // Right from "Light" in the two-column settings, in the Windows
        // build's faces, where the install folder's field in the next column
        // ends a point below the segment's top: the arrow took the field, a
        // row above, for the control beside it rather than Browse.
        FoundCase{"RightFromASegmentBelowAFieldsLastPoint",
                  "1286x666@2.25: open:settings Down zoom0.8 zoom1.46 Space PgDn Right"},
        // Right from "Light" in the settings' left column: the install
        // folder's field across ends a point below the top of "Light", its
        // "Browse…" overlaps it by seven, both at the column's left edge; the
        // field, drawn first, was taken.
        FoundCase{"RightFromLightAcrossToBrowse", "2560x1440@0.5: Tab Space PgUp Down Left Right"},
        FoundCase{"RightFromLightAcrossToBrowseAt300",
                  "720x630@3: zoom1.46 CS-Tab Space size2390x908 Esc Space Up Left+PgDn Right"},
        // Down from the search field with the list at its end, its last
        // "Learn more" cut by seven points at the list's top and nothing past
        // it: the arrow did nothing.
        FoundCase{"DownOntoTheListsLastLinkCutAtItsTop", "1120x760@1: End Down"},
        // Down from the search field at 400 %, the list below out of sight at
        // its end, its view cut to nothing by the main area's: the list was no
        // region to enter, and Down scrolled a line, then nothing.
        FoundCase{"DownIntoAListAtItsEndCutToNothing", "900x560@4: End Up Down Down"},
        // Down from "Check for updates" at 500 %, its foot past the main
        // area's view, which cuts the list's to a line above that foot: the
        // list's view counted as lying above the button, and Down did nothing.
        FoundCase{"DownFromAButtonPastTheMainAreasFootIntoTheList",
                  "900x560@5: Down open:banners Up PgDn+Enter Up Enter Down"},
        // Shift+Tab from the status bar onto the table's last "…" at 500 %,
        // the main area showing five points of the table's rows: the table
        // scrolled its row up as the main area stopped short for it, both
        // making up the same distance, and the "…" lay above the main area.
        FoundCase{"ShiftTabOntoATablesLastRowThroughAStripOfIt",
                  "720x630@0.2: open:installed C-Tab zoom5 open:table S-Tab"},
        // PageUp and PageDown with the keyboard on a card of a list the main
        // area showed nothing of (scrolled away below the banners at 500 %):
        // the list, unseen, scrolled by a line a frame as the page's landing
        // waited for a control to show in a view cut to nothing, on through
        // the next keys, and held PageDown stopped short of its end.
        FoundCase{"PageUpInAListTheMainAreaShowsNothingOf", "720x630@5: open:list End open:banners PgUp Down"},
        FoundCase{"TabAfterPageUpInAListOutOfSight",
                  "1120x760@2.5: open:list Tab Space Enter CS-Tab S-Tab zoom5 PgUp Tab"},
        FoundCase{"HeldPageDownFromAListOutOfSight",
                  "1120x760@5: open:banners zoom0.8 Home Tab Down Down zoom5 PgDn*"},
        FoundCase{"UpAfterPageDownInAListOutOfSight",
                  "720x630@2: open:list size2560x1440 open:menu zoom1 Up Space PgDn Space size900x560 Space zoom5 "
                  "S-Tab Space PgDn+Space Up"},
        // Right with the keyboard on a card's "…" the list no longer drew, out
        // of sight below the toolbar at 400 %: the toolkit scrolled the list
        // sideways, unseen, as a window with no control to move to.
        FoundCase{"RightFromACardOfAListOutOfSight", "720x630@1: open:menu zoom4 Right"},
        // Down from a row the wheel left as a strip under the table's titles
        // onto the next, shown whole below them, its ring cut by them: the
        // table scrolled back to show the ring, which the walk measured
        // against the view as if no titles lay over it.
        FoundCase{"DownFromAStripOntoARowWhoseRingTheTitlesCut",
                  "1120x760@0.2: open:table open:list zoom1.46 End Enter Space PgUp Up wheel-1@0.85,0.24 Down"},
        // Right from a card partly scrolled away: the toolkit, scoring
        // what shows, took the card's own "Website ↗" or "…" inside it over
        // the next card beside it in its row.
        FoundCase{"RightFromACardPassesItsOwnLink",
                  "900x560@1.25: size1784x939 wheel-1@0.24,0.6 S-Tab S-Tab C-Tab S-Tab open:list Right"},
        FoundCase{"RightFromACardPassesItsOwnMenu",
                  "720x630@5: open:list Tab End zoom2 size2481x544 C-Tab PgDn* Left Tab S-Tab Left Right"},
        // Down from the toolbar at 500 % into the table below, out of sight,
        // scrolled sideways to a column without a control: no control showed
        // once the main area scrolled to it, and the arrow scrolled back.
        FoundCase{"DownIntoATableScrolledSidewaysPastItsControls",
                  "900x560@0.8: open:table open:list size1186x991 C-Tab zoom5 CS-Tab End Space zoom2.5 Space Tab "
                  "zoom5 open:installed Down"},
        // Down from the toolbar towards the list once its one app was hidden,
        // the range's cells of apps to come holding no control: nothing lies
        // that way, and the keyboard stays (the walk took the list for a
        // region of controls).
        FoundCase{"DownTowardsAListWithoutControls", "1120x760@2.25: End CS-Tab zoom0.8 open:menu Up Space Down"},
        FoundCase{"DownTowardsAListWithoutControlsOutOfSight",
                  "720x500@0.5: open:menu Down Space zoom4 Tab Right Down"},
        // An arrow pressed together with the Escape that closed the details
        // sheet or a dialog: its move was scored among the controls of what
        // closed, and it was lost (Down left the list where it was) or took
        // the window's first control, where pressed once closed it went on
        // from the control the keyboard went back to.
        FoundCase{"EscapeAndDownTogetherInTheSheet", "1120x760@1: Down Down Space Esc+Down"},
        FoundCase{"EscapeAndRightTogetherInTheInstallDialog", "1120x760@1: open:install Esc+Right"},
        FoundCase{"EscapeAndDownTogetherInTheReleaseNotes", "1120x760@1: open:notes Esc+Down"},
        // Right typed right after the Escape that closed the details sheet,
        // opened over the settings whose dialog had closed since: the way back
        // led to no window, the keyboard stayed in the fading sheet until its
        // controls went, and the arrow, read there, was lost.
        FoundCase{"EscapeThenRightAsTheSheetFadesWithNoWayBack",
                  "720x630@1.25: Tab Home+Space open:sheet Left+Esc Esc,Right"},
        // Right with the Escape that closed the install dialog, Tab having
        // left its folder field being edited: the arrow moved the field's
        // caret and went with the dialog.
        FoundCase{"EscapeAndRightTogetherFromAFieldBeingEdited", "720x500@2.5: open:install Tab Esc+Right"},
        // The settings scrolling as a whole at 500 %, the keyboard on
        // "Language" below the view: PageDown by a page brought it in cut by
        // ten points at the view's foot. The page now stops short of the
        // control with the ring, for the next page to show it whole.
        FoundCase{"PageDownOntoAControlLeftCutAtTheViewsFoot",
                  "900x625@1.46: size1120x760 zoom5 open:settings PgUp* PgDn"},
        // The settings scrolling as a whole, zoomed from 500 % to 400 % with
        // the keyboard on Quit: their body, out of view above, kept the height
        // of the layout before, and the next key laid it out anew, so that
        // Down from Quit found Done where it had lain before the sheet's
        // range shrank. The body is now laid out also out of view.
        FoundCase{"DownFromQuitAfterAZoomOutOfTheBodysView", "900x560@5: Left S-Tab Esc Up Enter Up zoom4 Down"},
        // A row's "…" or a row in a table no taller than its rows, at 400 to
        // 500 % in a small window, its ring too tall for the main area's few
        // lines: the control, to show whole in the middle, was to move by the
        // table's own scroll, which has no range, and stayed cut by a few
        // points at the main area's edge. The main area scrolls for it.
        FoundCase{"TabOntoARowsMenuInATableWithoutARange", "720x500@4: open:table PgDn* Left Tab"},
        FoundCase{"TabOntoARowsMenuAfterTheInstallDialog",
                  "720x630@1.25: open:installed open:banners Up zoom5 open:table PgDn* open:install Esc Space Enter "
                  "Tab Left Tab"},
        FoundCase{"TabOntoARowsMenuAfterAZoomAndAWheel",
                  "900x560@3: open:table Tab Space size900x625 Space S-Tab CS-Tab PgUp+Down wheel-1@0.8,0.41 zoom5 "
                  "Down Tab"},
        FoundCase{"ShiftTabOntoARowInATableWithoutARange", "900x625@1.25: open:demo zoom5 open:table C-Tab S-Tab S-Tab"},
        FoundCase{"ZoomWithTheRingOnARowsMenuInATableWithoutARange", "720x630@4: open:table End Right zoom5"},
        // A banner's "Learn more" at 400 %, its ring wider than the list's
        // narrow view, showing from its start as the keyboard placed it: the
        // window made smaller, it was taken for out of view and not kept in
        // view, and only its top line showed above the main area's edge.
        FoundCase{"ResizeWithTheRingOnALinkWiderThanTheView", "720x630@4: Down Down size720x500"},
        // Down from the table's "App" title onto its first row, taller than
        // the few lines the main area shows at 400 %: room was kept for the
        // titles, which in a table with nothing to scroll go up with the main
        // area, and the row showed 10 points below them.
        FoundCase{"DownFromTheTitlesOntoARowTallerThanTheView",
                  "900x560@5: open:table wheel-10@0.49,0.66 Left Up Down+Tab PgUp zoom4 Down"},
        // Left or Right from a card's button with the button beside it cut at
        // the view's edge by the wheel: the toolkit, scoring what shows, took
        // the next card, level with the button, over the button beside it.
        FoundCase{"RightFromInstallPastItsMenuCutByTheWheel", "1600x1000@1.5: open:list Down Tab wheel-1@0.27,0.35 Right"},
        FoundCase{"RightFromInstallAfterAZoomAndTheWheel",
                  "720x630@1.46: open:list size1120x760 Home zoom0.8 Tab wheel-1@0.33,0.95 Space Esc S-Tab Down Right"},
        FoundCase{"LeftFromACardsMenuPastInstall",
                  "720x630@0.5: open:list open:banners open:menu Up Space End S-Tab open:install zoom1.25 Space Left "
                  "size1120x760 Tab Left"},
        // Enter on a check box of four lines in the settings scrolling as a
        // whole at 500 %, a point taller than what the sheet's clipping shows
        // though not than its view's frame: it was taken for one that fits,
        // scrolled to at every press and never ticked.
        FoundCase{"EnterOnACheckBoxAPointTallerThanWhatShows",
                  "1600x1000@5: open:table open:banners Down S-Tab PgUp Space Left wheel1@0.5,0.7 wheel3@0.6,0.53 "
                  "Left wheel-1@0.68,0.14 size2426x1398 Down Tab Down toast! wheel3@0.35,0.33 Tab size900x625 "
                  "wheel1@0.45,0.33 wheel-1@0.13,0.14 Right+PgDn Up open:menu Right Right Right Down S-Tab C-Tab "
                  "CS-Tab Space Esc wheel-1@0.78,0.17 Down Enter"},
        // End and PageDown at 285-314 % in a small window: the main area went
        // on to its end below the table, and the last row, taller than what
        // the table then showed, kept the ring round its lower, empty part,
        // its name cut at the main area's top edge. The main area stops short
        // to show the row from its top.
        FoundCase{"EndOntoATableRowCutAtItsTop", "720x500@2.85: open:installed open:table End"},
        FoundCase{"PageDownOntoATableRowCutAtItsTop", "720x500@3.14: open:installed open:table PgDn PgDn PgDn PgDn"},
        FoundCase{"PageDownOntoARowsMenuCutAtItsTop",
                  "900x625@5: open:table open:notes S-Tab Enter open:installed End Tab Tab S-Tab PgDn"},
        // A page key's landing went on after the keyboard left the list's
        // window part: with the sheet that Space opened with PageDown, the
        // list behind it scrolled on by a page at each frame of the next key;
        // after End, Tab into the status bar scrolled the list and the main
        // area back to the card End had passed.
        FoundCase{"PageDownWithTheSpaceThatOpensTheSheet",
                  "900x625@2.5: open:list open:settings Esc PgDn* Tab C-Tab CS-Tab zoom5 CS-Tab Tab Space+PgDn Down"},
        FoundCase{"TabIntoTheStatusBarAfterEnd",
                  "1600x1000@3: open:table open:list open:sheet Tab Space+Up open:demo size720x500 toast! "
                  "wheel-1@0.24,0.74 Up End+Left Tab"},
        // Down from the table's "App" title onto its first row, in a table
        // with nothing to scroll: room was kept above the row for the titles,
        // which go up with the main area there, and the main area scrolled
        // back up against the arrow.
        FoundCase{"DownOntoTheFirstRowOfATableWithNothingToScroll",
                  "720x630@1.5: open:table size1120x760 open:updated PgDn Up zoom3 PgDn Down"},
        FoundCase{"DownFromTheTitlesOfATableWithNothingToScroll",
                  "2560x1440@0.5: open:table open:banners size1120x760 zoom3 Right Down Down"},
        FoundCase{"DownFromTheTitlesAfterEndAndUp", "900x625@2.25: open:table End Up Down"},
        // Right from the toolbar's button cut at the main area's foot at 500 %:
        // a card's Install, hidden above the list's view, lay level with the
        // button by its place and starting short of its right edge, and the
        // toolkit took it over the search field beside the button.
        FoundCase{"RightFromTheToolbarPastAHiddenInstallLevelWithIt",
                  "900x625@3: open:demo open:banners Up Space PgDn* Tab size1632x1309 S-Tab zoom5 Right Right"},
        // Down pressed with the Escape that closed the details sheet or a
        // dialog, the keyboard going back to a control the sheet had left out
        // of view: the arrow, pressed again once the sheet had closed, landed
        // in view, and, as the control it went back to had not been drawn
        // yet, was pressed once more from there and moved on past it.
        FoundCase{"EscapeAndDownTogetherBackToAControlOutOfView",
                  "2560x1440@1.5: End wheel3@0.86,0.33 Enter size720x630 Esc+Down"},
        FoundCase{"EscapeAndDownTogetherInTheInstallDialogOverTheBanners",
                  "1600x1000@5: open:banners open:install Esc+Down"},
        // End at 400 % with the table below the banners out of sight: it
        // landed in the frame the table first showed, before its rows were
        // laid out, and stayed on the toolbar's last button above them.
        FoundCase{"EndOntoATableFirstShownByIt", "2560x1440@1.25: open:table open:banners CS-Tab C-Tab zoom4 End"},
        // PageUp from Done at the settings' end at 500 %: the page left Done
        // as a strip at the view's foot and scrolled it out of view, which
        // showed "Quit Marovela Launcher", as tall as the view, whole; the
        // ring stayed on Done, out of view (the walk let a page of text rest
        // the ring out of view even with a control shown whole).
        FoundCase{"PageUpFromDoneOntoQuitShownWholeAt500", "800x560@5: open:settings End PgUp"},
        // A table's row at 400 to 500 % in a small window, its titles filling
        // most of what the main area shows: the keyboard kept the titles in
        // view and showed the row below them cut to a strip, or not at all,
        // where the main area, scrolling the titles up out of sight, shows
        // the row.
        FoundCase{"DownOntoARowThatDoesntFitBelowTheTitles",
                  "2560x1440@4: size1717x517 open:installed Down Enter Space S-Tab Space+Down Down"},
        FoundCase{"UpOntoARowThatDoesntFitBelowTheTitles",
                  "1600x1000@0.5: open:table S-Tab S-Tab Left+Tab zoom4 CS-Tab open:installed Tab Tab PgDn Tab "
                  "size720x630 S-Tab Up"},
        FoundCase{"ShiftTabOntoARowWhoseTitlesFillTheMainArea", "900x560@5: open:list Right Up+Tab Enter C-Tab S-Tab"},
        // Tab from the status bar onto the first toast in the frame it timed
        // out: the control went before any frame drew it with the keyboard,
        // nothing stood in for it, and no ring showed (the steps before only
        // bring the clock to that frame).
        FoundCase{"TabOntoAToastTimingOutAsItLands",
                  "1600x1000@3: open:updated wheel3@0.25,0.5 C-Tab Left PgDn* open:updated PgDn* size1120x760 Space "
                  "toast! open:menu wheel-1@0.35,0.61 Down open:demo Enter size2560x1440 zoom5 End Left "
                  "wheel-1@0.35,0.94 Tab"},
        // Down onto a table's "App" title or its first row: the ring reaches
        // above the table's top or under its titles, which no scroll shows,
        // and the main area stays.
        FoundCase{"DownOntoATitleWhoseRingTheTableCuts", "900x625@1.25: zoom2 wheel-3@0.09,0.19 open:table Down"},
        FoundCase{"DownOntoAFirstRowWhoseRingTheTitlesCut",
                  "900x625@0.2: open:table size2560x1440 open:banners zoom4 Down Down"},
        FoundCase{"DownOntoAFirstRowAfterPageDown", "720x630@1.46: open:table PgDn S-Tab zoom2.25 Left+PgDn Down"},
        FoundCase{"DownOntoATitleTallerThanTheTablesView",
                  "900x625@1.5: open:table open:banners Right wheel-3@0.76,0.38 Down"},
        // End onto a table's row that the main area's end would leave cut at
        // its top: the main area stops short with the row whole under the
        // table's titles, which the walk took for End falling short.
        FoundCase{"EndOntoATableRowUnderItsTitles", "1120x760@2: open:table zoom4 End"},
        // An arrow pressed in the frame just after Escape closed a card's
        // menu: the controls it left were still known only as covered by the
        // menu, none showed to move to, and the toolkit scrolled the list
        // from the "…" the wheel had hidden instead (or moved from it to the
        // link above).
        FoundCase{"UpJustAfterAMenuClosedOverAScrolledList",
                  "1600x1000@2: size900x560 zoom0.8 open:menu wheel-10@0.58,0.18 Esc+Up"},
        FoundCase{"DownJustAfterAMenuClosed", "2560x1440@0.8: open:list Down Tab+PgDn Enter zoom3 Esc+Down"},
        // Shift+Tab from the status bar into the list, which the window's
        // resize left out of sight: the list laid itself out anew with its
        // scroll bar in the frame Tab landed, its text wrapping taller, and
        // the ring showed as a strip at the view's foot.
        FoundCase{"ShiftTabIntoAListResizedOutOfSight",
                  "1120x760@1.25: open:table S-Tab zoom3 open:banners open:cards size900x625 S-Tab"},
        // PageDown with the ring on a table's only row, taller with its ring
        // than what the main area shows: the page took the main area to its
        // end below the table, and the keyboard, landing back on the row,
        // brought the main area up past where the key found it.
        FoundCase{"PageDownOntoTheRowItHeldTallerThanTheView", "900x560@0.5: open:table zoom4 PgDn*"}),
    [](const ::testing::TestParamInfo<FoundCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace marovela::testing::keyboard_walk
