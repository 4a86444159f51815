// The start at log-in against the real system list: the per-user Run value on
// Windows (under wine, its real registry), an XDG autostart file on Linux.
#include "native/startup/autostart.hpp"

#include "platform/environment.hpp"
#include "platform/folders.hpp"
#include "platform/path_text.hpp"
#include "platform/registry.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

// Keeps and restores what a test changes: the environment variables it sets and,
// on Windows, the Run value of a launcher the test machine may have.
class Autostart : public ::testing::Test {
protected:
    // The old values are read before anything is changed, and XDG_CONFIG_HOME then points at the
    // scratch folder, so on Linux the autostart file lands there and not in the user's own
    // configuration.
    void SetUp() override {
        m_appimage = platform::environment_variable("APPIMAGE");
        m_config = platform::environment_variable("XDG_CONFIG_HOME");
        platform::set_environment_variable("XDG_CONFIG_HOME", platform::path_display(m_scratch.path()));
        m_saved = platform::system_registry().read(kRunKey, kValueName);
    }
    void TearDown() override {
        platform::set_environment_variable("APPIMAGE", m_appimage);
        platform::set_environment_variable("XDG_CONFIG_HOME", m_config);
        // No saved value means there was none before the test, so whatever the test left is
        // removed instead of written back. The results are dropped: a failed restore doesn't fail
        // the test.
        if (m_saved)
            (void)platform::system_registry().write(kRunKey, kValueName, *m_saved);
        else
            (void)platform::system_registry().remove(kRunKey, kValueName);
    }
    std::string program_text() const { return platform::path_display(*platform::program_path()); }

    static inline const platform::RegistryKey kRunKey{.root = platform::RegistryRoot::CurrentUser,
                                                      .path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run"};
    static constexpr std::string_view kValueName = "Marovela Launcher";
    testing::ScratchFolder m_scratch;
    std::optional<std::string> m_appimage;
    std::optional<std::string> m_config;
    std::optional<platform::RegistryValue> m_saved;
};

TEST_F(Autostart, OnTwiceOffTwice) {
    // On Linux a set APPIMAGE would take the program's place in the entry, and the command
    // expected below is built from the program's own path.
    platform::set_environment_variable("APPIMAGE", std::nullopt);
    // SetUp saves an existing Run value but leaves it in place, so the test has to switch it off
    // itself to start from a known state.
    ASSERT_TRUE(set_autostart(false).has_value());
    EXPECT_FALSE(autostart_enabled());
    ASSERT_TRUE(set_autostart(true).has_value());
    // Switching on again has to succeed and leave the same single entry; the exact comparisons
    // below would fail if a second one were appended.
    ASSERT_TRUE(set_autostart(true).has_value());
    EXPECT_TRUE(autostart_enabled());
    const std::string command = "\"" + program_text() + "\" --hidden";
#ifdef _WIN32
    auto value = platform::system_registry().read(kRunKey, kValueName);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->type, platform::RegistryType::String);
    EXPECT_EQ(platform::registry_text(*value), command);
    // UTF-16 with its terminating zero counted in the stored size.
    EXPECT_EQ(value->data.size(), (command.size() + 1) * 2);
    // For an ASCII path, a command of 40 characters gives a size of 82 bytes: bytes 80 and 81 are
    // the two halves of the terminating zero.
    EXPECT_EQ(value->data[value->data.size() - 1], 0);
    EXPECT_EQ(value->data[value->data.size() - 2], 0);
#else
    // The whole file is compared, so a line added to the entry or put in another order has to be
    // changed here too.
    EXPECT_EQ(testing::read_test_file(m_scratch / "autostart" / "marovela-launcher.desktop"),
              "[Desktop Entry]\nType=Application\nName=Marovela Launcher\nExec=\"" + program_text() +
                  "\" --hidden\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
#endif
    ASSERT_TRUE(set_autostart(false).has_value());
    EXPECT_FALSE(autostart_enabled());
    ASSERT_TRUE(set_autostart(false).has_value());
}

TEST_F(Autostart, AnotherCopysEntryReadsAsOn) {
#ifdef _WIN32
    // The path differs from this program's on purpose: what counts is that a text value is there,
    // not which copy of the launcher it starts.
    ASSERT_TRUE(platform::system_registry()
                    .write(kRunKey, kValueName, platform::RegistryValue::string("\"D:\\Other\\launcher.exe\" --hidden"))
                    .has_value());
    EXPECT_TRUE(autostart_enabled());
    // A value that isn't text is not an entry.
    ASSERT_TRUE(platform::system_registry().write(kRunKey, kValueName, platform::RegistryValue::dword(1)).has_value());
    EXPECT_FALSE(autostart_enabled());
#else
    // The file has neither a Type line nor quotes around its command, and still reads as on: it
    // isn't compared with what set_autostart would write.
    testing::write_test_file(m_scratch / "autostart" / "marovela-launcher.desktop",
                             "[Desktop Entry]\nExec=/opt/other/launcher --hidden\n");
    EXPECT_TRUE(autostart_enabled());
#endif
}

TEST_F(Autostart, AppImageReplacesTheProgramOnlyOnLinux) {
    // The path holds a space, quotes, a dollar sign and a percent sign, which all have a meaning
    // of their own in the Exec line of a desktop file.
    platform::set_environment_variable("APPIMAGE", "/home/ann/Apps/Marovela \"L\" $HOME 100%.AppImage");
    ASSERT_TRUE(set_autostart(true).has_value());
#ifdef _WIN32
    auto value = platform::system_registry().read(kRunKey, kValueName);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(platform::registry_text(*value), "\"" + program_text() + "\" --hidden");
#else
    std::string file = testing::read_test_file(m_scratch / "autostart" / "marovela-launcher.desktop");
    // Without the C++ escapes, the file holds two backslashes before each inner quote and before
    // the dollar sign. Reading the desktop file's string turns each pair into one backslash, and
    // that one then escapes the character inside the quoted argument. The percent sign is doubled
    // because a single one starts a field code. The leading newline in the search makes sure Exec
    // starts its line.
    EXPECT_NE(file.find("\nExec=\"/home/ann/Apps/Marovela \\\\\"L\\\\\" \\\\$HOME 100%%.AppImage\" --hidden\n"),
              std::string::npos)
        << file;
#endif
}

#ifndef _WIN32
TEST_F(Autostart, AFolderInTheWayIsReported) {
    // A file where the autostart folder should be.
    testing::write_test_file(m_scratch / "autostart", "");
    auto changed = set_autostart(true);
    ASSERT_FALSE(changed.has_value());
    // Only the start of the message is fixed here; what follows the bracket is left open and
    // printed if the check fails.
    EXPECT_TRUE(changed.error().starts_with("couldn't change the startup list (")) << changed.error();
}
#endif

}  // namespace
}  // namespace marovela
