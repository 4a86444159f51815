// A small reader of the version resource inside a Windows program file (PE), for
// systems without the Windows version API. Pure: it only looks at the bytes given,
// checks every offset and size against them, and never reads past them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace marovela::platform {

// The "ProductVersion" text of the file's version resource, as the Windows version
// API finds it: in the string table of the first language of "\VarFileInfo\Translation",
// else in 040904B0, 040904E4 or 04090000, the first table that holds the text.
// Text after its first NUL is dropped; invalid UTF-16 becomes U+FFFD. None when the
// bytes are no PE file, hold no version resource or none of these tables has the
// text, or when a size or offset points outside the data.
std::optional<std::string> pe_product_version(std::string_view file);

}  // namespace marovela::platform
