// Reading and writing "account.json" on disk.
#include "native/account/saved_account.hpp"

#include "platform/files.hpp"

namespace marovela {

// Loads and saves the signed-in account through the saved-account parser and formatter; a file
// that can't be read gives no account, with no reason reported, whereas a failed save returns its
// error.
std::optional<SavedAccount> load_saved_account(const std::filesystem::path& path) {
    const auto bytes = platform::read_file(path);
    if (!bytes)
        return std::nullopt;
    return parse_saved_account(*bytes);
}

std::expected<void, std::string> save_account(const std::filesystem::path& path, const SavedAccount& account) {
    return platform::write_atomically(path, format_saved_account(account));
}

}  // namespace marovela
