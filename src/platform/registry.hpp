// The Windows registry behind a small interface: read a typed value, list the
// subkeys of a key, write and delete values. Windows uses the real registry; the
// Linux build keeps an in-memory one with the same behaviour, so code above the
// platform and its tests use one interface on both systems.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::platform {

enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };

// Which view of HKEY_LOCAL_MACHINE a 64-bit program reads; ignored elsewhere.
enum class RegistryView { Native, Bits64, Bits32 };

enum class RegistryType { String, ExpandString, MultiString, Dword, DwordBigEndian, Qword, Binary, Other };

struct RegistryValue {
    RegistryType type = RegistryType::Binary;
    std::vector<std::uint8_t> data;  // as stored: text in UTF-16LE with its terminating zero

    static RegistryValue string(std::string_view utf8);
    static RegistryValue dword(std::uint32_t value);
    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

// The text of a String or ExpandString value (up to its first zero), in UTF-8;
// none for other types or text that isn't valid UTF-16.
std::optional<std::string> registry_text(const RegistryValue& value);
// The text of a String, ExpandString (not expanded) or MultiString value, as values
// written by other programs are read: trailing NULs dropped, the strings of a
// MultiString joined with line feeds, unpaired surrogates turned into U+FFFD. None
// for other types.
std::optional<std::string> registry_text_lossy(const RegistryValue& value);
// A 4-byte double word, stored little-endian or (as its own type) big-endian;
// none for other types and sizes.
std::optional<std::uint32_t> registry_dword(const RegistryValue& value);

struct RegistryKey {
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::string path;  // below the root, parts separated by '\'
    RegistryView view = RegistryView::Native;
};

// Any thread may use a registry; each call is one short, self-contained step.
class Registry {
public:
    virtual ~Registry() = default;
    // None when the key or the value is missing or can't be read.
    virtual std::optional<RegistryValue> read(const RegistryKey& key, std::string_view name) const = 0;
    // The names of the key's direct subkeys; empty when the key can't be opened.
    virtual std::vector<std::string> subkeys(const RegistryKey& key) const = 0;
    // Creates the key when it is missing. Fails with the system's error text.
    virtual std::expected<void, std::string> write(const RegistryKey& key, std::string_view name,
                                                   const RegistryValue& value) = 0;
    // A missing value or key counts as deleted.
    virtual std::expected<void, std::string> remove(const RegistryKey& key, std::string_view name) = 0;
};

// An in-memory registry: the Linux build's system registry, and a fake for tests.
// Key paths and value names are compared without regard to ASCII case, as Windows does.
class MemoryRegistry final : public Registry {
public:
    std::optional<RegistryValue> read(const RegistryKey& key, std::string_view name) const override;
    std::vector<std::string> subkeys(const RegistryKey& key) const override;
    std::expected<void, std::string> write(const RegistryKey& key, std::string_view name,
                                           const RegistryValue& value) override;
    std::expected<void, std::string> remove(const RegistryKey& key, std::string_view name) override;

private:
    struct Key {
        std::string name;  // as first written
        std::map<std::string, std::pair<std::string, RegistryValue>> values;  // folded name -> (name, value)
    };
    static std::string folded_path(const RegistryKey& key);
    mutable std::mutex m_mutex;
    std::map<std::string, Key> m_keys;  // folded full path -> key
};

// The registry of this system (on Linux a process-wide MemoryRegistry).
Registry& system_registry();

}  // namespace marovela::platform
