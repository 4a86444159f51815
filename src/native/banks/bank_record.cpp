// Reading and writing the sound banks' record.
#include "native/banks/bank_record.hpp"

#include "native/banks/bank_list.hpp"
#include "native/model/json_reading.hpp"
#include "platform/files.hpp"

#include <nlohmann/json.hpp>

namespace marovela {
namespace {

// Turns the record into JSON text and back, at one place below the bank folder that saving and
// loading both get from bank_record_path. Saving writes the map out in key order and hands the
// text to an atomic write; loading gives either the whole record or an empty one.
std::string json_string(const std::string& text) {
    // Bytes that aren't valid UTF-8 become the replacement character, where the default handler
    // would throw.
    return nlohmann::json(text).dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::filesystem::path bank_file_path(const std::filesystem::path& bank_folder, std::string_view relative_path) {
    std::filesystem::path place = bank_folder;
    for (std::size_t start = 0;;) {
        const std::size_t end = relative_path.find('/', start);
        // For the last component end is npos, and substr cuts the oversized length down to what
        // remains.
        const std::string_view component = relative_path.substr(start, end - start);
        // Empty components are skipped, so "a//b" gives a, then b. The char8_t string makes the
        // path read the bytes as UTF-8 whatever the system's code page.
        if (!component.empty())
            place /= std::filesystem::path(std::u8string(component.begin(), component.end()));
        if (end == std::string_view::npos)
            return place;
        start = end + 1;
    }
}

std::filesystem::path bank_record_path(const std::filesystem::path& bank_folder) {
    return bank_file_path(bank_folder, std::string(kBankPathPrefix) + std::string(kBankRecordName));
}

std::string format_bank_record(const BankRecord& record) {
    if (record.empty())
        return "{}";
    std::string text = "{";
    bool first = true;
    for (const auto& [path, digest] : record) {
        // The comma goes before every entry but the first, so none trails the last.
        text += first ? "\n" : ",\n";
        first = false;
        text += "  " + json_string(path) + ": " + json_string(digest);
    }
    text += "\n}";
    return text;
}

BankRecord load_bank_record(const std::filesystem::path& bank_folder) {
    const auto bytes = platform::read_file(bank_record_path(bank_folder));
    if (!bytes)
        return {};
    const auto document = parse_json_document(*bytes, any_object_may_repeat);
    if (!document || !document->is_object())
        return {};
    BankRecord record;
    for (const auto& [path, digest] : document->items()) {
        // One value of another type discards the entries already read too.
        if (!digest.is_string())
            return {};
        record[path] = digest.get<std::string>();
    }
    return record;
}

std::expected<void, std::string> save_bank_record(const std::filesystem::path& bank_folder, const BankRecord& record) {
    return platform::write_atomically(bank_record_path(bank_folder), format_bank_record(record));
}

}  // namespace marovela
