// The check of the launcher's own portable ZIP before the hand-over unpacks it:
// every entry passes the portable-ZIP entry rules, and the archive holds exactly
// one top-level folder with the launcher's program in it. The hand-over script
// copies the first folder it finds, so anything else would copy nothing, or the
// wrong files, and still start the old program as if all went well.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace marovela {

// The portable-ZIP rules for one entry name: nothing, or the sentence that refuses it.
using ZipEntryRule = std::function<std::expected<void, std::string>(std::string_view entry_name)>;

// Reads the archive's entry names. Fails with "the launcher's update archive can't
// be read ({})", the rule's own sentence, or "the launcher's update archive doesn't
// hold one folder with {}" naming the program's file name. Worker threads.
std::expected<void, std::string> check_launcher_archive(const std::filesystem::path& archive,
                                                        std::string_view program_file_name,
                                                        const ZipEntryRule& entry_rule);

// The same over a list of entry names; pure.
std::expected<void, std::string> check_launcher_archive_entries(const std::vector<std::string>& names,
                                                                std::string_view program_file_name,
                                                                const ZipEntryRule& entry_rule);

}  // namespace marovela
