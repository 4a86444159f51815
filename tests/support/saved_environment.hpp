// Environment variables that a test changes, put back as they were when it ends.
#pragma once

#include "platform/environment.hpp"

#include <optional>
#include <string>
#include <vector>

namespace marovela::testing {

class SavedEnvironment {
public:
    explicit SavedEnvironment(std::vector<std::string> names) : m_names(std::move(names)) {
        for (const auto& name : m_names)
            m_saved.push_back(platform::environment_variable(name));
    }
    ~SavedEnvironment() {
        for (std::size_t i = 0; i < m_names.size(); ++i)
            platform::set_environment_variable(m_names[i], m_saved[i]);
    }
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;

private:
    std::vector<std::string> m_names;
    std::vector<std::optional<std::string>> m_saved;
};

}  // namespace marovela::testing
