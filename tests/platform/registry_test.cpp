// The registry interface: the in-memory registry and the system's own (the real
// registry under Windows), through the same calls.
#include "platform/registry.hpp"

#include "support/test_registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

using namespace std::string_view_literals;

namespace marovela::platform {
namespace {

// Takes any Registry, so both backends must pass the same sequence of writes, reads, listing and
// removal. A failed ASSERT returns from this function alone and the calling test goes on, which
// lets the system test still reach its last cleanup. The two removals at the end delete values;
// the keys themselves stay.
void exercise(Registry& registry) {
    const RegistryKey key{RegistryRoot::CurrentUser, "Software\\MarovelaLauncherTests\\Keys\\First"};
    const RegistryKey sibling{RegistryRoot::CurrentUser, "Software\\MarovelaLauncherTests\\Keys\\Second"};
    const RegistryKey parent{RegistryRoot::CurrentUser, "Software\\MarovelaLauncherTests\\Keys"};
    // The last character lies outside the Basic Multilingual Plane, so UTF-16 storage needs a
    // surrogate pair for it and the read must join the pair again.
    ASSERT_TRUE(registry.write(key, "Name", RegistryValue::string("Grüße \xf0\x9f\x8e\xb9")).has_value());
    // Four different bytes make a swapped byte order visible: it would read back as 0x04030201.
    ASSERT_TRUE(registry.write(key, "Count", RegistryValue::dword(0x01020304)).has_value());
    ASSERT_TRUE(registry.write(sibling, "Other", RegistryValue::dword(1)).has_value());

    auto name = registry.read(key, "name");  // value names ignore case
    ASSERT_TRUE(name.has_value());
    EXPECT_EQ(name->type, RegistryType::String);
    EXPECT_EQ(registry_text(*name), "Grüße \xf0\x9f\x8e\xb9");
    auto count = registry.read(key, "Count");
    ASSERT_TRUE(count.has_value());
    EXPECT_EQ(registry_dword(*count), 0x01020304u);
    // The text reader answers nothing for a number instead of formatting it.
    EXPECT_EQ(registry_text(*count), std::nullopt);

    auto children = registry.subkeys(parent);
    // Sorted first, so the comparison doesn't depend on the order in which a registry lists its
    // keys.
    std::ranges::sort(children);
    EXPECT_EQ(children, (std::vector<std::string>{"First", "Second"}));
    EXPECT_TRUE(registry.subkeys({RegistryRoot::CurrentUser, "Software\\MarovelaLauncherTests\\Missing"}).empty());

    ASSERT_TRUE(registry.remove(key, "Name").has_value());
    EXPECT_FALSE(registry.read(key, "Name").has_value());
    // Removing is idempotent: a value that is already gone, or whose key doesn't exist, counts as
    // success. Reading the same places gives no value.
    EXPECT_TRUE(registry.remove(key, "Name").has_value());
    EXPECT_TRUE(registry.remove({RegistryRoot::CurrentUser, "Software\\MarovelaLauncherTests\\Missing"}, "x").has_value());
    EXPECT_FALSE(registry.read({RegistryRoot::CurrentUser, "Software\\MarovelaLauncherTests\\Missing"}, "x").has_value());
    (void)registry.remove(key, "Count");
    (void)registry.remove(sibling, "Other");
}

TEST(Registry, MemoryRegistryBehavesLikeTheRealOne) {
    MemoryRegistry registry;
    exercise(registry);
}

TEST(Registry, SystemRegistryReadsWhatItWrote) {
    // Keys left by an earlier run that stopped half-way go first, then this run's.
    const RegistryKey root{RegistryRoot::CurrentUser, "Software\\MarovelaLauncherTests"};
    // The exact listing of subkeys in exercise needs an empty start, since a leftover key would
    // appear beside First and Second.
    testing::delete_system_registry_tree(root);
    exercise(system_registry());
    testing::delete_system_registry_tree(root);
}

TEST(Registry, DecodesDoubleWordsAndRefusesOtherShapes) {
    // In big-endian order the last byte is the lowest, so this is 9; read as little-endian it
    // would be 0x09000000.
    EXPECT_EQ(registry_dword({RegistryType::DwordBigEndian, {0, 0, 0, 9}}), 9u);
    // A double word needs exactly its type and four bytes: three bytes are refused here, and four
    // bytes marked as binary below.
    EXPECT_EQ(registry_dword({RegistryType::Dword, {9, 0, 0}}), std::nullopt);
    EXPECT_EQ(registry_dword({RegistryType::Binary, {9, 0, 0, 0}}), std::nullopt);
    // Each pair of bytes is one UTF-16 unit, low byte first. The closing zero unit is dropped, and
    // the percent signs come back as they are, with no variable expanded.
    EXPECT_EQ(registry_text({RegistryType::ExpandString, {'%', 0, 'A', 0, '%', 0, 0, 0}}), "%A%");
    EXPECT_EQ(registry_text({RegistryType::String, {0x00, 0xd8, 'a', 0}}), std::nullopt);  // unpaired surrogate
}

}  // namespace
}  // namespace marovela::platform

namespace marovela::platform {
namespace {

// Lays each unit out low byte first, so 0xD83C becomes 3C D8. Zeros inside the view are kept, as
// the rows about terminators need.
std::vector<std::uint8_t> utf16(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

TEST(Registry, ReadsTextOfOtherProgramsLossily) {
    struct Case {
        const char* what;
        RegistryValue value;
        std::optional<std::string> expected;
    };
    // The sv suffix keeps the zeros written inside a literal; a view built from a plain pointer
    // would end at the first one. Trailing zeros are dropped, inner ones become line feeds in a
    // multi-string, and half a unit at the end is ignored.
    const Case cases[] = {
        {"string with its zero", {RegistryType::String, utf16(u"abc\0"sv)}, "abc"},
        {"string without a zero", {RegistryType::String, utf16(u"abc")}, "abc"},
        {"several trailing zeros", {RegistryType::ExpandString, utf16(u"%A%\0\0\0"sv)}, "%A%"},
        {"multi-string joined by line feeds", {RegistryType::MultiString, utf16(u"one\0two\0\0"sv)}, "one\ntwo"},
        {"unpaired surrogates", {RegistryType::String, utf16(u"a\xd800z\xdc00\0"sv)}, "a\xef\xbf\xbdz\xef\xbf\xbd"},
        {"a pair stays one character", {RegistryType::String, utf16(u"\xd83c\xdfb9")}, "\xf0\x9f\x8e\xb9"},
        {"odd last byte", {RegistryType::String, {'a', 0, 'b'}}, "a"},
        {"empty", {RegistryType::String, {}}, ""},
        {"double word", RegistryValue::dword(7), std::nullopt},
        {"binary", {RegistryType::Binary, utf16(u"abc")}, std::nullopt},
    };
    for (const auto& item : cases)
        EXPECT_EQ(registry_text_lossy(item.value), item.expected) << item.what;
}

}  // namespace
}  // namespace marovela::platform
