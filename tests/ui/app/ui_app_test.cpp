// The UI state at start, and the toast queue.
#include "ui/app/toasts.hpp"
#include "ui/app/ui_app_fixture.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/imgui_harness.hpp"
#include "ui/test_catalogues.hpp"

namespace marovela::testing {
namespace {

using ui::UiApp;

// Installed, Updates and NotInstalled all turn into All when the state is made, before any pass
// runs. make() replaces the app each time, so the returned reference is used within the same
// expression.
TEST_F(UiAppTest, ARestoredStatusFilterStartsAsAllAndHiddenStays) {
    const std::pair<Filter, Filter> cases[] = {
        {Filter::All, Filter::All},        {Filter::Installed, Filter::All}, {Filter::Updates, Filter::All},
        {Filter::NotInstalled, Filter::All}, {Filter::Hidden, Filter::Hidden},
    };
    for (const auto& [restored, expected] : cases) {
        Settings settings;
        settings.filter = restored;
        EXPECT_EQ(make(settings).settings.filter, expected) << static_cast<int>(restored);
    }
}

TEST_F(UiAppTest, StartsWithThePianoAppAloneAndNothingKnown) {
    // Set before make(), since the new state takes the capabilities and the platform from the
    // backend as it is built.
    state->capabilities.can_self_update = true;
    state->platform = {Os::Windows, Arch::Arm64};
    const UiApp& ui = make();
    ASSERT_EQ(ui.apps.size(), 1u);
    const ui::AppEntry& piano = ui.apps[0];
    EXPECT_EQ(piano.id(), "marovela-piano");
    EXPECT_EQ(piano.release.kind, ui::UiReleaseState::Kind::Pending);
    EXPECT_FALSE(piano.installed);
    EXPECT_FALSE(piano.local_known);
    EXPECT_FALSE(piano.download_ready);
    EXPECT_EQ(piano.source, ReleaseSource::NoneYet);
    EXPECT_TRUE(ui.capabilities.can_self_update);
    EXPECT_EQ(ui.platform.arch, Arch::Arm64);
    EXPECT_EQ(ui.feed_check_outcome, ui::kNoCheckFinished);
    EXPECT_TRUE(ui.window_focused);
    // No preferences count as sent yet, which is why a first pass submits Configure.
    EXPECT_FALSE(ui.last_prefs);
}

// Five toasts go in and "toast 0" drops out. Odd numbers are errors, so "toast 1" expires at 10 +
// 8 = 18 and "toast 2" at 10 + 4.5 = 14.5.
TEST_F(UiAppTest, ToastsKeepTheFourNewestWithTheirLifetimes) {
    UiApp& ui = make();
    for (int i = 0; i < 5; ++i)
        ui::push_toast(ui, 10.0, "toast " + std::to_string(i), /*error=*/i % 2 == 1);
    ASSERT_EQ(ui.toasts.size(), 4u);
    EXPECT_EQ(ui.toasts.front().text, "toast 1");
    EXPECT_EQ(ui.toasts.back().text, "toast 4");
    EXPECT_DOUBLE_EQ(ui.toasts[0].expires_at, 18.0);  // an error: 8 s
    EXPECT_DOUBLE_EQ(ui.toasts[1].expires_at, 14.5);  // information: 4.5 s
    // Room is made by age in the queue, not by expiry: "toast 1" goes although it lasts longer
    // than "toast 2", which stays even though its time is over at 20.
    ui::push_info_toast(ui, 20.0, "Download cancelled");
    EXPECT_EQ(ui.toasts.front().text, "toast 2");
    EXPECT_FALSE(ui.toasts.back().error);
}

// The queue holds the English text, so toasts already waiting follow a change of language. The
// second one shows that a text with an app name in it is translated around the name.
TEST_F(UiAppTest, ToastsAreTranslatedWhenShownNotWhenQueued) {
    UiApp& ui = make();
    ui::push_info_toast(ui, 0, "Installed");
    ui::push_toast(ui, 0, "Marovela Piano was removed", /*error=*/false);
    EXPECT_EQ(ui::toast_text(ui.toasts[0]), "Installed");
    const CurrentLanguage german("de");
    EXPECT_EQ(ui::toast_text(ui.toasts[0]), "Installiert");
    EXPECT_EQ(ui::toast_text(ui.toasts[1]), "Marovela Piano wurde entfernt");
}

TEST_F(UiAppTest, TheFontsCarryACjkFaceOnlyForAChineseOrJapaneseChoiceThatHasOne) {
    ImGuiHarness harness;
    for (const char* code : {"de", "ja", "zh-CN"}) {
        Settings settings;
        settings.language = code;
        const UiApp ui = ui::new_ui_app(settings, ImGui::GetCurrentContext(), std::make_unique<FakeBackend>(state));
        const i18n::Language& language = *i18n::language_by_code(code);
        // Whether a face can be loaded may differ between machines, so the expectation is worked
        // out here instead of being fixed. For "de" the script test fails first and nothing is
        // loaded.
        const bool has_face = language.cjk_script != i18n::CjkScript::None && ui::load_cjk_font(language) != nullptr;
        EXPECT_EQ(ui.cjk_language, has_face ? &language : nullptr) << code;
        EXPECT_EQ(ui.apps.size(), 1u);
    }
}

}  // namespace
}  // namespace marovela::testing
