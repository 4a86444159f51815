// Scratch folders and small file helpers for tests.
#include "support/scratch_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <type_traits>

namespace marovela::testing {

// Makes a uniquely named folder below the system's temporary folder and writes and reads whole
// files byte for byte. The constructor creates the folder and the destructor deletes it, so paths
// built from it hold only while the object lives. The file helpers keep no state and take any
// path.
ScratchFolder::ScratchFolder() {
    // One counter serves the whole process, so two folders made within the same clock tick still
    // get different names.
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    m_path = std::filesystem::temp_directory_path() /
             ("marovela-test-" + std::to_string(device()) + "-" + std::to_string(stamp) + "-" +
              std::to_string(counter++));
    std::filesystem::create_directories(m_path);
}

ScratchFolder::~ScratchFolder() {
    std::error_code error;
    // A test may have taken away its own rights to the folder, and without them its entries
    // couldn't be removed.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 error);
    std::filesystem::remove_all(m_path, error);
}

void write_test_file(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed ASSERT_TRUE returns from this helper only; the calling test runs on unless it
    // checks for the failure.
    ASSERT_TRUE(out.good()) << path;
}

std::string read_test_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::filesystem::path invalid_unicode_path(const std::filesystem::path& folder) {
    // A lone 0xFF byte on Linux; on Windows the same unit value is widened to an
    // unpaired high surrogate.
    using Unit = std::filesystem::path::value_type;
    const Unit bad = std::is_same_v<Unit, char> ? static_cast<Unit>(0xFF) : static_cast<Unit>(0xD800);
    const std::filesystem::path::string_type name{static_cast<Unit>('b'), static_cast<Unit>('a'),
                                                  static_cast<Unit>('d'), bad};
    return folder / std::filesystem::path(name);
}

}  // namespace marovela::testing
