// The hand-over script: a hidden PowerShell process that waits for the launcher
// to quit, installs the downloaded release the way this copy was installed,
// deletes the download and starts the launcher again. Its words, switches and
// order are a protocol with the Windows tools, so the texts are fixed here and
// kept byte for byte by golden tests. Pure text functions; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

// A PowerShell single-quoted literal of the path's display text. Every character
// that ends such a literal (the ASCII quote and the typographic single quotes
// U+2018 to U+201B) is doubled, so no path can end the literal early.
std::string ps_quote(const std::filesystem::path& path);

// The same for a folder, without a trailing separator: inside the double quotes
// of a quoted argument a trailing backslash would escape the closing quote.
std::string ps_quote_folder(const std::filesystem::path& folder);

// The step for a Windows Installer package (an absolute path).
std::string msi_step(const std::filesystem::path& package);
// The step for a setup program installing into the launcher's folder.
std::string setup_step(const std::filesystem::path& setup_program, const std::filesystem::path& launcher_folder);
// The step for a portable ZIP archive unpacked into the work folder and copied
// over the launcher's folder.
std::string portable_zip_step(const std::filesystem::path& work_folder, const std::filesystem::path& archive,
                              const std::filesystem::path& launcher_folder);

// The whole script: wait up to 60 s for the process, run the step, start the program.
std::string handover_script(std::uint32_t process_id, std::string_view step, const std::filesystem::path& program);

// PowerShell's arguments, the script last.
std::vector<std::string> handover_arguments(std::string_view script);

}  // namespace marovela
