// Fuzzes the portable ZIP entry rules and the extraction of arbitrary bytes into
// a scratch folder: the extraction may fail, but it must never write outside the
// destination, plant a link, or list a file twice or one it did not write.
#include "native/install/zip_entry_rules.hpp"
#include "native/install/zip_extract.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <string_view>

namespace {

// box/nest/deeper/out: an escape of up to three levels lands inside the box.
const std::filesystem::path& box() {
    static const std::filesystem::path path = [] {
        const auto folder = std::filesystem::temp_directory_path() /
                            ("zip_entries_fuzz-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder);
        return folder;
    }();
    return path;
}

std::filesystem::path destination() { return box() / "nest" / "deeper" / "out"; }

void check_rules(std::string_view name) {
    const auto path = marovela::entry_relative_path(name);
    if (!path)
        return;
    for (const std::string& component : *path)
        if (component.empty() || component == "." || component == ".." ||
            component.find_first_of("/\\") != std::string::npos)
            std::abort();
    if (marovela::is_safe_entry(*path, name, std::nullopt))
        (void)marovela::entry_key(*path);
}

void check_box() {
    const std::filesystem::path out = destination();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(box())) {
        const std::filesystem::path& path = entry.path();
        if (entry.is_symlink())
            std::abort();
        const bool on_the_way = path == box() / "nest" || path == box() / "nest" / "deeper" || path == out;
        const auto relative = path.lexically_relative(out);
        if (!on_the_way && (relative.empty() || *relative.begin() == ".."))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check_rules(bytes.substr(0, 512));

    std::filesystem::remove_all(box() / "nest");
    std::filesystem::create_directories(destination());
    const auto result = marovela::extract_portable_zip_bytes(bytes, destination());
    check_box();
    if (result) {
        std::set<std::string> seen;
        for (const std::filesystem::path& file : *result) {
            if (!seen.insert(marovela::relative_path_text(file)).second)
                std::abort();
            if (!std::filesystem::is_regular_file(destination() / file))
                std::abort();
        }
    }
    return 0;
}
