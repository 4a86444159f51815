// The start fonts baked on a helper thread while the program goes on with its
// start-up (the backend and the UI state, the translated texts), as it does
// while its window opens. Also run under ThreadSanitizer.
#include "ui/app/ui_app.hpp"

#include "support/fake_backend.hpp"
#include "ui/i18n/lookup.hpp"
#include "ui/kit/cjk_font.hpp"
#include "ui/kit/fonts.hpp"

#include <imgui.h>

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace marovela::ui {
namespace {

TEST(StartFontsOnAHelperThread, AreTheChoiceOfTheSettingsAndReadyForTheFirstFrame) {
    for (const char* code : {"de", "ja"}) {
        SCOPED_TRACE(code);
        ImGuiContext* context = ImGui::CreateContext();
        ImGui::SetCurrentContext(context);
        ImGui::GetIO().IniFilename = nullptr;
        Settings settings;
        settings.language = code;
        std::future<const i18n::Language*> fonts = bake_start_fonts(settings, context);
        // What the program does meanwhile: no toolkit call until the fonts are in.
        auto state = std::make_shared<testing::FakeBackendState>();
        UiApp app = make_ui_app(settings, std::make_unique<testing::FakeBackend>(state));
        (void)i18n::t("Settings");
        EXPECT_EQ(app.apps.size(), 1u);
        app.cjk_language = fonts.get();

        const i18n::Language& language = *i18n::language_by_code(code);
        const bool has_face = language.cjk_script != i18n::CjkScript::None && load_cjk_font(language) != nullptr;
        EXPECT_EQ(app.cjk_language, has_face ? &language : nullptr);
        ASSERT_TRUE(ImGui::GetIO().Fonts->IsBuilt());
        ASSERT_NE(ImGui::GetIO().FontDefault, nullptr);
        EXPECT_EQ(ImGui::GetIO().FontDefault->FontSize, 14);
        // The first frame draws with them.
        ImGui::GetIO().DisplaySize = ImVec2(200, 100);
        ImGui::NewFrame();
        ImGui::TextUnformatted("Marovela");
        ImGui::Render();
        EXPECT_GT(ImGui::GetDrawData()->TotalVtxCount, 0);
        ImGui::DestroyContext(context);
    }
}

}  // namespace
}  // namespace marovela::ui
