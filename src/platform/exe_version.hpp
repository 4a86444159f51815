// The product version that a Windows program file declares in its version resource.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace marovela::platform {

// The "ProductVersion" text of the program's version resource (the language of its
// first translation first, then 040904B0, 040904E4 and 04090000), in UTF-8. None
// when the file can't be read or declares none. Windows asks its version API;
// Linux reads the resource from the file itself. Any thread may call it.
std::optional<std::string> exe_product_version_text(const std::filesystem::path& program);

}  // namespace marovela::platform
