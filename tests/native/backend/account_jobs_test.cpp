// The account commands and workers through the shared state, against a stand-in
// of the shop's account service and an in-memory credential store.
#include "native/backend/account_jobs.hpp"

#include "../account/account_service_stand_in.hpp"
#include "native/account/restore_sign_in.hpp"
#include "native/account/saved_account.hpp"
#include "native/backend/finish_sign_in.hpp"
#include "native/net/http_clients.hpp"
#include "support/log_capture.hpp"
#include "support/memory_credential_store.hpp"
#include "support/patience.hpp"
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using testing::AccountServiceStandIn;
using testing::StandInReply;

constexpr const char* kTestService = "Marovela Launcher account jobs test";

// Counts wake-ups; shared with the waker so a late worker never outlives it.
struct Wakes {
    std::mutex mutex;
    std::condition_variable changed;
    // Counting keeps a signal that came before the wait began, which the condition variable alone
    // would lose.
    int count = 0;
};

class AccountJobs : public ::testing::Test {
protected:
    // The body runs after the member initialisers below, so the credential store and both counters
    // exist when they are captured here. Derived fixtures pass their own script to change the
    // shop's answers.
    explicit AccountJobs(testing::StandInScript script = testing::usual_shop) : shop(std::move(script)) {
        platform::HttpAgentOptions options;
        options.user_agent = http_user_agent();
        // As long as the tests themselves wait, so an answer the shop holds back isn't cut short
        // by a smaller client limit.
        options.whole_call = testing::kPatience;
        services.client = std::make_shared<HttpsAccountClient>(*platform::HttpAgent::create(options), shop.base_url());
        services.token_store = std::make_shared<CredentialTokenStore>(*credentials, platform::CredentialEntry{kTestService, "account-token"});
        services.account_file = folder / "account.json";
        services.device_id = [] { return std::optional<std::string>(std::string(64, 'd')); };
        services.device_name = [] { return std::optional<std::string>("DESK-1"); };
        // Called after failed sign-ins too, such as a wrong code or a token that can't be kept, so
        // the count means attempts that ended and not successes. The lambda holds its own
        // reference to the counter, which keeps it valid for a late worker.
        services.after_sign_in = [attempts = sign_in_attempts](BackendShared&) {
            std::lock_guard lock(attempts->mutex);
            ++attempts->count;
            attempts->changed.notify_all();
        };
        shared = std::make_shared<BackendShared>([wakes = wakes] {
            std::lock_guard lock(wakes->mutex);
            ++wakes->count;
            wakes->changed.notify_all();
        });
    }

    // The snapshots queued so far, oldest first.
    std::vector<AccountSnapshot> snapshots() {
        std::vector<AccountSnapshot> seen;
        // Taking the events empties the queue, so each snapshot is returned once and a later call
        // sees only what came after. Events of other kinds are dropped.
        for (auto& event : take_events(*shared))
            if (auto* account = std::get_if<events::Account>(&event))
                seen.push_back(account->snapshot);
        return seen;
    }

