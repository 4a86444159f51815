// "account.json" byte for byte, and the sign-in token store.
#include "native/account/saved_account.hpp"

#include "native/account/token_store.hpp"
#include "support/memory_credential_store.hpp"
#include "support/nested_json.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using testing::ScratchFolder;

// Fixes the saved address down to the bytes of its file, decides which file contents still count
// as an address, and follows the token into and out of a credential store. Address and token are
// kept apart: the file holds only the address, and the token goes through CredentialTokenStore
// into an in-memory store. The first test never creates the folder "data", so saving has to do it.
// It writes all its cases to one path, so each save after the first must fully replace an older
// file.
TEST(SavedAccountFile, IsWrittenByteForByteAndReadsBack) {
    ScratchFolder folder;
    const auto path = folder / "data" / "account.json";
    const std::pair<std::string, std::string> cases[] = {
        {"ann@example.org", "{\n  \"email\": \"ann@example.org\"\n}"},
        {"a\"b\\c@x.y", "{\n  \"email\": \"a\\\"b\\\\c@x.y\"\n}"},
        {"\xc3\xa9l\xc3\xa8ve@x.y", "{\n  \"email\": \"\xc3\xa9l\xc3\xa8ve@x.y\"\n}"},
        {"tab\there@x.y", "{\n  \"email\": \"tab\\there@x.y\"\n}"},
    };
    for (const auto& [email, bytes] : cases) {
        ASSERT_TRUE(save_account(path, SavedAccount{email}).has_value());
        EXPECT_EQ(testing::read_test_file(path), bytes);
        EXPECT_EQ(load_saved_account(path), SavedAccount{email});
    }
}

TEST(SavedAccountFile, RestoresOnlyAnAddressItCanTrust) {
    // The address itself isn't checked, as "not checked" shows. A repeated "y" inside an unused
    // member does no harm, but a repeated "email" leaves it unclear which one counts, so nothing
    // is restored. A one-element array is read as the address by position. Nesting is limited:
    // nested_arrays(63) still passes and nested_arrays(64) doesn't.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {R"({"email":"a@b.c","since":{"y":1,"y":2},"n":null})", "a@b.c"},
        {R"(["a@b.c"])", "a@b.c"},
        {" {\"email\": \"not checked\"} \n", "not checked"},
        {"{}", {}},
        {R"({"email":5})", {}},
        {R"({"email":"a@b.c","email":"d@e.f"})", {}},
        {R"({"email":"a@b.c"} x)", {}},
        {R"({"email":"a@b.c"}{})", {}},
        {R"(["a@b.c","d@e.f"])", {}},
        {R"([5])", {}},
        {R"("a@b.c")", {}},
        {"{\"email\":\"a\xff@b.c\"}", {}},
        {"", {}},
        {R"({"email":"a@b.c","since":)" + testing::nested_arrays(63) + "}", "a@b.c"},
        {R"({"email":"a@b.c","since":)" + testing::nested_arrays(64) + "}", {}},
    };
    for (const auto& [bytes, email] : cases) {
        const auto account = parse_saved_account(bytes);
        EXPECT_EQ(account ? std::optional(account->email) : std::nullopt, email) << bytes;
    }
    ScratchFolder folder;
    // A file that doesn't exist gives no account, the same result as an unreadable one.
    EXPECT_EQ(load_saved_account(folder / "account.json"), std::nullopt);
}

TEST(SavedAccountFile, ReportsTheWritersSentenceWhenItCantWrite) {
    ScratchFolder folder;
    // A plain file stands where the folder should be, so creating the folder fails whatever rights
    // the test runs with.
    testing::write_test_file(folder / "file", "x");
    const auto saved = save_account(folder / "file" / "account.json", SavedAccount{"a@b.c"});
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(saved.error().starts_with("couldn't create ")) << saved.error();
}

TEST(TokenStore, KeepsReplacesAndForgetsTheToken) {
    testing::MemoryCredentialStore credentials;
    CredentialTokenStore store(credentials, {"Marovela Launcher test", "account-token"});
    EXPECT_EQ(store.load_account_token(), std::nullopt);
    store.delete_account_token();  // nothing to delete: nothing happens
    ASSERT_TRUE(store.store_account_token("first-token-aaaaaaaaaaaa").has_value());
    ASSERT_TRUE(store.store_account_token("second-token-aaaaaaaaaaa").has_value());
    EXPECT_EQ(store.load_account_token(), "second-token-aaaaaaaaaaa");
    // The second token must take the place of the first, not stand beside it.
    EXPECT_EQ(credentials.entry_count(), 1u);
    // Reading past the token store shows that the token is kept unchanged under exactly this
    // service and user.
    EXPECT_EQ(credentials.read({"Marovela Launcher test", "account-token"}), "second-token-aaaaaaaaaaa");
    store.delete_account_token();
    EXPECT_EQ(store.load_account_token(), std::nullopt);
}

TEST(TokenStore, WordsTheStoresRefusal) {
    testing::MemoryCredentialStore credentials;
    credentials.refuse_with("The name org.freedesktop.secrets was not provided by any .service files");
    CredentialTokenStore store(credentials);
    const auto stored = store.store_account_token("token-aaaaaaaaaaaaaaaaa");
    ASSERT_FALSE(stored.has_value());
    EXPECT_EQ(stored.error(), "couldn't keep the sign-in on this computer (The name org.freedesktop.secrets was "
                              "not provided by any .service files)");
    EXPECT_EQ(store.load_account_token(), std::nullopt);
    // A token kept earlier is found again only under the same two names, so a change here would
    // lose kept sign-ins.
    EXPECT_EQ(account_token_entry().service, "Marovela Launcher");
    EXPECT_EQ(account_token_entry().user, "account-token");
}

}  // namespace
}  // namespace marovela
