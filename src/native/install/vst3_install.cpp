// The VST3 plug-in install, removal and lookup.
#include "native/install/vst3_install.hpp"

#include "native/install/install_path_safety.hpp"
#include "native/install/install_work_folder.hpp"
#include "native/install/portable_transaction.hpp"
#include "native/install/vst3_bundle_copy.hpp"
#include "native/install/zip_extract.hpp"
#include "native/model/json_reading.hpp"
#include "platform/environment.hpp"
#include "platform/file_entries.hpp"
#include "platform/files.hpp"
#include "platform/os_error.hpp"
#include "platform/path_text.hpp"
#include "platform/text/ascii.hpp"

#include <algorithm>
#include <system_error>

namespace marovela {
namespace {

// Installs, removes and finds an app's VST3 bundle, using environment variables to locate the
// standard folders. An install picks the folder, unpacks and checks the archive in a work folder,
// and only then changes the VST3 folder through BundleSwap. Errors up to that point return
// directly, while a failure in moving aside or placing goes through roll_back. Install, removal
// and lookup share is_app_vst3_bundle as the test of whether a folder belongs to the app, so
// loosening it widens what may be deleted.
std::optional<std::filesystem::path> folder_from_variable(std::string_view variable) {
    const auto value = platform::environment_variable(variable);
    if (!value)
        return std::nullopt;
    return platform::path_from_utf8(*value);
}

// A name that can't be turned into UTF-8 matches nothing, so such a folder is never taken for the
// app's bundle.
bool equals_any_bundle_name(const std::filesystem::path& name, const std::vector<std::string>& names) {
    const auto text = platform::path_to_utf8(name);
    if (!text)
        return false;
    return std::ranges::any_of(names, [&](const std::string& bundle) {
        return text::equals_ignoring_ascii_case(*text, bundle);
    });
}

// Compares component by component and minds case, without asking the disk. Two spellings of one
// folder can therefore count as different.
bool same_components(const std::filesystem::path& a, const std::filesystem::path& b) {
    return std::ranges::equal(a, b);
}

std::string create_folder_error(const std::filesystem::path& folder, std::string_view error) {
    return "couldn't create " + platform::path_display(folder) + " (" + std::string(error) + ")";
}

// True when every extracted file lies in one top-level folder named `bundle`.
bool all_entries_in_bundle(const ExtractedFiles& extracted, std::string_view bundle) {
    return std::ranges::all_of(extracted, [&](const std::filesystem::path& file) {
        // A file needs at least a folder and a name: "Synth.vst3/Contents/a.dll" has three
        // components and passes, while a lone "readme.txt" has one and is refused. installed_files
        // relies on this when it skips the first component.
        if (std::distance(file.begin(), file.end()) < 2)
            return false;
        const auto first = platform::path_to_utf8(*file.begin());
        return first && text::equals_ignoring_ascii_case(*first, bundle);
    });
}

std::string exactly_one_bundle(std::string_view bundle) {
    return "The plugin archive must hold exactly one " + std::string(bundle) + " folder.";
}

// The one bundle folder the archive unpacked, as the archive spells it. Anything
// else at the top of the unpacked folder (an empty second folder, say) is refused.
std::expected<std::filesystem::path, std::string> unpacked_bundle(const std::filesystem::path& unpacked,
                                                                  std::string_view bundle) {
    std::error_code error;
    std::filesystem::directory_iterator entries(unpacked, error);
    if (error)
        return std::unexpected(platform::error_code_text(error));
    std::optional<std::filesystem::path> source;
    // A failed increment turns the iterator into the end, so the check after the loop is what
    // reports it.
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            return std::unexpected(platform::error_code_text(error));
        const auto name = platform::path_to_utf8(it->path().filename());
        // A source that is already set means this is a second entry, which is refused whatever its
        // name.
        if (source || !name || !text::equals_ignoring_ascii_case(*name, bundle))
            return std::unexpected(exactly_one_bundle(bundle));
        source = it->path();
    }
    if (error)
        return std::unexpected(platform::error_code_text(error));
    if (!source)
        return std::unexpected(exactly_one_bundle(bundle));
    return *source;
}

// The extracted files as they lie once the bundle is in place: each path's first
// component (the bundle folder as the archive spells it) becomes the bundle target.
std::vector<std::filesystem::path> installed_files(const ExtractedFiles& extracted,
                                                   const std::filesystem::path& target) {
    std::vector<std::filesystem::path> files;
    files.reserve(extracted.size());
    for (const std::filesystem::path& file : extracted) {
        std::filesystem::path inside;
        // With a target ending in "Synth.vst3", the archive path "synth.vst3/Contents/a.dll"
        // becomes "Contents/a.dll" below that target. The record thus carries the catalogue's
        // spelling, not the archive's.
        for (auto part = std::next(file.begin()); part != file.end(); ++part)
            inside /= *part;
        files.push_back(join_relative(target, inside));
    }
    return files;
}

// The folder to install into, and whether a bundle found there must be treated as someone else's.
// check_foreign is false only when the folder was taken from the app's own current bundle.
struct Chosen {
    std::filesystem::path folder;
    bool check_foreign = true;
};

std::expected<Chosen, std::string> choose_vst3_folder(const Vst3InstallRequest& request) {
    // The current bundle's folder wins even over a custom folder, so an update stays where the app
    // is. If that bundle is gone from disk or isn't one of the app's, the choice falls through to
    // the custom folder and then the user's.
    if (request.current_bundle && is_app_vst3_bundle(request.entry, *request.current_bundle) &&
        request.current_bundle->has_parent_path())
        return Chosen{request.current_bundle->parent_path(), false};
    if (request.custom_folder)
        return Chosen{*request.custom_folder, true};
    if (auto user = user_vst3_folder())
        return Chosen{std::move(*user), true};
    return std::unexpected(std::string(kNoVst3Folder));
}

}  // namespace

