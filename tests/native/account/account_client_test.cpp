// The account client against a stand-in of the shop's service on a loopback port.
#include "native/account/account_client.hpp"

#include "account_service_stand_in.hpp"
#include "native/account/account_answers.hpp"
#include "native/net/http_clients.hpp"
#include "support/patience.hpp"

#include <gtest/gtest.h>

namespace marovela {
namespace {

using namespace std::chrono_literals;
using testing::AccountServiceStandIn;
using testing::StandInReply;

platform::HttpAgent agent(std::chrono::milliseconds whole_call = 20s) {
    platform::HttpAgentOptions options;
    options.user_agent = http_user_agent();
    options.whole_call = whole_call;
    return *platform::HttpAgent::create(options);
}

TEST(AccountClient, SendsEachOperationsMembersInNameOrder) {
    AccountServiceStandIn shop;
    HttpsAccountClient client(agent(), shop.base_url());
    ASSERT_TRUE(client.request_code("ann@example.org", "pt-BR").has_value());
    ASSERT_TRUE(client.request_code("ann@example.org", "zh-CN").has_value());
    ASSERT_TRUE(client.request_code("ann@example.org", std::nullopt).has_value());
    ASSERT_TRUE(client.verify("ann@example.org", "123456", std::string(64, 'f'), "DESK-1").has_value());
    ASSERT_TRUE(client.link("ABCD2345", std::string(64, 'e'), std::nullopt).has_value());
    ASSERT_TRUE(client.logout(testing::kStandInToken).has_value());

    // Parentheses matter: with braces these would be two-character strings, '@' (character 64)
    // followed by the letter.
    const std::string id_f(64, 'f'), id_e(64, 'e');
    // Bodies are compared as text, so member order and spacing count: verify takes the address
    // first but sends it last. A value that isn't there leaves its member out instead of sending
    // null, as "lang" for zh-CN and "device_name" for the link show.
    const std::pair<std::string, std::string> expected[] = {
        {"request-code", R"({"email":"ann@example.org","lang":"pt"})"},
        {"request-code", R"({"email":"ann@example.org"})"},
        {"request-code", R"({"email":"ann@example.org"})"},
        {"verify", R"({"code":"123456","device_id":")" + id_f + R"(","device_name":"DESK-1","email":"ann@example.org"})"},
        {"link", R"({"code":"ABCD2345","device_id":")" + id_e + R"("})"},
        {"logout", R"({"account_token":")" + std::string(testing::kStandInToken) + R"("})"},
    };
    const auto requests = shop.requests();
    // Must stop the test on a mismatch, since the loop indexes the table by the number of
    // requests.
    ASSERT_EQ(requests.size(), std::size(expected));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].target, "/wp-json/marovela/v1/account/" + expected[i].first);
        EXPECT_EQ(requests[i].body, expected[i].second);
        EXPECT_EQ(requests[i].header("content-type"), "application/json");
        EXPECT_EQ(requests[i].header("accept"), "application/json");
    }
}

TEST(AccountClient, ReturnsTheSessionTheShopSent) {
    AccountServiceStandIn shop;
    HttpsAccountClient client(agent(), shop.base_url());
    const auto session = client.verify("ann@example.org", "123456", std::string(64, 'f'), std::nullopt);
    ASSERT_TRUE(session.has_value()) << account_error_text(session.error());
    EXPECT_EQ(*session, (AccountSession{"ann@example.org", testing::kStandInToken}));
    // The usual shop answers any code but "123456" with 401 and code_invalid, which must arrive as
    // its own kind of error.
    EXPECT_EQ(client.verify("ann@example.org", "654321", "id", std::nullopt).error(),
              AccountError::of(AccountError::Kind::CodeInvalid));
}

