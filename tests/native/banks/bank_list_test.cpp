// Reading a bank list: the envelope, the base64 payload, the caps and the path rules.
#include "native/banks/bank_list.hpp"

#include "support/bank_lists.hpp"
#include "support/nested_json.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using testing::bank_envelope;
using testing::encode_base64;
using testing::nested_arrays;

const std::string kListDigest(64, 'a');
// Upper-case hex is accepted on input and must come out in lower case.
const std::string kUpperDigest(64, 'B');

std::string entry(std::string_view path, std::string_view size = "10", std::string_view sha = kListDigest) {
    return R"({"path":")" + std::string(path) + R"(","size":)" + std::string(size) + R"(,"sha256":")" + std::string(sha) + R"("})";
}

// The header fields are those that read() asks for, so a refusal can come only from the entries.
// Several entries have to be joined with commas by the caller.
std::string payload_with(const std::string& files) {
    return R"({"version":"1.5.0","schema_version":1,"aud":"marovela-piano","files":[)" + files + "]}";
}

std::string list_with(const std::string& files) { return bank_envelope(payload_with(files), "sig"); }

// Fixes the expected app and version, so payloads in the tests must name "marovela-piano" and
// "1.5.0" to be accepted.
std::expected<std::vector<ManifestEntry>, std::string> read(std::string_view bytes) {
    return read_bank_list(bytes, kPianoAppId, "1.5.0");
}

// Given for anything malformed; the sentence below is for a well-formed list whose schema, app or
// version doesn't fit.
const std::string kUnreadable = "the list of sound banks can't be read";
const std::string kAnother = "the list of sound banks is for another app or version";

TEST(BankList, ReadsEnvelopesAndPayloads) {
    const std::string one = entry("Sons/piano-pro/Grand/C4.flac");
    const std::string payload = payload_with(one);
    const std::string b64 = encode_base64(payload);
    // Removes whatever padding the encoder added, so the cases can add none or four characters and
    // show that the count doesn't matter.
    std::string unpadded = b64;
    while (unpadded.ends_with('='))
        unpadded.pop_back();
    struct Case {
        std::string name;
        std::string bytes;
        std::optional<std::string> error;  // none: reads as the one entry
    };
    // The depth limit is 64 levels with the outer object included: 63 nested arrays pass and 64
    // don't. A missing version or a null audience reads as another app or version, while a version
    // of the wrong type makes the list unreadable. The "\\n" in the broken payload is a JSON
    // escape, so the line break lies inside the decoded string.
    const std::vector<Case> cases = {
        {"object form", R"({"payload":")" + b64 + R"(","signature":"x","other":[1,2]})", {}},
        {"array form", R"([")" + b64 + R"(","x"])", {}},
        {"white space after the document", R"({"payload":")" + b64 + R"(","signature":"x"} )" "\n", {}},
        {"no padding", R"({"payload":")" + unpadded + R"(","signature":"x"})", {}},
        {"four padding characters", R"({"payload":")" + unpadded + "====" + R"(","signature":"x"})", {}},
        {"missing signature", R"({"payload":")" + b64 + R"("})", kUnreadable},
        {"empty signature", R"({"payload":")" + b64 + R"(","signature":""})", kUnreadable},
        {"array without signature", R"([")" + b64 + R"("])", kUnreadable},
        {"array of three", R"([")" + b64 + R"(","x","y"])", kUnreadable},
        {"signature not a string", R"({"payload":")" + b64 + R"(","signature":7})", kUnreadable},
        {"missing payload", R"({"signature":"x"})", kUnreadable},
        {"payload not a string", R"({"payload":1,"signature":"x"})", kUnreadable},
        {"repeated key", R"({"payload":")" + b64 + R"(","signature":"x","signature":"y"})", kUnreadable},
        {"not JSON", "payload", kUnreadable},
        {"envelope 64 levels deep", R"({"payload":")" + b64 + R"(","signature":"x","other":)" + nested_arrays(63) + "}", {}},
        {"envelope 65 levels deep", R"({"payload":")" + b64 + R"(","signature":"x","other":)" + nested_arrays(64) + "}", kUnreadable},
        {"32 MiB of brackets", std::string(32 * 1024 * 1024, '['), kUnreadable},
        {"trailing garbage", R"({"payload":")" + b64 + R"(","signature":"x"}x)", kUnreadable},
        {"payload broken over lines", R"({"payload":")" + b64.substr(0, 8) + "\\n" + b64.substr(8) + R"(","signature":"x"})", kUnreadable},
        {"payload not base64", R"({"payload":"!!!!","signature":"x"})", kUnreadable},
        {"payload not JSON", bank_envelope("not json", "x"), kUnreadable},
        {"payload not an object", bank_envelope("[]", "x"), kUnreadable},
        {"payload 65 levels deep", bank_envelope(R"({"schema_version":1,"aud":"marovela-piano","version":"1.5.0","files":[],"x":)" + nested_arrays(64) + "}", "x"), kUnreadable},
        {"payload repeats a key", bank_envelope(R"({"schema_version":1,"schema_version":1,"aud":"marovela-piano","version":"1.5.0","files":[]})", "x"), kUnreadable},
        {"no schema", bank_envelope(R"({"aud":"marovela-piano","version":"1.5.0","files":[]})", "x"), kUnreadable},
        {"schema negative", bank_envelope(R"({"schema_version":-1,"aud":"marovela-piano","version":"1.5.0","files":[]})", "x"), kUnreadable},
        {"no files", bank_envelope(R"({"schema_version":1,"aud":"marovela-piano","version":"1.5.0"})", "x"), kUnreadable},
        {"version a number", bank_envelope(R"({"schema_version":1,"aud":"marovela-piano","version":1,"files":[]})", "x"), kUnreadable},
        {"entry without size", list_with(R"({"path":"Sons/piano-pro/a","sha256":")" + kListDigest + R"("})"), kUnreadable},
        {"size as text", list_with(entry("Sons/piano-pro/a", "\"10\"")), kUnreadable},
        {"size a fraction", list_with(entry("Sons/piano-pro/a", "1.5")), kUnreadable},
        {"entry outside the prefix of the wrong type", list_with(entry("Other/a", "-1")), kUnreadable},
        {"schema 2", bank_envelope(R"({"schema_version":2,"aud":"marovela-piano","version":"1.5.0","files":[]})", "x"), kAnother},
        {"another app", bank_envelope(R"({"schema_version":1,"aud":"marovela-guitar","version":"1.5.0","files":[]})", "x"), kAnother},
        {"no audience", bank_envelope(R"({"schema_version":1,"aud":null,"version":"1.5.0","files":[]})", "x"), kAnother},
        {"version 1.5 for 1.5.0", bank_envelope(R"({"schema_version":1,"aud":"marovela-piano","version":"1.5","files":[]})", "x"), kAnother},
        {"no version", bank_envelope(R"({"schema_version":1,"aud":"marovela-piano","files":[]})", "x"), kAnother},
    };
    for (const Case& c : cases) {
        const auto read_list = read(c.bytes);
        // Compares the exact sentence, since users see it and the two kinds of refusal must not be
        // mixed up.
        if (c.error) {
            EXPECT_EQ(read_list, std::unexpected(*c.error)) << c.name;
        } else {
            ASSERT_TRUE(read_list.has_value()) << c.name << ": " << read_list.error();
            EXPECT_EQ(*read_list, (std::vector<ManifestEntry>{{"Sons/piano-pro/Grand/C4.flac", 10, kListDigest}})) << c.name;
        }
    }
}

