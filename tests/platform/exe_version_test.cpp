// Product versions of real program files that windres built: through the Windows
// version API on Windows and the file reader on Linux, plus the reader itself on
// damaged copies of the same bytes.
#include "platform/exe_version.hpp"
#include "platform/pe_version_resource.hpp"

#include "platform/path_text.hpp"
#include "support/build_paths.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela::platform {
namespace {

std::filesystem::path built(std::string_view name) {
    return *path_from_utf8(std::string(testing::built_fixtures_folder()) + "/" + std::string(name));
}

TEST(ExeProductVersion, ReadsTheTableTheVersionApiChooses) {
    struct Case {
        const char* file;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"translated.exe", "3.4.5-beta.1"},  // the translation's language wins over 040904B0
        {"fallback.exe", "v2.0.1"},          // no translation: the English tables in order
        {"plain.exe", std::nullopt},         // no version resource at all
        {"missing.exe", std::nullopt},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(exe_product_version_text(built(item.file)), item.expected) << item.file;
        EXPECT_EQ(pe_product_version(testing::read_test_file(built(item.file))), item.expected) << item.file;
    }
}

// The offset of the version resource's root node in the file.
std::size_t version_root(const std::string& file) {
    const std::string key("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0", 30);
    const std::size_t at = file.find(key);
    EXPECT_NE(at, std::string::npos);
    return at - 6;
}

void put_u16(std::string& file, std::size_t at, std::uint16_t value) {
    file[at] = static_cast<char>(value & 0xff);
    file[at + 1] = static_cast<char>(value >> 8);
}

TEST(PeProductVersion, RefusesTruncatedFilesAndSizesThatLie) {
    const std::string file = testing::read_test_file(built("translated.exe"));
    ASSERT_EQ(pe_product_version(file), "3.4.5-beta.1");
    const std::size_t root = version_root(file);

    // Every cut inside the headers or the resource gives none, never a read past the end.
    for (std::size_t length = 0; length < file.size(); length += length < 1024 ? 7 : 61) {
        const auto version = pe_product_version(std::string_view(file).substr(0, length));
        if (length <= root + 6) {
            EXPECT_EQ(version, std::nullopt) << length;
        } else if (version) {
            EXPECT_EQ(version, "3.4.5-beta.1") << length;
        }
    }

    struct Lie {
        const char* what;
        std::size_t at;
        std::uint16_t value;
    };
    const Lie lies[] = {
        {"root longer than the resource", root, 0xfff0},
        {"root shorter than its header", root, 4},
        {"value longer than the root", root + 2, 0xffff},
        {"first child longer than the root", root + 92, 0x7fff},
        {"PE header pointer past the end", 0x3c, 0xfff0},
    };
    for (const auto& lie : lies) {
        std::string damaged = file;
        put_u16(damaged, lie.at, lie.value);
        const auto version = pe_product_version(damaged);
        EXPECT_NE(version, "9.9.9") << lie.what;
        if (version) {
            EXPECT_EQ(version, "3.4.5-beta.1") << lie.what;
        }
    }
    EXPECT_EQ(pe_product_version("MZ"), std::nullopt);
    EXPECT_EQ(pe_product_version(std::string(4096, '\0')), std::nullopt);
}

}  // namespace
}  // namespace marovela::platform
