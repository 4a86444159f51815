// A copy of the test helper program under a system tool's name (see
// tests/process_helper), for tests of code that starts such a tool.
#pragma once

#include "platform/environment.hpp"
#include "platform/path_text.hpp"
#include "support/build_paths.hpp"
#include "support/scratch_folder.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::testing {

// A copy of the test helper program under a system tool's name, which records its
// arguments and ends with the exit code the test sets.
class StandIn {
public:
    StandIn(const ScratchFolder& scratch, std::string_view name)
        : m_program(scratch / "tools" / name), m_record(scratch / (std::string(name) + ".args")) {
        std::filesystem::create_directories(m_program.parent_path());
        std::filesystem::copy_file(process_helper_program(), m_program);
        platform::set_environment_variable("MAROVELA_STAND_IN_RECORD", platform::path_display(m_record));
        exit_with(0);
    }
    const std::filesystem::path& program() const { return m_program; }
    void exit_with(int code) { platform::set_environment_variable("MAROVELA_STAND_IN_EXIT", std::to_string(code)); }
    bool ran() const { return std::filesystem::exists(m_record); }
    // The arguments of the last run; empty when it never ran.
    std::vector<std::string> arguments() {
        std::vector<std::string> lines;
        std::string text = testing::read_test_file(m_record);
        std::filesystem::remove(m_record);
        for (std::size_t start = 0; start < text.size();) {
            const auto end = text.find('\n', start);
            std::string line = text.substr(start, end - start);
            if (line.starts_with("cwd="))
                break;
            if (line.ends_with('\r'))
                line.pop_back();
            lines.push_back(std::move(line));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }

private:
    std::filesystem::path m_program;
    std::filesystem::path m_record;
};

}  // namespace marovela::testing
