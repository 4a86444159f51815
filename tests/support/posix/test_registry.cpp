// Linux keeps its registry in memory: nothing to clean up.
#include "support/test_registry.hpp"

namespace marovela::testing {

void delete_system_registry_tree(const platform::RegistryKey&) {}

bool system_registry_is_shared() { return false; }

}  // namespace marovela::testing
