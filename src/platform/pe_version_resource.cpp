// The version resource of a PE file, read from its bytes with every offset checked.
#include "platform/pe_version_resource.hpp"

#include "platform/text/ascii.hpp"
#include "platform/text/utf16.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace marovela::platform {
namespace {

// Finds the ProductVersion text in a PE image held in memory. The headers give the section table
// and the resource directory's address; a walk of three directory levels leads to the version
// data, whose nested nodes are then searched by key. Two kinds of position occur: directory
// targets count from the start of the resource data, while the address in a data entry is a
// virtual one and goes through the section table again. Nodes and sections are passed on as views
// into the caller's bytes, and text is copied only for keys and the final answer.
constexpr std::uint32_t kVersionResourceType = 16;  // RT_VERSION
// In an entry's name word this bit marks a name instead of a numeric id; in its target word it
// marks a further directory instead of a data entry.
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;
constexpr std::uint32_t kMostSections = 96;         // the PE format's own limit

// Little-endian reads that fail instead of reading past the data.
struct Bytes {
    std::string_view data;

    bool has(std::uint64_t offset, std::uint64_t length) const {
        // Subtracting after the first test avoids a sum that could wrap. With 10 bytes of data,
        // offset 8 and length 4 fail because 4 > 2.
        return offset <= data.size() && length <= data.size() - offset;
    }
    std::optional<std::uint16_t> u16(std::uint64_t offset) const {
        if (!has(offset, 2))
            return std::nullopt;
        // The casts matter where char is signed: a byte of 0x80 or more would otherwise be
        // sign-extended and set the upper bits of the result.
        return static_cast<std::uint16_t>(static_cast<unsigned char>(data[offset]) |
                                          (static_cast<unsigned char>(data[offset + 1]) << 8));
    }
    std::optional<std::uint32_t> u32(std::uint64_t offset) const {
        const auto low = u16(offset);
        const auto high = u16(offset + 2);
        if (!low || !high)
            return std::nullopt;
        return *low | (static_cast<std::uint32_t>(*high) << 16);
    }
};

// One row of the section table: where its data is addressed in memory and where it lies in the
// file. raw_size also limits which addresses count as inside it.
struct Section {
    std::uint32_t address = 0;
    std::uint32_t raw_size = 0;
    std::uint32_t raw_offset = 0;
};

// The file's sections and the resource directory's address, from its headers.
struct PeLayout {
    std::vector<Section> sections;
    std::uint32_t resource_address = 0;
};

std::optional<PeLayout> read_layout(Bytes file) {
    // 0x40 bytes are the whole DOS header, whose last field, at 0x3c, holds the offset of the PE
    // signature.
    if (!file.has(0, 0x40) || file.data.substr(0, 2) != "MZ")
        return std::nullopt;
    const auto pe = file.u32(0x3c);
    // 24 bytes cover the 4-byte signature and the 20-byte COFF header behind it.
    if (!pe || !file.has(*pe, 24) || file.data.substr(*pe, 4) != std::string_view("PE\0\0", 4))
        return std::nullopt;
    const std::uint64_t coff = std::uint64_t{*pe} + 4;
    const auto section_count = file.u16(coff + 2);
    const auto optional_size = file.u16(coff + 16);
    const std::uint64_t optional = coff + 20;
    const auto magic = file.u16(optional);
    if (!section_count || !optional_size || !magic || *section_count > kMostSections)
        return std::nullopt;
    std::uint64_t directories = 0;
    std::uint64_t count_at = 0;
    // 0x10b is PE32 and 0x20b PE32+; the directory table and its count sit 16 bytes later in the
    // second.
    if (*magic == 0x10b) {
        count_at = optional + 92;
        directories = optional + 96;
    } else if (*magic == 0x20b) {
        count_at = optional + 108;
        directories = optional + 112;
    } else {
        return std::nullopt;
    }
    const auto directory_count = file.u32(count_at);
    // The resource directory is the third entry; it must lie inside the optional header.
    if (!directory_count || *directory_count < 3 || directories + 3 * 8 > optional + *optional_size)
        return std::nullopt;
    // Entry 2 of 8-byte entries, address first. For PE32 that is byte 96 + 16 = 112 of the
    // optional header, which must therefore be at least 120 bytes long.
    const auto resource_address = file.u32(directories + 2 * 8);
    if (!resource_address || *resource_address == 0)
        return std::nullopt;

    PeLayout layout;
    layout.resource_address = *resource_address;
    // The section table starts where the declared size of the optional header ends, so that size
    // is used and not a fixed one.
    const std::uint64_t table = optional + *optional_size;
    for (std::uint32_t i = 0; i < *section_count; ++i) {
        const std::uint64_t at = table + std::uint64_t{i} * 40;
        const auto address = file.u32(at + 12);
        const auto raw_size = file.u32(at + 16);
        const auto raw_offset = file.u32(at + 20);
        // A table cut short rejects the whole file; no partial layout is returned.
        if (!address || !raw_size || !raw_offset)
            return std::nullopt;
        layout.sections.push_back({*address, *raw_size, *raw_offset});
    }
    return layout;
}

// The file's bytes from a virtual address to the end of its section's data.
std::optional<std::string_view> bytes_at(Bytes file, const PeLayout& layout, std::uint32_t address) {
    for (const Section& section : layout.sections) {
        if (address < section.address || address - section.address >= section.raw_size)
            continue;
        // With a section at 0x5000, raw size 0x600 and raw offset 0x3400, address 0x5120 gives
        // file offset 0x3520 and 0x4E0 remaining bytes.
        const std::uint64_t offset = std::uint64_t{section.raw_offset} + (address - section.address);
        const std::uint64_t length = section.raw_size - (address - section.address);
        if (offset >= file.data.size())
            return std::nullopt;
        // In a file that ends inside the section, the view is shortened to what is there.
        return file.data.substr(offset, std::min<std::uint64_t>(length, file.data.size() - offset));
    }
    return std::nullopt;
}

struct DirectoryEntry {
    std::uint32_t name = 0;
    std::uint32_t target = 0;
};

// At most `most` entries of the directory at `offset`, in their order.
std::vector<DirectoryEntry> directory_entries(Bytes resources, std::uint32_t offset, std::uint32_t most) {
    std::vector<DirectoryEntry> entries;
    // A directory has a 16-byte header with its two entry counts at 12 and 14; named entries and
    // numbered ones follow as one array.
    const auto named = resources.u16(std::uint64_t{offset} + 12);
    const auto ids = resources.u16(std::uint64_t{offset} + 14);
    if (!named || !ids)
        return entries;
    // Both counts come from the file, so the cap bounds the work; the sum of two 16-bit counts
    // can't overflow 32 bits.
    const std::uint32_t count = std::min<std::uint32_t>(std::uint32_t{*named} + *ids, most);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = std::uint64_t{offset} + 16 + std::uint64_t{i} * 8;
        const auto name = resources.u32(at);
        const auto target = resources.u32(at + 4);
        if (!name || !target)
            break;
        entries.push_back({*name, *target});
    }
    return entries;
}

