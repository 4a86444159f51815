// A fresh folder under the system's temporary folder, removed with everything in it
// when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace marovela::testing {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Writes bytes to a file (creating its folder), or fails the test.
void write_test_file(const std::filesystem::path& path, std::string_view bytes);

// The file's bytes; empty when it cannot be read.
std::string read_test_file(const std::filesystem::path& path);

// A path that is not valid Unicode on this system (a stray byte on Linux, an
// unpaired surrogate on Windows), below `folder`.
std::filesystem::path invalid_unicode_path(const std::filesystem::path& folder);

}  // namespace marovela::testing
