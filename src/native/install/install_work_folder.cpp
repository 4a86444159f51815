// Naming, creating and removing an install's work folder.
#include "native/install/install_work_folder.hpp"

#include "platform/detached_start.hpp"
#include "platform/file_entries.hpp"
#include "platform/os_error.hpp"

#include <algorithm>
#include <chrono>
#include <system_error>

namespace marovela {

std::expected<std::filesystem::path, std::string> work_folder_path(const std::filesystem::path& cache,
                                                                   std::string_view app_id) {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    if (since_epoch.count() < 0)
        return std::unexpected("second time provided was later than self");
    // The clock's tick length differs between platforms, so the count is converted to nanoseconds
    // explicitly. is_leftover_work_folder reads this name back, so both must change together.
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    return cache / "staging" /
           (std::string(app_id) + "-" + std::to_string(platform::current_process_id()) + "-" +
            std::to_string(nanoseconds));
}

std::expected<void, std::string> create_work_folder(const std::filesystem::path& work) {
    if (!work.has_parent_path())
        return std::unexpected("no staging folder");
    std::error_code error;
    // Existing parents are fine here. The last level is made separately because create_directory
    // returns false without an error when the folder already exists, which is then reported as
    // file_exists.
    std::filesystem::create_directories(work.parent_path(), error);
    if (error)
        return std::unexpected(platform::error_code_text(error));
    // A folder of the same name must not exist yet.
    if (!std::filesystem::create_directory(work, error))
        return std::unexpected(error ? platform::error_code_text(error)
                                     : platform::error_code_text(std::make_error_code(std::errc::file_exists)));
    return {};
}

bool is_leftover_work_folder(std::string_view folder_name, std::string_view app_id, std::uint32_t own_process_id) {
    // Cuts by the length of the app id, since an id may contain hyphens itself. For app "foo", the
    // folder "foo-bar-12-99" passes this test but leaves "bar" as the process id and fails the
    // digit check.
    if (!folder_name.starts_with(app_id) || folder_name.size() <= app_id.size() || folder_name[app_id.size()] != '-')
        return false;
    const std::string_view numbers = folder_name.substr(app_id.size() + 1);
    const std::size_t hyphen = numbers.find('-');
    if (hyphen == std::string_view::npos)
        return false;
    const std::string_view process = numbers.substr(0, hyphen);
    const std::string_view nanoseconds = numbers.substr(hyphen + 1);
    const auto all_digits = [](std::string_view text) {
        // The limits of 20 digits here and 10 for the process id below keep std::stoull from
        // throwing on empty, non-numeric or, for the process id, overflowing text.
        return !text.empty() && text.size() <= 20 &&
               std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!all_digits(process) || !all_digits(nanoseconds) || process.size() > 10)
        return false;
    // Compared in 64 bits, so 4294967297 does not wrap round to process id 1.
    return std::stoull(std::string(process)) != own_process_id;
}

WorkFolder::~WorkFolder() {
    // A destructor can't report a failure, so the result is dropped. A folder left behind still
    // has a name that is_leftover_work_folder recognises from another process.
    if (!m_keep)
        (void)platform::remove_tree(m_path);
}

std::int64_t unix_seconds_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace marovela
