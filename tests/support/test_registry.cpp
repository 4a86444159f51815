// The test registry: forwards to the chosen registry and remembers what it wrote.
#include "support/test_registry.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace marovela::testing {

// Passes each registry call on to one target, picked once at construction: a private in-memory
// registry or the shared system one. Writes, also those through put, note their key in m_written,
// which the destructor uses to clean the shared registry. m_memory has to be declared before
// m_target, whose reference is bound from it.
TestRegistry::TestRegistry()
    : m_memory(system_registry_is_shared() ? nullptr : std::make_unique<platform::MemoryRegistry>()),
      m_target(m_memory ? static_cast<platform::Registry&>(*m_memory) : platform::system_registry()) {}

TestRegistry::~TestRegistry() {
    // The in-memory registry vanishes with its owner, so only the shared one needs cleaning.
    if (m_memory)
        return;
    for (const auto& key : m_written)
        delete_system_registry_tree(key);
}

std::optional<platform::RegistryValue> TestRegistry::read(const platform::RegistryKey& key,
                                                          std::string_view name) const {
    return m_target.read(key, name);
}

std::vector<std::string> TestRegistry::subkeys(const platform::RegistryKey& key) const {
    return m_target.subkeys(key);
}

std::expected<void, std::string> TestRegistry::write(const platform::RegistryKey& key, std::string_view name,
                                                     const platform::RegistryValue& value) {
    // The value's name isn't compared: two values written under one key give one entry.
    const bool known = std::ranges::any_of(m_written, [&](const platform::RegistryKey& written) {
        return written.root == key.root && written.view == key.view && written.path == key.path;
    });
    if (!known)
        m_written.push_back(key);
    // The key is noted before the write is tried, so it is cleaned up even when the write reports
    // an error.
    return m_target.write(key, name, value);
}

std::expected<void, std::string> TestRegistry::remove(const platform::RegistryKey& key, std::string_view name) {
    return m_target.remove(key, name);
}

void TestRegistry::put(const platform::RegistryKey& key, std::string_view name, std::string_view text) {
    const auto written = write(key, name, platform::RegistryValue::string(text));
    ASSERT_TRUE(written.has_value()) << written.error();
}

}  // namespace marovela::testing
