// SHA-256 against the standard test vectors, whole and fed in pieces.
#include "platform/sha256.hpp"

#include <gtest/gtest.h>

#include <string>

namespace marovela::platform {
namespace {

// The digest is written as 64 lowercase hex digits, the form that sha256_hex and to_hex must match
// character for character.
struct Vector {
    std::string input;
    const char* digest;
};

// The lengths matter: 56 bytes leave no room in a 64-byte block for the padding and the length, so
// a second block is needed, and a million bytes run through many blocks.
std::vector<Vector> standard_vectors() {
    return {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
}

TEST(Sha256, MatchesTheStandardVectors) {
    for (const auto& vector : standard_vectors()) {
        auto digest = sha256_hex(vector.input);
        ASSERT_TRUE(digest.has_value()) << digest.error();
        EXPECT_EQ(*digest, vector.digest) << "input of " << vector.input.size() << " bytes";
    }
}

TEST(Sha256, GivesTheSameDigestWhenFedInUnevenPieces) {
    for (const auto& vector : standard_vectors()) {
        Sha256 hash;
        std::string_view rest = vector.input;
        // The pieces grow as 1, 4, 13, 40, 121 bytes, so their ends fall at uneven places within
        // the blocks. The 56-byte input is fed as 1, 4, 13 and the remaining 38. An empty input
        // skips the loop, which checks finish without any update.
        for (std::size_t piece = 1; !rest.empty(); piece = piece * 3 + 1) {
            const std::size_t take = std::min(piece, rest.size());
            hash.update(rest.substr(0, take));
            rest.remove_prefix(take);
        }
        auto digest = hash.finish();
        ASSERT_TRUE(digest.has_value()) << digest.error();
        EXPECT_EQ(to_hex(*digest), vector.digest);
    }
}

TEST(Sha256, RefusesToGiveTheDigestTwice) {
    Sha256 hash;
    hash.update(std::string_view("abc"));
    // The first finish uses the hash up; the second must answer an error, not another digest.
    ASSERT_TRUE(hash.finish().has_value());
    EXPECT_EQ(hash.finish().error(), "the digest was already read");
}

}  // namespace
}  // namespace marovela::platform
