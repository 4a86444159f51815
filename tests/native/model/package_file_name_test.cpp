// Release file names: suffix order, stem fitting and the split from the right, and
// the platform tags that suit each computer.
#include "native/model/package_file_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marovela {
namespace {

// Gives literal file names and stem lists to parse_package_file_name and compares the record it
// returns, or nullopt for a refused name; the last test asks platform_tags about pairs of Os and
// Arch. A name is read from both ends: the suffix comes off and fixes the kind, a stem and its "-"
// come off the front, and the last two "-" of the rest part the version from the platform. Tests
// in which the order of stems does not matter share this one-element list.
const std::vector<std::string> kExampleApp = {"example-app"};

TEST(PackageFileName, ReadsStemVersionPlatformAndKind) {
    // Without ".msi" and "example-app-" the rest is "1.4.0-beta.2-windows-x64". Its last two "-"
    // bound "windows" and "x64", so the "-" before "beta" stays in the version.
    EXPECT_EQ(parse_package_file_name("example-app-1.4.0-beta.2-windows-x64.msi", kExampleApp),
              (PackageFileName{"example-app", "1.4.0-beta.2", "windows-x64", PackageKind::Msi}));
    // "x86_64" is written with an underscore, so it is still one piece when the rest is split at
    // "-".
    EXPECT_EQ(parse_package_file_name("example-app-2.0.1-linux-x86_64.tar.gz", kExampleApp),
              (PackageFileName{"example-app", "2.0.1", "linux-x86_64", PackageKind::TarGz}));
    // The version piece is kept as written, even when only the lenient reading takes it.
    EXPECT_EQ(parse_package_file_name("example-app-1.2-windows-arm64-portable.zip", kExampleApp),
              (PackageFileName{"example-app", "1.2", "windows-arm64", PackageKind::PortableZip}));
}

TEST(PackageFileName, SuffixesPickTheKindInTheirOrder) {
    struct Case {
        std::string_view suffix;
        std::optional<PackageKind> kind;
    };
    // Rows without a kind expect the whole name to be refused. A bare ".zip" or ".exe" is such a
    // row: these endings count only together with their word, as in "-portable.zip" or
    // "-setup.exe".
    const Case cases[] = {
        {"-setup.exe", PackageKind::Setup},
        {"-vst3.zip", PackageKind::Vst3Zip},
        {"-portable.zip", PackageKind::PortableZip},
        {".tar.gz", PackageKind::TarGz},
        {".msi", PackageKind::Msi},
        {".dmg", PackageKind::Dmg},
        {".AppImage", PackageKind::AppImage},
        {".deb", PackageKind::Deb},
        {".rpm", PackageKind::Rpm},
        {".pkg.tar.zst", PackageKind::ArchPkg},
        {".flatpak", PackageKind::Flatpak},
        {".zip", std::nullopt},
        {".exe", std::nullopt},
        {".MSI", std::nullopt},       // suffixes are compared with their case
        {".appimage", std::nullopt},
        {"-Setup.exe", std::nullopt},
        {".tar.zst", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        // The platform is the same in each row, even for ".dmg" or ".deb": the parser does not
        // check that suffix and platform suit each other.
        const std::string name = "example-app-1.0.0-windows-x64" + std::string(c.suffix);
        const auto parsed = parse_package_file_name(name, kExampleApp);
        if (!c.kind) {
            EXPECT_EQ(parsed, std::nullopt) << name;
            // A refused name has no record, so the checks below, which dereference it, must be
            // skipped.
            continue;
        }
        // This has to be an ASSERT: after a failed EXPECT the next lines would dereference an
        // empty optional.
        ASSERT_TRUE(parsed.has_value()) << name;
        EXPECT_EQ(parsed->kind, *c.kind) << name;
        EXPECT_EQ(parsed->platform, "windows-x64") << name;
        EXPECT_EQ(parsed->version, "1.0.0") << name;
    }
}

TEST(PackageFileName, TheDashOfAWordSuffixGoesWithTheSuffix) {
    // Without its "-", "-setup.exe" would leave the architecture "x64-setup".
    const auto parsed = parse_package_file_name("example-app-1.0.0-windows-x64-setup.exe", kExampleApp);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->platform, "windows-x64");
    EXPECT_EQ(parsed->kind, PackageKind::Setup);
}

TEST(PackageFileName, RefusesNamesThatDoNotFitTheStems) {
    const char* names[] = {
        "example-app-windows-x64.msi",        // fewer than two "-" after the stem
        "example-app-x64.msi",
        "example-app.msi",
        "example-app-.msi",
        "example-app-1.0.0.msi",
        "example-apps-1.0.0-windows-x64.msi",  // the stem must be followed by "-"
        "Example-App-1.0.0-windows-x64.msi",   // stems are compared with their case
        "other-1.0.0-windows-x64.msi",
        "example-app-v1.0.0-windows-x64.msi",  // the version must begin with a digit
        "example-app-latest-windows-x64.msi",
        "example-app-1.0.0.0-windows-x64.msi",
        "example-app--windows-x64.msi",        // an empty version piece
        "example-app-1.0.0-windows-x64",       // no suffix at all
    };
    for (const char* name : names)
        EXPECT_EQ(parse_package_file_name(name, kExampleApp), std::nullopt) << name;
    // With no stems to try, even a well-formed name is refused.
    EXPECT_EQ(parse_package_file_name("example-app-1.0.0-windows-x64.msi", {}), std::nullopt);
}

TEST(PackageFileName, VersionPieceMayHoldDashes) {
    // The rest "1.0.0-rc-1-windows-x64" holds four "-". Splitting from the left would end the
    // version at "1.0.0"; from the right it keeps "-rc-1".
    const auto parsed = parse_package_file_name("example-app-1.0.0-rc-1-windows-x64.msi", kExampleApp);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->version, "1.0.0-rc-1");
    EXPECT_EQ(parsed->platform, "windows-x64");
}

