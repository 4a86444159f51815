// Where the font files are looked for on this system.
#include "platform/fonts.hpp"

#include "platform/environment.hpp"
#include "support/font_packages.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace marovela::platform {
namespace {

#ifdef _WIN32
// Puts the font folder variables back as they were, so that later tests see the
// real Windows folders.
class SavedFolderVariables {
public:
    // Value i belongs to name i. A variable that isn't set is kept as an empty optional, which
    // differs from one set to an empty text.
    SavedFolderVariables() {
        for (std::size_t i = 0; i < 3; ++i) m_values[i] = environment_variable(kNames[i]);
    }
    // Passing an empty optional unsets the variable again. As a destructor this also runs when a
    // failed ASSERT leaves the test early.
    ~SavedFolderVariables() {
        for (std::size_t i = 0; i < 3; ++i) set_environment_variable(kNames[i], m_values[i]);
    }
    // A copy would restore the variables a second time, possibly over values set in between.
    SavedFolderVariables(const SavedFolderVariables&) = delete;
    SavedFolderVariables& operator=(const SavedFolderVariables&) = delete;

private:
    // Both loops and the array of values repeat the length 3, so a further name means changing all
    // of them.
    static constexpr std::string_view kNames[3] = {"WINDIR", "LOCALAPPDATA", "SystemRoot"};
    std::optional<std::string> m_values[3];
};

TEST(FontFolders, WindowsFoldersInOrder) {
    const SavedFolderVariables saved;
    set_environment_variable("WINDIR", "D:\\Win");
    set_environment_variable("LOCALAPPDATA", "D:\\Users\\me\\AppData\\Local");
    // WINDIR and SystemRoot point to different drives on purpose: the expected paths then show
    // that text fonts follow the first and CJK collections the second.
    set_environment_variable("SystemRoot", "E:\\Root");
    const auto paths = text_font_paths("segoeui.ttf");
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], std::filesystem::path("D:\\Win\\Fonts\\segoeui.ttf"));
    EXPECT_EQ(paths[1], std::filesystem::path("D:\\Users\\me\\AppData\\Local\\Microsoft\\Windows\\Fonts\\segoeui.ttf"));
    const auto collections = cjk_font_files("msyh.ttc", "Microsoft YaHei");
    ASSERT_EQ(collections.size(), 1u);
    EXPECT_EQ(collections[0].path, std::filesystem::path("E:\\Root\\Fonts\\msyh.ttc"));
    EXPECT_EQ(collections[0].family, "Microsoft YaHei");

    // Without variables the Windows folder has a default but the per-user folder has none, so the
    // list shrinks from two paths to one.
    set_environment_variable("WINDIR", std::nullopt);
    set_environment_variable("LOCALAPPDATA", std::nullopt);
    set_environment_variable("SystemRoot", std::nullopt);
    const auto defaults = text_font_paths("consola.ttf");
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0], std::filesystem::path("C:\\Windows\\Fonts\\consola.ttf"));
    EXPECT_EQ(cjk_font_files("meiryo.ttc", "Meiryo")[0].path, std::filesystem::path("C:\\Windows\\Fonts\\meiryo.ttc"));
}
#else
TEST(FontFolders, StandInsFoundThroughFontconfig) {
    const auto body = text_font_paths("segoeui.ttf");
    // Indexing an empty vector is undefined, so a missing package is caught before the first
    // element is read.
    if (body.empty()) MAROVELA_FONT_PACKAGE_MISSING("fonts-dejavu-core");
    EXPECT_EQ(body[0].filename(), "DejaVuSans.ttf");
    EXPECT_EQ(text_font_paths("consolab.ttf").at(0).filename(), "DejaVuSansMono-Bold.ttf");
    EXPECT_TRUE(text_font_paths("SegUIVar.ttf").empty());
    const auto japanese = cjk_font_files("YuGothR.ttc", "Yu Gothic");
    if (japanese.empty()) MAROVELA_FONT_PACKAGE_MISSING("fonts-noto-cjk");
    // The family is that of the font found, not the one asked for, because the name must fit the
    // file it is used with.
    EXPECT_EQ(japanese[0].family, "Noto Sans CJK JP");
    EXPECT_TRUE(cjk_font_files("meiryo.ttc", "Meiryo").empty());
}
#endif

}  // namespace
}  // namespace marovela::platform
