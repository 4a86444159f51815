// A key below HKEY_CURRENT_USER that a test fills through the system registry,
// removed with everything below it before and after the test, so that no run
// leaves keys behind in the wine prefix. One half per OS: the Linux build's
// system registry lives in memory and needs no removal.
#pragma once

#include <string>

namespace marovela::testing {

class TestRegistryKey {
public:
    explicit TestRegistryKey(std::string path);  // parts separated by '\'
    ~TestRegistryKey();
    TestRegistryKey(const TestRegistryKey&) = delete;
    TestRegistryKey& operator=(const TestRegistryKey&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace marovela::testing
