// The portable half of the registry: value encoding and the in-memory registry.
#include "platform/registry.hpp"

#include "platform/text/utf16.hpp"

#include <algorithm>

namespace marovela::platform {
namespace {

// Encodes and decodes registry values as little-endian bytes, and keeps a registry in memory for
// reading, listing, writing and removing. Entries live in `m_keys` under a path built by
// folded_path from root, view and lower-cased key path; beside it each entry holds the path as
// first written, and its values sit under lower-cased names. Lower-casing touches ASCII letters
// only, so other letters must match exactly. The four operations share that map and hold `m_mutex`
// throughout, while the conversions keep no state.
std::string fold(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Low byte first: 0x20AC is stored as AC 20. The unit must fit in 16 bits, as higher bits are
// lost.
void append_utf16(std::vector<std::uint8_t>& out, std::uint32_t unit) {
    out.push_back(static_cast<std::uint8_t>(unit & 0xff));
    out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

std::string_view root_name(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::CurrentUser: return "hkcu";
    case RegistryRoot::LocalMachine: return "hklm";
    case RegistryRoot::ClassesRoot: return "hkcr";
    }
    return "hk";
}

// Native and Bits64 share the empty suffix and so reach the same entries; Bits32 keys are kept
// apart.
std::string_view view_name(RegistryView view) {
    switch (view) {
    case RegistryView::Native: return "";
    case RegistryView::Bits64: return "";
    case RegistryView::Bits32: return "@32";
    }
    return "";
}

}  // namespace

// Expects valid UTF-8: the lead byte alone sets the length of a sequence, and continuation bytes
// are masked without a check.
RegistryValue RegistryValue::string(std::string_view utf8) {
    RegistryValue value{RegistryType::String, {}};
    for (std::size_t i = 0; i < utf8.size();) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        std::uint32_t code = byte;
        std::size_t length = 1;
        if (byte >= 0xf0 && i + 3 < utf8.size()) {
            code = ((byte & 0x07u) << 18) | ((utf8[i + 1] & 0x3fu) << 12) | ((utf8[i + 2] & 0x3fu) << 6) |
                   (utf8[i + 3] & 0x3fu);
            length = 4;
        } else if (byte >= 0xe0 && i + 2 < utf8.size()) {
            code = ((byte & 0x0fu) << 12) | ((utf8[i + 1] & 0x3fu) << 6) | (utf8[i + 2] & 0x3fu);
            length = 3;
        } else if (byte >= 0xc0 && i + 1 < utf8.size()) {
            code = ((byte & 0x1fu) << 6) | (utf8[i + 1] & 0x3fu);
            length = 2;
        }
        // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper
        // ten bits give D83D and lower ten DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            append_utf16(value.data, 0xd800 + (code >> 10));
            append_utf16(value.data, 0xdc00 + (code & 0x3ff));
        } else {
            append_utf16(value.data, code);
        }
        i += length;
    }
    // The terminating zero is part of the data, so "Hi" takes six bytes and an empty text two.
    append_utf16(value.data, 0);
    return value;
}

RegistryValue RegistryValue::dword(std::uint32_t number) {
    return {RegistryType::Dword,
            {static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
             static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24)}};
}

// The strict reader: another type or an unpaired surrogate gives none, where registry_text_lossy
// would still return text for a string type.
std::optional<std::string> registry_text(const RegistryValue& value) {
    if (value.type != RegistryType::String && value.type != RegistryType::ExpandString)
        return std::nullopt;
    std::string text;
    const auto& d = value.data;
    // Stops at the first zero unit or at the end of the data, so a missing terminator is accepted
    // and an odd last byte ignored.
    for (std::size_t i = 0; i + 1 < d.size(); i += 2) {
        std::uint32_t unit = d[i] | (static_cast<std::uint32_t>(d[i + 1]) << 8);
        if (unit == 0)
            break;
        if (unit >= 0xd800 && unit <= 0xdbff) {
            if (i + 3 >= d.size())
                return std::nullopt;
            const std::uint32_t low = d[i + 2] | (static_cast<std::uint32_t>(d[i + 3]) << 8);
            if (low < 0xdc00 || low > 0xdfff)
                return std::nullopt;
            // Undoes the split: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step
            // of two then skips the low half.
            unit = 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        } else if (unit >= 0xdc00 && unit <= 0xdfff) {
            return std::nullopt;
        }
        // The size of the code point picks one to four UTF-8 bytes: U+20AC falls in the third case
        // and gives E2 82 AC.
        if (unit < 0x80) {
            text.push_back(static_cast<char>(unit));
        } else if (unit < 0x800) {
            text.push_back(static_cast<char>(0xc0 | (unit >> 6)));
            text.push_back(static_cast<char>(0x80 | (unit & 0x3f)));
        } else if (unit < 0x10000) {
            text.push_back(static_cast<char>(0xe0 | (unit >> 12)));
            text.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3f)));
            text.push_back(static_cast<char>(0x80 | (unit & 0x3f)));
        } else {
            text.push_back(static_cast<char>(0xf0 | (unit >> 18)));
            text.push_back(static_cast<char>(0x80 | ((unit >> 12) & 0x3f)));
            text.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3f)));
            text.push_back(static_cast<char>(0x80 | (unit & 0x3f)));
        }
    }
    return text;
}

