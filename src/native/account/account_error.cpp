// The user's sentences for account errors.
#include "native/account/account_error.hpp"

#include "build_config.hpp"

namespace marovela {

std::string shop_host_name() {
    std::string_view root = build::kShopRoot;
    if (const auto scheme = root.find("://"); scheme != std::string_view::npos)
        root.remove_prefix(scheme + 3);
    return std::string(root.substr(0, root.find('/')));
}

std::string account_error_text(const AccountError& error) {
    switch (error.kind) {
    case AccountError::Kind::CodeInvalid: return "The code is wrong or has expired. Ask for a new one.";
    case AccountError::Kind::TooManyAttempts: return "Too many attempts. Wait a few minutes, then try again.";
    case AccountError::Kind::AccountUnknown:
        return "No account uses this address. Create your account on " + shop_host_name() + ", then sign in here.";
    case AccountError::Kind::EmailDisposable:
        return "Disposable e-mail addresses aren't accepted. Use your usual address.";
    case AccountError::Kind::Message: return error.message;
    }
    // Reached only if `kind` holds a value outside the enumeration.
    return error.message;
}

}  // namespace marovela
