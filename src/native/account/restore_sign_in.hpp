// The sign-in that a start restores: the address from "account.json", kept only
// while the credential store still holds a token. Called once at start-up.
#pragma once

#include "native/account/token_store.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace marovela {

// The saved address when the store also holds a token; none otherwise. The token
// itself is dropped at once, and the file is never changed here.
std::optional<std::string> restore_signed_in_address(const std::filesystem::path& account_file,
                                                     const TokenStore& token_store);

}  // namespace marovela