TEST(BankList, KeepsEntriesUnderThePrefixInOrderWithLowerCaseDigests) {
    // 8589934592 is 8 GiB, the largest size accepted. "Sons/piano-pr" is only the beginning of the
    // prefix and is dropped along with "Sons/other".
    const auto read_list = read(list_with(entry("Sons/piano-pro/b.flac", "8589934592", kUpperDigest) + "," +
                                          entry("Sons/other/a.flac") + "," + entry("Sons/piano-pr") + "," +
                                          entry("Sons/piano-pro/a.flac", "1")));
    ASSERT_TRUE(read_list.has_value()) << read_list.error();
    EXPECT_EQ(*read_list, (std::vector<ManifestEntry>{{"Sons/piano-pro/b.flac", 8589934592ull, std::string(64, 'b')},
                                                      {"Sons/piano-pro/a.flac", 1, kListDigest}}));
    // Entries outside the prefix are dropped before their values are judged: size 0, digest "zz"
    // and ".." do no harm here. Their types still count, as the case with size -1 above shows.
    // What remains is an empty list, not an error.
    EXPECT_EQ(read(list_with(entry("Other/a") + "," + entry("Other/../../x", "0", "zz"))),
              std::vector<ManifestEntry>{});
}

TEST(BankList, RefusesTheWholeListForOneBadEntry) {
    // The prefix has 15 characters, so this path has 513, one more than allowed.
    const std::string long_path = "Sons/piano-pro/" + std::string(498, 'x');
    // Sizes must lie between 1 and 8589934592, and digests must have exactly 64 hex digits. The
    // record's own name is refused in any case, and so are names ending in ".part" with a size,
    // which could collide with a partial download. Windows device names are refused with an
    // extension or as a folder, as are a closing dot or space. The last four cases need two
    // entries: equal paths when case is ignored, or one path that is both file and folder.
    const std::vector<std::string> bad = {
        entry("Sons/piano-pro/a", "0"),
        entry("Sons/piano-pro/a", "8589934593"),
        entry("Sons/piano-pro/a", "10", std::string(63, 'a')),
        entry("Sons/piano-pro/a", "10", std::string(65, 'a')),
        entry("Sons/piano-pro/a", "10", std::string(63, 'a') + "g"),
        entry("Sons/piano-pro/../x"),
        entry("Sons/piano-pro//x"),
        entry("Sons/piano-pro/x/"),
        entry("Sons/piano-pro/"),
        entry("Sons/piano-pro/c:x"),
        entry("Sons/piano-pro/a\\\\b"),
        entry("Sons/piano-pro/.marovela-banks.json"),
        entry("Sons/piano-pro/.MAROVELA-Banks.JSON"),
        entry("Sons/piano-pro/a\\u0007b"),
        entry("Sons/piano-pro/a\\u0085b"),
        entry(long_path),
        entry("Sons/piano-pro/CON"),
        entry("Sons/piano-pro/nul.flac"),
        entry("Sons/piano-pro/Com1/a"),
        entry("Sons/piano-pro/a.flac.10.part"),
        entry("Sons/piano-pro/a."),
        entry("Sons/piano-pro/a "),
        // Paths that meet on a disk that ignores case.
        entry("Sons/piano-pro/a.flac") + "," + entry("Sons/piano-pro/a.flac"),
        entry("Sons/piano-pro/A.flac") + "," + entry("Sons/piano-pro/a.flac"),
        entry("Sons/piano-pro/Grand") + "," + entry("Sons/piano-pro/grand/C4.flac"),
        entry("Sons/piano-pro/Grand/C4/x") + "," + entry("Sons/piano-pro/Grand/C4"),
    };
    for (const std::string& files : bad)
        EXPECT_EQ(read(list_with(files)), std::unexpected(kUnreadable)) << files;
    // Cut to 512 characters, the same path is accepted.
    EXPECT_EQ(read(list_with(entry(long_path.substr(0, 512)))).value().size(), 1u);
    // Near misses that must pass: "Grand-x" merely starts like the folder "Grand", "CONSOLE"
    // merely starts like "CON", and "COM" has no digit.
    EXPECT_EQ(read(list_with(entry("Sons/piano-pro/Grand-x") + "," + entry("Sons/piano-pro/Grand/x") + "," +
                             entry("Sons/piano-pro/CONSOLE.flac") + "," + entry("Sons/piano-pro/COM.flac")))
                  .value()
                  .size(),
              4u);
}

