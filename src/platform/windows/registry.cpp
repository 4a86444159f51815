// The Windows registry through the advapi32 calls.
#include "platform/registry.hpp"

#include "platform/os_error.hpp"
#include "platform/windows/wide_text.hpp"

#include <windows.h>

namespace marovela::platform {
namespace {

// Reads, writes and removes registry values and lists subkeys, taking names as UTF-8 and data as
// raw bytes. Each WindowsRegistry method turns the root and view into Windows constants, opens the
// key with only the rights for its task and lets OpenKey close it on return. Nothing is kept
// between calls, so each one sees the registry as it is then. system_registry hands out the one
// shared object.
std::wstring widen(std::string_view text) { return windows::to_wide(text).value_or(std::wstring()); }

HKEY root_handle(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    }
    return HKEY_CURRENT_USER;
}

// The flag picks the 64-bit or 32-bit view of a redirected key and is added to the access rights
// on opening. Zero leaves the choice to Windows, which follows the bitness of this process.
REGSAM view_flag(RegistryView view) {
    switch (view) {
    case RegistryView::Native: return 0;
    case RegistryView::Bits64: return KEY_WOW64_64KEY;
    case RegistryView::Bits32: return KEY_WOW64_32KEY;
    }
    return 0;
}

RegistryType type_of(DWORD type) {
    switch (type) {
    case REG_SZ: return RegistryType::String;
    case REG_EXPAND_SZ: return RegistryType::ExpandString;
    case REG_MULTI_SZ: return RegistryType::MultiString;
    case REG_DWORD: return RegistryType::Dword;
    case REG_DWORD_BIG_ENDIAN: return RegistryType::DwordBigEndian;
    case REG_QWORD: return RegistryType::Qword;
    case REG_BINARY: return RegistryType::Binary;
    default: return RegistryType::Other;
    }
}

// Inverse of type_of for the seven named types. Other keeps no original code, so it is written as
// REG_NONE whatever was read.
DWORD type_code(RegistryType type) {
    switch (type) {
    case RegistryType::String: return REG_SZ;
    case RegistryType::ExpandString: return REG_EXPAND_SZ;
    case RegistryType::MultiString: return REG_MULTI_SZ;
    case RegistryType::Dword: return REG_DWORD;
    case RegistryType::DwordBigEndian: return REG_DWORD_BIG_ENDIAN;
    case RegistryType::Qword: return REG_QWORD;
    case RegistryType::Binary: return REG_BINARY;
    case RegistryType::Other: return REG_NONE;
    }
    return REG_NONE;
}

// An open key, closed on every way out.
struct OpenKey {
    HKEY handle = nullptr;
    ~OpenKey() {
        if (handle != nullptr)
            RegCloseKey(handle);
    }
};

class WindowsRegistry final : public Registry {
public:
    std::optional<RegistryValue> read(const RegistryKey& key, std::string_view name) const override {
        OpenKey open;
        if (RegOpenKeyExW(root_handle(key.root), widen(key.path).c_str(), 0, KEY_QUERY_VALUE | view_flag(key.view),
                          &open.handle) != ERROR_SUCCESS)
            return std::nullopt;
        const std::wstring value_name = widen(name);
        // The size is asked for first and the data fetched second, and another program may change
        // the value between the two. If it outgrows the buffer four times, the read gives up as if
        // there were no value.
        for (int tries = 0; tries < 4; ++tries) {
            DWORD type = 0;
            DWORD size = 0;
            if (RegQueryValueExW(open.handle, value_name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
                return std::nullopt;
            RegistryValue value{type_of(type), std::vector<std::uint8_t>(size)};
            const LSTATUS status =
                RegQueryValueExW(open.handle, value_name.c_str(), nullptr, &type, value.data.data(), &size);
            if (status == ERROR_MORE_DATA)
                continue;  // the value grew in between
            if (status != ERROR_SUCCESS)
                return std::nullopt;
            // Type and size are taken from the second query, the one that delivered the data: if
            // 10 bytes were announced and 6 arrived, the vector is cut to 6.
            value.type = type_of(type);
            value.data.resize(size);
            return value;
        }
        return std::nullopt;
    }

    std::vector<std::string> subkeys(const RegistryKey& key) const override {
        std::vector<std::string> names;
        OpenKey open;
        if (RegOpenKeyExW(root_handle(key.root), widen(key.path).c_str(), 0,
                          KEY_ENUMERATE_SUB_KEYS | view_flag(key.view), &open.handle) != ERROR_SUCCESS)
            return names;
        for (DWORD index = 0;; ++index) {
            wchar_t name[256];
            // Key names have at most 255 characters, plus the null. The call overwrites length
            // with the length it found, so it must be set again for each key.
            DWORD length = 256;
            const LSTATUS status = RegEnumKeyExW(open.handle, index, name, &length, nullptr, nullptr, nullptr, nullptr);
            if (status == ERROR_NO_MORE_ITEMS || (status != ERROR_SUCCESS && status != ERROR_MORE_DATA))
                break;
            // A name that doesn't fit is skipped and the listing goes on.
            if (status == ERROR_SUCCESS)
                names.push_back(windows::to_utf8_lossy(std::wstring_view(name, length)));
        }
        return names;
    }

    std::expected<void, std::string> write(const RegistryKey& key, std::string_view name,
                                           const RegistryValue& value) override {
        OpenKey open;
        // Creates the key, with any missing parents, if it isn't there. Registry calls return
        // their error code instead of setting the last error, so the status goes straight to
        // os_error_text.
        LSTATUS status = RegCreateKeyExW(root_handle(key.root), widen(key.path).c_str(), 0, nullptr, 0,
                                         KEY_SET_VALUE | view_flag(key.view), nullptr, &open.handle, nullptr);
        if (status != ERROR_SUCCESS)
            return std::unexpected(os_error_text(static_cast<std::uint32_t>(status)));
        // The bytes are stored as given, so string data must already be UTF-16 with its
        // terminating null.
        status = RegSetValueExW(open.handle, widen(name).c_str(), 0, type_code(value.type), value.data.data(),
                                static_cast<DWORD>(value.data.size()));
        if (status != ERROR_SUCCESS)
            return std::unexpected(os_error_text(static_cast<std::uint32_t>(status)));
        return {};
    }

    // Removing what isn't there counts as success, whether the key or just the value is missing,
    // so the call can be repeated. The key itself stays.
    std::expected<void, std::string> remove(const RegistryKey& key, std::string_view name) override {
        OpenKey open;
        LSTATUS status = RegOpenKeyExW(root_handle(key.root), widen(key.path).c_str(), 0,
                                       KEY_SET_VALUE | view_flag(key.view), &open.handle);
        if (status == ERROR_FILE_NOT_FOUND)
            return {};
        if (status != ERROR_SUCCESS)
            return std::unexpected(os_error_text(static_cast<std::uint32_t>(status)));
        status = RegDeleteValueW(open.handle, widen(name).c_str());
        if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND)
            return std::unexpected(os_error_text(static_cast<std::uint32_t>(status)));
        return {};
    }
};

}  // namespace

Registry& system_registry() {
    // Never destroyed: a detached probe thread may still read it while the process ends.
    static WindowsRegistry* const registry = new WindowsRegistry();
    return *registry;
}

}  // namespace marovela::platform
