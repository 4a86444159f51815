// Files as another program or another user leaves them, for tests of the refusals
// that follow. One half per OS; each says when its system cannot stage the case.
#pragma once

#include <cstdint>
#include <filesystem>

namespace marovela::testing {

// Holds a file open the way another program may: for reading, sharing reading
// only, so that on Windows it cannot be replaced, renamed or deleted meanwhile.
// Linux has no such lock; there holds() is false.
class HeldFile {
public:
    explicit HeldFile(const std::filesystem::path& path);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool holds() const;

private:
    std::intptr_t m_handle;
};

// Gives the file or folder to another user (Linux, when the tests run as root).
// False when this system or this user cannot do that.
bool give_to_another_user(const std::filesystem::path& path);

}  // namespace marovela::testing