std::optional<std::string> registry_text_lossy(const RegistryValue& value) {
    if (value.type != RegistryType::String && value.type != RegistryType::ExpandString &&
        value.type != RegistryType::MultiString)
        return std::nullopt;
    // Clearing the lowest bit of the size drops an odd last byte: 7 becomes 6.
    std::string_view bytes(reinterpret_cast<const char*>(value.data.data()), value.data.size() & ~std::size_t{1});
    // Removes every trailing zero unit, including the double end of a MultiString; otherwise the
    // replacement below would leave line feeds at the end.
    while (bytes.size() >= 2 && bytes[bytes.size() - 2] == 0 && bytes[bytes.size() - 1] == 0)
        bytes.remove_suffix(2);
    std::string text = text::utf16le_to_utf8_lossy(bytes);
    if (value.type == RegistryType::MultiString)
        std::ranges::replace(text, '\0', '\n');
    return text;
}

std::optional<std::uint32_t> registry_dword(const RegistryValue& value) {
    if (value.data.size() != 4)
        return std::nullopt;
    const auto& d = value.data;
    // The top byte is widened before the shift by 24, which keeps it out of the sign bit of an
    // int.
    if (value.type == RegistryType::Dword)
        return d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<std::uint32_t>(d[3]) << 24);
    if (value.type == RegistryType::DwordBigEndian)
        return d[3] | (d[2] << 8) | (d[1] << 16) | (static_cast<std::uint32_t>(d[0]) << 24);
    return std::nullopt;
}

// For example, `Software\App\` under CurrentUser with Bits32 becomes `hkcu@32\software\app`, and
// an empty path leaves just the root's name.
std::string MemoryRegistry::folded_path(const RegistryKey& key) {
    std::string path = std::string(root_name(key.root)) + std::string(view_name(key.view)) + "\\" + fold(key.path);
    while (path.ends_with('\\'))
        path.pop_back();
    return path;
}

std::optional<RegistryValue> MemoryRegistry::read(const RegistryKey& key, std::string_view name) const {
    std::lock_guard lock(m_mutex);
    auto found = m_keys.find(folded_path(key));
    if (found == m_keys.end())
        return std::nullopt;
    auto value = found->second.values.find(fold(name));
    if (value == found->second.values.end())
        return std::nullopt;
    return value->second.second;
}

std::vector<std::string> MemoryRegistry::subkeys(const RegistryKey& key) const {
    std::lock_guard lock(m_mutex);
    // The closing backslash keeps `app` from matching its sibling `apple`.
    const std::string prefix = folded_path(key) + "\\";
    std::vector<std::string> names;
    for (const auto& [path, entry] : m_keys) {
        if (!path.starts_with(prefix) || std::string_view(path).substr(prefix.size()).find('\\') != std::string_view::npos)
            continue;
        const std::string_view spelled = entry.name;
        // Without a backslash rfind gives npos, and npos + 1 wraps to 0, so a key directly under
        // the root yields its whole name.
        names.emplace_back(spelled.substr(spelled.rfind('\\') + 1));
    }
    return names;
}

std::expected<void, std::string> MemoryRegistry::write(const RegistryKey& key, std::string_view name,
                                                       const RegistryValue& value) {
    std::lock_guard lock(m_mutex);
    // Every ancestor exists as a key too, as in the real registry.
    std::string path = key.path;
    // The stored spelling must not end in a backslash, or subkeys would cut an empty name from it.
    while (path.ends_with('\\'))
        path.pop_back();
    for (std::size_t end = path.find('\\'); end != std::string::npos; end = path.find('\\', end + 1)) {
        RegistryKey ancestor{key.root, path.substr(0, end), key.view};
        // try_emplace leaves an existing key alone, with its values and first spelling. Writing to
        // `A\B\C` adds `A` and `A\B` here, and `A\B\C` below.
        m_keys.try_emplace(folded_path(ancestor), Key{ancestor.path, {}});
    }
    auto& entry = m_keys.try_emplace(folded_path(key), Key{path, {}}).first->second;
    entry.values[fold(name)] = {std::string(name), value};
    return {};
}

// Succeeds even when the key or value is absent. The key itself stays after its last value goes,
// so subkeys still lists it.
std::expected<void, std::string> MemoryRegistry::remove(const RegistryKey& key, std::string_view name) {
    std::lock_guard lock(m_mutex);
    auto found = m_keys.find(folded_path(key));
    if (found != m_keys.end())
        found->second.values.erase(fold(name));
    return {};
}

}  // namespace marovela::platform
