// The checks on typed addresses and codes, and the computer's identity for the shop.
#include "native/account/sign_in_checks.hpp"

#include "native/account/device_identity.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

// Checks how typed addresses and codes are cleaned up or refused, and how the computer's name and
// identifier are prepared for the shop. The three input checks share expect_table, which takes
// pairs of typed and cleaned text, then inputs that must all fail with one sentence. A check with
// two refusal sentences therefore needs two calls, as the e-mail check does. A failed ASSERT
// leaves only the helper, so the calling test goes on with its next table.
template <typename Check>
void expect_table(Check check, const std::vector<std::pair<std::string, std::string>>& accepted,
                  const std::vector<std::string>& refused, const std::string& refusal) {
    for (const auto& [typed, normalised] : accepted) {
        const auto result = check(typed);
        ASSERT_TRUE(result.has_value()) << "'" << typed << "': " << result.error();
        EXPECT_EQ(*result, normalised) << "'" << typed << "'";
    }
    for (const auto& typed : refused) {
        const auto result = check(typed);
        ASSERT_FALSE(result.has_value()) << "'" << typed << "'";
        EXPECT_EQ(result.error(), refusal) << "'" << typed << "'";
    }
}

TEST(EmailCheck, TrimsAndAcceptsPlainAddresses) {
    // "@example.org" has 12 characters, so this is 242 times 'a' and the whole address has 254,
    // the longest accepted. The second table puts one more 'a' in front, and 255 is refused.
    const std::string local_254(254 - std::string("@example.org").size(), 'a');
    // Trimming also takes the ideographic space and the no-break space. Doubled dots pass on
    // either side of the '@'. Text that is blank or has no '@' counts as no address yet and gets
    // the milder sentence.
    expect_table(validate_email,
                 {{" \tAnn.Lee@Example.org \n", "Ann.Lee@Example.org"},
                  {"\u3000a@b.c\u00a0", "a@b.c"},
                  {"a..b+tag@x.y..z", "a..b+tag@x.y..z"},
                  {local_254 + "@example.org", local_254 + "@example.org"},
                  {"\xc3\xa9l\xc3\xa8ve@\xc3\xa9" "cole.fr", "\xc3\xa9l\xc3\xa8ve@\xc3\xa9" "cole.fr"}},
                 {"", "   ", "ann.example.org"}, "Enter your e-mail address");
    // These have an '@' but fail later: a domain without an inner dot, a second '@', or blanks,
    // control characters and the line separator U+2028 inside.
    expect_table(validate_email, {},
                 {"@example.org", "ann@localhost", "ann@.example.org", "ann@example.org.", "ann lee@example.org",
                  "ann@exa\tmple.org", "ann@b@example.org", "ann@@example.org", "a\x01@b.c", "a\x7f@b.c",
                  "a\xc2\x85@b.c", "a\xc2\x9f@b.c", "a\xe2\x80\xa8@b.c", "a" + local_254 + "@example.org"},
                 "This doesn't look like an e-mail address");
}

TEST(SignInCodeCheck, JoinsSixDigitsAndRefusesTheRest) {
    // White space and hyphens are dropped wherever they stand. Only ASCII digits count, so the six
    // full-width digits are refused.
    expect_table(normalize_sign_in_code,
                 {{"123456", "123456"}, {" 123 456 ", "123456"}, {"12-34-56", "123456"}, {"1\u00a02\t3-4 5\n6", "123456"}},
                 {"", "12345", "1234567", "12a456", "\xef\xbc\x91\xef\xbc\x92\xef\xbc\x93\xef\xbc\x94\xef\xbc\x95\xef\xbc\x96",
                  "123_456", "+123456"},
                 "Enter the 6-digit code from the e-mail");
}

TEST(LinkCodeCheck, UpperCasesEightAlphabetCharactersWithoutSeparators) {
    // The refused codes show that 0, 1, I, L and O are outside the alphabet, in lower case too.
    expect_table(check_link_code,
                 {{"abcd-2345", "ABCD2345"}, {"ABCD 2345", "ABCD2345"}, {" zyxw9876 ", "ZYXW9876"}, {"a-b-c-d-2-3-4-5", "ABCD2345"}},
                 {"", "ABCD234", "ABCD23456", "ABCD2341", "ABCD2340", "ABCO2345", "ABCI2345", "abcl2345", "ABCD_2345",
                  "ABCD234\xc3\xa9"},
                 "Enter the activation code shown in My account on shop.example.com");
}

TEST(ComputerName, AcceptsOnlyPlainHostNames) {
    // 63 characters is the limit; an underscore passes, a dot doesn't.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {"DESKTOP-7QK2_A", true}, {std::string(63, 'a'), true}, {"x", true},
        {std::string(64, 'a'), false}, {"desk.local", false}, {"K\xc3\xbc" "che", false}, {"", false},
        {"two words", false}, {std::nullopt, false},
    };
    for (const auto& [value, usable] : cases)
        EXPECT_EQ(usable_computer_name(value), usable ? value : std::nullopt) << value.value_or("(unset)");
}

TEST(DeviceId, HashesTheTrimmedMachineIdentifier) {
    const auto id = device_id_from_machine_id("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->size(), 64u);
    EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos);
    // Blanks and line ends around the identifier must not change the result, or the same computer
    // would look like another one.
    EXPECT_EQ(device_id_from_machine_id("1b4e28ba-2fa1-11d2-883f-0016d3cca427\r\n"), id);
    EXPECT_EQ(device_id_from_machine_id(" 1b4e28ba-2fa1-11d2-883f-0016d3cca427"), id);
    EXPECT_NE(device_id_from_machine_id("1b4e28ba-2fa1-11d2-883f-0016d3cca428"), id);
    // The constant is part of the program: the same machine always gives this value.
    EXPECT_EQ(device_id_from_machine_id("machine"),
              "65daf5e0ed5cfcab7adba95d398dcbdf01ed428882f43ac434c6b24dca76eba6");
    // A blank identifier counts as none. Hashing the empty text would give all such computers the
    // same id.
    EXPECT_EQ(device_id_from_machine_id(" \n"), std::nullopt);
    EXPECT_EQ(device_id_from_machine_id(std::nullopt), std::nullopt);
}

TEST(DeviceId, ReadsThisComputersIdentifier) {
    // The test machines (Linux with systemd's machine id; wine's registry) all have one.
    const auto id = compute_device_id();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(id->size(), 64u);
    EXPECT_EQ(compute_device_id(), id);
}

}  // namespace
}  // namespace marovela
