// The Windows half: the key's whole tree is deleted from the current user's hive.
#include "support/test_registry_key.hpp"

#include <windows.h>

#include <filesystem>

namespace marovela::testing {
namespace {

void remove_tree(const std::string& path) {
    RegDeleteTreeW(HKEY_CURRENT_USER, std::filesystem::path(path).wstring().c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, std::filesystem::path(path).wstring().c_str());
}

}  // namespace

TestRegistryKey::TestRegistryKey(std::string path) : m_path(std::move(path)) { remove_tree(m_path); }

TestRegistryKey::~TestRegistryKey() { remove_tree(m_path); }

}  // namespace marovela::testing
