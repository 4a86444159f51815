// The signed-in address as "account.json" in the data folder holds it. The file
// is not secret (the token lives in the credential store); start-up restores the
// address from it only when the credential store still holds a token.
#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

struct SavedAccount {
    std::string email;
    friend bool operator==(const SavedAccount&, const SavedAccount&) = default;
};

// The file's bytes: "{", a line feed, two blanks, "email": the address as a JSON
// string, a line feed and "}" (no line feed after it).
std::string format_saved_account(const SavedAccount& account);

// A JSON object with a string member "email" (other members may be of any type), or
// an array whose one element is the address; none for anything else, a repeated
// member and text after the value included. The address is not checked. Pure.
std::optional<SavedAccount> parse_saved_account(std::string_view bytes);

// The file's account; none when it is missing, unreadable or not a saved account.
std::optional<SavedAccount> load_saved_account(const std::filesystem::path& path);

// Writes the file in one step; fails with the atomic writer's sentence.
std::expected<void, std::string> save_account(const std::filesystem::path& path, const SavedAccount& account);

}  // namespace marovela
