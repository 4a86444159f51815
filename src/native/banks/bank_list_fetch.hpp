// Choosing the bank release that fits the installed piano app and fetching its
// bank list. Runs on the calling job's thread; holds no state between calls.
#pragma once

#include "native/banks/bank_list.hpp"
#include "native/net/fetcher.hpp"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marovela {

inline constexpr std::string_view kBanksLogTarget = "marovela_launcher_native::banks";

// The newest release not newer than `wanted_version` whose list, at an address
// under `list_root`, names at least one bank file; at most 8 lists are fetched,
// newest first (equal versions in the given order). None when no release fits or
// every fitting list is unpublished (HTTP 404, logged) or empty. The first fetch
// failure or unreadable list ends the choice with its sentence.
std::expected<std::optional<BankList>, std::string> fetch_bank_list(const Fetcher& fetcher,
                                                                   std::span<const BankRelease> releases,
                                                                   std::string_view wanted_version,
                                                                   std::string_view list_root);

}  // namespace marovela
