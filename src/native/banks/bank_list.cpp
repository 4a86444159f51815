// Reading and checking a bank list.
#include "native/banks/bank_list.hpp"

#include "native/model/json_reading.hpp"
#include "platform/text/ascii.hpp"
#include "platform/text/base64.hpp"
#include "platform/text/unicode.hpp"

#include <algorithm>
#include <set>

namespace marovela {
namespace {

using Json = nlohmann::json;

// One message for every malformed list; the detail of what was wrong isn't passed on.
std::unexpected<std::string> unreadable() { return std::unexpected(std::string(kBankListUnreadable)); }

// The payload and the signature of an envelope in object or array form; none when
// the document doesn't have that shape. A missing signature is the empty text.
struct EnvelopeFields {
    std::string payload;
    std::string signature;
};

// Accepts {"payload": ..., "signature": ...} or [payload, signature]. The pointers refer into
// `document`, and the texts are copied out at the end.
std::optional<EnvelopeFields> envelope_fields(const Json& document) {
    const Json* payload = nullptr;
    const Json* signature = nullptr;
    if (document.is_object()) {
        if (const auto found = document.find("payload"); found != document.end())
            payload = &*found;
        if (const auto found = document.find("signature"); found != document.end())
            signature = &*found;
    } else if (document.is_array() && !document.empty() && document.size() <= 2) {
        payload = &document[0];
        if (document.size() == 2)
            signature = &document[1];
    }
    // Null pointers stand for absent members. A payload is required, while a signature may be
    // absent here but must be a string if present.
    if (payload == nullptr || !payload->is_string() || (signature != nullptr && !signature->is_string()))
        return std::nullopt;
    return EnvelopeFields{payload->get<std::string>(), signature != nullptr ? signature->get<std::string>() : ""};
}

// A member that may be missing or null; false when it holds anything but a string.
bool optional_text(const Json& object, std::string_view key, std::optional<std::string>& out) {
    const auto found = object.find(key);
    // `out` stays empty, so the caller sees a missing member and a null one alike.
    if (found == object.end() || found->is_null())
        return true;
    if (!found->is_string())
        return false;
    out = found->get<std::string>();
    return true;
}

// The entries with their three members of the right types, unchecked otherwise.
std::optional<std::vector<ManifestEntry>> entries_of(const Json& files) {
    if (!files.is_array())
        return std::nullopt;
    std::vector<ManifestEntry> entries;
    entries.reserve(files.size());
    for (const Json& file : files) {
        if (!file.is_object())
            return std::nullopt;
        const auto path = file.find("path");
        const auto size = file.find("size");
        const auto sha256 = file.find("sha256");
        // is_number_unsigned turns away -5 and 5.0 as well as text, so the conversion to uint64
        // below can't change the value.
        if (path == file.end() || size == file.end() || sha256 == file.end() || !path->is_string() ||
            !size->is_number_unsigned() || !sha256->is_string())
            return std::nullopt;
        entries.push_back({path->get<std::string>(), size->get<std::uint64_t>(), sha256->get<std::string>()});
    }
    return entries;
}

bool is_hex_digest(std::string_view digest) {
    // 64 hexadecimal digits are the 32 bytes of a SHA-256 digest. Both cases pass; read_bank_list
    // lower-cases them later.
    return digest.size() == 64 && std::ranges::all_of(digest, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Works on decoded code points, not bytes: 0x80 to 0x9f also occur as continuation bytes inside
// ordinary UTF-8 characters.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// Names that Windows opens as a device in every folder, with or without an extension.
bool is_reserved_device_name(std::string_view component) {
    // Cut at the first dot, so "nul.tar.gz" gives "nul". The trim that follows turns the "CON " of
    // "CON .txt" into "CON".
    std::string_view stem = component.substr(0, component.find('.'));
    stem = text::trim(stem, " ");
    for (std::string_view name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (text::equals_ignoring_ascii_case(stem, name))
            return true;
    // Exactly four bytes, so "COM1" and "lpt9" are reserved but "COM10" isn't.
    if (stem.size() == 4 && stem[3] >= '0' && stem[3] <= '9' &&
        (text::equals_ignoring_ascii_case(stem.substr(0, 3), "COM") ||
         text::equals_ignoring_ascii_case(stem.substr(0, 3), "LPT")))
        return true;
    return false;
}

bool is_safe_component(std::string_view component) {
    // Empty components come from "a//b", a trailing slash or an empty path; ".." would climb out
    // of the bank folder.
    if (component.empty() || component == "." || component == "..")
        return false;
    // A bank file of this name could collide with the installer's own record.
    if (text::equals_ignoring_ascii_case(component, kBankRecordName))
        return false;
    // Windows drops a trailing dot or blank, so such a name would reach another file.
    if (component.ends_with('.') || component.ends_with(' '))
        return false;
    // The download keeps its partial file beside the target under a ".part" name.
    if (component.size() >= 5 && text::equals_ignoring_ascii_case(component.substr(component.size() - 5), ".part"))
        return false;
    return !is_reserved_device_name(component);
}

// Paths must stay apart on a disk that ignores case: no two may name the same
// file, and none may name a file where another needs a folder.
bool paths_stay_apart(const std::vector<ManifestEntry>& entries) {
    // std::less<> lets `contains` take a string_view, so the prefix lookups below build no
    // strings.
    std::set<std::string, std::less<>> folded;
    for (const ManifestEntry& entry : entries)
        if (!folded.insert(text::to_lower(entry.path)).second)
            return false;
    for (const std::string& path : folded) {
        // Looks up each parent folder: for "a/b/c" these are "a" and "a/b". If either is itself a
        // listed file, the list is refused.
        for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1))
            if (folded.contains(std::string_view(path).substr(0, slash)))
                return false;
    }
    return true;
}

}  // namespace

bool is_safe_bank_path(std::string_view path) {
    // A colon could name a drive or an alternate stream on Windows, and a backslash is a separator
    // there that the split on '/' below would miss.
    if (path.size() > kMaxBankPathBytes || path.find_first_of(":\\") != std::string_view::npos ||
        path.starts_with('/'))
        return false;
    for (std::size_t pos = 0; pos < path.size();) {
        char32_t c = 0;
        const std::size_t length = text::decode_at(path, pos, c);
        // A length of 0 marks bytes that don't decode. It must end the loop, because `pos` would
        // no longer advance.
        if (length == 0 || is_control(c))
            return false;
        pos += length;
    }
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('/', start);
        // For the last component `end` is npos; the count is then larger than the rest, and substr
        // cuts it to fit.
        if (!is_safe_component(path.substr(start, end - start)))
            return false;
        if (end == std::string_view::npos)
            return true;
        // After a trailing slash `start` equals the size, which substr allows; it gives an empty
        // component, and that is refused.
        start = end + 1;
    }
}

bool is_usable_bank_list_address(std::string_view url, std::string_view root) {
    // The root is compared byte for byte, so a different case or scheme fails. '#' and '?' are
    // refused, so an address carries neither a fragment nor a query.
    if (url.size() > kMaxBankListAddressBytes || !url.starts_with(root) ||
        url.find_first_of("#?\\") != std::string_view::npos)
        return false;
    for (std::size_t pos = 0; pos < url.size();) {
        char32_t c = 0;
        const std::size_t length = text::decode_at(url, pos, c);
        if (length == 0 || is_control(c) || text::is_white_space(c))
            return false;
        pos += length;
    }
    return true;
}

std::expected<std::vector<ManifestEntry>, std::string> read_bank_list(std::string_view bytes, std::string_view app_id,
                                                                      std::string_view version) {
    // Tested before parsing, so an oversized document costs no parsing work.
    if (bytes.size() > kMaxBankListBytes)
        return unreadable();
    const auto document = parse_json_document(bytes);
    if (!document)
        return unreadable();
    const auto envelope = envelope_fields(*document);
    if (!envelope || envelope->signature.empty())
        return unreadable();
    const auto decoded = text::decode_base64(envelope->payload);
    if (!decoded)
        return unreadable();

    // The decoded payload is a JSON document of its own, parsed separately from the envelope.
    const auto payload = parse_json_document(*decoded);
    if (!payload || !payload->is_object())
        return unreadable();
    std::optional<std::string> listed_version;
    std::optional<std::string> audience;
    const auto schema = payload->find("schema_version");
    const auto files = payload->find("files");
    // All shape tests come before the comparison of values, so a malformed list is called
    // unreadable even if it is also meant for another app.
    if (!optional_text(*payload, "version", listed_version) || !optional_text(*payload, "aud", audience) ||
        schema == payload->end() || !schema->is_number_unsigned() || files == payload->end())
        return unreadable();
    auto entries = entries_of(*files);
    if (!entries)
        return unreadable();
    // An absent "aud" or "version" is an empty optional, which never equals a given text, so such
    // a list counts as meant for another app or version.
    if (schema->get<std::uint64_t>() != 1 || audience != app_id || listed_version != version)
        return std::unexpected(std::string(kBankListForAnother));

    std::vector<ManifestEntry> kept;
    for (ManifestEntry& entry : *entries) {
        // Entries outside the prefix are dropped before the value checks, so their digest or path
        // can't spoil the list. Their member types were already tested in entries_of.
        if (!entry.path.starts_with(kBankPathPrefix))
            continue;
        // One bad entry rejects the whole list instead of being skipped, so an install never runs
        // from part of a list.
        if (!is_hex_digest(entry.sha256) || !is_safe_bank_path(entry.path) || entry.size == 0 ||
            entry.size > kMaxBankFileBytes)
            return unreadable();
        // missing_bank_files compares recorded digests exactly, so one spelling is needed: "AB..."
        // and "ab..." must not look like different files.
        entry.sha256 = text::ascii_lower(entry.sha256);
        kept.push_back(std::move(entry));
    }
    // Needs the complete set, so it runs after the loop, and dropped entries can't cause a clash.
    if (!paths_stay_apart(kept))
        return unreadable();
    // May be empty when no path has the prefix; install_sound_banks then finds nothing missing and
    // answers 0.
    return kept;
}

}  // namespace marovela
