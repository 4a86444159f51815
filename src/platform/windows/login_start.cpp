// The log-in start as the per-user Run value.
#include "platform/login_start.hpp"

#include "platform/folders.hpp"
#include "platform/registry.hpp"

namespace marovela::platform {
namespace {

const RegistryKey kRunKey{.root = RegistryRoot::CurrentUser, .path = "Software\\Microsoft\\Windows\\CurrentVersion\\Run"};
// Reading, writing and removing share this name; after a change, entries written under the old one
// would be neither found nor removed.
constexpr std::string_view kValueName = "Marovela Launcher";

}  // namespace

// True only when the value can be read, has one of the two string types and converts to text. A
// failed read counts as no entry.
bool login_start_entry_exists() {
    auto value = system_registry().read(kRunKey, kValueName);
    return value && (value->type == RegistryType::String || value->type == RegistryType::ExpandString) &&
           registry_text(*value).has_value();
}

std::expected<void, std::string> write_login_start_entry(const std::filesystem::path& program) {
    return system_registry().write(kRunKey, kValueName, RegistryValue::string(login_start_command(program)));
}

std::expected<void, std::string> remove_login_start_entry() { return system_registry().remove(kRunKey, kValueName); }

std::expected<std::filesystem::path, std::string> login_start_program() { return program_path(); }

}  // namespace marovela::platform
