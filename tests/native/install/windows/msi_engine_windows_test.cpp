// The Windows Installer engine on Windows: msiexec's full exit codes through a
// stand-in, the verbatim install-folder argument as a Windows program reads it, and
// a real package (built by wixl) installed, found, and removed by the system's msiexec.
#include "native/install/msi_engine.hpp"

#include "native/install/install_path_safety.hpp"
#include "platform/path_text.hpp"
#include "support/build_paths.hpp"
#include "support/saved_environment.hpp"
#include "support/scratch_folder.hpp"
#include "support/stand_in_program.hpp"
#include "support/test_registry.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryView;
using testing::ScratchFolder;
using testing::StandIn;

// Has to equal the product code of the built Trackloom package, because the test with the system's
// msiexec compares it with the registered key name.
constexpr std::string_view kProductCode = "{6E0B7C52-3F1A-4C8E-9D3B-2A5F0C7E1B44}";
// Ends in a backslash, so a product code can be appended directly to form the key.
constexpr std::string_view kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

const CatalogueEntry& trackloom() { return *catalogue_entry_for("trackloom"); }

class MsiEngineOnWindows : public ::testing::Test {
protected:
    testing::SavedEnvironment m_environment{{"MAROVELA_STAND_IN_RECORD", "MAROVELA_STAND_IN_EXIT"}};
    ScratchFolder m_scratch;
    StandIn m_msiexec{m_scratch, "msiexec.exe"};
    InstallerSlot m_slot;
    WindowsInstaller m_installer{m_msiexec.program(), &m_slot};
    JobControl m_control{0};

    std::filesystem::path package() {
        const auto path = m_scratch / "Trackloom 2.0.0.msi";
        if (!std::filesystem::exists(path))
            testing::write_test_file(path, "package");
        return path;
    }
};