TEST(BankList, RefusesALargerListBeforeReadingIt) {
    std::string padded = list_with(entry("Sons/piano-pro/a"));
    // White space after the document is allowed, so one byte over the cap is the only thing wrong
    // with this list.
    padded.resize(kMaxBankListBytes + 1, ' ');
    EXPECT_EQ(read(padded), std::unexpected(kUnreadable));
    // Exactly at the cap the same list reads, so the limit itself is included.
    padded.resize(kMaxBankListBytes);
    EXPECT_TRUE(read(padded).has_value());
}

TEST(BankListAddress, AcceptsOnlyPlainAddressesUnderTheRoot) {
    // The closing slash matters: without it, "downloads.example.com.evil.test" would also start
    // with the root.
    const std::string_view root = "https://downloads.example.com/";
    struct Case {
        std::string url;
        bool usable;
    };
    // The root has 30 characters, so the two long addresses come to 2000, which is allowed, and
    // 2001, which isn't. The others fail on a query, a fragment, a backslash, white space, a
    // control character or a byte that isn't UTF-8. Scheme and host are compared exactly, so
    // capitals don't match. Some literals are split before "b" because it would otherwise be read
    // as another digit of the hex escape.
    const std::vector<Case> cases = {
        {"https://downloads.example.com/sound-banks/1.5.0/bank-list.json", true},
        {"https://downloads.example.com/" + std::string(2000 - root.size(), 'x'), true},
        {"https://downloads.example.com/" + std::string(2001 - root.size(), 'x'), false},
        {"https://downloads.example.com/a?x=1", false},
        {"https://downloads.example.com/a#x", false},
        {"https://downloads.example.com/a\\b", false},
        {"https://downloads.example.com/a b", false},
        {"https://downloads.example.com/a\xc2\xa0" "b", false},
        {"https://downloads.example.com/a\xc2\x85" "b", false},
        {"https://downloads.example.com/a\x7f", false},
        {"https://downloads.example.com/a\xff", false},
        {"https://DOWNLOADS.example.com/a", false},
        {"http://downloads.example.com/a", false},
        {"https://downloads.example.com.evil.test/a", false},
        {"https://other.example.com/a", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_usable_bank_list_address(c.url, root), c.usable) << c.url;
}

}  // namespace
}  // namespace marovela
