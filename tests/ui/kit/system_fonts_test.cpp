// Role faces from font folders: candidate order, folder order, the size cap and
// the single-font check, with real faces copied under the Windows file names.
#include "ui/kit/system_fonts.hpp"

#include "ui/kit/font_files.hpp"
#include "support/font_packages.hpp"
#include "support/log_capture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace marovela::ui {
namespace {

using ::testing::ElementsAre;

// Copies real DejaVu faces into two temporary folders under Windows font names, then checks which
// file load_system_font picks for a role. The tests steer the choice through the files they put
// and the finder they pass in, which lists the Windows folder ahead of the per-user one. SetUp has
// to create both folders before put can copy into them. Where messages matter, a LogCapture starts
// just before the load, so it holds that load's messages alone. The last test leaves the fixture
// aside and asks system_face for the machine's own fonts.
class RoleFaces : public ::testing::Test {
protected:
    void SetUp() override {
        const auto sans = testing::real_font("truetype/dejavu/DejaVuSans.ttf");
        const auto bold = testing::real_font("truetype/dejavu/DejaVuSans-Bold.ttf");
        if (!sans || !bold) MAROVELA_FONT_PACKAGE_MISSING("fonts-dejavu-core");
        m_sans = *sans;
        m_bold = *bold;
        std::filesystem::create_directories(m_windows);
        std::filesystem::create_directories(m_local);
    }
    void put(const std::filesystem::path& folder, const std::string& name, const std::filesystem::path& from) {
        std::filesystem::copy_file(from, folder / name);
    }
    // The finder returns both paths without checking that either exists, so missing files are left
    // for the loader to pass over. It captures this and must not outlive the fixture.
    FontPathFinder finder() const {
        return [this](std::string_view name) {
            return std::vector<std::filesystem::path>{m_windows / std::string(name), m_local / std::string(name)};
        };
    }

