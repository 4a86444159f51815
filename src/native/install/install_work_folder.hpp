// The private work folder of one running install ("staging" in the cache folder,
// named by the app id, the process id and the nanoseconds since 1970), removed when
// the install ends unless a failed roll-back keeps it as recovery files.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace marovela {

// "{cache}\staging\{app id}-{process id}-{nanoseconds since 1970}"; fails with "second
// time provided was later than self" for a clock before 1970.
std::expected<std::filesystem::path, std::string> work_folder_path(const std::filesystem::path& cache,
                                                                   std::string_view app_id);

// Creates the work folder with its missing parents; a folder of that name must not
// exist yet. Fails with the system's error text.
std::expected<void, std::string> create_work_folder(const std::filesystem::path& work);

// Whether a folder name in "staging" is the work folder of an install of the app
// that another process (a launcher that was stopped) began: "{app id}-{process
// id}-{nanoseconds}" with a process id other than `own_process_id`.
bool is_leftover_work_folder(std::string_view folder_name, std::string_view app_id, std::uint32_t own_process_id);

// Removes the work folder (link-safe) when it goes out of scope, unless kept.
class WorkFolder {
public:
    explicit WorkFolder(std::filesystem::path path) : m_path(std::move(path)) {}
    ~WorkFolder();
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    bool& keep() { return m_keep; }

private:
    std::filesystem::path m_path;
    bool m_keep = false;
};

// The current time in whole seconds since 1970.
std::int64_t unix_seconds_now();

}  // namespace marovela