TEST_F(MsiEngineOnWindows, EveryExitCodeOfMsiexecHasItsOutcome) {
    const std::string admin = "Windows didn't allow the install (administrator permission is needed)";
    // 1641 and 3010 are successes that involve a restart. These codes and the negative one don't
    // fit into eight bits: cut to one byte, 3010 would arrive as 194 and be reported as a failure.
    const struct {
        int code;
        std::optional<JobOutcome> error;
    } cases[] = {
        {0, std::nullopt},
        {1641, std::nullopt},
        {3010, std::nullopt},
        {1303, JobOutcome::failure(admin)},
        {1925, JobOutcome::failure(admin)},
        {1602, JobOutcome::cancelled()},
        {1618, JobOutcome::failure("another installation is in progress. Wait for it to finish, then try again.")},
        {1605, JobOutcome::failure("the Windows Installer stopped with error 1605")},
        {-1073741819, JobOutcome::failure("the Windows Installer stopped with error -1073741819")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        m_msiexec.exit_with(c.code);
        const auto result = install_msi(package(), std::nullopt, m_control, {}, m_installer);
        EXPECT_EQ(result.has_value(), !c.error);
        // Reads the error only if there is one. If success and failure are mixed up, the line
        // above reports it and the loop goes on.
        if (c.error && !result) {
            EXPECT_EQ(result.error(), *c.error);
        }
        EXPECT_TRUE(m_msiexec.ran());
        (void)m_msiexec.arguments();
        // The slot has to be free again after failures too, otherwise the next install would find
        // it taken.
        EXPECT_FALSE(m_slot.is_busy());
    }
}

TEST_F(MsiEngineOnWindows, AnOrphanedProductCountsAsRemovedWhenMsiexecNoLongerKnowsIt) {
    platform::MemoryRegistry registry;
    const RegistryKey key{RegistryRoot::LocalMachine, std::string(kUninstallKey) + std::string(kProductCode),
                          RegistryView::Bits64};
    // These three values make the key look like a product that the Windows Installer registered
    // for this app. Its key name is the product code that is passed after /x.
    ASSERT_TRUE(registry.write(key, "Publisher", platform::RegistryValue::string("QIV Instruments")));
    ASSERT_TRUE(registry.write(key, "DisplayName", platform::RegistryValue::string("Trackloom")));
    ASSERT_TRUE(registry.write(key, "WindowsInstaller", platform::RegistryValue::dword(1)));
    // The same code that fails an install in the table above means success here: the product
    // msiexec should remove is already unknown to it.
    m_msiexec.exit_with(1605);
    EXPECT_TRUE(uninstall_windows_product(trackloom(), {registry, {}, {}}, m_control, {}, m_installer));
    EXPECT_EQ(m_msiexec.arguments(),
              (std::vector<std::string>{"/x", std::string(kProductCode), "/passive", "/norestart"}));
}

TEST_F(MsiEngineOnWindows, TheInstallFolderReachesMsiexecAsOnePropertyWithItsSpaces) {
    const auto folder = m_scratch / "My Apps" / "Trackloom";
    ASSERT_TRUE(install_msi(package(), folder, m_control, {}, m_installer));
    const auto arguments = m_msiexec.arguments();
    // Checks the count before indexing. A folder split at its space would give six arguments
    // instead of five.
    ASSERT_EQ(arguments.size(), 5u);
    EXPECT_EQ(arguments[0], "/i");
    EXPECT_EQ(arguments[4], "INSTALLFOLDER=" + platform::path_display(folder));
}

// The system's msiexec with a package that wixl built from tests/fixtures/msi.
class RealWindowsInstaller : public ::testing::Test {
protected:
    // Whatever happened before or happens now, the wine prefix gets rid of the product.
    RealWindowsInstaller() { remove_leftovers(); }
    // Runs while the members still exist, so the cleanup can use `m_sources` and `m_control`, and
    // it also runs after a failed assertion.
    ~RealWindowsInstaller() override { remove_leftovers(); }
    // Results are ignored, because there may be nothing to remove. The app's own key is deleted
    // separately, so an InstallDir from an earlier run can't satisfy the check in the next.
    void remove_leftovers() {
        if (!find_uninstall_entry(trackloom(), m_sources).empty())
            (void)uninstall_windows_product(trackloom(), m_sources, m_control, {});
        testing::delete_system_registry_tree({RegistryRoot::LocalMachine, "SOFTWARE\\Trackloom", RegistryView::Bits64});
    }

    ScratchFolder m_scratch;
    JobControl m_control{0};
    DiscoverySources m_sources{platform::system_registry(), {}, {}};
};

TEST_F(RealWindowsInstaller, APackageIsInstalledIntoAFolderWithSpacesFoundAndRemoved) {
    const auto package = std::filesystem::path(testing::built_msi_folder()) / "trackloom.msi";
    const auto folder = m_scratch / "My Apps" / "Trackloom";
    // If the cleanup didn't work, the test stops here and doesn't take an old registration for the
    // new one.
    ASSERT_TRUE(find_uninstall_entry(trackloom(), m_sources).empty());

    const auto installed = install_msi(package, folder, m_control, {});
    ASSERT_TRUE(installed) << installed.error().message;
    const auto program = folder / "trackloom.exe";
    EXPECT_TRUE(std::filesystem::is_regular_file(program));

    const auto entries = find_uninstall_entry(trackloom(), m_sources);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key_name, kProductCode);
    EXPECT_EQ(entries[0].version, parse_version_lenient("1.0.0"));
    EXPECT_EQ(entries[0].uninstall_command, std::nullopt);
    ASSERT_TRUE(entries[0].location);
    // The entry's location is the program file, while InstallDir below holds the folder. Both are
    // compared as paths, since the system may spell them differently.
    EXPECT_TRUE(same_path(*entries[0].location, program)) << platform::path_display(*entries[0].location);
    const auto install_dir = platform::system_registry().read(
        {RegistryRoot::LocalMachine, "SOFTWARE\\Trackloom", RegistryView::Bits64}, "InstallDir");
    ASSERT_TRUE(install_dir);
    EXPECT_TRUE(same_path(*platform::path_from_utf8(*platform::registry_text(*install_dir)), folder));
    const auto found = find_system_install(trackloom(), m_sources);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->origin, InstallOrigin::WindowsInstaller);

    const auto removed = uninstall_windows_product(trackloom(), m_sources, m_control, {});
    ASSERT_TRUE(removed) << removed.error().message;
    // Wine's msiexec unregisters the product but leaves its files: only the
    // registration is checked here.
    EXPECT_TRUE(find_uninstall_entry(trackloom(), m_sources).empty());
    // With the registration gone, a second removal is refused because the lookup finds no product
    // to hand to msiexec.
    EXPECT_EQ(uninstall_windows_product(trackloom(), m_sources, m_control, {}).error().message,
              "Trackloom isn't registered with the Windows Installer");
}

}  // namespace
}  // namespace marovela
