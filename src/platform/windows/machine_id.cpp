// The machine GUID from the 64-bit view of the local machine's registry.
#include "platform/machine_id.hpp"

#include "platform/registry.hpp"

namespace marovela::platform {

std::optional<std::string> machine_id() {
    const RegistryKey key{RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Cryptography", RegistryView::Bits64};
    const auto value = system_registry().read(key, "MachineGuid");
    if (!value)
        return std::nullopt;
    return registry_text(*value);
}

}  // namespace marovela::platform
