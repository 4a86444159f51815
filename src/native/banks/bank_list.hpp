// The piano app's sound banks: which files make them up. A bank list is a JSON
// envelope whose base64 payload names the app, the version and every bank file
// with its relative path, size and SHA-256 digest. This reader checks a fetched
// list completely before the installer turns any of its paths into a place on
// disk. Pure: no I/O, no shared state; any thread may call it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

inline constexpr std::string_view kPianoAppId = "marovela-piano";
inline constexpr std::string_view kBankPathPrefix = "Sons/piano-pro/";
inline constexpr std::string_view kBankRecordName = ".marovela-banks.json";
inline constexpr std::uint64_t kMaxBankListBytes = 32 * 1024 * 1024;
inline constexpr std::size_t kMaxBankListAddressBytes = 2000;
inline constexpr std::size_t kMaxBankPathBytes = 512;
inline constexpr std::uint64_t kMaxBankFileBytes = 1ull << 33;

inline constexpr std::string_view kBankListUnreadable = "the list of sound banks can't be read";
inline constexpr std::string_view kBankListForAnother = "the list of sound banks is for another app or version";

// One published bank release: the app version it belongs to, as published, and
// the address of its bank list when it has one.
struct BankRelease {
    std::string version;
    std::optional<std::string> manifest_url;
    friend bool operator==(const BankRelease&, const BankRelease&) = default;
};

// One bank file: its "/"-separated path under "Sons/piano-pro/", its size in
// bytes (1 to 8 GiB) and its digest as 64 lower-case hexadecimal digits.
struct ManifestEntry {
    std::string path;
    std::uint64_t size = 0;
    std::string sha256;
    friend bool operator==(const ManifestEntry&, const ManifestEntry&) = default;
};

// The chosen release's version text, as published, and its files in install order
// (never empty).
struct BankList {
    std::string version;
    std::vector<ManifestEntry> files;
    friend bool operator==(const BankList&, const BankList&) = default;
};

// The entries of a fetched list for `app_id` and the release `version`, in list
// order; entries outside "Sons/piano-pro/" are dropped, so the result may be
// empty. Fails with "the list of sound banks can't be read" for anything that
// isn't a well-formed list (including an empty signature, a payload that isn't
// base64, a bad digest, size or path, and paths that would land on the same file
// or on another entry's folder on a disk that ignores case) and with "the list of
// sound banks is for another app or version" when its schema, app or version
// differs.
std::expected<std::vector<ManifestEntry>, std::string> read_bank_list(std::string_view bytes, std::string_view app_id,
                                                                      std::string_view version);

// True when a bank file's relative path may become a place below the bank folder:
// at most 512 bytes, no ":" or "\", relative, no empty, "." or ".." component, no
// control character, and no component that Windows would read as another name
// (a reserved device name, a trailing dot or blank), that names the record file in
// any case, or that ends like a partial download (".part").
bool is_safe_bank_path(std::string_view path);

// True when `url` may be fetched as a bank list: at most 2000 bytes, beginning
// with `root` exactly, and without "#", "?", "\", white space or control
// characters.
bool is_usable_bank_list_address(std::string_view url, std::string_view root);

}  // namespace marovela