// One node of the version resource: a length, a key, a value and child nodes.
struct VersionNode {
    std::string key;  // ASCII; other characters become '?'
    std::string_view value;
    std::string_view children;
    // Without the padding that follows the node, so a step to the next sibling must round it up.
    std::uint16_t length = 0;
};

// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays.
constexpr std::uint64_t align4(std::uint64_t offset) { return (offset + 3) & ~std::uint64_t{3}; }

// Three 16-bit words, a NUL-terminated UTF-16 key, then value and children, each aligned to 4 from
// the node's start. For "ProductVersion" the terminator is at 6 + 28 = 34, so the value starts at
// 36; a text of 6 units ends at 48.
std::optional<VersionNode> read_node(std::string_view data) {
    const Bytes bytes{data};
    const auto length = bytes.u16(0);
    const auto value_length = bytes.u16(2);
    const auto type = bytes.u16(4);
    if (!length || !value_length || !type || *length < 6 || *length > data.size())
        return std::nullopt;
    VersionNode node;
    node.length = *length;
    // Key, value and children are cut from this block, so a wrong inner length can't reach into
    // the next sibling.
    const std::string_view block = data.substr(0, *length);
    std::uint64_t at = 6;
    for (;; at += 2) {
        const auto unit = Bytes{block}.u16(at);
        if (!unit)
            return std::nullopt;  // the key runs past the node
        if (*unit == 0)
            break;
        node.key.push_back(*unit < 0x80 ? static_cast<char>(*unit) : '?');
    }
    at = align4(at + 2);
    // Text values count their length in UTF-16 units, binary ones in bytes.
    const std::uint64_t value_bytes = *type == 1 ? std::uint64_t{*value_length} * 2 : *value_length;
    // A value length that overshoots the node is cut to its end; a value that would start at or
    // after the end stays empty.
    if (at < block.size())
        node.value = block.substr(at, std::min<std::uint64_t>(value_bytes, block.size() - at));
    at = align4(at + value_bytes);
    if (at < block.size())
        node.children = block.substr(at);
    return node;
}

