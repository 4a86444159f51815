// The system's credential store: one secret text per entry, named by a service and
// a user name. Windows keeps it in the Credential Manager as a generic credential;
// Linux in the Secret Service (the desktop's keyring) through libsecret. Nothing
// here ever falls back to a file: where no store can be reached, writing fails and
// reading finds nothing. Any thread may call these; each call opens the entry anew.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace marovela::platform {

struct CredentialEntry {
    std::string service;
    std::string user;
};

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // The entry's secret; none when it is missing, unreadable or the store can't be
    // reached. Never reports why.
    virtual std::optional<std::string> read(const CredentialEntry& entry) const = 0;
    // Creates or replaces the entry. Fails with the store's own description.
    virtual std::expected<void, std::string> write(const CredentialEntry& entry, std::string_view secret) = 0;
    // Removes the entry; a missing entry or an unreachable store is not reported.
    virtual void remove(const CredentialEntry& entry) = 0;
};

// The credential store of this system.
CredentialStore& system_credential_store();

}  // namespace marovela::platform
