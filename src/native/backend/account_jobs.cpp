// The account commands and their workers.
#include "native/backend/account_jobs.hpp"

#include "native/account/device_identity.hpp"
#include "native/account/sign_in_checks.hpp"
#include "native/backend/finish_sign_in.hpp"
#include "native/net/log_targets.hpp"
#include "platform/log.hpp"

#include <system_error>

namespace marovela {
namespace {

// Runs the account commands in two halves. The calling thread checks the input, changes the
// account state under its lock and sends a snapshot; a worker then makes the shop request and
// records the result. Both sign-in kinds meet in start_sign_in and part again only at the choice
// of request. Each worker owns a job struct holding all it needs, so nothing refers back to the
// command's arguments. Sign-out works the other way round: the local state is cleared first and
// the shop is told last.
enum class SignInKind : std::uint8_t { Code, Link };

struct RequestCodeJob {
    std::shared_ptr<BackendShared> shared;
    AccountServices services;
    std::string email;
    std::optional<std::string> ui_language;
};

// The sign-out count is taken when the attempt begins and handed to finish_sign_in. If it was 4
// then and the user signs out meanwhile, the state holds 5, which shows that the attempt is out of
// date.
struct SignInJob {
    std::shared_ptr<BackendShared> shared;
    AccountServices services;
    SignInKind kind = SignInKind::Code;
    std::optional<std::string> pending;  // the address the code was sent to (code sign-in)
    std::string code;
    std::uint64_t sign_outs_at_start = 0;
};

// Carries the token by value because the store's copy is already deleted when the worker runs.
struct SignOutJob {
    std::shared_ptr<const AccountClient> client;
    std::string account_token;
};

// Leaves busy alone, since a refused input starts no worker and another step may still be running.
void refuse(BackendShared& shared, std::string sentence) {
    shared.account.with([&](AccountState& state) { state.error = std::move(sentence); });
    send_account_snapshot(shared);
}

// Sets busy and clears the error; answers the sign-out count for the attempt.
std::uint64_t mark_busy(BackendShared& shared) {
    return shared.account.with([](AccountState& state) {
        state.busy = true;
        state.error.reset();
        return state.sign_outs;
    });
}

// A worker that could not start leaves the state as an ended step would.
void report_unstarted(BackendShared& shared, std::string sentence) {
    shared.account.with([&](AccountState& state) {
        state.busy = false;
        state.error = std::move(sentence);
    });
    send_account_snapshot(shared);
}

void request_code_worker(RequestCodeJob job) {
    auto answer = job.services.client->request_code(job.email, job.ui_language);
    // The outcome and the end of busy are set under one lock, so no snapshot shows one without the
    // other. On failure an earlier pending address stays, and its code can still be entered.
    job.shared->account.with([&](AccountState& state) {
        state.busy = false;
        if (answer)
            state.pending = job.email;
        else
            state.error = account_error_text(answer.error());
    });
    // Sent after the lock is released, because building the snapshot takes the account lock again.
    send_account_snapshot(*job.shared);
}

SignInResult sign_in_at_shop(const SignInJob& job) {
    // Asked first: without an identifier the attempt ends before any request is made.
    const auto device_id = job.services.device_id();
    if (!device_id)
        return std::unexpected(AccountError::text(std::string(kNoDeviceId)));
    // The name may be none and is passed on as it is; only the identifier is required.
    const auto device_name = job.services.device_name();
    switch (job.kind) {
    case SignInKind::Code: return job.services.client->verify(job.pending.value_or(""), job.code, *device_id, device_name);
    case SignInKind::Link: return job.services.client->link(job.code, *device_id, device_name);
    }
    return std::unexpected(AccountError::text(std::string(kNoDeviceId)));
}

void sign_in_worker(SignInJob job) {
    finish_sign_in(*job.shared, *job.services.token_store, job.services.account_file, sign_in_at_shop(job),
                   job.sign_outs_at_start);
    // Empty in the services that account_services builds, and calling an empty std::function would
    // throw.
    if (job.services.after_sign_in)
        job.services.after_sign_in(*job.shared);
}

void sign_out_worker(SignOutJob job) {
    if (auto answer = job.client->logout(job.account_token); !answer)
        platform::log(platform::LogLevel::Info, kBackendLogTarget,
                      "the shop didn't confirm the sign-out: " + account_error_text(answer.error()));
}

void start_sign_in(const std::shared_ptr<BackendShared>& shared, const AccountServices& services, SignInKind kind,
                   std::optional<std::string> pending, std::string code) {
    // mark_busy sets busy and reads the count in one locked step, so a sign-out after this point
    // always changes the count the worker compares with.
    SignInJob job{shared, services, kind, std::move(pending), std::move(code), mark_busy(*shared)};
    // Goes out before the worker starts, so the busy snapshot is queued ahead of the worker's
    // result.
    send_account_snapshot(*shared);
    const char* what = kind == SignInKind::Code ? "the code sign-in" : "the link sign-in";
    auto started = spawn_worker(*shared, what, [job = std::move(job)]() mutable { sign_in_worker(std::move(job)); });
    if (!started)
        report_unstarted(*shared, std::move(started.error()));
}

}  // namespace

AccountServices account_services(std::shared_ptr<const AccountClient> client, std::shared_ptr<TokenStore> token_store,
                                 std::filesystem::path account_file) {
    return AccountServices{std::move(client), std::move(token_store), std::move(account_file),
                           [] { return compute_device_id(); }, [] { return computer_name(); }, {}};
}

void submit_request_code(const std::shared_ptr<BackendShared>& shared, const AccountServices& services,
                         std::string_view typed_email, std::optional<std::string> ui_language) {
    auto email = validate_email(typed_email);
    if (!email) {
        refuse(*shared, std::move(email.error()));
        return;
    }
    mark_busy(*shared);
    send_account_snapshot(*shared);
    RequestCodeJob job{shared, services, std::move(*email), std::move(ui_language)};
    auto started = spawn_worker(*shared, "the code request", [job = std::move(job)]() mutable {
        request_code_worker(std::move(job));
    });
    if (!started)
        report_unstarted(*shared, std::move(started.error()));
}

void submit_verify_code(const std::shared_ptr<BackendShared>& shared, const AccountServices& services,
                        std::string_view typed_code) {
    // Copied out under the lock; the attempt keeps this address even if the state changes later.
    auto pending = shared->account.with([](const AccountState& state) { return state.pending; });
    if (!pending) {
        refuse(*shared, std::string(kAskForCodeFirst));
        return;
    }
    auto code = normalize_sign_in_code(typed_code);
    if (!code) {
        refuse(*shared, std::move(code.error()));
        return;
    }
    start_sign_in(shared, services, SignInKind::Code, std::move(pending), std::move(*code));
}

void submit_link_computer(const std::shared_ptr<BackendShared>& shared, const AccountServices& services,
                          std::string_view typed_code) {
    auto code = check_link_code(typed_code);
    if (!code) {
        refuse(*shared, std::move(code.error()));
        return;
    }
    start_sign_in(shared, services, SignInKind::Link, std::nullopt, std::move(*code));
}

void sign_out(const std::shared_ptr<BackendShared>& shared, const AccountServices& services) {
    // Must be read before the deletion below, or there would be nothing left to send with the
    // logout.
    auto token = services.token_store->load_account_token();
    services.token_store->delete_account_token();
    std::error_code ignored;
    // The error_code form reports failure without throwing. A file left behind restores nothing by
    // itself, since start-up also asks for a token.
    std::filesystem::remove(services.account_file, ignored);
    shared->account.with([](AccountState& state) {
        // The count has to survive the reset: starting again from zero could match the number a
        // running sign-in took at its start.
        const std::uint64_t sign_outs = state.sign_outs + 1;
        state = AccountState{};
        state.sign_outs = sign_outs;
    });
    send_account_snapshot(*shared);
    if (!token)
        return;
    SignOutJob job{services.client, std::move(*token)};
    // The local sign-out is complete; a shop that can't be told is not the user's concern.
    if (auto started = spawn_worker(*shared, "the sign-out", [job = std::move(job)]() mutable { sign_out_worker(std::move(job)); });
        !started)
        platform::log(platform::LogLevel::Info, kBackendLogTarget,
                      "the shop didn't confirm the sign-out: " + started.error());
}

}  // namespace marovela
