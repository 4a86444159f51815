// Advice for copies that someone else manages, with stand-ins for pacman and the
// AUR helpers on a search path of the test's own.
#include "native/install/external_advice.hpp"

#include "platform/environment.hpp"
#include "platform/path_text.hpp"
#include "support/build_paths.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

CatalogueEntry app() {
    CatalogueEntry entry{};
    entry.id = "marovela-piano";
    entry.name = "Marovela Piano";
    return entry;
}

// Leaving out the package makes the Arch advice fall back to the catalogue id, so both the
// sentence and the pacman query then name marovela-piano.
DetectedInstall copy(InstallOrigin origin, std::optional<std::string> package = std::nullopt) {
    return {"/usr/bin/marovela-piano", std::move(package), std::nullopt, origin};
}

// PATH holds only the test's tool folder while it lives; the stand-ins are copies of
// the test helper that print MAROVELA_STAND_IN_OUTPUT and record their call.
struct ToolPath : ::testing::Test {
    testing::ScratchFolder scratch;
    // Read while the fixture is constructed, before SetUp replaces PATH. An empty optional means
    // PATH wasn't set, and TearDown hands that state back as it was.
    std::optional<std::string> saved_path = platform::environment_variable("PATH");
    std::filesystem::path tools = scratch / "bin";

    void SetUp() override {
        std::filesystem::create_directories(tools);
        // A real pacman, paru or yay on the machine would change the expected sentences, so the
        // old PATH is replaced and not extended.
        platform::set_environment_variable("PATH", platform::path_display(tools));
        platform::set_environment_variable("MAROVELA_STAND_IN_RECORD", platform::path_display(scratch / "record.txt"));
    }
    void TearDown() override {
        platform::set_environment_variable("PATH", saved_path);
        for (const char* name : {"MAROVELA_STAND_IN_RECORD", "MAROVELA_STAND_IN_OUTPUT", "MAROVELA_STAND_IN_EXIT"})
            platform::set_environment_variable(name, std::nullopt);
    }
    // copy_file throws when the target exists, so a tool can be added once until the folder is
    // emptied.
    void add_tool(std::string_view name) {
        std::filesystem::copy_file(*platform::path_from_utf8(testing::process_helper_program()), tools / name);
    }
    // Carriage returns are dropped so that expectations written with \n hold on Windows too.
    std::string record() {
        std::string text = testing::read_test_file(scratch / "record.txt");
        std::erase(text, '\r');
        return text;
    }
};

TEST_F(ToolPath, ManagedElsewhereOnlyForSystemBinariesAndArchPackages) {
    add_tool("pacman");
    // With pacman on PATH and a package name given, a missing sentence can come from the origin
    // alone.
    for (const InstallOrigin origin : {InstallOrigin::Launcher, InstallOrigin::ApplicationsFolder,
                                       InstallOrigin::WindowsInstaller, InstallOrigin::DebianPackage,
                                       InstallOrigin::RpmPackage, InstallOrigin::Flatpak, InstallOrigin::AppImage,
                                       InstallOrigin::Vst3Folder})
        EXPECT_EQ(system_package_update_advice(app(), copy(origin, "pkg")), std::nullopt) << static_cast<int>(origin);
    EXPECT_EQ(system_package_update_advice(app(), copy(InstallOrigin::SystemBinary, "anything")),
              "Marovela Piano was installed outside the launcher. Update or remove it the way it was installed.");
    // This package name gets no advice although the origin is ArchPackage, and the empty record
    // below shows that the decision falls before pacman is started.
    EXPECT_EQ(system_package_update_advice(app(), copy(InstallOrigin::ArchPackage, "com.wendamarovela.marovela-piano")),
              std::nullopt);
    EXPECT_EQ(record(), "");  // pacman was never asked
}

