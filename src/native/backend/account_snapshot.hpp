// The account part of the shared state as the Account event carries it.
#pragma once

#include "native/backend/backend_shared.hpp"

namespace marovela {

// A copy of the five account fields, taken under the account lock alone. Any
// thread; call it with no other lock held.
AccountSnapshot account_snapshot(BackendShared& shared);

// Queues the Account event with a fresh snapshot; call with no lock held.
void send_account_snapshot(BackendShared& shared);

}  // namespace marovela