    // Must stay declared above m_windows and m_local: members are initialised in declaration
    // order, and both paths are built from it.
    testing::TempFolder m_temp;
    std::filesystem::path m_windows = m_temp / "Windows";
    std::filesystem::path m_local = m_temp / "Local";
    std::filesystem::path m_sans;
    std::filesystem::path m_bold;
};

TEST_F(RoleFaces, VariableBodyFaceComesFirst) {
    // The same sans file gives variable = true here and false under the name segoeui.ttf in the
    // next test, so the flag follows the candidate name, not the font's contents.
    put(m_windows, "SegUIVar.ttf", m_sans);
    put(m_windows, "segoeui.ttf", m_bold);
    testing::LogCapture log;
    const auto body = load_system_font(FontRole::Body, finder());
    ASSERT_TRUE(body.has_value());
    EXPECT_TRUE(body->variable);
    EXPECT_EQ(body->path, m_windows / "SegUIVar.ttf");
    // The two files hold different faces, so comparing bytes proves that the reported path is also
    // the one that was read.
    EXPECT_EQ(*body->bytes, testing::read_bytes(m_sans));
    EXPECT_THAT(log.messages(), ElementsAre("Body text uses " + (m_windows / "SegUIVar.ttf").string()));
}

TEST_F(RoleFaces, StaticFacesWithoutTheVariableOne) {
    put(m_windows, "segoeui.ttf", m_sans);
    put(m_windows, "seguisb.ttf", m_bold);
    const auto body = load_system_font(FontRole::Body, finder());
    ASSERT_TRUE(body.has_value());
    EXPECT_FALSE(body->variable);
    EXPECT_EQ(body->path, m_windows / "segoeui.ttf");
    // Medium text has no file of its own in this folder and shares the regular one, while semibold
    // finds seguisb.ttf.
    EXPECT_EQ(load_system_font(FontRole::BodyMedium, finder())->path, m_windows / "segoeui.ttf");
    EXPECT_EQ(load_system_font(FontRole::BodySemibold, finder())->path, m_windows / "seguisb.ttf");
}

TEST_F(RoleFaces, WindowsFolderBeforePerUserFolder) {
    put(m_local, "consola.ttf", m_sans);
    EXPECT_EQ(load_system_font(FontRole::Mono, finder())->path, m_local / "consola.ttf");
    // The second load must notice the file added since the first one, so the loader may not
    // remember its earlier answer for the role.
    put(m_windows, "consola.ttf", m_bold);
    EXPECT_EQ(load_system_font(FontRole::Mono, finder())->path, m_windows / "consola.ttf");
    // Bold monospace falls back to the regular file.
    EXPECT_EQ(load_system_font(FontRole::MonoBold, finder())->path, m_windows / "consola.ttf");
}

TEST_F(RoleFaces, OversizedFilesAndCollectionsAreSkippedQuietly) {
    {
        // The length is given because the data starts with a zero byte, which would end an
        // ordinary string write at once. The inner block closes the stream before the file is
        // resized.
        std::ofstream big(m_windows / "bahnschrift.ttf", std::ios::binary);
        big.write("\0\1\0\0", 4);
    }
    // One byte over the limit is enough for a refusal. Growing the file this way fills the rest
    // with zeros, so no large buffer is needed.
    std::filesystem::resize_file(m_windows / "bahnschrift.ttf", kRoleFontSizeLimit + 1);
    std::vector<std::uint8_t> collection = testing::read_bytes(m_bold);
    // Only the four tag bytes change, to "ttcf", the mark of a font collection. The rest is still
    // the bold face, so the tag alone causes the refusal.
    collection[0] = 't';
    collection[1] = 't';
    collection[2] = 'c';
    collection[3] = 'f';
    testing::write_bytes(m_windows / "seguisb.ttf", collection);
    // A good copy under the same name in the second folder shows that a refused file ends neither
    // the search for that name nor the search for the role.
    put(m_local, "seguisb.ttf", m_bold);
    testing::LogCapture log;
    const auto display = load_system_font(FontRole::Display, finder());
    ASSERT_TRUE(display.has_value());
    EXPECT_EQ(display->path, m_local / "seguisb.ttf");
    EXPECT_FALSE(display->variable);
    // The exact match on one message is what makes the skips quiet: a line about either refused
    // file would fail it.
    EXPECT_THAT(log.messages(), ElementsAre("Display text uses " + (m_local / "seguisb.ttf").string()));
}

TEST_F(RoleFaces, NoFacesAtAll) {
    testing::LogCapture log;
    for (FontRole role : {FontRole::Body, FontRole::BodyMedium, FontRole::BodySemibold, FontRole::Display,
                          FontRole::Mono, FontRole::MonoBold}) {
        EXPECT_FALSE(load_system_font(role, finder()).has_value());
    }
    // One record for each role, in loop order, so index 3 belongs to Display, the fourth role.
    ASSERT_EQ(log.records().size(), 6u);
    EXPECT_EQ(log.records()[3].message, "no system face for Display text; the built-in font is used");
    EXPECT_EQ(log.records()[3].level, platform::LogLevel::Info);
    EXPECT_EQ(log.records()[3].target, "marovela_launcher_ui::system_fonts");
}

TEST_F(RoleFaces, FoldersAndSymbolicLinksAreNoFaces) {
    std::filesystem::create_directories(m_windows / "consola.ttf");
    std::error_code error;
    // The error_code overload keeps a system that forbids symbolic links from throwing. The link
    // is then absent, and the folder named consola.ttf is still tested.
    std::filesystem::create_symlink(m_sans, m_local / "consola.ttf", error);
    EXPECT_FALSE(load_system_font(FontRole::Mono, finder()).has_value());
}

// The system's faces as the program loads them: a file that serves two roles is
// held once (on Linux one face stands in for both the regular and medium text).
TEST(SystemFaces, ARoleServedByTheSameFileSharesItsBytes) {
    std::vector<std::optional<SystemFace>> faces;  // held together, as the fonts hold them
    for (const FontRole role : {FontRole::Body, FontRole::BodyMedium, FontRole::BodySemibold, FontRole::Display,
                                FontRole::Mono, FontRole::MonoBold})
        faces.push_back(system_face(role));
    // Counts the pairs that were really compared, so that a system without a shared file reports a
    // skip and not an empty pass.
    int shared = 0;
    for (std::size_t a = 0; a < faces.size(); ++a) {
        for (std::size_t b = a + 1; b < faces.size(); ++b) {
            if (!faces[a] || !faces[b] || faces[a]->path != faces[b]->path) continue;
            SCOPED_TRACE(display_path(faces[a]->path));
            // Compares the handles and not what they point to: two separate copies with equal
            // contents would fail.
            EXPECT_EQ(faces[a]->bytes, faces[b]->bytes);
            ++shared;
        }
    }
    if (shared == 0) GTEST_SKIP() << "no two roles share a file on this system";
}

}  // namespace
}  // namespace marovela::ui
