// The shop's account service: ask for an e-mailed sign-in code, sign in with that
// code or with a code from the shop's "My account" page, and end a sign-in.
//
// The backend builds one client at start-up (HttpsAccountClient, or
// DisabledAccountClient when secure connections are unavailable) and shares it
// read-only with every account worker. Each call blocks its worker thread for one
// POST and keeps no state between calls; nothing is retried or logged here, and no
// request body, code or token ever appears in an error.
#pragma once

#include "native/account/account_error.hpp"
#include "platform/http.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

class AccountClient {
public:
    virtual ~AccountClient() = default;
    // `lang` is the UI language's code; it is sent only when the shop knows it.
    virtual std::expected<void, AccountError> request_code(std::string_view email,
                                                           const std::optional<std::string>& lang) const = 0;
    virtual std::expected<AccountSession, AccountError> verify(std::string_view email, std::string_view code,
                                                               std::string_view device_id,
                                                               const std::optional<std::string>& device_name) const = 0;
    virtual std::expected<void, AccountError> logout(std::string_view account_token) const = 0;
    virtual std::expected<AccountSession, AccountError> link(std::string_view code, std::string_view device_id,
                                                             const std::optional<std::string>& device_name) const = 0;
};

// "https://", the shop's host from the build and "/wp-json/marovela/v1/account/".
std::string account_base_url();

// The two-letter shop language of a UI language code ("pt-BR" gives "pt"), or none
// for a language the shop doesn't offer.
std::optional<std::string> shop_language_code(std::string_view ui_code);

class HttpsAccountClient final : public AccountClient {
public:
    // `agent` is the general agent (20 s for the whole call); `base_url` ends with '/'.
    explicit HttpsAccountClient(platform::HttpAgent agent, std::string base_url = account_base_url());

    std::expected<void, AccountError> request_code(std::string_view email,
                                                   const std::optional<std::string>& lang) const override;
    std::expected<AccountSession, AccountError> verify(std::string_view email, std::string_view code,
                                                       std::string_view device_id,
                                                       const std::optional<std::string>& device_name) const override;
    std::expected<void, AccountError> logout(std::string_view account_token) const override;
    std::expected<AccountSession, AccountError> link(std::string_view code, std::string_view device_id,
                                                     const std::optional<std::string>& device_name) const override;

private:
    platform::HttpAgent m_agent;
    std::string m_base_url;
};

// Used when the computer can't make secure connections: every sign-in step fails
// with "HTTPS isn't available on this computer", and logout succeeds doing nothing.
class DisabledAccountClient final : public AccountClient {
public:
    std::expected<void, AccountError> request_code(std::string_view email,
                                                   const std::optional<std::string>& lang) const override;
    std::expected<AccountSession, AccountError> verify(std::string_view email, std::string_view code,
                                                       std::string_view device_id,
                                                       const std::optional<std::string>& device_name) const override;
    std::expected<void, AccountError> logout(std::string_view account_token) const override;
    std::expected<AccountSession, AccountError> link(std::string_view code, std::string_view device_id,
                                                     const std::optional<std::string>& device_name) const override;
};

}  // namespace marovela
