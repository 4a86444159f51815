// The version check at the commit of a portable install.
#include "native/install/portable_version_check.hpp"

#include <utility>

namespace marovela {

// Lets a commit go on only when the executable at the record's path carries the release's version;
// portable_version_commit packs this check and the step after it into one CommitStep for the swap.
std::expected<void, std::string> check_portable_version(const Release& release, const ExeVersionReader& read_version,
                                                        const CommitStep& next, const Record& record) {
    // Without a reader the version counts as not found, which is a mismatch too.
    const std::optional<Version> found = read_version ? read_version(record.path) : std::nullopt;
    if (!found || *found != release.version)
        return std::unexpected(std::string(kPortableVersionMismatch));
    if (next)
        return next(record);
    return {};
}

CommitStep portable_version_commit(Release release, ExeVersionReader read_version, CommitStep next) {
    // The lambda owns its release, reader and next step, so it stays usable after this call
    // returns.
    return [release = std::move(release), read_version = std::move(read_version),
            next = std::move(next)](const Record& record) {
        return check_portable_version(release, read_version, next, record);
    };
}

}  // namespace marovela
