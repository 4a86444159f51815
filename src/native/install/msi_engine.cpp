// Running msiexec and product uninstallers, and reading their exit codes.
#include "native/install/msi_engine.hpp"

#include "native/install/install_path_safety.hpp"
#include "native/install/release_asset_download.hpp"
#include "platform/file_entries.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "platform/system_tools.hpp"
#include "platform/text/ascii.hpp"
#include "platform/text/unicode.hpp"


namespace marovela {
namespace {

constexpr std::string_view kAdministratorNeeded =
    "Windows didn't allow the install (administrator permission is needed)";

std::string_view unavailable() { return kWindowsInstallerUnavailable; }

// A double quote or a control character (C0, DEL or C1) would change how msiexec
// reads the verbatim INSTALLFOLDER argument.
bool has_invalid_folder_characters(std::string_view text) {
    // The text is UTF-8, where the C1 characters are the byte pairs C2 80 to C2 9F. C2 A0, the
    // no-break space, is allowed, and so are letters such as "é" (C3 A9).
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '"' || byte < 0x20 || byte == 0x7F)
            return true;
        if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F)
            return true;
    }
    return false;
}

// A product code as the Windows Installer writes it: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
bool is_product_code(std::string_view key) {
    // An "h" stands for one hexadecimal digit in either case, and the other characters must match
    // exactly. The length test comes first so that both strings can be indexed together.
    constexpr std::string_view pattern = "{hhhhhhhh-hhhh-hhhh-hhhh-hhhhhhhhhhhh}";
    if (key.size() != pattern.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const char c = key[i];
        if (pattern[i] != 'h') {
            if (c != pattern[i])
                return false;
            continue;
        }
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return false;
    }
    return true;
}

// Where the white-space character starting at `pos` ends, or `pos` when none starts there.
std::size_t white_space_end(std::string_view text, std::size_t pos) {
    char32_t code_point = 0;
    // A length of 0 means nothing could be decoded, which counts as no white space. Callers
    // compare the result with `pos` to learn whether there was any.
    const std::size_t length = text::decode_at(text, pos, code_point);
    return length != 0 && text::is_white_space(code_point) ? pos + length : pos;
}

// The first ".exe" (ASCII case ignored) that ends the text or is followed by white
// space: "C:\Apps\v1.exe.d\unins000.exe" names the second one, not "C:\Apps\v1.exe".
std::optional<std::size_t> program_end(std::string_view text) {
    // Lowering ASCII letters keeps the length, so an offset found in the copy is valid in the
    // original text.
    const std::string lower = text::ascii_lower(text);
    for (std::size_t at = lower.find(".exe"); at != std::string::npos; at = lower.find(".exe", at + 1)) {
        const std::size_t end = at + 4;
        if (end == text.size() || white_space_end(text, end) != end)
            return end;
    }
    return std::nullopt;
}

// Waits for the child itself, without a time limit and without capturing output:
// msiexec hands work to processes that outlive it and would hold a pipe open.
std::expected<std::int32_t, std::string> run_to_end(platform::ChildCommand command, std::string_view start_failure) {
    command.creation_flags = platform::kCreateNoWindow;
    auto code = platform::run_to_exit(std::move(command));
    if (!code)
        return std::unexpected(std::string(start_failure) + " (" + code.error() + ")");
    return static_cast<std::int32_t>(*code);
}

