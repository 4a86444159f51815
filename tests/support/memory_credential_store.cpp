// The in-memory credential store.
#include "support/memory_credential_store.hpp"

namespace marovela::testing {

// Keeps secrets in a map keyed by service and user, with each method holding m_mutex for its whole
// run. A refusal text makes read return nothing and write return that text, while remove and
// entry_count ignore it. Writing an existing pair replaces its secret.
std::optional<std::string> MemoryCredentialStore::read(const platform::CredentialEntry& entry) const {
    std::lock_guard lock(m_mutex);
    if (m_refusal)
        return std::nullopt;
    const auto found = m_entries.find({entry.service, entry.user});
    if (found == m_entries.end())
        return std::nullopt;
    return found->second;
}

std::expected<void, std::string> MemoryCredentialStore::write(const platform::CredentialEntry& entry,
                                                              std::string_view secret) {
    std::lock_guard lock(m_mutex);
    if (m_refusal)
        return std::unexpected(*m_refusal);
    m_entries[{entry.service, entry.user}] = std::string(secret);
    return {};
}

void MemoryCredentialStore::remove(const platform::CredentialEntry& entry) {
    std::lock_guard lock(m_mutex);
    m_entries.erase({entry.service, entry.user});
}

void MemoryCredentialStore::refuse_with(std::optional<std::string> reason) {
    std::lock_guard lock(m_mutex);
    // Stored entries are kept while refusing; passing nullopt makes them readable again.
    m_refusal = std::move(reason);
}

std::size_t MemoryCredentialStore::entry_count() const {
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

}  // namespace marovela::testing
