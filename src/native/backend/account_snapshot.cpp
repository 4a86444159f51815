// The account snapshot.
#include "native/backend/account_snapshot.hpp"

namespace marovela {

// Copies the fields under one lock; send_account_snapshot calls this before push_event runs, so
// the event is queued with the account lock already released.
AccountSnapshot account_snapshot(BackendShared& shared) {
    return shared.account.with([](const AccountState& state) {
        return AccountSnapshot{state.signed_in, state.pending, state.error, state.busy, state.account_unknown};
    });
}

void send_account_snapshot(BackendShared& shared) { push_event(shared, events::Account{account_snapshot(shared)}); }

}  // namespace marovela
