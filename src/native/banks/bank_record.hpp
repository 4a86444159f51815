// The sound banks' record: which bank files were verified against which digest,
// kept in ".marovela-banks.json" beside the banks so that a later run accepts a
// recorded file of the right size without reading it again. Only the bank job's
// thread writes it (the job is the piano app's only running job meanwhile).
#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace marovela {

// List path ("Sons/piano-pro/...") to the lower-case digest last verified for it,
// ordered byte by byte.
using BankRecord = std::map<std::string, std::string>;

// The bank folder with each "/"-separated component of `relative_path` appended.
std::filesystem::path bank_file_path(const std::filesystem::path& bank_folder, std::string_view relative_path);

// "Sons/piano-pro/.marovela-banks.json" below the bank folder.
std::filesystem::path bank_record_path(const std::filesystem::path& bank_folder);

// The record file's bytes: "{", one entry a line indented by two blanks, "}".
std::string format_bank_record(const BankRecord& record);

// The record in the bank folder; empty when the file is missing, unreadable, not a
// JSON object or holds a value that isn't a string. Never fails.
BankRecord load_bank_record(const std::filesystem::path& bank_folder);

// Replaces the record file in one step; fails with the write's sentence.
std::expected<void, std::string> save_bank_record(const std::filesystem::path& bank_folder, const BankRecord& record);

}  // namespace marovela
