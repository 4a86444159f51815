// What the records tell accessibility clients beyond role and label (identity,
// enabled, keyboard reach, a field's text, a progress share) and how a client's
// invocation of a control acts as its click in the next frame, once.
#include "ui/kit/access.hpp"

#include "ui/kit/buttons.hpp"
#include "ui/kit/imgui_harness.hpp"
#include "ui/kit/labels.hpp"
#include "ui/kit/panels.hpp"
#include "ui/views/settings_controls.hpp"

#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace marovela::ui {
namespace {

// Draws kit controls frame by frame in an ImGui harness and reads back the records that the frame
// left in access_records(). Requests go the other way: a test finds a record by its label, queues
// its id through invoke or request, and draws the same body again, because the control acts on a
// request while it is being drawn. record_named gives the first record with that label, or null
// when there is none. Its pointer leads into the current records, so after another frame the tests
// look the record up again or use an id they copied.
const AccessRecord* record_named(std::string_view label) {
    for (const AccessRecord& record : access_records())
        if (record.label == label) return &record;
    return nullptr;
}

// Keeps the order of the records, which is the order of drawing, so two frames can be compared
// position by position.
std::vector<ImGuiID> record_ids() {
    std::vector<ImGuiID> ids;
    for (const AccessRecord& record : access_records()) ids.push_back(record.id);
    return ids;
}

// A bare id asks for a plain click. Opening, closing or setting a text needs the fuller request
// further down.
void invoke(ImGuiID id) {
    const std::uint64_t ids[] = {id};
    queue_access_invocations(ids);
}

TEST(AccessRecords, EveryRecordHasAnIdentityOfItsOwnThatTheNextFrameKeeps) {
    testing::ImGuiHarness harness;
    ImGuiID button_id = 0;
    const auto body = [&] {
        button_id = styled_button("Install", ButtonStyle::Primary, 0).id;
        mono_label("1.0.0", kDarkPalette.text_muted);
        mono_label("1.0.0", kDarkPalette.text_muted);  // the same text twice in one scope
        // Both reports have the same role and text and differ only in their rectangle and order,
        // yet they need two identities.
        report_access(AccessRole::Label, "drawn without a widget", Response{{10, 10}, {60, 20}});
        report_access(AccessRole::Label, "drawn without a widget", Response{{10, 30}, {60, 40}});
    };
    harness.frame(body);
    const std::vector<ImGuiID> first = record_ids();
    ASSERT_EQ(first.size(), 5u);
    // A set drops duplicates, so equal sizes mean that all five ids differ.
    EXPECT_EQ(std::set<ImGuiID>(first.begin(), first.end()).size(), first.size());
    // ImGui uses 0 for "no item", so a record with that id could not be addressed.
    EXPECT_EQ(std::count(first.begin(), first.end(), 0u), 0);
    EXPECT_NE(button_id, 0u);
    EXPECT_EQ(first[0], button_id) << "a widget goes by the toolkit's own identity";
    // A client may hold an id from one frame and send it in a later one, so an unchanged body must
    // give the same ids in the same order.
    harness.frame(body);
    EXPECT_EQ(record_ids(), first);
}

// An id derived from the words would turn a caption that counts minutes into a new control at each
// change, and a client following it would lose its place.
TEST(AccessRecords, ATextProgressBarOrCountingButtonKeepsItsIdentityWhileItsWordsChange) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> draw;
    };
    // The button is the one control here that gets a key of its own, "update-all". A button's
    // label otherwise takes part in its identity, so its caller has to say when the words may
    // change.
    const Case cases[] = {
        {"a progress bar", [](const std::string& text) { progress_bar(true, 0.5f, text, kDarkPalette.accent, 200); }},
        {"a caption", [](const std::string& text) { mono_label(text, kDarkPalette.text_muted); }},
        {"a clipped caption", [](const std::string& text) { mono_label_clipped(text, kDarkPalette.text_muted, 300); }},
        {"a chip", [](const std::string& text) { mono_chip(text, kDarkPalette.text_muted); }},
        {"a styled text", [](const std::string& text) { styled_label(text_job(text, 18, kDarkPalette.text)); }},
        {"a button known by what it counts",
         [](const std::string& text) { styled_button(text, ButtonStyle::Primary, 0, "update-all"); }},
        {"a text drawn without a widget",
         [](const std::string& text) { report_access(AccessRole::Label, text, Response{{10, 10}, {60, 20}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new harness for each case, so no state of the control drawn before carries over.
        testing::ImGuiHarness harness;
        std::vector<ImGuiID> ids;
        for (const std::string text : {"Checked just now", "Checked 1 min ago", "Downloading 2.0 MB of 10 MB"}) {
            harness.frame([&] {
                mono_label("Before it", kDarkPalette.text_muted);
                c.draw(text);
            });
            const AccessRecord* record = record_named(text);
            ASSERT_NE(record, nullptr);
            // Copies the id now, since the next frame makes its own records.
            ids.push_back(record->id);
        }
        EXPECT_EQ(ids[1], ids[0]);
        EXPECT_EQ(ids[2], ids[0]);
    }
}

// The visible rectangle is the control's own rectangle cut by the clip of the window it is drawn
// in: a child list for the first two buttons, the harness window for the others.
TEST(AccessRecords, TellThePartOfEachControlThatIsSeen) {
    testing::ImGuiHarness harness(ThemeChoice::Dark, ImVec2(400, 300));
    ImRect list_clip;
    ImRect window_clip;
    harness.frame([&] {
        // Both clips are read while the frame is being built, as GetCurrentWindow follows each
        // BeginChild and EndChild.
        window_clip = ImGui::GetCurrentWindow()->ClipRect;
        ImGui::SetCursorScreenPos(ImVec2(10, 10));
        ImGui::BeginChild("list", ImVec2(200, 100));
        list_clip = ImGui::GetCurrentWindow()->ClipRect;
        // The list is 100 high and this takes 80, so at most 20 are left for the button, and the
        // list's end cuts through it.
        ImGui::Dummy(ImVec2(10, 80));
        styled_button("Half seen", ButtonStyle::Primary, 0);
        ImGui::Dummy(ImVec2(10, 2000));
        styled_button("Scrolled away", ButtonStyle::Primary, 0);
        ImGui::EndChild();
        // Outside the list again: it runs from 10 to 110, so a button at 120 is clear of it.
        ImGui::SetCursorScreenPos(ImVec2(10, 120));
        styled_button("Whole", ButtonStyle::Primary, 0);
        // The display is 300 high, which leaves 10 pixels for this button.
        ImGui::SetCursorScreenPos(ImVec2(10, 290));
        styled_button("Past the window's end", ButtonStyle::Primary, 0);
    });
    struct Case {
        std::string_view label;
        std::function<ImRect(const AccessRecord&)> seen;
    };
    // Each expected rectangle starts from the record's own edges, so the test doesn't depend on
    // the size of a button. A cut at the bottom changes only the lower edge. A control wholly out
    // of sight gives four zeros, not a rectangle turned inside out.
    const Case cases[] = {
        {"Half seen", [&](const AccessRecord& r) { return ImRect(r.min, ImVec2(r.max.x, list_clip.Max.y)); }},
        {"Scrolled away", [](const AccessRecord&) { return ImRect(0, 0, 0, 0); }},
        {"Whole", [](const AccessRecord& r) { return ImRect(r.min, r.max); }},
        {"Past the window's end", [&](const AccessRecord& r) { return ImRect(r.min, ImVec2(r.max.x, window_clip.Max.y)); }},
    };
    // The cases rest on this layout: the list must end above "Whole" at 120, and the window less
    // than 34 pixels below the top of the last button at 290. A change of style that breaks this
    // stops the test here, before it gives misleading results.
    ASSERT_LT(list_clip.Max.y, 120);
    ASSERT_LT(window_clip.Max.y, 324);
    for (const Case& c : cases) {
        const AccessRecord* record = record_named(c.label);
        ASSERT_NE(record, nullptr) << c.label;
        const ImRect expected = c.seen(*record);
        EXPECT_EQ(record->visible_min.x, expected.Min.x) << c.label;
        EXPECT_EQ(record->visible_min.y, expected.Min.y) << c.label;
        EXPECT_EQ(record->visible_max.x, expected.Max.x) << c.label;
        EXPECT_EQ(record->visible_max.y, expected.Max.y) << c.label;
    }
    EXPECT_GT(record_named("Half seen")->max.y, list_clip.Max.y) << "the button runs past the list's end";
}

TEST(AccessRecords, TellWhetherAControlIsEnabledAndWhetherTheKeyboardReachesIt) {
    testing::ImGuiHarness harness;
    std::string text = "piano";
    harness.frame([&] {
        styled_button("Enabled", ButtonStyle::Primary, 0);
        ImGui::BeginDisabled();
        styled_button("Disabled", ButtonStyle::Primary, 0);
        ImGui::EndDisabled();
        mono_label("A label", kDarkPalette.text_muted);
        // The record's label has the arrow that text_link adds, so the link is looked up below as
        // "A link ↗".
        text_link("A link", "https://example.com/");
        // The last argument names the field in its record. "Search" is not that name, and the
        // lookup below would not find it.
        text_field("search", text, "Search", 200, "Search apps");
        progress_bar(true, 0.25f, "Downloading", kDarkPalette.accent, 200);
    });
    struct Case {
        std::string_view label;
        bool enabled;
        bool focusable;
    };
    // The two flags are independent: a label and a progress bar are enabled, yet the keyboard does
    // not stop at them. Disabling a button clears both.
    const Case cases[] = {
        {"Enabled", true, true},   {"Disabled", false, false},   {"A label", true, false},
        {"A link ↗", true, true}, {"Search apps", true, true}, {"Downloading", true, false},
    };
    for (const Case& c : cases) {
        const AccessRecord* record = record_named(c.label);
        ASSERT_NE(record, nullptr) << c.label;
        EXPECT_EQ(record->enabled, c.enabled) << c.label;
        EXPECT_EQ(record->focusable, c.focusable) << c.label;
    }
}

TEST(AccessRecords, ATextFieldHoldsItsTextAndAProgressBarItsKnownShare) {
    testing::ImGuiHarness harness;
    std::string text = "piano";
    harness.frame([&] {
        text_field("search", text, "Search", 200, "Search apps");
        // The first argument says whether the share is known. With false the 0.75 is ignored and
        // the record has no progress, and a share beyond the end, 1.5, is held at 1.0.
        progress_bar(true, 0.25f, "Downloading", kDarkPalette.accent, 200);
        progress_bar(false, 0.75f, "Preparing", kDarkPalette.accent, 200);
        progress_bar(true, 1.5f, "Past the end", kDarkPalette.accent, 200);
    });
    ASSERT_NE(record_named("Search apps"), nullptr);
    EXPECT_EQ(record_named("Search apps")->value, "piano");
    ASSERT_NE(record_named("Downloading"), nullptr);
    // 0.25 has an exact float value, so plain equality is enough.
    EXPECT_EQ(record_named("Downloading")->progress, 0.25f);
    EXPECT_EQ(record_named("Preparing")->progress, std::nullopt) << "an unknown share is none";
    EXPECT_EQ(record_named("Past the end")->progress, 1.0f);
    // The value is for a control's text, so a bar's share must not turn up there as well.
    EXPECT_EQ(record_named("Downloading")->value, std::nullopt);
}

TEST(AccessRecords, AModalIsADialogAPopupAMenuAndAMarkedWindowItsArea) {
    testing::ImGuiHarness harness;
    for (int frame = 0; frame < 2; ++frame) {
        harness.frame([] {
            styled_button("Unmarked", ButtonStyle::Primary, 0);
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration);
            // The mark belongs to the window being built, so it comes between Begin and End. The
            // child begun later has no mark and takes the area from its parent.
            mark_access_area(AccessArea::TopBar);
            styled_button("In the bar", ButtonStyle::Primary, 0);
            ImGui::BeginChild("inner", ImVec2(200, 100));
            styled_button("In the bar's child", ButtonStyle::Primary, 0);
            ImGui::EndChild();
            ImGui::End();
            // Both popups are opened from the same window, and ImGui keeps one popup open at each
            // level, so opening one closes the other. Checking and opening right before each
            // BeginPopup gets both drawn within one frame.
            if (!ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
            if (ImGui::BeginPopup("menu")) {
                styled_button("In the menu", ButtonStyle::Primary, 0);
                ImGui::EndPopup();
            }
            if (!ImGui::IsPopupOpen("dialog")) ImGui::OpenPopup("dialog");
            if (ImGui::BeginPopupModal("dialog", nullptr, ImGuiWindowFlags_NoDecoration)) {
                styled_button("In the dialog", ButtonStyle::Primary, 0);
                ImGui::EndPopup();
            }
        });
    }
    const std::pair<std::string_view, AccessArea> cases[] = {
        {"Unmarked", AccessArea::Main},         {"In the bar", AccessArea::TopBar},
        {"In the bar's child", AccessArea::TopBar}, {"In the menu", AccessArea::Menu},
        {"In the dialog", AccessArea::Dialog},
    };
    for (const auto& [label, area] : cases) {
        const AccessRecord* record = record_named(label);
        ASSERT_NE(record, nullptr) << label;
        EXPECT_EQ(record->area, area) << label;
    }
    // The child answers with the marked window above it, not with itself, so a client sees one top
    // bar. The menu and the dialog are two areas and must not share a window.
    EXPECT_EQ(record_named("In the bar")->area_window, record_named("In the bar's child")->area_window);
    EXPECT_NE(record_named("In the menu")->area_window, record_named("In the dialog")->area_window);
}

// A window over the whole harness marked as a backdrop that stops every click
// behind it, as the details sheet's scrim is.
void draw_backdrop() {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("backdrop", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
    // Applies to the window being built, so it has to come before End.
    mark_access_backdrop();
    ImGui::End();
}

// A kit button under the harness, and how many frames saw it clicked.
struct CountedButton {
    std::string label = "Install";
    int clicks = 0;
    // Adds one for each frame that reports a click, so an invocation that acted twice would show
    // as 2.
    void draw() { clicks += styled_button(label, ButtonStyle::Primary, 0).clicked ? 1 : 0; }
};

TEST(AccessInvocations, AnInvocationClicksItsControlInTheNextFrameOnce) {
    testing::ImGuiHarness harness;
    CountedButton button;
    // Drawn in the same frames but never invoked: it shows that the request goes by id and not to
    // whichever button is drawn.
    CountedButton other{"Cancel"};
    const auto body = [&] {
        button.draw();
        other.draw();
    };
    harness.frame(body);
    invoke(record_named("Install")->id);
    EXPECT_EQ(button.clicks, 0) << "nothing acts before the next frame";
    harness.frame(body);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(other.clicks, 0);
    // No new request is queued for these two frames, so a request left in the queue would click
    // again here.
    harness.frame(body);
    harness.frame(body);
    EXPECT_EQ(button.clicks, 1) << "an invocation acts once";
}

TEST(AccessInvocations, AnInvocationWhoseControlIsNotDrawnInTheNextFrameIsDropped) {
    testing::ImGuiHarness harness;
    CountedButton button;
    harness.frame([&] { button.draw(); });
    // Copied as a number, because after the empty frame there is no record left to read it from.
    const ImGuiID id = record_named("Install")->id;
    harness.frame([] {});
    invoke(id);
    // This is the one frame in which the request could act. The button comes back a frame later
    // and must not be clicked by a request made before it was there.
    harness.frame([] {});
    harness.frame([&] { button.draw(); });
    EXPECT_EQ(button.clicks, 0);
}

// A client must not get further than the mouse could: each case puts the button where a real click
// would not arrive, and then invokes it by its valid id.
TEST(AccessInvocations, AControlThatAClickCouldNotReachTakesNoInvocation) {
    struct Case {
        const char* what;
        std::function<void(CountedButton&)> draw;
    };
    const Case cases[] = {
        {"disabled",
         [](CountedButton& button) {
             ImGui::BeginDisabled();
             button.draw();
             ImGui::EndDisabled();
         }},
        {"behind an open dialog",
         [](CountedButton& button) {
             button.draw();
             if (!ImGui::IsPopupOpen("dialog")) ImGui::OpenPopup("dialog");
             if (ImGui::BeginPopupModal("dialog", nullptr, ImGuiWindowFlags_NoDecoration)) {
                 styled_button("Cancel", ButtonStyle::Secondary, 0);
                 ImGui::EndPopup();
             }
         }},
        {"behind an open menu",
         [](CountedButton& button) {
             button.draw();
             if (!ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
             if (ImGui::BeginPopup("menu")) {
                 styled_button("Open", ButtonStyle::Secondary, 0);
                 ImGui::EndPopup();
             }
         }},
        {"below a backdrop drawn over the whole window",
         [](CountedButton& button) {
             // The button is in the harness window and the backdrop is a window of its own above
             // it, so this case needs no popup.
             button.draw();
             draw_backdrop();
         }},
    };
    for (const Case& c : cases) {
        testing::ImGuiHarness harness;
        CountedButton button;
        // In the first frame the button is drawn before the popup or backdrop exists. From the
        // second on it is drawn with the cover already in place.
        harness.frame([&] { c.draw(button); });
        harness.frame([&] { c.draw(button); });
        ASSERT_NE(record_named("Install"), nullptr) << c.what;
        // c.what is a char pointer, so the string_view makes this compare the words and not the
        // addresses. Only the disabled button is not covered: nothing lies over it, and its
        // enabled flag is what tells a client.
        EXPECT_EQ(record_named("Install")->covered, c.what != std::string_view("disabled")) << c.what;
        invoke(record_named("Install")->id);
        // The button is drawn in this frame too, so a count of 0 means that the request was
        // refused, not that its control was missing.
        harness.frame([&] { c.draw(button); });
        EXPECT_EQ(button.clicks, 0) << c.what;
    }
}

// The counterpart of the test above: a popup or backdrop stops what lies behind it, but not what
// it holds or what lies over it. "Behind" is checked in the same frame, so a covered flag that is
// simply off everywhere would fail.
TEST(AccessInvocations, AControlInsideAnOpenMenuOrAboveABackdropTakesIt) {
    struct Case {
        const char* what;
        std::function<void(CountedButton&)> draw;
    };
    const Case cases[] = {
        {"inside an open menu",
         [](CountedButton& button) {
             styled_button("Behind", ButtonStyle::Secondary, 0);
             if (!ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
             if (ImGui::BeginPopup("menu")) {
                 button.draw();
                 ImGui::EndPopup();
             }
         }},
        {"in a window drawn over the backdrop",
         [](CountedButton& button) {
             styled_button("Behind", ButtonStyle::Secondary, 0);
             draw_backdrop();
             ImGui::SetNextWindowPos(ImVec2(100, 100));
             // Begun for the first time after the backdrop, so ImGui puts it in front.
             ImGui::Begin("over the backdrop", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
             button.draw();
             ImGui::End();
         }},
    };
    for (const Case& c : cases) {
        testing::ImGuiHarness harness;
        CountedButton button;
        harness.frame([&] { c.draw(button); });
        harness.frame([&] { c.draw(button); });
        ASSERT_NE(record_named("Install"), nullptr) << c.what;
        EXPECT_FALSE(record_named("Install")->covered) << c.what;
        EXPECT_TRUE(record_named("Behind")->covered) << c.what;
        invoke(record_named("Install")->id);
        harness.frame([&] { c.draw(button); });
        EXPECT_EQ(button.clicks, 1) << c.what;
    }
}

// An open modal blocks the windows outside it. Its own buttons must stay within reach, or a client
// could not answer the dialog.
TEST(AccessInvocations, AControlInsideTheOpenDialogTakesIt) {
    testing::ImGuiHarness harness;
    CountedButton in_dialog;
    const auto body = [&] {
        if (!ImGui::IsPopupOpen("dialog")) ImGui::OpenPopup("dialog");
        if (ImGui::BeginPopupModal("dialog", nullptr, ImGuiWindowFlags_NoDecoration)) {
            in_dialog.draw();
            ImGui::EndPopup();
        }
    };
    harness.frame(body);
    harness.frame(body);
    ASSERT_NE(record_named("Install"), nullptr);
    invoke(record_named("Install")->id);
    harness.frame(body);
    EXPECT_EQ(in_dialog.clicks, 1);
}

// Being out of sight is not being out of reach: the user could scroll there, so a client may act
// on the control without scrolling first.
TEST(AccessInvocations, AControlScrolledOutOfSightTakesIt) {
    testing::ImGuiHarness harness;
    CountedButton scrolled;
    const auto body = [&] {
        ImGui::BeginChild("list", ImVec2(200, 100));
        // Pushes the button some 1900 pixels below the end of a list 100 high. ImGui skips most
        // work for items outside the clip, yet this one still has to leave a record and take its
        // click.
        ImGui::Dummy(ImVec2(10, 2000));
        scrolled.draw();
        ImGui::EndChild();
    };
    harness.frame(body);
    const AccessRecord* record = record_named("Install");
    ASSERT_NE(record, nullptr);
    ASSERT_GT(record->min.y, 1000) << "the button lies far below the area's end";
    invoke(record->id);
    harness.frame(body);
    EXPECT_EQ(scrolled.clicks, 1);
}

TEST(AccessInvocations, TheToolkitsCheckBoxTogglesAsItsClickDoes) {
    testing::ImGuiHarness harness;
    bool value = false;
    int toggles = 0;
    const auto body = [&] { toggles += check_box("Start with the system", value) ? 1 : 0; };
    harness.frame(body);
    const AccessRecord* record = record_named("Start with the system");
    ASSERT_NE(record, nullptr);
    // selected is optional, so false says "a check box that is off" and differs from a control
    // that has no such state.
    EXPECT_EQ(record->selected, false);
    invoke(record->id);
    harness.frame(body);
    // check_box changes the caller's variable itself and returns true when it did. One toggle from
    // false gives true, while a request that acted twice would end at false again.
    EXPECT_TRUE(value);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(record_named("Start with the system")->selected, true);
}

// The parameter serves as a list of one. Its fields are the id, the action and a text, which is
// left empty for actions that take none.
void request(platform::AccessInvocation request) { queue_access_invocations(std::span(&request, 1)); }

// The field starts with "organ" in each case, so the results also show that the client's text
// replaces the old one and is not added to it.
TEST(AccessFields, AClientsTextGoesIntoTheFieldAsTypingWouldOnce) {
    struct Case {
        const char* what;
        std::string sent;
        std::string typed;
    };
    // The byte C3 opens a two-byte character but "a" follows, so U+FFFD takes its place and "ano"
    // stays; the literal is split because \xC3a would read as one escape. The limit counts bytes:
    // limit - 1 letters and a two-byte é make limit + 1, so the é goes as a whole and is not cut
    // in half. Unwanted characters are dropped before the limit applies: U+0085 and U+202E take
    // five bytes, which would otherwise cost the last five letters.
    const Case cases[] = {
        {"plain words", "piano", "piano"},
        {"beyond the first plane", "Grand \U0001F3B9", "Grand \U0001F3B9"},
        {"control characters no key types", "pi\nano\t\x7f", "piano"},
        {"a broken sequence", "pi\xC3" "ano", "pi\uFFFDano"},
        {"C1 controls", "pi\u0085a\u009Bno\u0080", "piano"},
        {"bidirectional embeddings, overrides and isolates", "\u202Epi\u202Aa\u202Cno\u2066\u2067\u2068\u2069",
         "piano"},
        {"marks and spaces a key types kept", "\u200Fpi\u00A0ano", "\u200Fpi\u00A0ano"},
        {"longer than the field holds", std::string(kTextFieldLimit + 50, 'a'), std::string(kTextFieldLimit, 'a')},
        {"a character across the field's limit", std::string(kTextFieldLimit - 1, 'a') + "\u00E9",
         std::string(kTextFieldLimit - 1, 'a')},
        {"dropped characters take no room", "\u0085\u202E" + std::string(kTextFieldLimit, 'a'),
         std::string(kTextFieldLimit, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::ImGuiHarness harness;
        std::string text = "organ";
        int changes = 0;
        const auto body = [&] { changes += text_field("search", text, "Search", 200, "Search apps") ? 1 : 0; };
        harness.frame(body);
        request({record_named("Search apps")->id, platform::AccessAction::SetValue, c.sent});
        EXPECT_EQ(text, "organ") << "nothing changes before the next frame";
        harness.frame(body);
        EXPECT_EQ(text, c.typed);
        EXPECT_EQ(changes, 1) << "the field tells its caller of the change as of typing";
        // The record of the same frame already has the new text, so a client that reads back at
        // once does not find the old one.
        EXPECT_EQ(record_named("Search apps")->value, c.typed);
        harness.frame(body);
        EXPECT_EQ(changes, 1) << "once";
    }
}

// While a field is active, ImGui edits a buffer of its own and writes it back to the caller's
// string. A text put only into the string would be overwritten by the old "organ", so the buffer
// has to change too.
TEST(AccessFields, AFieldBeingEditedShowsAndKeepsTheClientsText) {
    testing::ImGuiHarness harness;
    std::string text = "organ";
    const auto body = [&] { text_field("search", text, "Search", 200, "Search apps"); };
    harness.frame(body);
    const AccessRecord* field = record_named("Search apps");
    // Worked out before the click, because the click draws new frames.
    const ImVec2 centre((field->min.x + field->max.x) / 2, (field->min.y + field->max.y) / 2);
    harness.click([&] { body(); return false; }, centre);
    const ImGuiID id = record_named("Search apps")->id;
    ASSERT_EQ(ImGui::GetActiveID(), id) << "the click started editing";
    request({id, platform::AccessAction::SetValue, "piano"});
    // More than one frame, since the old text could come back from the edit buffer after the
    // request has been carried out.
    for (int i = 0; i < 3; ++i) harness.frame(body);
    EXPECT_EQ(text, "piano");
}

// Setting a text follows the same rule as a click: a disabled field refuses it, although it is
// drawn and its id is valid.
TEST(AccessFields, AFieldAClickCannotReachKeepsItsText) {
    testing::ImGuiHarness harness;
    std::string text = "organ";
    const auto body = [&] {
        ImGui::BeginDisabled();
        text_field("search", text, "Search", 200, "Search apps");
        ImGui::EndDisabled();
    };
    harness.frame(body);
    request({record_named("Search apps")->id, platform::AccessAction::SetValue, "piano"});
    harness.frame(body);
    EXPECT_EQ(text, "organ");
}

// A drop-down of three choices, as the settings draw theirs, and the choice made.
struct Choices {
    std::string chosen = "English";
    // begin_choice gets the choice before an item can change it, so the box tells a new choice
    // only from the next frame on.
    void draw() {
        // end_choice belongs only to a begin_choice that returned true. While the list is closed
        // the items are not drawn and leave no records, which is how the tests see that it is
        // closed.
        if (!begin_choice("language", "Language", chosen, 200)) return;
        for (const char* item : {"Auto", "English", "Deutsch"})
            if (choice_item(item, chosen == item)) chosen = item;
        end_choice();
    }
};

TEST(AccessChoices, ADropDownTellsItsChoiceAndOpensAndClosesAsClientsAsk) {
    testing::ImGuiHarness harness;
    Choices choices;
    const auto body = [&] {
        // A neighbour for contrast: the open list has to cover this button but not the box that
        // the list belongs to.
        styled_button("Beside it", ButtonStyle::Secondary, 0);
        choices.draw();
    };
    harness.frame(body);
    const AccessRecord* box = record_named("Language");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role, AccessRole::ComboBox);
    EXPECT_EQ(box->value, "English");
    EXPECT_EQ(box->expanded, false);
    EXPECT_EQ(record_named("Deutsch"), nullptr);
    const ImGuiID id = box->id;

    request({id, platform::AccessAction::Expand, {}});
    // One frame for the box to take the request, and one more that is drawn with the list open
    // from its start.
    harness.frame(body);
    harness.frame(body);
    box = record_named("Language");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->id, id);
    EXPECT_EQ(box->expanded, true);
    EXPECT_EQ(box->area, AccessArea::Main) << "the box stays where it is drawn, its list opens over it";
    EXPECT_FALSE(box->covered) << "its own list does not stop a client from closing it";
    EXPECT_TRUE(record_named("Beside it")->covered);
    std::vector<std::pair<std::string, std::optional<bool>>> items;
    // The area keeps this to the open list. The items come in drawing order, so the comparison
    // checks their order as well as the single selected one.
    for (const AccessRecord& record : access_records())
        if (record.role == AccessRole::Selectable && record.area == AccessArea::Menu)
            items.emplace_back(record.label, record.selected);
    EXPECT_EQ(items, (std::vector<std::pair<std::string, std::optional<bool>>>{
                         {"Auto", false}, {"English", true}, {"Deutsch", false}}));

    // The box is asked to close while its list is open over the window, which works only because
    // the box does not count as covered.
    request({id, platform::AccessAction::Collapse, {}});
    harness.frame(body);
    harness.frame(body);
    EXPECT_EQ(record_named("Language")->expanded, false);
    EXPECT_EQ(record_named("Deutsch"), nullptr);
}

TEST(AccessChoices, SelectingAListItemChoosesItAndClosesTheList) {
    testing::ImGuiHarness harness;
    Choices choices;
    const auto body = [&] { choices.draw(); };
    harness.frame(body);
    request({record_named("Language")->id, platform::AccessAction::Expand, {}});
    harness.frame(body);
    harness.frame(body);
    ASSERT_NE(record_named("Deutsch"), nullptr);
    request({record_named("Deutsch")->id, platform::AccessAction::Invoke, {}});
    // The first frame makes the choice, after the box has already been told "English". The second
    // tells the box "Deutsch".
    harness.frame(body);
    harness.frame(body);
    EXPECT_EQ(choices.chosen, "Deutsch");
    EXPECT_EQ(record_named("Language")->value, "Deutsch");
    // No Collapse was sent: choosing an item closes the list by itself, as a click on it would.
    EXPECT_EQ(record_named("Language")->expanded, false);
}

}  // namespace
}  // namespace marovela::ui
