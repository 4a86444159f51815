// The system's credential store: the real Credential Manager under Windows (wine),
// the Secret Service on Linux. Every test uses an entry of its own, so a real
// sign-in on the machine is never touched.
#include "platform/credentials.hpp"

#include "platform/environment.hpp"

#include <gtest/gtest.h>

#include <random>

namespace marovela::platform {
namespace {

CredentialEntry test_entry() {
    std::random_device random;
    return {"Marovela Launcher test " + std::to_string(random()) + std::to_string(random()), "account-token"};
}

// Windows always has its store. On Linux scripts/test runs this suite in a D-Bus
// session with an unlocked keyring and says so; elsewhere there may be no store.
bool store_required() {
#ifdef _WIN32
    return true;
#else
    return environment_variable("MAROVELA_REQUIRE_SECRET_SERVICE") == "1";
#endif
}

TEST(CredentialStore, KeepsReplacesAndForgetsASecret) {
    auto& store = system_credential_store();
    const auto entry = test_entry();
    const CredentialEntry neighbour{entry.service, "other-user"};
    const auto written = store.write(entry, "first-secret-0123456789");
    if (!written) {
        ASSERT_FALSE(store_required()) << written.error();
        // No reachable store: the refusal carries the store's reason, nothing is kept.
        EXPECT_FALSE(written.error().empty());
        EXPECT_EQ(store.read(entry), std::nullopt);
        return;
    }
    EXPECT_EQ(store.read(entry), "first-secret-0123456789");
    EXPECT_EQ(store.read(neighbour), std::nullopt);
    ASSERT_TRUE(store.write(entry, "second-secret_=-9876543210").has_value());
    ASSERT_TRUE(store.write(neighbour, "neighbour-secret-aaaaaaa").has_value());
    EXPECT_EQ(store.read(entry), "second-secret_=-9876543210");
    store.remove(entry);
    EXPECT_EQ(store.read(entry), std::nullopt);
    EXPECT_EQ(store.read(neighbour), "neighbour-secret-aaaaaaa");
    store.remove(neighbour);
    store.remove(entry);  // already gone: nothing happens
    EXPECT_EQ(store.read(neighbour), std::nullopt);
}

TEST(CredentialStore, FindsNothingForAnEntryNeverWritten) {
    EXPECT_EQ(system_credential_store().read(test_entry()), std::nullopt);
}

}  // namespace
}  // namespace marovela::platform
