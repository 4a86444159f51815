// A registry for tests that write keys: under Windows the real registry, where each
// key the test wrote is deleted with its subkeys when the TestRegistry ends; on
// other systems a fresh in-memory registry. Code under test reads through it like
// any registry, so the same test runs against wine's registry and the memory one.
#pragma once

#include "platform/registry.hpp"

#include <memory>
#include <vector>

namespace marovela::testing {

class TestRegistry final : public platform::Registry {
public:
    TestRegistry();
    ~TestRegistry() override;
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;

    std::optional<platform::RegistryValue> read(const platform::RegistryKey& key, std::string_view name) const override;
    std::vector<std::string> subkeys(const platform::RegistryKey& key) const override;
    std::expected<void, std::string> write(const platform::RegistryKey& key, std::string_view name,
                                           const platform::RegistryValue& value) override;
    std::expected<void, std::string> remove(const platform::RegistryKey& key, std::string_view name) override;

    // Writes a text value, or fails the test.
    void put(const platform::RegistryKey& key, std::string_view name, std::string_view text);

private:
    std::unique_ptr<platform::MemoryRegistry> m_memory;  // none under Windows
    platform::Registry& m_target;
    std::vector<platform::RegistryKey> m_written;
};

// Deletes the key and everything below it from the system registry; nothing on
// systems whose registry lives in memory.
void delete_system_registry_tree(const platform::RegistryKey& key);

// Whether the system registry is the real, shared one (Windows).
bool system_registry_is_shared();

}  // namespace marovela::testing
