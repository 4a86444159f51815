// Japanese chosen in the settings by the keyboard alone, the frames run as the
// window loop runs them (the face is installed between frames): one blank frame,
// then the Japanese interface, no frame with a letter the fonts lack (drawn as
// "?"), and the keyboard still on the Language choice; back to English, no blank
// frame at all.
#include "keyboard_fixture.hpp"

#include "support/font_packages.hpp"
#include "support/test_authority.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/theme.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marovela::testing {
namespace {

class LanguageSwitchTest : public KeyboardTest {
protected:
    // One frame of the window loop: the face a new language needs goes in first.
    void loop_frame() {
        (void)ui::install_language_fonts(*app);
        frame();
    }

    // The drawn texts of this frame whose characters the fonts lack.
    static std::vector<std::string> lacking_texts() {
        const ImFont* font = ImGui::GetIO().FontDefault;
        std::vector<std::string> lacking;
        for (const ui::AccessRecord& record : ui::access_records()) {
            const char* at = record.label.data();
            const char* const end = at + record.label.size();
            while (at < end) {
                unsigned int c = 0;
                at += ImTextCharFromUtf8(&c, at, end);
                if (c < 0x80 || font->FindGlyphNoFallback(static_cast<ImWchar>(c)) != nullptr) continue;
                lacking.push_back(record.label);
                break;
            }
        }
        return lacking;
    }

    // Whether the frame's last layer is covered whole in the window's fill.
    static bool blank() {
        const ImDrawData* data = ImGui::GetDrawData();
        if (data == nullptr || data->CmdListsCount == 0) return true;
        const ImDrawList* top = data->CmdLists[data->CmdListsCount - 1];
        const ImU32 fill = ui::to_packed(ui::effective_palette().window_fill);
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        bool from_origin = false, to_corner = false;
        for (const ImDrawVert& v : top->VtxBuffer) {
            if (v.col != fill) continue;
            from_origin |= v.pos.x == 0 && v.pos.y == 0;
            to_corner |= v.pos.x == display.x && v.pos.y == display.y;
        }
        return from_origin && to_corner;
    }
};

TEST_F(LanguageSwitchTest, JapaneseChosenByKeyboardShowsOneBlankFrameThenJapaneseWithTheKeyboardOnLanguage) {
    const i18n::Language& japanese = *i18n::language_by_code("ja");
    if (ui::load_cjk_font(japanese) == nullptr) {
        if (testing::running_under_wine()) GTEST_SKIP() << "wine has no CJK system face";
        MAROVELA_FONT_PACKAGE_MISSING("fonts-noto-cjk");
    }
    settle();
    app->dialog = ui::dialogs::Settings{};
    for (int i = 0; i < 30; ++i) loop_frame();
    ASSERT_TRUE(reach("Language"));
    press(kSpace);
    std::string choice;
    for (const ui::AccessRecord& record : ui::access_records())
        if (record.role == ui::AccessRole::Selectable && record.label.find("Japanese") != std::string::npos)
            choice = record.label;
    ASSERT_FALSE(choice.empty());
    ASSERT_TRUE(reach(choice));

    // Enter goes down and up, each in a frame of the loop.
    int blank_frames = 0;
    std::vector<std::string> lacking;
    const auto run = [&] {
        loop_frame();
        blank_frames += blank() ? 1 : 0;
        for (const std::string& text : lacking_texts()) lacking.push_back(text);
    };
    ImGui::GetIO().KeysDown[kEnter] = true;
    run();
    ImGui::GetIO().KeysDown[kEnter] = false;
    for (int i = 0; i < 10; ++i) run();
    EXPECT_EQ(app->settings.language, "ja");
    EXPECT_EQ(i18n::current_language().code, "ja");
    EXPECT_EQ(blank_frames, 1);
    EXPECT_TRUE(lacking.empty()) << lacking.size() << " texts drawn with missing letters, the first: " << lacking.front();
    EXPECT_NE(find(i18n::t("Check for updates")), nullptr);
    EXPECT_EQ(focused(), i18n::t("Language"));
    EXPECT_TRUE(app->dialog.has_value());

    // Back to English: nothing to install and no blank frame.
    app->settings.language = "en";
    blank_frames = 0;
    for (int i = 0; i < 5; ++i) run();
    EXPECT_EQ(i18n::current_language().code, "en");
    EXPECT_EQ(blank_frames, 0);
    EXPECT_NE(find("Check for updates"), nullptr);
}

}  // namespace
}  // namespace marovela::testing
