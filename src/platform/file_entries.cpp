// The parts of the link-safe file operations that both systems share.
#include "platform/file_entries.hpp"

#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <system_error>

namespace marovela::platform {

// Depth first, stopping at the first failure; what was copied by then stays in `to`. An existing
// target folder is merged into, but an existing file fails the copy through CreateNew.
std::expected<void, std::string> copy_tree(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::create_directories(to, error);
    if (error)
        return std::unexpected(error_code_text(error));
    std::filesystem::directory_iterator entries(from, error);
    if (error)
        return std::unexpected(error_code_text(error));
    for (const std::filesystem::directory_iterator end; entries != end; entries.increment(error)) {
        const std::filesystem::path source = entries->path();
        // Read without following links, so that a link to a folder is refused below before the
        // folder test could recurse into it.
        const auto attributes = read_entry_attributes(source);
        if (!attributes)
            return std::unexpected(attributes.error().text);
        if (attributes->is_reparse_point())
            return std::unexpected("couldn't copy " + path_display(source) + ": it is a link");
        const std::filesystem::path target = to / source.filename();
        auto copied = attributes->is_directory() ? copy_tree(source, target)
                                                 : copy_file(source, target, CopyMode::CreateNew);
        if (!copied)
            return copied;
    }
    // A failed increment turns the iterator into the end iterator, so the loop ends as if
    // complete; only this check tells a broken listing from a finished one.
    if (error)
        return std::unexpected(error_code_text(error));
    return {};
}

}  // namespace marovela::platform
