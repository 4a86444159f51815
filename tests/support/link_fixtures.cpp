// Where the link fixtures lie.
#include "support/link_fixtures.hpp"

#include "support/build_paths.hpp"

namespace marovela::testing {

std::optional<std::filesystem::path> link_fixtures() {
    const std::filesystem::path folder = link_fixtures_folder();
    std::error_code error;
    // With the error code, a missing folder answers false instead of throwing; the folder counts
    // only once it holds "tree".
    if (!std::filesystem::is_directory(folder / "tree", error))
        return std::nullopt;
    return folder;
}

}  // namespace marovela::testing