    // Waits until the account state is no longer busy and returns every snapshot sent.
    std::vector<AccountSnapshot> settle() {
        std::vector<AccountSnapshot> seen;
        const auto deadline = std::chrono::steady_clock::now() + testing::kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            for (auto& s : snapshots())
                seen.push_back(s);
            // An empty list doesn't mean the work is done, so at least one snapshot has to arrive
            // before its busy flag counts. After a submit that is usually the busy one, and the
            // loop goes on until the result follows.
            if (!seen.empty() && !seen.back().busy)
                return seen;
            std::unique_lock lock(wakes->mutex);
            // The queue is read before the lock is taken, so a wake-up can fall in between and be
            // missed. The 50 ms limit makes the loop look again anyway.
            wakes->changed.wait_for(lock, 50ms);
        }
        ADD_FAILURE() << "the account step didn't end";
        return seen;
    }

    void wait_for_attempts(int count) {
        std::unique_lock lock(sign_in_attempts->mutex);
        // The count runs from the start of the test, not from the last call: after a second
        // sign-in a test must wait for 2.
        ASSERT_TRUE(sign_in_attempts->changed.wait_for(lock, testing::kPatience, [&] { return sign_in_attempts->count >= count; }));
    }

    std::size_t requests_to(const std::string& operation) const {
        std::size_t n = 0;
        // The slash makes the whole last part of the path match, not just its ending.
        for (const auto& r : shop.requests())
            n += r.target.ends_with("/" + operation) ? 1 : 0;
        return n;
    }

    AccountState state() { return shared->account.copy(); }

    testing::ScratchFolder folder;
    AccountServiceStandIn shop;
    std::shared_ptr<testing::MemoryCredentialStore> credentials = std::make_shared<testing::MemoryCredentialStore>();
    std::shared_ptr<Wakes> wakes = std::make_shared<Wakes>();
    std::shared_ptr<Wakes> sign_in_attempts = std::make_shared<Wakes>();
    AccountServices services;
    std::shared_ptr<BackendShared> shared;
};