TEST(AccountClient, TurnsBadSlowAndBrokenAnswersIntoSentences) {
    const std::string unreadable = "The shop's answer can't be read";
    struct Case {
        const char* what;
        StandInReply reply;
        std::string expected;
    };
    const Case cases[] = {
        {"not json", {200, "<html>welcome</html>"}, unreadable},
        {"empty object", {200, "{}"}, unreadable},
        {"wrong type", {200, R"({"email":["a@b.c"],"account_token":"aaaaaaaaaaaaaaaaaaaaaaaa"})"}, unreadable},
        {"control character in token", {200, R"({"email":"a@b.c","account_token":"aaaaaaaaaa\u0007aaaaaaaaaaaa"})"}, unreadable},
        {"huge body", {200, R"({"email":"a@b.c","account_token":")" + std::string(5 * 1024 * 1024, 'a') + R"("})"},
         unreadable},
        {"cut off", {200, R"({"email":"a@b.c","account_token":"aaaaaaaaaaaaaaaaaaaaaaaa"})", 0ms, true}, unreadable},
        {"error cut off", {500, R"({"message":"Maintenance"})", 0ms, true}, "The shop answered HTTP 500"},
        {"error answer", {429, R"({"message":"Slow down"})"}, "Too many attempts. Wait a few minutes, then try again."},
    };
    for (const auto& c : cases) {
        AccountServiceStandIn shop([&](const std::string&, const nlohmann::json&) { return c.reply; });
        HttpsAccountClient client(agent(), shop.base_url());
        const auto session = client.link("ABCD2345", std::string(64, 'f'), std::nullopt);
        ASSERT_FALSE(session.has_value()) << c.what;
        EXPECT_EQ(account_error_text(session.error()), c.expected) << c.what;
    }
}

TEST(AccountClient, GivesUpOnASlowShopWithTheTransportSentence) {
    // The delay comes before the response head, so the call has to end through the agent's 300 ms
    // limit.
    AccountServiceStandIn shop([](const std::string&, const nlohmann::json&) { return StandInReply{200, "{}", testing::kPatience}; });
    HttpsAccountClient client(agent(300ms), shop.base_url());
    const auto sent = client.request_code("ann@example.org", "en");
    ASSERT_FALSE(sent.has_value());
    const auto text = account_error_text(sent.error());
    // Only the host and port are fixed; the reason in the brackets is left open.
    EXPECT_TRUE(text.starts_with("couldn't reach 127.0.0.1:" + std::to_string(shop.port()) + " (")) << text;
    EXPECT_EQ(text.find("ann@example.org"), std::string::npos) << text;
}

TEST(AccountClient, WithoutHttpsOnlySigningOutWorks) {
    // Signing out succeeds without HTTPS, so a caller that signs out gets no error there.
    const DisabledAccountClient client;
    const auto no_https = AccountError::text("HTTPS isn't available on this computer");
    EXPECT_EQ(client.request_code("a@b.c", std::nullopt).error(), no_https);
    EXPECT_EQ(client.verify("a@b.c", "123456", "id", std::nullopt).error(), no_https);
    EXPECT_EQ(client.link("ABCD2345", "id", std::nullopt).error(), no_https);
    EXPECT_TRUE(client.logout("token").has_value());
}

TEST(AccountClient, SendsTheShopLanguageOnlyForLanguagesTheShopOffers) {
    // An empty second value means no language is sent. Region and case are dropped, so "pt_BR"
    // gives "pt" and "EN" gives "en", but "eng" is not shortened to "en".
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"pt-BR", "pt"}, {"pt_BR", "pt"}, {"EN", "en"}, {"de", "de"}, {"pl", "pl"}, {"fr-CA", "fr"},
        {"zh-CN", {}},   {"ja", {}},      {"ru", {}},   {"", {}},     {"-en", {}},  {"eng", {}},
    };
    for (const auto& [ui, shop] : cases)
        EXPECT_EQ(shop_language_code(ui), shop) << ui;
    EXPECT_EQ(account_base_url(), "https://shop.example.com/wp-json/marovela/v1/account/");
}

}  // namespace
}  // namespace marovela
