// The log targets of the network and backend code.
#pragma once

#include <string_view>

namespace marovela {

inline constexpr std::string_view kHttpLogTarget = "marovela_launcher_native::http";
inline constexpr std::string_view kProxyLogTarget = "marovela_launcher_native::proxy";
inline constexpr std::string_view kBackendLogTarget = "marovela_launcher_native::backend";
inline constexpr std::string_view kScreenshotsLogTarget = "marovela_launcher_native::screenshots";

}  // namespace marovela
