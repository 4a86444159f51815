// Install-path safety rules over the platform's link-aware entry queries.
#include "native/install/install_path_safety.hpp"

#include "platform/file_entries.hpp"
#include "platform/path_text.hpp"
#include "platform/text/unicode.hpp"

#include <algorithm>
#include <ranges>

namespace marovela {
namespace {

using Components = std::vector<std::filesystem::path>;

// Decides on the display text: `\\?\C:\Apps` is verbatim, `C:\Apps` is not.
bool is_verbatim(const std::filesystem::path& path) {
    return platform::path_display(path).starts_with(R"(\\?\)");
}

// The path's components as parsed, without the empty name a trailing separator
// leaves and without interior "." parts.
Components components_of(const std::filesystem::path& path) {
    // "/a/./b/" is iterated as "/", "a", ".", "b" and an empty name, and becomes "/", "a", "b". A
    // leading "." stays, so "./a" and "a" remain different, and ".." also stays for the callers to
    // refuse.
    Components parts;
    for (const std::filesystem::path& part : path) {
        if (part.empty() || (part == "." && !parts.empty()))
            continue;
        parts.push_back(part);
    }
    return parts;
}

bool starts_with(const Components& path, const Components& folder) {
    // Compares whole components, so "/apps/foo-old" is not inside "/apps/foo" although its text
    // begins the same way. A folder counts as inside itself. The size test comes first because
    // std::equal would otherwise read past the end of a shorter path. Letter case must match.
    return path.size() >= folder.size() && std::equal(folder.begin(), folder.end(), path.begin());
}

bool is_ordinary_name(const std::filesystem::path& part) {
    // A part with a root is refused because appending it with /= could replace the path built so
    // far instead of extending it.
    return !part.empty() && part != "." && part != ".." && !part.has_root_name() && !part.has_root_directory();
}

std::filesystem::path from_components(Components::const_iterator first, Components::const_iterator last) {
    std::filesystem::path path;
    for (; first != last; ++first)
        path /= *first;
    return path;
}

// The parent one level up, or none at the top.
std::optional<std::filesystem::path> ancestor_of(const std::filesystem::path& path) {
    // A bare root such as "/" has no relative part and ends the walk, as does a single relative
    // name, whose parent is empty. Callers loop until they get none, so a parent equal to the path
    // must not be returned. A trailing separator costs one step: "a/b/" gives "a/b" first.
    if (!path.has_relative_path())
        return std::nullopt;
    std::filesystem::path parent = path.parent_path();
    if (parent.empty() || parent == path)
        return std::nullopt;
    return parent;
}

// A name surrogate is a reparse point that stands for another entry, such as a symbolic link or
// junction. Other reparse points on a directory pass here, while ensure_inside_folder refuses
// those too.
bool is_plain_directory(const platform::EntryAttributes& attributes) {
    return attributes.is_directory() && !attributes.is_name_surrogate();
}

}  // namespace

std::expected<void, std::string> verify_install_folder(const std::filesystem::path& folder) {
    if (!platform::is_absolute_path(folder))
        return std::unexpected(std::string(kNotAbsoluteFolder));
    // Windows takes "." literally in a verbatim path instead of dropping it, so it is refused
    // there and tolerated in other paths.
    const bool verbatim = is_verbatim(folder);
    for (const std::filesystem::path& part : folder)
        if (part == ".." || (verbatim && part == "."))
            return std::unexpected(std::string(kNotAbsoluteFolder));

    std::filesystem::path current = folder;
    for (;;) {
        // Climbs from the folder until something resolves. For "/data/apps/new" with only "/data"
        // present, two steps up reach "/data", and its attributes alone decide the result.
        const auto resolved = platform::resolve_final_path(current);
        if (resolved) {
            const auto attributes = platform::read_target_attributes(*resolved);
            if (!attributes || !is_plain_directory(*attributes))
                return std::unexpected(std::string(kNonDirectoryComponent));
            return {};
        }
        // Only "not found" allows a step up. Any other error, such as denied access, ends the
        // check, since nothing is then known about the entry.
        if (!resolved.error().not_found)
            return std::unexpected(resolved.error().text);
        // The target could not be found, yet the entry itself can be read: it is a link that leads
        // nowhere. Climbing past it would accept a path that runs through that link.
        if (platform::read_entry_attributes(current))
            return std::unexpected(std::string(kDanglingLink));
        const auto parent = ancestor_of(current);
        if (!parent)
            return std::unexpected(std::string(kNoExistingAncestor));
        current = *parent;
    }
}

std::expected<std::filesystem::path, std::string> resolve_existing_ancestor(const std::filesystem::path& path) {
    std::filesystem::path current = path;
    std::vector<std::filesystem::path> missing;  // innermost first
    for (;;) {
        const auto resolved = platform::resolve_final_path(current);
        if (resolved) {
            std::filesystem::path result = *resolved;
            // The names were collected while climbing, so they go back in reverse. For "/a/b/c"
            // with only "/a" present, missing holds "c", "b", and the result is the resolved "/a"
            // followed by "b" and "c".
            for (const std::filesystem::path& part : std::views::reverse(missing))
                result /= part;
            return result;
        }
        if (!resolved.error().not_found)
            return std::unexpected(resolved.error().text);
        if (platform::read_entry_attributes(current))
            return std::unexpected(std::string(kDanglingLink));
        const auto parent = ancestor_of(current);
        if (!parent)
            return std::unexpected(std::string(kNoExistingAncestor));
        // A path with a trailing separator has an empty file name, which would add an empty part
        // to the result.
        if (!current.filename().empty())
            missing.push_back(current.filename());
        current = *parent;
    }
}

std::expected<void, std::string> ensure_inside_folder(const std::filesystem::path& folder,
                                                      const std::filesystem::path& path) {
    // The absolute path and ".." checks must come first: the component comparison below works on
    // text alone, and "/apps/foo/../bar" would pass it as lying inside "/apps/foo".
    if (auto verified = verify_install_folder(path); !verified)
        return verified;
    const Components folder_parts = components_of(folder);
    if (!starts_with(components_of(path), folder_parts))
        return std::unexpected(std::string(kPathOutsideFolder));
    std::filesystem::path current = path;
    // Checks from the path up to and including the folder, and stops at the first ancestor outside
    // it. For folder "/a/b" and path "/a/b/c/d" the entries read are d, c and b, but not "/a".
    while (starts_with(components_of(current), folder_parts)) {
        const auto attributes = platform::read_entry_attributes(current);
        // A missing entry is accepted, because an install may still have to create it. An entry
        // that can't be read for another reason is not.
        if (!attributes && !attributes.error().not_found)
            return std::unexpected(attributes.error().text);
        // The attributes are those of the entry itself, not of a link's target, so a link to a
        // directory is caught here as well.
        if (attributes && (!attributes->is_directory() || attributes->is_reparse_point()))
            return std::unexpected(std::string(kLinkOrNonDirectory));
        const auto parent = ancestor_of(current);
        if (!parent)
            break;
        current = *parent;
    }
    return {};
}

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Works on text only and doesn't ask the file system. `\\?\C:\Apps\Foo\` and `c:\apps\foo`
    // both become `c:\apps\foo`.
    const auto comparison_form = [](const std::filesystem::path& path) {
        std::string text = platform::path_display(path);
        if (text.size() > 3 && text.starts_with(R"(\\?\)"))
            text.erase(0, 4);
        while (!text.empty() && (text.back() == '\\' || text.back() == '/'))
            text.pop_back();
        return text::to_lower(text);
    };
    return comparison_form(a) == comparison_form(b);
}