TEST_F(AccountJobs, SignInByCodeIsKeptAcrossARestartAndGoneAfterSignOut) {
    submit_request_code(shared, services, "  ann@example.org ", "de-DE");
    auto seen = settle();
    ASSERT_EQ(seen.size(), 2u);
    // The values are, in order, the signed-in address, the pending address, the error, busy and
    // account_unknown. The address isn't pending yet in this first snapshot; it appears once the
    // shop has accepted the request.
    EXPECT_EQ(seen[0], (AccountSnapshot{{}, {}, {}, true, false}));
    EXPECT_EQ(seen[1], (AccountSnapshot{{}, "ann@example.org", {}, false, false}));
    EXPECT_EQ(shop.requests().at(0).body, R"({"email":"ann@example.org","lang":"de"})");

    submit_verify_code(shared, services, "123-456");
    seen = settle();
    ASSERT_EQ(seen.size(), 2u);
    // The address has moved from pending to signed in, and the request below shows that "123-456"
    // was sent without its hyphen.
    EXPECT_EQ(seen[1], (AccountSnapshot{"ann@example.org", {}, {}, false, false}));
    wait_for_attempts(1);
    EXPECT_EQ(shop.requests().at(1).body, R"({"code":"123456","device_id":")" + std::string(64, 'd') +
                                              R"(","device_name":"DESK-1","email":"ann@example.org"})");
    EXPECT_EQ(services.token_store->load_account_token(), testing::kStandInToken);
    EXPECT_EQ(testing::read_test_file(services.account_file), "{\n  \"email\": \"ann@example.org\"\n}");

    // What the next start finds: the address, because the token is kept too.
    EXPECT_EQ(restore_signed_in_address(services.account_file, *services.token_store), "ann@example.org");

    sign_out(shared, services);
    // No settle() is needed: the state, the token and the file are cleared before sign_out
    // returns. Only the logout request goes out in the background, so it is polled for further
    // down.
    seen = snapshots();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], AccountSnapshot{});
    EXPECT_EQ(services.token_store->load_account_token(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(services.account_file));
    EXPECT_EQ(restore_signed_in_address(services.account_file, *services.token_store), std::nullopt);
    for (auto deadline = std::chrono::steady_clock::now() + testing::kPatience;
         requests_to("logout") == 0 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(requests_to("logout"), 1u);
    // The token is already gone from the store by now, so signing out has to read it before
    // deleting it.
    EXPECT_EQ(shop.requests().back().body, R"({"account_token":")" + std::string(testing::kStandInToken) + R"("})");
}

TEST_F(AccountJobs, AStartWithoutTheTokenShowsSignedOutAndKeepsTheFile) {
    ASSERT_TRUE(save_account(services.account_file, SavedAccount{"ann@example.org"}).has_value());
    // An address without its token doesn't count as signed in. The file must survive this, because
    // once the token can be read again the same file restores the address.
    EXPECT_EQ(restore_signed_in_address(services.account_file, *services.token_store), std::nullopt);
    EXPECT_EQ(testing::read_test_file(services.account_file), "{\n  \"email\": \"ann@example.org\"\n}");
    ASSERT_TRUE(services.token_store->store_account_token(testing::kStandInToken).has_value());
    EXPECT_EQ(restore_signed_in_address(services.account_file, *services.token_store), "ann@example.org");
    // The reverse case: the token is there, but the repeated member makes the file unusable.
    testing::write_test_file(services.account_file, R"({"email":"a@b.c","email":"d@e.f"})");
    EXPECT_EQ(restore_signed_in_address(services.account_file, *services.token_store), std::nullopt);
}

TEST_F(AccountJobs, RefusesBadInputOnTheCallingThreadWithoutAskingTheShop) {
    struct Case {
        std::function<void()> submit;
        std::string error;
    };
    const Case cases[] = {
        {[&] { submit_verify_code(shared, services, "123456"); }, "Ask for a code first"},
        {[&] { submit_request_code(shared, services, "  ", std::nullopt); }, "Enter your e-mail address"},
        {[&] { submit_request_code(shared, services, "ann@localhost", std::nullopt); },
         "This doesn't look like an e-mail address"},
        {[&] { submit_link_computer(shared, services, "ABCD-2341"); },
         "Enter the activation code shown in My account on shop.example.com"},
    };
    for (const auto& c : cases) {
        c.submit();
        // Nothing waits here, so the refusal must already be queued when the submit call returns.
        // A single snapshot that isn't busy shows that no worker step was announced.
        const auto seen = snapshots();
        ASSERT_EQ(seen.size(), 1u) << c.error;
        EXPECT_EQ(seen[0], (AccountSnapshot{{}, {}, c.error, false, false}));
    }
    // With an address pending, the call gets past "Ask for a code first" and the code itself is
    // checked; "12345" is one digit short.
    shared->account.with([](AccountState& s) { s.pending = "ann@example.org"; });
    submit_verify_code(shared, services, "12345");
    EXPECT_EQ(snapshots().at(0).error, "Enter the 6-digit code from the e-mail");
    EXPECT_TRUE(shop.requests().empty());
}

TEST_F(AccountJobs, AFailedSignInKeepsThePendingAddressAndALinkClearsIt) {
    // Sets the pending address directly, which spares the request-code round and keeps it out of
    // the recorded requests.
    shared->account.with([](AccountState& s) { s.pending = "ann@example.org"; });
    submit_verify_code(shared, services, "654321");
    auto seen = settle();
    // The pending address stays, so another code can be tried without typing the address again.
    EXPECT_EQ(seen.back(), (AccountSnapshot{{}, "ann@example.org", "The code is wrong or has expired. Ask for a new one.",
                                            false, false}));
    wait_for_attempts(1);
    EXPECT_EQ(credentials->entry_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(services.account_file));

    submit_link_computer(shared, services, "abcd 2345");
    seen = settle();
    // A link brings its own address from the shop, so the pending one is dropped although it was
    // never verified.
    EXPECT_EQ(seen.back(), (AccountSnapshot{"linked@example.com", {}, {}, false, false}));
    wait_for_attempts(2);
}

class UnknownAccountJobs : public AccountJobs {
protected:
    // Only verify is answered differently. The other operations pass to the usual shop, so the
    // test can go on to a new code request and a link.
    UnknownAccountJobs()
        : AccountJobs([](const std::string& operation, const nlohmann::json& body) {
              if (operation == "verify")
                  return StandInReply{404, R"({"code":"account_unknown"})"};
              return testing::usual_shop(operation, body);
          }) {}
};

TEST_F(UnknownAccountJobs, AnUnknownAccountStaysFlaggedUntilTheNextSignInResult) {
    shared->account.with([](AccountState& s) { s.pending = "new@example.org"; });
    submit_verify_code(shared, services, "123456");
    auto seen = settle();
    EXPECT_TRUE(seen.back().account_unknown);
    EXPECT_EQ(seen.back().error,
              "No account uses this address. Create your account on shop.example.com, then sign in here.");

    submit_request_code(shared, services, "other@example.org", std::nullopt);
    seen = settle();
    // The successful code request clears the error and changes the pending address, but the flag
    // stays set. Only the link below, a sign-in that succeeds, takes it away.
    EXPECT_EQ(seen.back(), (AccountSnapshot{{}, "other@example.org", {}, false, true}));

    submit_link_computer(shared, services, "ABCD2345");
    seen = settle();
    EXPECT_EQ(seen.back(), (AccountSnapshot{"linked@example.com", {}, {}, false, false}));
    wait_for_attempts(2);
}

TEST_F(AccountJobs, ASignInFailsWhenTheTokenCantBeKept) {
    // The shop accepts the code here, yet the sign-in must fail: without a kept token the next
    // start would show signed out anyway. The address file must not be written either.
    credentials->refuse_with("no Secret Service");
    submit_link_computer(shared, services, "ABCD2345");
    const auto seen = settle();
    EXPECT_EQ(seen.back(), (AccountSnapshot{{}, {}, "couldn't keep the sign-in on this computer (no Secret Service)",
                                            false, false}));
    wait_for_attempts(1);
    EXPECT_FALSE(std::filesystem::exists(services.account_file));
}

TEST_F(AccountJobs, AComputerWithoutAnIdentifierIsNotSignedIn) {
    services.device_id = [] { return std::optional<std::string>(); };
    services.device_name = [] { return std::optional<std::string>(); };
    submit_link_computer(shared, services, "ABCD2345");
    const auto seen = settle();
    EXPECT_EQ(seen.back().error, "This computer has no stable identifier, so it can't be signed in.");
    wait_for_attempts(1);
    // A missing identifier ends the attempt before any request. A missing name alone doesn't: the
    // next test signs in without one.
    EXPECT_TRUE(shop.requests().empty());
}

TEST_F(AccountJobs, AnUnwritableAccountFileOnlyLogsAWarning) {
    // Must exist before the submit, so that the worker's records are captured as well.
    testing::LogCapture log;
    testing::write_test_file(folder / "file", "x");
    services.account_file = folder / "file" / "account.json";
    services.device_name = [] { return std::optional<std::string>(); };
    submit_link_computer(shared, services, "ABCD2345");
    const auto seen = settle();
    // Unlike a token that can't be kept, a lost address file doesn't undo the sign-in: the address
    // is shown and the token stays stored.
    EXPECT_EQ(seen.back(), (AccountSnapshot{"linked@example.com", {}, {}, false, false}));
    wait_for_attempts(1);
    EXPECT_EQ(services.token_store->load_account_token(), testing::kStandInToken);
    EXPECT_EQ(shop.requests().at(0).body, R"({"code":"ABCD2345","device_id":")" + std::string(64, 'd') + R"("})");
    std::vector<testing::CapturedRecord> warnings;
    // Records of every level are searched, since neither the token nor the link code may appear in
    // the log.
    for (auto& record : log.records()) {
        EXPECT_EQ(record.message.find(testing::kStandInToken), std::string::npos) << record.message;
        EXPECT_EQ(record.message.find("ABCD2345"), std::string::npos) << record.message;
        if (record.level == platform::LogLevel::Warn)
            warnings.push_back(record);
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].target, "marovela_launcher_native::backend");
    EXPECT_TRUE(warnings[0].message.starts_with("couldn't keep the account's address: couldn't create "))
        << warnings[0].message;
}

