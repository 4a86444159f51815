// Every English sentence that can reach `message`: the backend's status and error
// sentences shown in toasts, and the account errors of the sign-in page. Each
// catalogue holds exactly these as its "@msg" entries; a sentence that carries a
// changing part (an app name, a version, the shop's host) is listed as its
// template, whose "{name}" placeholders match any text.
#pragma once

#include <span>
#include <string_view>

namespace marovela::i18n {

std::span<const std::string_view> message_sources();

}  // namespace marovela::i18n
