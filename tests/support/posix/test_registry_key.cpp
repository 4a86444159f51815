// The Linux half: the system registry is the process's own memory.
#include "support/test_registry_key.hpp"

namespace marovela::testing {

TestRegistryKey::TestRegistryKey(std::string path) : m_path(std::move(path)) {}

TestRegistryKey::~TestRegistryKey() = default;

}  // namespace marovela::testing
