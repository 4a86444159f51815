// Keeper of the shop's sign-in token. The token lives only in the system's
// credential store: never in a file, a log line or a message, and in memory only
// for the account step that needs it. One store is shared by the UI thread (sign-out)
// and the sign-in workers; it keeps no state, so no lock is needed.
#pragma once

#include "platform/credentials.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

class TokenStore {
public:
    virtual ~TokenStore() = default;
    // The kept token, or none (also when the store can't be read).
    virtual std::optional<std::string> load_account_token() const = 0;
    // Creates or replaces the token; fails with "couldn't keep the sign-in on this
    // computer ({})" and the store's own reason.
    virtual std::expected<void, std::string> store_account_token(std::string_view token) = 0;
    // Forgets the token; nothing is reported.
    virtual void delete_account_token() = 0;
};

// The launcher's entry: service "Marovela Launcher", user "account-token".
platform::CredentialEntry account_token_entry();

class CredentialTokenStore final : public TokenStore {
public:
    // Tests pass a store and an entry of their own, so a real sign-in is never touched.
    explicit CredentialTokenStore(platform::CredentialStore& store = platform::system_credential_store(),
                                  platform::CredentialEntry entry = account_token_entry());

    std::optional<std::string> load_account_token() const override;
    std::expected<void, std::string> store_account_token(std::string_view token) override;
    void delete_account_token() override;

private:
    platform::CredentialStore& m_store;
    platform::CredentialEntry m_entry;
};

}  // namespace marovela