std::expected<Record, std::string> install_vst3_zip(const Vst3InstallRequest& request) {
    const auto names = vst3_bundle_names(request.entry);
    if (names.empty())
        return std::unexpected(std::string(request.entry.name) + " isn't a plugin");
    // The first name is the one installed and the one the archive must hold; the others only help
    // to recognise a bundle already there.
    const std::string& bundle_name = names.front();
    const auto chosen = choose_vst3_folder(request);
    if (!chosen)
        return std::unexpected(chosen.error());
    const std::filesystem::path& folder = chosen->folder;
    if (auto checked = verify_install_folder(folder); !checked)
        return std::unexpected(checked.error());
    const std::filesystem::path target = folder / *platform::path_from_utf8(bundle_name);
    // Stops before any unpacking when something has the target's name, unless the user agreed to
    // replace it or the folder came from the app's own bundle. Any kind of entry counts here, not
    // just a folder.
    if (chosen->check_foreign && !request.replacing && platform::read_entry_attributes(target))
        return std::unexpected(platform::path_display(target) + " is already there and wasn't installed by the launcher.");

    const auto work_path = work_folder_path(request.dirs.cache, request.entry.id);
    if (!work_path)
        return std::unexpected(work_path.error());
    if (auto created = create_work_folder(*work_path); !created)
        return std::unexpected(created.error());
    WorkFolder work(*work_path);

    const std::filesystem::path unpacked = work.path() / "unpacked";
    std::error_code error;
    // An existing folder gives false without an error and is accepted; only a real error stops the
    // install.
    if (!std::filesystem::create_directory(unpacked, error) && error)
        return std::unexpected(platform::error_code_text(error));
    const auto extracted = extract_portable_zip(request.archive, unpacked);
    if (!extracted)
        return std::unexpected(extracted.error());
    // The empty test is needed because all_entries_in_bundle is true for an empty list.
    if (extracted->empty() || !all_entries_in_bundle(*extracted, bundle_name))
        return std::unexpected(exactly_one_bundle(bundle_name));
    // The list of extracted files can't show an empty extra folder, so the unpacked folder itself
    // is read as well.
    const auto source = unpacked_bundle(unpacked, bundle_name);
    if (!source)
        return std::unexpected(source.error());

    // Done only after the archive has passed its checks, so a bad archive doesn't leave a new,
    // empty VST3 folder behind.
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::unexpected(create_folder_error(folder, platform::error_code_text(error)));
    BundleSwap swap(work.path() / "backup", request.remove_tree ? request.remove_tree : TreeRemover(platform::remove_tree));
    if (!std::filesystem::create_directory(swap.backup(), error) && error)
        return std::unexpected(platform::error_code_text(error));

    // The result is carried through the next steps, each of which runs only if the one before
    // succeeded. When nothing stands at the target this succeeds without listing a bundle.
    auto replaced = swap.move_aside(target);
    // Only a folder that is one of the app's bundles is moved aside: a damaged record
    // could otherwise name any folder, which would then be deleted.
    if (replaced && request.current_bundle && !same_components(*request.current_bundle, target) &&
        is_app_vst3_bundle(request.entry, *request.current_bundle))
        replaced = swap.move_aside(*request.current_bundle);
    if (replaced)
        replaced = swap.place(*source, target);
    // roll_back sets the flag behind work.keep() when the backup may still be needed, so work must
    // outlive this call.
    if (!replaced)
        return std::unexpected(swap.roll_back(replaced.error(), target, work.path(), work.keep()));

    // Built only when the new bundle is fully in place. The caller has to store it, or the
    // launcher won't know the bundle as its own.
    return Record{
        .version = request.version,
        .kind = PackageKind::Vst3Zip,
        .path = target,
        .installed_at = unix_seconds_now(),
        .files = installed_files(*extracted, target),
        .needs_root = false,
    };
}