// Removes one registered entry by one of two routes: msiexec with the product code when no
// uninstall command is registered, otherwise the product's own uninstaller. The caller must
// already hold the installer slot, because nothing here acquires it.
JobResult<void> remove_product(const UninstallEntry& entry, const WindowsInstaller& installer) {
    if (!entry.uninstall_command) {
        // Only a product code may reach msiexec's command line as a product to remove.
        if (!is_product_code(entry.key_name))
            return job_failure(std::string(kUninstallCommandUnreadable));
        if (!installer.msiexec)
            return job_failure(std::string(unavailable()));
        platform::ChildCommand command;
        command.program = *installer.msiexec;
        // /passive shows progress without asking questions, and /norestart keeps msiexec from
        // restarting the computer.
        command.arguments = {"/x", entry.key_name, "/passive", "/norestart"};
        const auto code = run_to_end(std::move(command), "couldn't start the Windows Installer");
        if (!code)
            return job_failure(code.error());
        return msi_exit_status(*code, MsiAction::Remove);
    }
    const auto parsed = parse_uninstall_command(*entry.uninstall_command);
    if (!parsed)
        return job_failure(std::string(kUninstallCommandUnreadable));
    platform::ChildCommand command;
    command.program = parsed->program;
    command.arguments = parsed->arguments;
    const auto code = run_to_end(std::move(command), "couldn't start the uninstaller");
    if (!code)
        return job_failure(code.error());
    // This code comes from the product's own uninstaller, so the msiexec table in msi_exit_status
    // doesn't apply and only 0 is success.
    if (*code != 0)
        return job_failure("the uninstaller stopped (exit code " + std::to_string(*code) + ")");
    return {};
}

}  // namespace

std::optional<std::filesystem::path> WindowsInstaller::default_msiexec() { return platform::system_tools().msiexec; }

JobResult<void> msi_exit_status(std::int32_t code, MsiAction action) {
    switch (code) {
    // 1641 and 3010 also mean success, with a restart begun or still needed. The caller gets the
    // same result as for 0 and can't tell them apart.
    case 0:
    case 1641:
    case 3010: return {};
    case 1303:
    case 1925: return job_failure(std::string(kAdministratorNeeded));
    // The user stopped msiexec, so this is reported as a cancelled job instead of a failure.
    case 1602: return std::unexpected(JobOutcome::cancelled());
    case 1618: return job_failure("another installation is in progress. Wait for it to finish, then try again.");
    case 1605:
        // "This action is only valid for products that are currently installed": on
        // a removal the product is already gone, which is what was asked for.
        if (action == MsiAction::Remove)
            return {};
        // During an install, 1605 is an ordinary error and falls through to the general message.
        break;
    default: break;
    }
    return job_failure("the Windows Installer stopped with error " + std::to_string(code));
}

JobResult<void> install_msi(const std::filesystem::path& package,
                            const std::optional<std::filesystem::path>& install_folder, const JobControl& control,
                            const ProgressSink& sink, const WindowsInstaller& installer) {
    if (!installer.msiexec)
        return job_failure(std::string(unavailable()));
    // The holder lives until this function returns, so the slot stays taken while msiexec runs and
    // is given back on every return path. The cancel signal is read only while acquiring the slot;
    // once msiexec has started, the job waits for it to end.
    auto holder = installer.slot->acquire(control, sink, JobProgress::of(JobProgress::Phase::Installing));
    if (!holder)
        return std::unexpected(std::move(holder.error()));

    platform::ChildCommand command;
    command.program = *installer.msiexec;
    const auto absolute = absolute_package_path(package);
    if (!absolute)
        return job_failure(absolute.error());
    // The arguments are passed as UTF-8, so a path that can't be converted fails here, before any
    // process starts.
    const auto package_text = platform::path_to_utf8(*absolute);
    if (!package_text)
        return job_failure("unusual characters in a path");
    command.arguments = {"/i", *package_text, "/passive", "/norestart"};
    // Without a chosen folder the property is left out, and the package uses its own default
    // location.
    if (install_folder) {
        const auto folder = platform::path_to_utf8(*install_folder);
        if (!folder)
            return job_failure("unusual characters in a path");
        if (has_invalid_folder_characters(*folder))
            return job_failure(install_folder_error(*install_folder, "the path contains invalid characters"));
        // msiexec reads a property only in exactly this form; the standard quoting
        // would put the quotes around the whole argument and install nowhere.
        command.verbatim_arguments.push_back("INSTALLFOLDER=\"" + *folder + "\"");
    }
    const auto code = run_to_end(std::move(command), "couldn't start the Windows Installer");
    if (!code)
        return job_failure(code.error());
    return msi_exit_status(*code, MsiAction::Install);
}

