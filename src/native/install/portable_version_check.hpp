// The commit step the install dispatcher hands the portable transaction: the
// placed executable must carry the release's version before the record is stored.
#pragma once

#include "native/model/installed.hpp"
#include "native/model/release.hpp"
#include "native/model/version.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marovela {

inline constexpr std::string_view kPortableVersionMismatch =
    "The portable executable does not match the selected version. The installation was rolled back.";

// Called once with the new record after every file is in place; an error rolls
// the install back.
using CommitStep = std::function<std::expected<void, std::string>(const Record&)>;

// The product version a Windows program carries, or none (the child-process
// helpers provide it; tests pass their own).
using ExeVersionReader = std::function<std::optional<Version>(const std::filesystem::path&)>;

// The executable at the record's path must carry exactly the release's version
// (all five parts); then `next` (the job's recorder), when given, stores the record.
std::expected<void, std::string> check_portable_version(const Release& release, const ExeVersionReader& read_version,
                                                        const CommitStep& next, const Record& record);

// check_portable_version bound to its release, reader and next step.
CommitStep portable_version_commit(Release release, ExeVersionReader read_version, CommitStep next);

}  // namespace marovela
