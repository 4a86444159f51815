// How web addresses appear in messages and log lines. Signed download links
// carry tokens in their query or user information, so neither is ever shown.
#pragma once

#include <string>
#include <string_view>

namespace marovela {

// The part of the URL that names the server in messages: the text after the
// first "://" up to the next '/', '?' or '#', without user information; the
// whole text when it holds no "://".
std::string url_host_label(std::string_view url);

// The URL for a log line or a message: scheme, host, port and path, without user
// information, query or fragment.
std::string redact_url(std::string_view url);

}  // namespace marovela
