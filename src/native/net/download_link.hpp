// Which download links handed to the launcher at run time may be fetched at all:
// links on the maker's download host, and links on the maker's object storage
// whose host carries a well-formed account label. Pure; any thread may call it.
#pragma once

#include <string_view>

namespace marovela {

bool is_trusted_download_link(std::string_view link);

// Exactly 32 characters, each '0'-'9' or 'a'-'f'.
bool is_hex32_label(std::string_view text);

// The same check against given hosts (the build's hosts are fixed; tests use others).
bool is_trusted_download_link_for(std::string_view link, std::string_view download_host,
                                  std::string_view storage_domain);

}  // namespace marovela
