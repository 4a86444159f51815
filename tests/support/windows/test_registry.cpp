// Removing the keys a test wrote to the real registry.
#include "support/test_registry.hpp"

#include <windows.h>

namespace marovela::testing {

// Deletes a key with everything below it from the real registry, in the root and the 32-bit or
// 64-bit view that the key names. A key that can't be opened, such as one already gone with its
// parent, is passed over.
void delete_system_registry_tree(const platform::RegistryKey& key) {
    HKEY root = key.root == platform::RegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE
                : key.root == platform::RegistryRoot::ClassesRoot ? HKEY_CLASSES_ROOT
                                                                   : HKEY_CURRENT_USER;
    const REGSAM view = key.view == platform::RegistryView::Bits64   ? KEY_WOW64_64KEY
                        : key.view == platform::RegistryView::Bits32 ? KEY_WOW64_32KEY
                                                                     : 0;
    const std::wstring path(key.path.begin(), key.path.end());  // test keys are ASCII
    HKEY open = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_ALL_ACCESS | view, &open) != ERROR_SUCCESS)
        return;
    // With a null subkey this empties the open key but leaves the key itself, which
    // RegDeleteKeyExW then removes.
    RegDeleteTreeW(open, nullptr);
    RegCloseKey(open);
    RegDeleteKeyExW(root, path.c_str(), view, 0);
}

bool system_registry_is_shared() { return true; }

}  // namespace marovela::testing
