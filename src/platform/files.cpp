// The portable half of the launcher's file operations: temporary names, the
// target's folder and keeping unreadable files aside.
#include "platform/files.hpp"

#include "platform/files_internal.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"

#include <chrono>
#include <random>

namespace marovela::platform {
namespace {

constexpr std::string_view kNameAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// A small, fast per-thread generator (splitmix64); its first seed mixes the thread's
// address with the time, and a collision streak reseeds it from the system.
struct NameGenerator {
    std::uint64_t state;

    NameGenerator()
        : state(reinterpret_cast<std::uintptr_t>(this) ^
                static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())) {}

    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    void reseed_from_system() {
        try {
            std::random_device device;
            state = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        } catch (...) {
            // The system source did not answer; keep the current sequence.
        }
    }
};

}  // namespace

std::string next_temporary_name(std::uint32_t attempt) {
    thread_local NameGenerator generator;
    if (attempt == 3)
        generator.reseed_from_system();
    std::string name = ".tmp";
    for (int i = 0; i < 6; ++i) {
        // Rejection sampling keeps the 62 characters equally likely.
        std::uint64_t value = 0;
        do
            value = generator.next() >> 58;
        while (value >= kNameAlphabet.size());
        name += kNameAlphabet[value];
    }
    return name;
}

std::expected<void, std::string> write_atomically(const std::filesystem::path& target, std::string_view bytes) {
    return write_atomically(target, bytes, next_temporary_name);
}

std::expected<std::filesystem::path, std::string> keep_unreadable_file(const std::filesystem::path& path) {
    std::filesystem::path kept = path;
    kept += ".unreadable";
    std::expected<void, FileError> moved = rename_replacing(path, kept);
    if (!moved)
        return std::unexpected("couldn't move " + path_display(path) + " aside (" + moved.error().text + ")");
    return kept;
}

namespace internal {

std::expected<std::filesystem::path, std::string> prepare_folder_of(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty() || !target.has_filename())
        return std::unexpected("no parent folder");
    std::error_code error;
    if (!folder.is_absolute()) {
        folder = std::filesystem::absolute(folder, error);
        if (error)
            return std::unexpected("couldn't create " + path_display(target.parent_path()) + " (" +
                                   error_code_text(error) + ")");
    }
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::unexpected("couldn't create " + path_display(folder) + " (" + error_code_text(error) + ")");
    return folder;
}

}  // namespace internal
}  // namespace marovela::platform