std::expected<VerifiedPortableInstall, std::string> verify_portable_ownership(const CatalogueEntry& entry,
                                                                              const Record& record) {
    const std::filesystem::path folder = record.path.parent_path();
    if (folder.empty())
        return std::unexpected(std::string(kNoParentFolder));
    // A folder name that can't be converted to UTF-8 becomes empty and is refused below with the
    // missing names.
    const std::string folder_name = platform::path_to_utf8(folder.filename()).value_or("");
    // The folder must carry the app's current id or one of its earlier ids. A record whose program
    // lies directly in some unrelated folder therefore gives no right to delete there.
    const bool owned_name = folder_name == entry.id ||
                            std::ranges::find(entry.legacy_ids, std::string_view(folder_name)) !=
                                entry.legacy_ids.end();
    if (record.kind != PackageKind::PortableZip || folder_name.empty() || !owned_name)
        return std::unexpected(std::string(kNoOwnershipRecord));
    const auto resolved = resolve_existing_ancestor(folder);
    if (!resolved)
        return std::unexpected(resolved.error());
    // If the folder or one above it has become a link since it was recorded, the resolved path
    // differs from the recorded one. same_path is used because resolving may add a verbatim prefix
    // or change letter case.
    if (!same_path(folder, *resolved))
        return std::unexpected(std::string(kChangedAlias));
    // Passing the folder as both arguments checks the folder entry itself: it must be a plain
    // directory or not exist.
    if (auto inside = ensure_inside_folder(folder, folder); !inside)
        return std::unexpected(inside.error());

    VerifiedPortableInstall verified{folder, {}};
    const Components folder_parts = components_of(folder);
    for (const std::filesystem::path& file : record.files) {
        const Components file_parts = components_of(file);
        if (!starts_with(file_parts, folder_parts))
            return std::unexpected(std::string(kRecordOutsideFolder));
        // The components after the folder: "/apps/foo/bin/x.dll" in "/apps/foo" leaves "bin" and
        // "x.dll". The size check in starts_with keeps the offset within file_parts.
        const auto rest = std::ranges::subrange(file_parts.begin() + static_cast<std::ptrdiff_t>(folder_parts.size()),
                                                file_parts.end());
        // An empty rest means the record names the folder itself. The name test stops
        // "/apps/foo/../bar/x", which has the right prefix but climbs out again.
        if (rest.empty() || !std::ranges::all_of(rest, is_ordinary_name))
            return std::unexpected(std::string(kRecordUnsafePath));
        const std::filesystem::path parent = file.parent_path();
        if (parent.empty())
            return std::unexpected(std::string(kRecordedFileNoParent));
        // Checks the parent rather than the file, because ensure_inside_folder refuses anything
        // that is not a directory.
        if (auto inside = ensure_inside_folder(folder, parent); !inside)
            return std::unexpected(inside.error());
        // A recorded file that no longer exists is accepted, and the removal skips it later.
        if (const auto attributes = platform::read_entry_attributes(file);
            attributes && (attributes->is_directory() || attributes->is_reparse_point()))
            return std::unexpected(std::string(kRecordedFileReplaced));
        verified.files.push_back(from_components(rest.begin(), rest.end()));
    }
    return verified;
}

