// Keeping or refusing a sign-in.
#include "native/backend/finish_sign_in.hpp"

#include "native/account/saved_account.hpp"
#include "native/net/log_targets.hpp"
#include "platform/log.hpp"

#include <system_error>

namespace marovela {
namespace {

// Applies the result of a sign-in attempt to the stored token, the account file and the shared
// account state. The sign-out count taken at the start tells whether the attempt still matters. It
// is compared before anything is written and again, under the lock, when the state changes,
// because a sign-out can come in between. The snapshot is sent only after the state was changed.
bool signed_out_since(BackendShared& shared, std::uint64_t sign_outs_at_start) {
    return shared.account.with([&](const AccountState& state) { return state.sign_outs != sign_outs_at_start; });
}

void log_dropped_sign_in() {
    platform::log(platform::LogLevel::Info, kBackendLogTarget,
                  "a sign-in that finished after a sign-out was dropped");
}

// The count is compared in the same locked section that writes the fields, so a sign-out can't
// slip in between. The pending and signed_in fields are left untouched.
void fail_sign_in(BackendShared& shared, const AccountError& error, std::uint64_t sign_outs_at_start) {
    std::string text = account_error_text(error);
    const bool applied = shared.account.with([&](AccountState& state) {
        if (state.sign_outs != sign_outs_at_start)
            return false;
        state.busy = false;
        state.account_unknown = error.kind == AccountError::Kind::AccountUnknown;
        state.error = std::move(text);
        return true;
    });
    if (!applied) {
        log_dropped_sign_in();
        return;
    }
    send_account_snapshot(shared);
}

}  // namespace

void finish_sign_in(BackendShared& shared, TokenStore& token_store, const std::filesystem::path& account_file,
                    SignInResult result, std::uint64_t sign_outs_at_start) {
    if (!result) {
        fail_sign_in(shared, result.error(), sign_outs_at_start);
        return;
    }
    // An early exit that spares writing and undoing; the comparison under the lock further down is
    // the one that decides.
    if (signed_out_since(shared, sign_outs_at_start)) {
        log_dropped_sign_in();
        return;
    }
    // The token comes before the address file, so a failure here leaves no new file behind.
    if (auto stored = token_store.store_account_token(result->account_token); !stored) {
        fail_sign_in(shared, AccountError::text(std::move(stored.error())), sign_outs_at_start);
        return;
    }
    if (auto saved = save_account(account_file, SavedAccount{result->email}); !saved)
        platform::log(platform::LogLevel::Warn, kBackendLogTarget, "couldn't keep the account's address: " + saved.error());

    const bool applied = shared.account.with([&](AccountState& state) {
        if (state.sign_outs != sign_outs_at_start)
            return false;
        state.signed_in = result->email;
        state.pending.reset();
        state.error.reset();
        state.account_unknown = false;
        state.busy = false;
        return true;
    });
    if (!applied) {
        // The sign-out came while the token and the file were being written: undo
        // them, so the sign-out stands on disk as well.
        token_store.delete_account_token();
        // A file that can't be removed is ignored, and the attempt is dropped either way.
        std::error_code ignored;
        std::filesystem::remove(account_file, ignored);
        log_dropped_sign_in();
        return;
    }
    send_account_snapshot(shared);
}

}  // namespace marovela