std::expected<void, std::string> uninstall_vst3(const CatalogueEntry& entry, const std::filesystem::path& bundle) {
    // The path is checked on disk before the delete, so a wrong path, a link or a bundle that is
    // already gone gives an error and nothing is removed.
    if (!is_app_vst3_bundle(entry, bundle))
        return std::unexpected(platform::path_display(bundle) + " isn't " + std::string(entry.name) +
                               "'s plugin folder, so it was left alone");
    // No backup is made here, so a delete that fails part-way can leave an incomplete bundle.
    if (auto removed = platform::remove_tree(bundle); !removed)
        return std::unexpected("couldn't remove " + platform::path_display(bundle) + " (" + removed.error() +
                               "). Is a DAW using it?");
    return {};
}

std::optional<FoundBundle> find_vst3_bundle(const CatalogueEntry& entry) {
    const auto names = vst3_bundle_names(entry);
    // Folders are the outer loop, so a bundle under the last name in the common folder is found
    // before one under the first name in the user folder.
    for (const std::filesystem::path& folder : vst3_folders()) {
        for (const std::string& name : names) {
            const std::filesystem::path candidate = folder / *platform::path_from_utf8(name);
            if (is_app_vst3_bundle(entry, candidate))
                return FoundBundle{candidate, vst3_bundle_version(candidate)};
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> common_vst3_folder() {
    // In a 32-bit process on 64-bit Windows "CommonProgramFiles" points to the x86 folder, while
    // "CommonProgramW6432" names the 64-bit one, so it is asked first.
    auto base = folder_from_variable("CommonProgramW6432");
    if (!base)
        base = folder_from_variable("CommonProgramFiles");
    if (!base)
        return std::nullopt;
    return *base / "VST3";
}

std::optional<std::filesystem::path> user_vst3_folder() {
    const auto base = folder_from_variable("LOCALAPPDATA");
    if (!base)
        return std::nullopt;
    return *base / "Programs" / "Common" / "VST3";
}

// The order decides which bundle find_vst3_bundle reports when both folders hold one. The list may
// be empty, and the lookup then finds nothing.
std::vector<std::filesystem::path> vst3_folders() {
    std::vector<std::filesystem::path> folders;
    if (auto common = common_vst3_folder())
        folders.push_back(std::move(*common));
    if (auto user = user_vst3_folder())
        folders.push_back(std::move(*user));
    return folders;
}

bool is_app_vst3_bundle(const CatalogueEntry& entry, const std::filesystem::path& path) {
    // The name is tested first, so a path with another name is refused without touching the disk.
    // A path ending in a separator has an empty filename.
    if (!equals_any_bundle_name(path.filename(), vst3_bundle_names(entry)))
        return false;
    const auto attributes = platform::read_entry_attributes(path);
    if (!attributes)
        return false;
    // Both bits are compared at once: the directory bit must be set and the reparse bit clear. A
    // junction has both, so it fails, and a plain file fails for lack of the directory bit.
    const std::uint32_t mask = platform::kAttributeDirectory | platform::kAttributeReparsePoint;
    return (attributes->attributes & mask) == platform::kAttributeDirectory;
}

std::optional<Version> vst3_bundle_version(const std::filesystem::path& bundle) {
    const std::filesystem::path file = bundle / "Contents" / "Resources" / "moduleinfo.json";
    if (!platform::read_target_attributes(file))
        return std::nullopt;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    // The size is checked before reading, so an oversized file is never loaded. Exactly 1048576
    // bytes still pass.
    if (error || size > kModuleInfoLimit)
        return std::nullopt;
    const auto bytes = platform::read_file(file);
    if (!bytes)
        return std::nullopt;
    // A plug-in's own file follows plain JSON: a repeated member keeps its last value.
    const auto document = parse_json_document(*bytes, any_object_may_repeat);
    // find below needs an object, so an array or a bare value is turned away here.
    if (!document || !document->is_object())
        return std::nullopt;
    const auto version = document->find("Version");
    if (version == document->end() || !version->is_string())
        return std::nullopt;
    return parse_version_lenient(version->get_ref<const std::string&>());
}

}  // namespace marovela
