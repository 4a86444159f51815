// The backend's side of the shop account: the four account commands as the
// dispatcher hands them over, and their worker threads.
//
// On the calling (UI) thread each command checks what the user typed, updates the
// account state, sends the snapshot and starts one worker; the slow steps
// (shop requests, device identifier, credential store, account file, sound banks)
// run on the worker. Sign-out is local and immediate: the token and "account.json"
// are forgotten at once, and only the shop's logout runs on a worker. A sign-in that
// finishes after a sign-out keeps nothing (the state counts sign-outs).
#pragma once

#include "native/account/account_client.hpp"
#include "native/account/token_store.hpp"
#include "native/backend/backend_shared.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

// What the account workers share. Every member may be used from any thread.
struct AccountServices {
    std::shared_ptr<const AccountClient> client;
    std::shared_ptr<TokenStore> token_store;
    std::filesystem::path account_file;  // "account.json" in the data folder
    // This computer's identifier and name for the shop (computed anew per attempt).
    std::function<std::optional<std::string>()> device_id;
    std::function<std::optional<std::string>()> device_name;
    // Runs on the worker after every sign-in attempt, whatever its outcome: the
    // piano app's sound-bank job.
    std::function<void(BackendShared&)> after_sign_in;
};

// The services with the computer's own identity and no work after a sign-in.
AccountServices account_services(std::shared_ptr<const AccountClient> client, std::shared_ptr<TokenStore> token_store,
                                 std::filesystem::path account_file);

// "This computer has no stable identifier, so it can't be signed in."
inline constexpr std::string_view kNoDeviceId = "This computer has no stable identifier, so it can't be signed in.";
inline constexpr std::string_view kAskForCodeFirst = "Ask for a code first";

// RequestCode: checks the address, then asks the shop to e-mail a code.
void submit_request_code(const std::shared_ptr<BackendShared>& shared, const AccountServices& services,
                         std::string_view typed_email, std::optional<std::string> ui_language);

// VerifyCode: needs the address a code was sent to; checks the code, then signs in.
void submit_verify_code(const std::shared_ptr<BackendShared>& shared, const AccountServices& services,
                        std::string_view typed_code);

// LinkComputer: checks the code from the shop's account page, then signs in.
void submit_link_computer(const std::shared_ptr<BackendShared>& shared, const AccountServices& services,
                          std::string_view typed_code);

// SignOut: reads and forgets the token, removes "account.json", clears the state
// and sends the snapshot; when a token was kept, a worker tells the shop. Never
// fails for the user.
void sign_out(const std::shared_ptr<BackendShared>& shared, const AccountServices& services);

}  // namespace marovela
