// Ends a sign-in attempt: keeps a successful sign-in (token in the credential
// store, address in "account.json"), updates the account state and sends the
// snapshot. Runs on the attempt's worker thread.
#pragma once

#include "native/account/account_error.hpp"
#include "native/account/token_store.hpp"
#include "native/backend/account_snapshot.hpp"
#include "native/backend/backend_shared.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>

namespace marovela {

using SignInResult = std::expected<AccountSession, AccountError>;

// `sign_outs_at_start` is the account state's sign-out count when the attempt was
// accepted: when a sign-out has come since, the attempt keeps nothing, leaves the
// state as the sign-out left it and sends nothing. A success stores the token
// first; when that fails the attempt fails with the store's sentence. A failure to
// write the address only logs a warning. The account lock is taken only to change
// the fields, never around the store or the file.
void finish_sign_in(BackendShared& shared, TokenStore& token_store, const std::filesystem::path& account_file,
                    SignInResult result, std::uint64_t sign_outs_at_start);

}  // namespace marovela
