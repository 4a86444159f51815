// Naming, creating and removing an install's work folder.
#include "native/install/install_work_folder.hpp"

#include "platform/detached_start.hpp"
#include "platform/file_entries.hpp"
#include "platform/os_error.hpp"

#include <chrono>
#include <system_error>

namespace marovela {

std::expected<std::filesystem::path, std::string> work_folder_path(const std::filesystem::path& cache,
                                                                   std::string_view app_id) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    if (since_epoch.count() < 0)
        return std::unexpected("second time provided was later than self");
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    return cache / "staging" /
           (std::string(app_id) + "-" + std::to_string(platform::current_process_id()) + "-" +
            std::to_string(nanoseconds));
}

std::expected<void, std::string> create_work_folder(const std::filesystem::path& work) {
    if (!work.has_parent_path())
        return std::unexpected("no staging folder");
    std::error_code error;
    std::filesystem::create_directories(work.parent_path(), error);
    if (error)
        return std::unexpected(platform::error_code_text(error));
    // A folder of the same name must not exist yet.
    if (!std::filesystem::create_directory(work, error))
        return std::unexpected(error ? platform::error_code_text(error)
                                     : platform::error_code_text(std::make_error_code(std::errc::file_exists)));
    return {};
}

WorkFolder::~WorkFolder() {
    if (!m_keep)
        (void)platform::remove_tree(m_path);
}

std::int64_t unix_seconds_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace marovela
