// Checking the launcher's own update archive.
#include "native/selfupdate/launcher_archive_check.hpp"

#include "platform/path_text.hpp"
#include "platform/text/ascii.hpp"

#include <zip.h>

#include <memory>
#include <optional>
#include <vector>

namespace marovela {
namespace {

// zip_discard closes the archive without writing anything back, which suits a check that only
// reads.
struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

std::string unreadable_archive(std::string_view why) {
    return "the launcher's update archive can't be read (" + std::string(why) + ")";
}

}  // namespace

// For "app.exe", the names "App/", "App/app.exe" and "App/lib/x.dll" pass. "App/bin/app.exe" alone
// fails, because the program must lie directly in the top folder, and so does an empty list.
std::expected<void, std::string> check_launcher_archive_entries(const std::vector<std::string>& names,
                                                                std::string_view program_file_name,
                                                                const ZipEntryRule& entry_rule) {
    const std::string no_folder =
        "the launcher's update archive doesn't hold one folder with " + std::string(program_file_name);
    std::optional<std::string> top;
    bool has_program = false;
    for (const auto& name : names) {
        // The rule runs before the folder tests, so its own sentence is the one reported when a
        // name breaks both.
        if (auto allowed = entry_rule(name); !allowed)
            return std::unexpected(allowed.error());
        // Both separators count. A name that begins with one has an empty top folder and is
        // refused like a file at the top.
        auto slash = name.find_first_of("/\\");
        if (slash == std::string::npos || slash == 0)
            return std::unexpected(no_folder);  // a file at the top
        std::string folder = name.substr(0, slash);
        // This comparison regards case: "App/a" and "app/b" count as two folders and are refused.
        if (top && *top != folder)
            return std::unexpected(no_folder);
        top = folder;
        // Windows names files without regard to case.
        if (text::equals_ignoring_ascii_case(std::string_view(name).substr(slash + 1), program_file_name))
            has_program = true;
    }
    if (!has_program)
        return std::unexpected(no_folder);
    return {};
}

std::expected<void, std::string> check_launcher_archive(const std::filesystem::path& archive,
                                                        std::string_view program_file_name,
                                                        const ZipEntryRule& entry_rule) {
    // libzip takes the file name as UTF-8 text, so a path that can't be converted is reported
    // before any opening.
    auto path = platform::path_to_utf8(archive);
    if (!path)
        return std::unexpected(unreadable_archive("its path isn't valid Unicode"));
    int error_code = 0;
    // ZIP_CHECKCONS adds consistency checks while opening, so an archive that fails them ends here
    // as unreadable, before any name is looked at.
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open(path->c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error_code));
    if (!zip) {
        // After a failed open there is no archive to ask, so the text is made from the error code.
        // It belongs to the error object and must be copied before zip_error_fini frees it.
        zip_error_t error;
        zip_error_init_with_code(&error, error_code);
        std::string text = zip_error_strerror(&error);
        zip_error_fini(&error);
        return std::unexpected(unreadable_archive(text));
    }
    zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    std::vector<std::string> names;
    for (zip_int64_t i = 0; i < count; ++i) {
        // The returned text belongs to the archive; names keeps copies. One unreadable name fails
        // the whole check, since skipping it would let an entry past the rules.
        const char* name = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!name)
            return std::unexpected(unreadable_archive(zip_strerror(zip.get())));
        names.emplace_back(name);
    }
    return check_launcher_archive_entries(names, program_file_name, entry_rule);
}

}  // namespace marovela