// Calls `visit` for each child node until it answers true; answers whether it did.
template <typename Visit>
bool for_each_child(std::string_view children, Visit visit) {
    std::uint64_t at = 0;
    // Fewer than 6 bytes can't hold a node's header. A node that doesn't read also ends the walk,
    // since its length is needed to find the next one.
    while (at + 6 <= children.size()) {
        const auto node = read_node(children.substr(at));
        if (!node)
            return false;
        if (visit(*node))
            return true;
        // read_node refuses lengths under 6, so each step is at least 8 bytes and the loop ends.
        at += align4(node->length);
    }
    return false;
}

// The first match wins. The copy it returns still points into the resource's bytes, so those must
// outlive it.
std::optional<VersionNode> child_named(std::string_view children, std::string_view key) {
    std::optional<VersionNode> found;
    for_each_child(children, [&](const VersionNode& node) {
        if (!text::equals_ignoring_ascii_case(node.key, key))
            return false;
        found = node;
        return true;
    });
    return found;
}

std::optional<std::string> product_version_in(std::string_view resource) {
    const auto root = read_node(resource);
    if (!root || root->key != "VS_VERSION_INFO")
        return std::nullopt;
    // Table keys in order of preference: the file's own translation first, then the fixed
    // fallbacks. A duplicate only costs a second lookup.
    std::vector<std::string> tables;
    if (const auto vars = child_named(root->children, "VarFileInfo")) {
        if (const auto translation = child_named(vars->children, "Translation")) {
            const Bytes value{translation->value};
            const auto language = value.u16(0);
            const auto code_page = value.u16(2);
            if (language && code_page) {
                // Eight hex digits and the NUL. Value bytes 09 04 B0 04 read as 0x0409 and 0x04B0
                // and give "040904B0".
                char key[9];
                std::snprintf(key, sizeof key, "%04X%04X", static_cast<unsigned>(*language),
                              static_cast<unsigned>(*code_page));
                tables.emplace_back(key);
            }
        }
    }
    for (const char* fallback : {"040904B0", "040904E4", "04090000"})
        tables.emplace_back(fallback);

    const auto strings = child_named(root->children, "StringFileInfo");
    if (!strings)
        return std::nullopt;
    for (const std::string& table_key : tables) {
        const auto table = child_named(strings->children, table_key);
        if (!table)
            continue;
        const auto product = child_named(table->children, "ProductVersion");
        if (!product)
            continue;
        std::string text = text::utf16le_to_utf8_lossy(product->value);
        if (const auto nul = text.find('\0'); nul != std::string::npos)
            text.resize(nul);
        // An empty text is an answer too: once a table has the key, later tables are not tried.
        return text;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> pe_product_version(std::string_view file) {
    const Bytes bytes{file};
    const auto layout = read_layout(bytes);
    if (!layout)
        return std::nullopt;
    const auto resources = bytes_at(bytes, *layout, layout->resource_address);
    if (!resources)
        return std::nullopt;
    // Directory offsets count from the start of this view, which is the root directory.
    const Bytes tree{*resources};
    // Type, then name, then language: the first version resource that reads.
    for (const DirectoryEntry& type : directory_entries(tree, 0, 256)) {
        if ((type.name & kSubdirectoryBit) != 0 || type.name != kVersionResourceType ||
            (type.target & kSubdirectoryBit) == 0)
            continue;
        for (const DirectoryEntry& name : directory_entries(tree, type.target & ~kSubdirectoryBit, 16)) {
            if ((name.target & kSubdirectoryBit) == 0)
                continue;
            for (const DirectoryEntry& language : directory_entries(tree, name.target & ~kSubdirectoryBit, 16)) {
                if ((language.target & kSubdirectoryBit) != 0)
                    continue;
                // A data entry begins with the virtual address and the size of the resource's
                // bytes.
                const auto address = tree.u32(language.target);
                const auto size = tree.u32(std::uint64_t{language.target} + 4);
                if (!address || !size)
                    continue;
                // Looked up in the whole file, not in `tree`, because the address is not relative
                // to the resource directory.
                const auto data = bytes_at(bytes, *layout, *address);
                if (!data || *size > data->size())
                    continue;
                // A resource without a usable version text doesn't end the search; the next
                // language or name is tried.
                if (auto version = product_version_in(data->substr(0, *size)))
                    return version;
            }
        }
    }
    return std::nullopt;
}

}  // namespace marovela::platform