TEST_F(ToolPath, BuildsTheArchSentenceFromWhatTheToolsSay) {
    struct Case {
        const char* what;
        std::vector<std::string_view> tools;
        const char* pacman_output;
        const char* pacman_exit;
        std::optional<std::string> package;
        std::string expected;
    };
    // In the second case the blank Repository line is skipped and "extra" is taken, which adds the
    // repository and "sudo pacman -Syu" to the sentence; paru is named although yay is there too.
    // In the last case the output also says "extra", but exit code 1 makes it count for nothing.
    const Case cases[] = {
        {"no tools at all", {}, "", "0", std::nullopt,
         "Marovela Piano was installed from the AUR (marovela-piano). Update it with your AUR helper (for example: "
         "yay -S marovela-piano)"},
        {"a blank repository line is passed over; paru before yay", {"pacman", "paru", "yay"},
         "Name            : piano-bin\nRepository      :   \r\nRepository      : extra\r\n", "0", "piano-bin",
         "Marovela Piano was installed from the extra repository or the AUR (piano-bin). Update it with paru -S "
         "piano-bin or sudo pacman -Syu"},
        {"yay alone; pacman knows no repository", {"pacman", "yay"}, "Name : piano-bin\n", "0", "piano-bin",
         "Marovela Piano was installed from the AUR (piano-bin). Update it with yay -S piano-bin"},
        {"a failing pacman gives no repository", {"pacman", "paru"}, "Repository : extra\n", "1", std::nullopt,
         "Marovela Piano was installed from the AUR (marovela-piano). Update it with paru -S marovela-piano"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        // Tools of the case before must go: a leftover paru would win over yay in the third case,
        // and copying pacman again would throw.
        std::filesystem::remove_all(tools);
        std::filesystem::create_directories(tools);
        std::filesystem::remove(scratch / "record.txt");
        for (const auto tool : item.tools)
            add_tool(tool);
        platform::set_environment_variable("MAROVELA_STAND_IN_OUTPUT", std::string(item.pacman_output));
        platform::set_environment_variable("MAROVELA_STAND_IN_EXIT", std::string(item.pacman_exit));
        EXPECT_EQ(system_package_update_advice(app(), copy(InstallOrigin::ArchPackage, item.package)), item.expected);
        // Without tools nothing was started, so there is no call to check.
        if (!item.tools.empty()) {
            const std::string package = item.package.value_or("marovela-piano");
            // The "--" ends the options, so a package name that starts with a dash can't be taken
            // for one. LC_ALL=C keeps the field name "Repository" untranslated for the parser.
            EXPECT_TRUE(record().starts_with("-Si\n--\n" + package + "\ncwd=")) << record();
            EXPECT_TRUE(record().ends_with("\nLC_ALL=C\n")) << record();
        }
    }
}

TEST_F(ToolPath, FindsOnlyRegularFilesInAbsoluteFolders) {
    const auto first = scratch / "first";
    const auto second = scratch / "second";
    std::filesystem::create_directories(first / "tool");  // a folder of that name doesn't count
    testing::write_test_file(second / "tool", "x");
    // Bait in the working folder: a lookup that followed "." or the empty entry of the list below
    // would find this file first.
    testing::write_test_file(std::filesystem::current_path() / "tool", "x");
#ifdef _WIN32
    const char separator = ';';
#else
    const char separator = ':';
#endif
    // The entries are ".", an empty one, first and second. The first two aren't absolute and first
    // holds a folder called tool, which leaves second/tool.
    const std::string list = std::string(".") + separator + separator + platform::path_display(first) + separator +
                             platform::path_display(second);
    platform::set_environment_variable("PATH", list);
    const auto found = find_on_path("tool");
    std::filesystem::remove(std::filesystem::current_path() / "tool");
    EXPECT_EQ(found, second / "tool");
    // The name has to match as given; a file called tool doesn't answer for tool.exe.
    EXPECT_EQ(find_on_path("tool.exe"), std::nullopt);
    platform::set_environment_variable("PATH", std::nullopt);
    EXPECT_EQ(find_on_path("tool"), std::nullopt);
}

// The field name must match as a whole, so "Repositories" is no match, and a line without a colon
// or without a value yields nothing. Blanks and a carriage return around the value are cut off.
TEST(PacmanRepository, TakesTheFirstRepositoryLineWithAValue) {
    EXPECT_EQ(pacman_repository("Repository : core\nRepository : extra\n"), "core");
    EXPECT_EQ(pacman_repository("  Repository  :  multilib  \r\n"), "multilib");
    EXPECT_EQ(pacman_repository("Repositories : extra\nRepository\n"), std::nullopt);
    EXPECT_EQ(pacman_repository("Name : x\nRepository :\n"), std::nullopt);
}

}  // namespace
}  // namespace marovela
