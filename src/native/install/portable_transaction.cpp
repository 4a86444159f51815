// The portable install transaction, step by step.
#include "native/install/portable_transaction.hpp"

#include "native/install/install_path_safety.hpp"
#include "native/install/install_work_folder.hpp"
#include "native/install/zip_extract.hpp"
#include "platform/file_entries.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"
#include "platform/text/ascii.hpp"

#include <algorithm>

namespace marovela {
namespace {

// Carries a portable install from the choice of its folder to the finished record, and replaces no
// installed file until the archive is unpacked and checked. choose_target gives the folder and the
// files the app owns there; check_overwrites may extend that list, and swap_with_backup backs up
// what it names. A failure before the swap simply returns its sentence, while one inside the swap
// goes through roll_back_swap. The relative paths from the extraction feed the executable search,
// the overwrite check, the swap and the record's file list.
struct Target {
    std::filesystem::path destination;
    RelativePaths owned;
};

// An update stays in the folder its record proves and ignores `custom_folder`. A new install gets
// a subfolder named after the app's id: base "/data/apps" and id "foo" give "/data/apps/foo", once
// the base is resolved.
std::expected<Target, std::string> choose_target(const PortableInstallRequest& request) {
    if (request.current) {
        auto verified = verify_portable_ownership(request.entry, *request.current);
        if (!verified)
            return std::unexpected(verified.error());
        return Target{std::move(verified->folder), std::move(verified->files)};
    }
    const std::filesystem::path base = request.custom_folder.value_or(request.dirs.data / "apps");
    if (auto checked = verify_install_folder(base); !checked)
        return std::unexpected(checked.error());
    auto resolved = resolve_existing_ancestor(base);
    if (!resolved)
        return std::unexpected(resolved.error());
    // A new install owns nothing yet, so without the replacing flag an existing file in the way
    // ends it.
    return Target{*resolved / std::string(request.entry.id), {}};
}

// The archive's files may replace only owned files; with the replacing flag plain
// files in the way are adopted.
std::expected<void, std::string> check_overwrites(const std::filesystem::path& destination,
                                                  const RelativePaths& extracted, bool replacing,
                                                  RelativePaths& owned) {
    for (const std::filesystem::path& relative : extracted) {
        const std::filesystem::path target = join_relative(destination, relative);
        if (!target.has_parent_path())
            return std::unexpected("no destination folder");
        // The parent is checked for every file, because a relative path can lead through
        // subfolders that already exist in the destination.
        if (auto inside = ensure_inside_folder(destination, target.parent_path()); !inside)
            return inside;
        const auto attributes = platform::read_entry_attributes(target);
        if (!attributes)
            continue;
        // A directory or a reparse point in the way is refused even when its path is owned or the
        // replacing flag is set.
        const bool replaceable = !attributes->is_directory() && !attributes->is_reparse_point();
        const bool is_owned = std::ranges::any_of(
            owned, [&](const std::filesystem::path& file) { return same_path(file, relative); });
        if (is_owned && replaceable)
            continue;
        if (!is_owned && replacing && replaceable) {
            // Adopting the file puts it in the list the swap backs up, so its name is free for the
            // new file and a roll-back brings it back.
            owned.push_back(relative);
            continue;
        }
        return std::unexpected(std::string(kWouldOverwriteUnrecorded));
    }
    return {};
}

}  // namespace

std::expected<Record, std::string> install_portable_zip(const PortableInstallRequest& request) {
    auto target = choose_target(request);
    if (!target)
        return std::unexpected(target.error());
    const std::filesystem::path& destination = target->destination;
    if (auto inside = ensure_inside_folder(destination, destination); !inside)
        return std::unexpected(inside.error());

    const auto work_path = work_folder_path(request.dirs.cache, request.entry.id);
    if (!work_path)
        return std::unexpected(work_path.error());
    if (auto inside = ensure_inside_folder(request.dirs.cache, *work_path); !inside)
        return std::unexpected(inside.error());
    if (auto created = create_work_folder(*work_path); !created)
        return std::unexpected(created.error());
    WorkFolder work(*work_path);

    const SwapFolders folders{destination, work.path() / "backup", work.path() / "unpacked"};
    std::error_code error;
    // create_directory also answers false, without an error, when the folder already exists; only
    // false together with an error is a failure.
    if (!std::filesystem::create_directory(folders.unpacked, error) && error)
        return std::unexpected(platform::error_code_text(error));
    auto extracted = extract_portable_zip(request.archive, folders.unpacked);
    if (!extracted)
        return std::unexpected(extracted.error());
    // Searched before the destination is touched, so an archive without the executable costs the
    // installed version nothing.
    const auto executable = find_portable_executable(*extracted, request.entry);
    if (!executable)
        return std::unexpected(std::string(kNoPortableExecutable));

    RelativePaths owned = std::move(target->owned);
    // `owned` is passed by reference and may grow here; the swap below needs the extended list.
    if (auto checked = check_overwrites(destination, *extracted, request.replacing, owned); !checked)
        return std::unexpected(checked.error());
    std::filesystem::create_directories(destination, error);
    if (error)
        return std::unexpected(platform::error_code_text(error));

    // Built before the swap because the commit step receives it. Its paths point into the
    // destination, where the files appear only once place has run.
    const Record record{
        .version = request.version,
        .kind = PackageKind::PortableZip,
        .path = join_relative(destination, *executable),
        .installed_at = unix_seconds_now(),
        .files = collect_transaction_paths(*extracted, destination),
        .needs_root = false,
    };
    // Kept outside the swap so that the steps already done are still known after it fails.
    SwapProgress progress;
    auto swapped = swap_with_backup(owned, *extracted, folders, request.commit, record, progress);
    // work.keep() hands over a flag by reference; the roll-back sets it when files could not be
    // restored.
    if (!swapped)
        return std::unexpected(roll_back_swap(swapped.error(), folders, progress, work.path(), work.keep()));
    return record;
}

std::optional<std::filesystem::path> find_portable_executable(const RelativePaths& extracted,
                                                              const CatalogueEntry& entry) {
    std::vector<std::string> candidates;
    candidates.push_back(std::string(entry.id) + ".exe");
    for (const std::string_view id : entry.legacy_ids)
        candidates.push_back(std::string(id) + ".exe");
    candidates.push_back(std::string(entry.name) + ".exe");
    for (const std::string_view name : entry.legacy_names)
        candidates.push_back(std::string(name) + ".exe");

    // The order of the extracted files decides, not that of the candidates: with id "app" and
    // former id "old", an archive listing "old.exe" before "app.exe" yields "old.exe".
    for (const std::filesystem::path& file : extracted) {
        // A file at the root has exactly one path component: "app.exe" counts 1, "bin/app.exe"
        // counts 2 and is passed over.
        if (std::distance(file.begin(), file.end()) != 1)
            continue;
        const auto name = platform::path_to_utf8(file);
        if (!name)
            continue;
        for (const std::string& candidate : candidates)
            if (text::equals_ignoring_ascii_case(*name, candidate))
                return file;
    }
    return std::nullopt;
}

std::vector<std::filesystem::path> collect_transaction_paths(const RelativePaths& relative,
                                                             const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> paths;
    paths.reserve(relative.size());
    for (const std::filesystem::path& path : relative)
        paths.push_back(join_relative(folder, path));
    return paths;
}

}  // namespace marovela