TEST_F(AccountJobs, SigningOutWithoutATokenContactsNobody) {
    // Fills the state with leftovers, so the empty snapshot below proves that signing out resets
    // the flag and the error along with the address.
    shared->account.with([](AccountState& s) {
        s.signed_in = "ann@example.org";
        s.account_unknown = true;
        s.error = "old";
    });
    testing::write_test_file(services.account_file, "{}");
    sign_out(shared, services);
    const auto seen = snapshots();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], AccountSnapshot{});
    EXPECT_FALSE(std::filesystem::exists(services.account_file));
    std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(shop.requests().empty());
}

// The shop holds its verify answer until the test lets it go.
struct Gate {
    std::promise<void> opener;
    // Initialised from opener, so it has to stay declared after it. A shared future lets more than
    // one request wait on the same gate.
    std::shared_future<void> opened = opener.get_future().share();
    std::atomic<bool> released{false};
    // Both the test and the fixture's destructor call this. Setting a promise twice throws, so the
    // exchange lets only the first call through.
    void release() {
        if (!released.exchange(true))
            opener.set_value();
    }
};

class SignOutRace : public AccountJobs {
protected:
    // The base class needs the script, and with it the gate, before m_gate is initialised.
    // Delegating creates the gate first, so the script and the member share one.
    SignOutRace() : SignOutRace(std::make_shared<Gate>()) {}
    explicit SignOutRace(std::shared_ptr<Gate> gate)
        : AccountJobs([gate](const std::string& operation, const nlohmann::json& body) {
              if (operation == "verify")
                  gate->opened.wait_for(testing::kPatience);
              return testing::usual_shop(operation, body);
          }),
          m_gate(std::move(gate)) {}
    ~SignOutRace() override { release(); }
    void release() { m_gate->release(); }
    std::shared_ptr<Gate> m_gate;
};