JobResult<void> uninstall_windows_product(const CatalogueEntry& entry, const DiscoverySources& sources,
                                          const JobControl& control, const ProgressSink& sink,
                                          const WindowsInstaller& installer) {
    // Looked up before taking the slot, so a product that isn't registered fails at once instead
    // of waiting for another operation.
    const auto entries = find_uninstall_entry(entry, sources);
    if (entries.empty())
        return job_failure(std::string(entry.name) + " isn't registered with the Windows Installer");
    auto holder = installer.slot->acquire(control, sink, JobProgress::of(JobProgress::Phase::Removing));
    if (!holder)
        return std::unexpected(std::move(holder.error()));
    // One slot covers all entries, so no other holder can start work between two removals. The
    // first failure ends the loop, and entries removed before it stay removed.
    for (const UninstallEntry& item : entries)
        if (auto removed = remove_product(item, installer); !removed)
            return removed;
    return {};
}

std::vector<std::string> split_command_line(std::string_view rest) {
    std::vector<std::string> pieces;
    std::string piece;
    bool quoted = false;
    const auto finish = [&] {
        // parse_uninstall_command adds its own /SILENT and /NORESTART, so these are left out to
        // avoid duplicates, and /VERYSILENT to avoid a competing mode. Only a whole piece matches:
        // "/silent=1" is kept.
        const bool switch_of_ours = text::equals_ignoring_ascii_case(piece, "/silent") ||
                                    text::equals_ignoring_ascii_case(piece, "/norestart") ||
                                    text::equals_ignoring_ascii_case(piece, "/verysilent");
        // Runs of white space and an empty pair of quotes leave an empty piece, which is not
        // passed on.
        if (!piece.empty() && !switch_of_ours)
            pieces.push_back(piece);
        piece.clear();
    };
    std::size_t pos = 0;
    while (pos < rest.size()) {
        if (rest[pos] == '"') {
            quoted = !quoted;
            ++pos;
            continue;
        }
        // A white-space character can take several bytes, such as three for U+3000, so the
        // position jumps to its end instead of moving by one.
        if (const std::size_t end = white_space_end(rest, pos); end != pos && !quoted) {
            finish();
            pos = end;
            continue;
        }
        piece.push_back(rest[pos]);
        ++pos;
    }
    // The last piece has no white space after it to finish it. Text after an unclosed quote is
    // also kept here, as one piece.
    finish();
    return pieces;
}

std::optional<UninstallCommand> parse_uninstall_command(std::string_view command) {
    const std::string_view text = text::trim_white_space(command);
    std::string_view program_text;
    std::string_view rest;
    if (text.starts_with('"')) {
        const auto close = text.find('"', 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        program_text = text.substr(1, close - 1);
        rest = text.substr(close + 1);
    } else {
        const auto end = program_end(text);
        if (!end)
            return std::nullopt;
        program_text = text.substr(0, *end);
        rest = text.substr(*end);
    }
    auto program = platform::path_from_utf8(program_text);
    // A relative name would depend on the current folder or a search path, so it could start a
    // different program.
    if (!program || !platform::is_absolute_path(*program))
        return std::nullopt;
    // Needed for the quoted form, which has not been tested for ".exe" yet: `"C:\Foo\run.bat"` is
    // refused here.
    const auto extension = platform::path_to_utf8(program->extension());
    if (!extension || !text::equals_ignoring_ascii_case(*extension, ".exe"))
        return std::nullopt;
    UninstallCommand parsed{std::move(*program), split_command_line(rest)};
    // Added after the split, which drops these two switches, so each appears once and at the end.
    parsed.arguments.push_back("/SILENT");
    parsed.arguments.push_back("/NORESTART");
    return parsed;
}

}  // namespace marovela
