// An in-memory credential store for tests, which can be told to refuse writes the
// way an unreachable system store does.
#pragma once

#include "platform/credentials.hpp"

#include <map>
#include <mutex>

namespace marovela::testing {

class MemoryCredentialStore final : public platform::CredentialStore {
public:
    std::optional<std::string> read(const platform::CredentialEntry& entry) const override;
    std::expected<void, std::string> write(const platform::CredentialEntry& entry, std::string_view secret) override;
    void remove(const platform::CredentialEntry& entry) override;

    // While set, writes fail with this text and reads find nothing.
    void refuse_with(std::optional<std::string> reason);
    std::size_t entry_count() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, std::string> m_entries;
    std::optional<std::string> m_refusal;
};

}  // namespace marovela::testing
