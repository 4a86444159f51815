// The hand-over script's texts.
#include "native/selfupdate/handover_script.hpp"

#include "platform/path_text.hpp"

#include <array>

namespace marovela {
namespace {

// PowerShell ends a single-quoted string at any of these; a doubled one stands
// for itself.
constexpr std::array<std::string_view, 5> kSingleQuotes = {"'", "\u2018", "\u2019", "\u201A", "\u201B"};

// Compares whole marks at the front of the remaining text because the typographic quotes take
// several bytes each in UTF-8. "O'Neil" becomes "O''Neil", which PowerShell reads back as
// "O'Neil".
std::string doubled_quotes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    while (!text.empty()) {
        bool quote = false;
        for (std::string_view mark : kSingleQuotes) {
            if (text.starts_with(mark)) {
                out.append(mark).append(mark);
                text.remove_prefix(mark.size());
                quote = true;
                break;
            }
        }
        if (!quote) {
            // Other characters are copied byte by byte. No mark can match in the middle of one,
            // since a UTF-8 lead byte never occurs inside a character.
            out += text.front();
            text.remove_prefix(1);
        }
    }
    return out;
}

std::string folder_text(const std::filesystem::path& folder) {
    // The length test comes first so that text[text.size() - 2] is never read for an empty or
    // one-character text.
    std::string text = platform::path_display(folder);
    // "C:\Apps\" loses its separator; a drive's root ("C:\", "/") keeps it.
    while (text.size() > 1 && (text.back() == '\\' || text.back() == '/') && text[text.size() - 2] != ':' &&
           text[text.size() - 2] != '\\' && text[text.size() - 2] != '/')
        text.pop_back();
    return text;
}

// For a program that receives the path through Start-Process's argument list:
// double quotes keep a path with blanks in one piece on its command line.
std::string quoted_argument(std::string_view prefix, std::string_view path_text) {
    // PowerShell strips the outer single quotes and hands the double ones on. The prefix "/DIR="
    // with C:\My Apps gives '/DIR="C:\My Apps"', which arrives as one argument.
    return "'" + std::string(prefix) + "\"" + doubled_quotes(path_text) + "\"'";
}

}  // namespace

std::string ps_quote(const std::filesystem::path& path) {
    return "'" + doubled_quotes(platform::path_display(path)) + "'";
}

std::string ps_quote_folder(const std::filesystem::path& folder) {
    return "'" + doubled_quotes(folder_text(folder)) + "'";
}

// -Wait holds the script until msiexec has ended; without it the package could be deleted while it
// is still being installed. The path appears in two forms: inside double quotes for msiexec's
// command line, and as a plain literal for Remove-Item.
std::string msi_step(const std::filesystem::path& package) {
    return "Start-Process -FilePath (Join-Path $env:SystemRoot 'System32\\msiexec.exe') -ArgumentList '/i'," +
           quoted_argument("", platform::path_display(package)) +
           ",'/passive','/norestart' -Wait; Remove-Item -LiteralPath " + ps_quote(package) +
           " -ErrorAction SilentlyContinue";
}

// The /DIR switch names the launcher's present folder, so the update lands where the running copy
// lies. As with the package, the setup program is deleted only after it has ended.
std::string setup_step(const std::filesystem::path& setup_program, const std::filesystem::path& launcher_folder) {
    return "Start-Process -FilePath " + ps_quote(setup_program) +
           " -ArgumentList '/VERYSILENT','/SUPPRESSMSGBOXES','/NORESTART','/SP-','/CURRENTUSER'," +
           quoted_argument("/DIR=", folder_text(launcher_folder)) + " -Wait; Remove-Item -LiteralPath " +
           ps_quote(setup_program) + " -ErrorAction SilentlyContinue";
}

// The work folder is deleted with all its contents before and after, so it must hold nothing else.
// The first deletion matters for the result: a leftover entry could be picked as $top in place of
// the unpacked folder. Copying uses -Path because -LiteralPath would take the '*' as a name; the
// '*' copies what is inside the top folder, not the folder itself.
std::string portable_zip_step(const std::filesystem::path& work_folder, const std::filesystem::path& archive,
                              const std::filesystem::path& launcher_folder) {
    const std::string zip = ps_quote(archive);
    return "$t = " + ps_quote_folder(work_folder) +
           "; Remove-Item -LiteralPath $t -Recurse -Force -ErrorAction SilentlyContinue; Expand-Archive -LiteralPath " +
           zip +
           " -DestinationPath $t -Force; $top = Get-ChildItem -LiteralPath $t | Select-Object -First 1; "
           "Copy-Item -Path (Join-Path $top.FullName '*') -Destination " +
           ps_quote_folder(launcher_folder) +
           " -Recurse -Force; Remove-Item -LiteralPath $t -Recurse -Force -ErrorAction SilentlyContinue; "
           "Remove-Item -LiteralPath " +
           zip + " -ErrorAction SilentlyContinue";
}

// The wait lets the old process release its files before the step replaces them. If the process is
// already gone, the error is silenced and the script goes on; after 60 s it goes on as well. The
// step is inserted as it stands, so it must be complete PowerShell statements.
std::string handover_script(std::uint32_t process_id, std::string_view step, const std::filesystem::path& program) {
    return "Wait-Process -Id " + std::to_string(process_id) + " -Timeout 60 -ErrorAction SilentlyContinue; " +
           std::string(step) + "; Start-Process -FilePath " + ps_quote(program);
}

// PowerShell takes everything after -Command as script text, so a switch added behind it would
// become part of the script.
std::vector<std::string> handover_arguments(std::string_view script) {
    return {"-NoProfile", "-NonInteractive", "-ExecutionPolicy", "Bypass", "-WindowStyle", "Hidden", "-Command",
            std::string(script)};
}

}  // namespace marovela