TEST_F(SignOutRace, ASignInThatEndsAfterASignOutKeepsNothing) {
    shared->account.with([](AccountState& s) { s.pending = "ann@example.org"; });
    submit_verify_code(shared, services, "123456");
    // The sign-out has to fall while the shop holds the answer, so the test goes on only once the
    // verify request has arrived.
    for (auto deadline = std::chrono::steady_clock::now() + testing::kPatience;
         requests_to("verify") == 0 && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(requests_to("verify"), 1u);

    sign_out(shared, services);
    release();
    // The hook runs for the dropped sign-in too. Without this wait the checks below could pass
    // simply because the worker hadn't finished yet.
    wait_for_attempts(1);

    EXPECT_EQ(state().signed_in, std::nullopt);
    // Signing out has already ended the busy state, and the late worker must not bring it back.
    EXPECT_FALSE(state().busy);
    EXPECT_EQ(credentials->entry_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(services.account_file));
    const auto seen = snapshots();
    ASSERT_EQ(seen.size(), 2u);  // busy, then the sign-out; nothing from the late sign-in
    EXPECT_EQ(seen.back(), AccountSnapshot{});
}

TEST(FinishSignIn, UndoesWhatItKeptWhenASignOutCameMeanwhile) {
    testing::ScratchFolder folder;
    auto shared = std::make_shared<BackendShared>([] {});
    // A token store whose write lets a sign-out in, as another thread could.
    class SignOutDuringWrite final : public TokenStore {
    public:
        explicit SignOutDuringWrite(BackendShared& shared) : m_shared(shared) {}
        std::optional<std::string> load_account_token() const override { return m_token; }
        std::expected<void, std::string> store_account_token(std::string_view token) override {
            m_token = std::string(token);
            // Raises the same count a sign-out does, after the token is already stored. This hits
            // the moment between keeping the token and publishing the address, which real threads
            // would rarely meet.
            m_shared.account.with([](AccountState& s) { ++s.sign_outs; });
            return {};
        }
        void delete_account_token() override { m_token.reset(); }

    private:
        BackendShared& m_shared;
        std::optional<std::string> m_token;
    } store(*shared);
    const auto file = folder / "account.json";
    // The final 0 is the count of sign-outs when this attempt began. The write raises it to 1, so
    // the stored token has to be taken back, with no file, no signed-in address and no event left
    // behind.
    finish_sign_in(*shared, store, file, AccountSession{"ann@example.org", testing::kStandInToken}, 0);
    EXPECT_EQ(store.load_account_token(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(shared->account.copy().signed_in, std::nullopt);
    EXPECT_TRUE(take_events(*shared).empty());
}

}  // namespace
}  // namespace marovela