TEST(PackageFileName, TriesTheNextStemOnlyWhenTheVersionDoesNotRead) {
    // "example" fits, but leaves the version piece "app-1.0.0": the next stem is tried.
    const std::vector<std::string> prefix_first = {"example", "example-app"};
    // The record names the stem that led to the reading, here the second in the list.
    EXPECT_EQ(parse_package_file_name("example-app-1.0.0-windows-x64.msi", prefix_first),
              (PackageFileName{"example-app", "1.0.0", "windows-x64", PackageKind::Msi}));

    // Too few "-" after the first fitting stem ends the reading: "app" alone would
    // read this name as version 1.0, but it is never tried.
    const std::vector<std::string> stops = {"app-1.0", "app"};
    // Taking "app-1.0-" off leaves "windows-x64", which has one "-" where two are needed.
    EXPECT_EQ(parse_package_file_name("app-1.0-windows-x64.msi", stops), std::nullopt);
    const std::vector<std::string> only_app = {"app"};
    // The same name reads once "app" stands alone: the rest is then "1.0-windows-x64".
    EXPECT_EQ(parse_package_file_name("app-1.0-windows-x64.msi", only_app),
              (PackageFileName{"app", "1.0", "windows-x64", PackageKind::Msi}));
    const std::vector<std::string> former_ids = {"example-app", "example"};
    // "example-app" leaves "windows-x64" and ends the reading. "example" could not have helped
    // either, as its version piece would be "app".
    EXPECT_EQ(parse_package_file_name("example-app-windows-x64.msi", former_ids), std::nullopt);
}

TEST(PackageFileName, FormerStemsAreTriedInOrder) {
    const std::vector<std::string> stems = {"marovela-piano", "wenda-piano", "wendapiano"};
    const auto parsed = parse_package_file_name("wendapiano-3.1.0-windows-x64.msi", stems);
    ASSERT_TRUE(parsed.has_value());
    // "wenda-piano" does not match "wendapiano": stems are compared with their dashes, so each
    // former spelling needs its own entry.
    EXPECT_EQ(parsed->stem, "wendapiano");
}

TEST(PlatformTags, ListTheSuitingTagsMostPreferredFirst) {
    using Tags = std::vector<std::string_view>;
    struct Case {
        Os os;
        Arch arch;
        Tags tags;
    };
    // Sixteen rows pair each Os named here with each Arch named here. An empty list means that no
    // tag suits that computer. The order within a row matters, because the vectors are compared
    // element by element.
    const Case cases[] = {
        {Os::Windows, Arch::X64, {"windows-x64", "windows-x86"}},
        {Os::Windows, Arch::X86, {"windows-x86"}},
        {Os::Windows, Arch::Arm64, {"windows-arm64", "windows-x64", "windows-x86"}},
        {Os::Windows, Arch::RiscV, {}},
        {Os::MacOs, Arch::X64, {"macos-universal", "macos-x86_64"}},
        {Os::MacOs, Arch::Arm64, {"macos-universal", "macos-aarch64", "macos-arm64", "macos-x86_64"}},
        {Os::MacOs, Arch::X86, {}},
        {Os::MacOs, Arch::RiscV, {}},
        {Os::Linux, Arch::X64, {"linux-x86_64"}},
        {Os::Linux, Arch::Arm64, {"linux-aarch64"}},
        {Os::Linux, Arch::RiscV, {"linux-riscv64"}},
        {Os::Linux, Arch::X86, {}},
        {Os::FreeBsd, Arch::X64, {"freebsd-x86_64"}},
        {Os::FreeBsd, Arch::Arm64, {"freebsd-aarch64"}},
        {Os::FreeBsd, Arch::X86, {}},
        {Os::FreeBsd, Arch::RiscV, {}},
    };
    for (const Case& c : cases) {
        const auto tags = platform_tags(c.os, c.arch);
        EXPECT_EQ(Tags(tags.begin(), tags.end()), c.tags)
            << static_cast<int>(c.os) << "/" << static_cast<int>(c.arch);
    }
}

}  // namespace
}  // namespace marovela
