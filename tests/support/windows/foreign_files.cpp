// Staging foreign files on Windows: a handle without delete sharing locks the name.
#include "support/foreign_files.hpp"

#include <windows.h>

namespace marovela::testing {

HeldFile::HeldFile(const std::filesystem::path& path)
    : m_handle(reinterpret_cast<std::intptr_t>(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr))) {}

HeldFile::~HeldFile() {
    if (holds())
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

bool HeldFile::holds() const {
    return reinterpret_cast<HANDLE>(m_handle) != INVALID_HANDLE_VALUE;
}

bool give_to_another_user(const std::filesystem::path&) {
    return false;
}

}  // namespace marovela::testing
