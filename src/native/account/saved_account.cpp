// The bytes of "account.json" both ways.
#include "native/account/saved_account.hpp"

#include "native/model/json_reading.hpp"

namespace marovela {

std::string format_saved_account(const SavedAccount& account) {
    // ensure_ascii off: only quotes, backslashes and control characters are escaped.
    const std::string address =
        nlohmann::json(account.email).dump(-1, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
    return "{\n  \"email\": " + address + "\n}";
}

std::optional<SavedAccount> parse_saved_account(std::string_view bytes) {
    // Nested values may repeat their members; the top object may not, so an
    // "email" given twice restores nothing.
    const auto document =
        parse_json_document(bytes, [](std::span<const std::string> path) { return !path.empty(); });
    if (!document)
        return std::nullopt;
    if (document->is_array()) {
        if (document->size() != 1 || !(*document)[0].is_string())
            return std::nullopt;
        return SavedAccount{(*document)[0].get<std::string>()};
    }
    if (!document->is_object())
        return std::nullopt;
    const auto email = document->find("email");
    if (email == document->end() || !email->is_string())
        return std::nullopt;
    return SavedAccount{email->get<std::string>()};
}

}  // namespace marovela
