// Staging foreign files on Linux: no mandatory locks, but root can change owners.
#include "support/foreign_files.hpp"

#include <unistd.h>

namespace marovela::testing {

HeldFile::HeldFile(const std::filesystem::path&) : m_handle(-1) {}
HeldFile::~HeldFile() = default;

bool HeldFile::holds() const {
    return false;
}

bool give_to_another_user(const std::filesystem::path& path) {
    constexpr uid_t kNobody = 65534;
    return ::geteuid() == 0 && ::lchown(path.c_str(), kNobody, kNobody) == 0;
}

}  // namespace marovela::testing