std::expected<void, std::string> remove_portable_install(const CatalogueEntry& entry, const Record& record) {
    // The whole record is checked before the first deletion, so one bad entry leaves the install
    // untouched. A failure during the deletions below returns at once and does not restore files
    // already removed.
    const auto verified = verify_portable_ownership(entry, record);
    if (!verified)
        return std::unexpected(verified.error());
    const Components folder_parts = components_of(verified->folder);
    for (const std::filesystem::path& relative : verified->files) {
        const std::filesystem::path full = join_relative(verified->folder, relative);
        // A file whose attributes can't be read, such as one already gone, is skipped, so a
        // removal that stopped halfway can be run again.
        if (!platform::read_target_attributes(full))
            continue;
        if (auto removed = platform::remove_file(full); !removed)
            return std::unexpected(removed.error().text);
    }
    // Starts only after the file loop, since a folder can't go while it holds recorded files. With
    // "bin/x" and "lib/y", the first pass removes "bin" and stops at the install folder, which
    // still holds "lib". The second removes "lib" and then the install folder.
    for (const std::filesystem::path& relative : verified->files) {
        std::optional<std::filesystem::path> folder = ancestor_of(join_relative(verified->folder, relative));
        while (folder) {
            const Components parts = components_of(*folder);
            // A folder that can't be removed, usually because it still holds something, ends this
            // climb without making the uninstall fail.
            if (!starts_with(parts, folder_parts) || !platform::remove_empty_folder(*folder))
                break;
            // The install folder is the last one tried. Its parent stays even if it is now empty.
            if (parts == folder_parts)
                break;
            folder = ancestor_of(*folder);
        }
    }
    return {};
}

std::string install_folder_error(const std::filesystem::path& folder, std::string_view error) {
    return "couldn't use install folder " + platform::path_display(folder) + ": " + std::string(error);
}

std::filesystem::path join_relative(const std::filesystem::path& folder, const std::filesystem::path& relative) {
    std::filesystem::path joined = folder;
    // Appending part by part puts the platform's own separator between names, so on Windows
    // "bin/x.dll" joined to `C:\Foo` gives `C:\Foo\bin\x.dll`.
    for (const std::filesystem::path& part : relative)
        joined /= part;
    return joined;
}

}  // namespace marovela
