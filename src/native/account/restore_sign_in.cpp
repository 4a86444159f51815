// Restoring the signed-in address at start-up.
#include "native/account/restore_sign_in.hpp"

#include "native/account/saved_account.hpp"

namespace marovela {

// Checks the file before the token store, so a missing or malformed file ends the restore without
// a credential read; the token only has to exist, and its value goes unused.
std::optional<std::string> restore_signed_in_address(const std::filesystem::path& account_file,
                                                     const TokenStore& token_store) {
    auto saved = load_saved_account(account_file);
    if (!saved)
        return std::nullopt;
    if (!token_store.load_account_token().has_value())
        return std::nullopt;
    return std::move(saved->email);
}

}  // namespace marovela
