// The sign-in token in the system's credential store.
#include "native/account/token_store.hpp"

namespace marovela {

// Keeps the sign-in token under one entry of the credential store; loading, storing and deleting
// all pass that same entry, so each acts on what the others left.
platform::CredentialEntry account_token_entry() { return {"Marovela Launcher", "account-token"}; }

// The store is held by reference and must outlive this object; the entry is owned.
CredentialTokenStore::CredentialTokenStore(platform::CredentialStore& store, platform::CredentialEntry entry)
    : m_store(store), m_entry(std::move(entry)) {}

std::optional<std::string> CredentialTokenStore::load_account_token() const { return m_store.read(m_entry); }

std::expected<void, std::string> CredentialTokenStore::store_account_token(std::string_view token) {
    auto written = m_store.write(m_entry, token);
    if (!written)
        return std::unexpected("couldn't keep the sign-in on this computer (" + written.error() + ")");
    return {};
}

void CredentialTokenStore::delete_account_token() { m_store.remove(m_entry); }

}  // namespace marovela
