// The shop's answers to results and errors, without a network.
#include "native/account/account_answers.hpp"

#include "support/nested_json.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace marovela {
namespace {

using ErrorKind = AccountError::Kind;

// Rows with two plausible outcomes pin the order of the rules. Status 401 gives CodeInvalid
// whatever the body says, the reasons code_invalid and token_invalid give it under any tested
// status, and 429 comes after those two but before account_unknown. So 429 with code_invalid is
// CodeInvalid, while 429 with account_unknown is TooManyAttempts.
TEST(AccountErrorAnswers, MapEveryReasonAndStatusByTheFirstRuleThatMatches) {
    struct Case {
        int status;
        std::string body;
        AccountError expected;
    };
    const std::string shop_refused = "The shop refused: ";
    // Some reasons count only with their status: account_forbidden has its own wording under 403,
    // but under 400 it is just quoted after the prefix. The fallback text takes "message" first,
    // then the reason, then the bare HTTP status. A message must be a string of 1 to 299
    // characters: 299 are quoted, 300 give "The shop answered HTTP 500". A body that isn't a JSON
    // object has no members to quote, so the status decides alone.
    const Case cases[] = {
        {401, R"({"error":"account_unknown"})", AccountError::of(ErrorKind::CodeInvalid)},
        {401, "not json", AccountError::of(ErrorKind::CodeInvalid)},
        {400, R"({"error":"code_invalid"})", AccountError::of(ErrorKind::CodeInvalid)},
        {400, R"({"code":"token_invalid"})", AccountError::of(ErrorKind::CodeInvalid)},
        {429, R"({"code":"code_invalid"})", AccountError::of(ErrorKind::CodeInvalid)},
        {429, "", AccountError::of(ErrorKind::TooManyAttempts)},
        {429, R"({"error":"account_unknown"})", AccountError::of(ErrorKind::TooManyAttempts)},
        {404, R"({"error":"account_unknown"})", AccountError::of(ErrorKind::AccountUnknown)},
        {400, R"({"code":"email_disposable"})", AccountError::of(ErrorKind::EmailDisposable)},
        {503, R"({"code":"account_unavailable"})",
         AccountError::text("Your account can't be created right now. Try again later.")},
        {403, R"({"code":"account_forbidden","message":"no"})",
         AccountError::text("This is an administrator account: sign in with a customer account instead.")},
        {400, R"({"code":"account_forbidden"})", AccountError::text(shop_refused + "account_forbidden")},
        {403, R"({"code":"rest_forbidden"})", AccountError::text(shop_refused + "rest_forbidden")},
        {404, "<html>not found</html>",
         AccountError::text("The shop's account service isn't online yet. Try again later.")},
        // "error" wins over "code", even when "code" names a known reason.
        {400, R"({"error":"x","code":"account_unknown"})", AccountError::text(shop_refused + "x")},
        // A reason that isn't a string doesn't count, and "code" is not consulted then.
        {400, R"({"error":7,"code":"account_unknown","message":"m"})", AccountError::text(shop_refused + "m")},
        {400, R"({"message":"Slow down","error":"x"})", AccountError::text(shop_refused + "Slow down")},
        {500, R"({"message":""})", AccountError::text("The shop answered HTTP 500")},
        {500, R"({"message":")" + std::string(300, 'm') + R"("})", AccountError::text("The shop answered HTTP 500")},
        {500, R"({"message":")" + std::string(299, 'm') + R"("})", AccountError::text(shop_refused + std::string(299, 'm'))},
        // The first member present decides, even when its value is unusable.
        {500, R"({"message":5,"error":"x"})", AccountError::text("The shop answered HTTP 500")},
        {500, "not json", AccountError::text("The shop answered HTTP 500")},
        {500, R"(["message"])", AccountError::text("The shop answered HTTP 500")},
        {201, "{}", AccountError::text("The shop answered HTTP 201")},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // status and body tell which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(error_of_answer(static_cast<std::uint16_t>(c.status), c.body), c.expected)
            << c.status << " " << c.body;
    }
}

TEST(AccountErrorAnswers, WordEachErrorForTheUser) {
    EXPECT_EQ(account_error_text(AccountError::of(ErrorKind::CodeInvalid)),
              "The code is wrong or has expired. Ask for a new one.");
    EXPECT_EQ(account_error_text(AccountError::of(ErrorKind::TooManyAttempts)),
              "Too many attempts. Wait a few minutes, then try again.");
    EXPECT_EQ(account_error_text(AccountError::of(ErrorKind::AccountUnknown)),
              "No account uses this address. Create your account on shop.example.com, then sign in here.");
    EXPECT_EQ(account_error_text(AccountError::of(ErrorKind::EmailDisposable)),
              "Disposable e-mail addresses aren't accepted. Use your usual address.");
    // Free text passes through unchanged, so whoever builds such an error must supply a full
    // sentence for the user.
    EXPECT_EQ(account_error_text(AccountError::text("As it is.")), "As it is.");
}

TEST(SessionAnswers, AcceptOnlyAWellFormedTokenAndAddress) {
    // Going through dump() escapes the newline and the \x01 in the tokens below, so those bodies
    // stay valid JSON and it is the token check that refuses them, not the parser. The "extra"
    // member shows that unknown members are tolerated.
    const auto answer = [](const std::string& token, const std::string& email = " Ann@Example.org ") {
        return nlohmann::json{{"email", email}, {"account_token", token}, {"extra", {1, 2}}}.dump();
    };
    // Every refused 200 answer gives this one text, whether the JSON, the token or the address is
    // at fault.
    const std::string unreadable = "The shop's answer can't be read";
    // The token of 30 letters and the address are both acceptable, so only the depth can decide
    // these rows.
    const auto nested_under = [](std::size_t levels) {
        return R"({"email":" Ann@Example.org ","account_token":")" + std::string(30, 'a') + R"(","x":)" +
               testing::nested_arrays(levels) + "}";
    };
    struct Case {
        std::string body;
        bool accepted;
    };
    // A token has 20 to 200 characters from letters, digits, "-", "_" and "=". The rows with a bad
    // character add it to 19 letters, reaching a valid length of 20, so only the character can
    // fail. The numeric token has 20 digits and would fit as text, but it isn't a JSON string.
    const Case cases[] = {
        {answer(std::string(20, 'a')), true},
        {answer(std::string(200, '=')), true},
        {answer("Az09-_=" + std::string(13, 'x')), true},
        {answer(std::string(19, 'a')), false},
        {answer(std::string(201, 'a')), false},
        {answer(std::string(19, 'a') + "+"), false},
        {answer(std::string(19, 'a') + "/"), false},
        {answer(std::string(19, 'a') + "\n"), false},
        {answer(std::string(19, 'a') + "\x01"), false},
        {answer(std::string(30, 'a'), "not an address"), false},
        {R"({"email":"a@b.c","account_token":12345678901234567890})", false},
        {R"({"account_token":"aaaaaaaaaaaaaaaaaaaaaaaa"})", false},
        {R"([{"email":"a@b.c","account_token":"aaaaaaaaaaaaaaaaaaaaaaaa"}])", false},
        {"{}", false},
        {"", false},
        {"{\"email\":\"a@b.c\",", false},
        // The answer's own brace is the first of at most 64 levels.
        {nested_under(63), true},
        {nested_under(64), false},
    };
    for (const auto& c : cases) {
        const auto session = read_session_answer(200, c.body);
        if (c.accepted) {
            // ASSERT is needed because the next line reads the session, which must exist. A
            // failure here ends the whole test, so later rows are not checked.
            ASSERT_TRUE(session.has_value()) << c.body;
            EXPECT_EQ(session->email, " Ann@Example.org ");  // kept as the shop sent it
        } else {
            ASSERT_FALSE(session.has_value()) << c.body;
            EXPECT_EQ(session.error(), AccountError::text(unreadable)) << c.body;
        }
    }
    // The body would be accepted with status 200, which shows that the status is judged first and
    // that other statuses use the same error mapping as above.
    EXPECT_EQ(read_session_answer(429, answer(std::string(30, 'a'))).error(), AccountError::of(ErrorKind::TooManyAttempts));
}

// Unlike a session answer, the top level may be an array or even null, since the content isn't
// used; the body must still parse within the depth limit.
TEST(PlainAnswers, SucceedOnAny200JsonDocument) {
    EXPECT_TRUE(read_plain_answer(200, "{}").has_value());
    EXPECT_TRUE(read_plain_answer(200, "[1, 2]").has_value());
    EXPECT_TRUE(read_plain_answer(200, "null").has_value());
    // With no enclosing object, all 64 levels are available to the arrays, against 63 in the
    // session test.
    EXPECT_TRUE(read_plain_answer(200, testing::nested_arrays(64)).has_value());
    // The last body is 4194304 opening brackets, never closed: it must come back as an ordinary
    // error, without recursion deep enough to exhaust the stack. The failure output is cut to 20
    // characters so that it doesn't print megabytes.
    for (const std::string& body :
         std::vector<std::string>{"OK", "", "[1, 2", testing::nested_arrays(65), std::string(1 << 22, '[')})
        EXPECT_EQ(read_plain_answer(200, body).error(), AccountError::text("The shop's answer can't be read")) << body.substr(0, 20);
    // An empty body is no obstacle here, because a status other than 200 goes to the error mapping
    // instead of being reported as unreadable.
    EXPECT_EQ(read_plain_answer(404, "").error(),
              AccountError::text("The shop's account service isn't online yet. Try again later."));
}

}  // namespace
}  // namespace marovela
