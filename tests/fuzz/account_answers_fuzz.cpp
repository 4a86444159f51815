// libFuzzer target for the readers of the shop's account answers and of
// "account.json": any status and bytes give a result that keeps the readers'
// promises (a well-formed token, an accepted address, a bounded message), or a
// refusal; never a crash. The first two bytes are the status, the rest the body.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "native/account/account_answers.hpp"
#include "native/account/saved_account.hpp"
#include "native/account/sign_in_checks.hpp"

namespace {

using namespace marovela;

#define ANSWER_CHECK(condition)                                                                   \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)

bool is_token(std::string_view token) {
    if (token.size() < 20 || token.size() > 200)
        return false;
    return token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_=") ==
           std::string_view::npos;
}

void check_error(const AccountError& error) {
    if (error.kind != AccountError::Kind::Message)
        return;
    ANSWER_CHECK(!error.message.empty());
    // "The shop refused: " and at most 299 bytes of the shop's text.
    ANSWER_CHECK(error.message.size() <= 18 + 299);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const auto status = static_cast<std::uint16_t>(data[0] << 8 | data[1]);
    const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);

    const auto session = read_session_answer(status, body);
    if (session) {
        ANSWER_CHECK(status == 200);
        ANSWER_CHECK(is_token(session->account_token));
        ANSWER_CHECK(validate_email(session->email).has_value());
    } else {
        check_error(session.error());
    }
    if (const auto plain = read_plain_answer(status, body); !plain)
        check_error(plain.error());
    if (status != 200)
        check_error(error_of_answer(status, body));

    if (const auto account = parse_saved_account(body)) {
        // What is read back is written and read again unchanged.
        ANSWER_CHECK(parse_saved_account(format_saved_account(*account)) == account);
    }
    (void)normalize_sign_in_code(body);
    (void)check_link_code(body);
    return 0;
}
