// The Uninstall registry scan, the program-file location rule and the copy that
// discovery reports.
#include "native/install/discovery.hpp"

#include "platform/environment.hpp"
#include "platform/exe_version.hpp"
#include "platform/file_entries.hpp"
#include "platform/path_text.hpp"
#include "platform/text/ascii.hpp"
#include "platform/text/unicode.hpp"

#include <algorithm>
#include <span>
#include <system_error>

namespace marovela {
namespace {

using platform::RegistryKey;
using platform::RegistryRoot;
using platform::RegistryView;

// Scans the Uninstall keys for entries of one catalogue app, works out each entry's program file
// and uninstall command, and condenses the result to one detected copy. find_uninstall_entry
// filters by publisher and display name before it calls program_location and uninstall_command, so
// the file probes run only for entries that match. find_system_install takes the front of the
// sorted list and joins it with the plug-in bundle. The helpers turn a failed read into an empty
// optional, an empty path or false, and the search then moves to its next place.
constexpr std::string_view kUninstallPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Ends in a backslash because the program's file name is appended directly; kUninstallPath has
// none, and the scan adds it when it joins the key name.
constexpr std::string_view kAppPathsPath = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
constexpr std::string_view kVendorFolder = "QIV Instruments";
constexpr std::string_view kMakerPublishers[] = {"Marovela", "QIV Instruments"};

std::optional<std::string> read_text(const platform::Registry& registry, const RegistryKey& key,
                                     std::string_view name) {
    const auto value = registry.read(key, name);
    if (!value)
        return std::nullopt;
    return platform::registry_text_lossy(*value);
}

// Text that doesn't convert becomes an empty path. Used as a file name, it leaves just the folder,
// which is_file refuses, so such a name finds nothing.
std::filesystem::path utf8_path(std::string_view text) {
    return platform::path_from_utf8(text).value_or(std::filesystem::path());
}

// The error_code form keeps a missing or unreadable path from throwing; it counts as no file.
bool is_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// A folder or file text from the registry, only when it is an absolute path: a
// relative or unexpanded "%...%" text would be looked up in our current folder.
std::optional<std::filesystem::path> absolute_path_from(std::string_view text) {
    auto path = platform::path_from_utf8(text);
    if (!path || !path->is_absolute())
        return std::nullopt;
    return path;
}

bool matches_any(std::string_view text, std::string_view name, std::span<const std::string_view> former) {
    return text == name || std::ranges::find(former, text) != former.end();
}

// The entry's own "InstallLocation" wins. When it is missing, empty or not absolute, the app's key
// under HKLM is asked for "InstallDir", under the current name only, not the former ones. The
// folder may no longer exist: program_location tests the files in it.
std::optional<std::filesystem::path> search_folder(const CatalogueEntry& entry, const platform::Registry& registry,
                                                   const RegistryKey& subkey) {
    if (const auto location = read_text(registry, subkey, "InstallLocation"); location && !location->empty())
        if (auto folder = absolute_path_from(*location))
            return folder;
    for (const RegistryView view : {RegistryView::Bits64, RegistryView::Bits32}) {
        const RegistryKey app_key{RegistryRoot::LocalMachine, "SOFTWARE\\" + std::string(entry.name), view};
        if (const auto dir = read_text(registry, app_key, "InstallDir"); dir && !dir->empty())
            if (auto folder = absolute_path_from(*dir))
                return folder;
    }
    return std::nullopt;
}

// Both registry views are tried for one id before the next id, so the current id in the 32-bit
// view still beats a former id in the 64-bit view.
std::optional<std::filesystem::path> app_paths_program(const CatalogueEntry& entry,
                                                       const platform::Registry& registry) {
    std::vector<std::string_view> ids{entry.id};
    ids.insert(ids.end(), entry.legacy_ids.begin(), entry.legacy_ids.end());
    for (const std::string_view id : ids) {
        for (const RegistryView view : {RegistryView::Bits64, RegistryView::Bits32}) {
            const RegistryKey key{RegistryRoot::LocalMachine, std::string(kAppPathsPath) + std::string(id) + ".exe",
                                  view};
            const auto text = read_text(registry, key, "");
            if (!text)
                continue;
            std::string_view unquoted = *text;
            // A quoted text such as "C:\Apps\foo.exe" would not pass as an absolute path, because
            // it starts with the quote and not the drive. A text of nothing but quotes ends up
            // empty and is refused below. The view points into `text`, so it must not outlive this
            // round of the loop.
            while (unquoted.starts_with('"'))
                unquoted.remove_prefix(1);
            while (unquoted.ends_with('"'))
                unquoted.remove_suffix(1);
            // A registration whose file is gone doesn't end the search; the next view or id gets
            // its turn.
            if (auto program = absolute_path_from(unquoted); program && is_file(*program))
                return program;
        }
    }
    return std::nullopt;
}

// The order is the priority within one folder: id, former ids, name, former names. With id "foo"
// and name "Foo App", foo.exe is tried before Foo App.exe. A name that occurs twice only costs a
// second look.
std::vector<std::string> candidate_file_names(const CatalogueEntry& entry) {
    std::vector<std::string> names;
    const auto add = [&](std::string_view stem) { names.push_back(std::string(stem) + ".exe"); };
    add(entry.id);
    std::ranges::for_each(entry.legacy_ids, add);
    add(entry.name);
    std::ranges::for_each(entry.legacy_names, add);
    return names;
}

// The location rule: App Paths first, then the candidate files in the search folder
// and in the maker's folders under Program Files. Only a file counts.
std::optional<std::filesystem::path> program_location(const CatalogueEntry& entry, const DiscoverySources& sources,
                                                      const RegistryKey& subkey) {
    const auto folder = search_folder(entry, sources.registry, subkey);
    if (auto program = app_paths_program(entry, sources.registry))
        return program;
    // The order sets the priority: the registry's folder, then for each base and name the direct
    // folder before the maker's. Base C:\Program Files and name Foo give C:\Program Files\Foo,
    // then C:\Program Files\QIV Instruments\Foo.
    std::vector<std::filesystem::path> folders;
    if (folder)
        folders.push_back(*folder);
    std::vector<std::string_view> names{entry.name};
    names.insert(names.end(), entry.legacy_names.begin(), entry.legacy_names.end());
    for (const auto& base : sources.program_files) {
        // A relative base would be resolved against the process's current folder.
        if (!base.is_absolute())
            continue;
        for (const std::string_view name : names) {
            folders.push_back(base / utf8_path(name));
            folders.push_back(base / utf8_path(kVendorFolder) / utf8_path(name));
        }
    }
    const auto file_names = candidate_file_names(entry);
    // Folders are the outer loop, so a former file name in an earlier folder wins over the current
    // one in a later folder.
    for (const auto& candidate_folder : folders) {
        for (const auto& file_name : file_names) {
            const auto file = candidate_folder / utf8_path(file_name);
            if (is_file(file))
                return file;
        }
    }
    return std::nullopt;
}

std::optional<std::string> uninstall_command(const platform::Registry& registry, const RegistryKey& subkey) {
    // Only a readable value of 1 marks a Windows Installer product; an absent value lets the
    // command be read.
    if (const auto installer = registry.read(subkey, "WindowsInstaller");
        installer && platform::registry_dword(*installer) == 1u)
        return std::nullopt;
    // The raw value is kept beside its text because its type decides below whether variables are
    // expanded.
    auto value = registry.read(subkey, "QuietUninstallString");
    if (!value || !platform::registry_text_lossy(*value))
        value = registry.read(subkey, "UninstallString");
    if (!value)
        return std::nullopt;
    auto command = platform::registry_text_lossy(*value);
    // Blank is tested on a trimmed view, but the command is returned with its white space as
    // stored.
    if (!command || text::trim_white_space(*command).empty())
        return std::nullopt;
    // Installers often store the command as REG_EXPAND_SZ ("%ProgramFiles%\...").
    if (value->type == platform::RegistryType::ExpandString)
        return platform::expand_environment_variables(*command);
    return command;
}

}  // namespace

// A folder listed twice does no harm in program_location: it returns the first file it finds, and
// a repeat only looks in the same places again.
std::vector<std::filesystem::path> program_files_folders() {
    std::vector<std::filesystem::path> folders;
    for (const std::string_view variable : {"ProgramW6432", "ProgramFiles", "ProgramFiles(x86)"})
        if (const auto value = platform::environment_variable(variable))
            if (auto folder = platform::path_from_utf8(*value))
                folders.push_back(std::move(*folder));
    return folders;
}

std::vector<UninstallEntry> find_uninstall_entry(const CatalogueEntry& entry, const DiscoverySources& sources) {
    std::vector<UninstallEntry> found;
    // The order of the roots decides which entry is kept when a key name occurs in more than one
    // of them.
    const RegistryKey roots[] = {{RegistryRoot::LocalMachine, std::string(kUninstallPath), RegistryView::Bits64},
                                 {RegistryRoot::LocalMachine, std::string(kUninstallPath), RegistryView::Bits32},
                                 {RegistryRoot::CurrentUser, std::string(kUninstallPath), RegistryView::Native}};
    for (const RegistryKey& root : roots) {
        for (const std::string& key_name : sources.registry.subkeys(root)) {
            // Carries the root's hive and view along, so that the later reads of this entry look
            // in the same place it was listed in.
            const RegistryKey subkey{root.root, root.path + "\\" + key_name, root.view};
            const std::string publisher = read_text(sources.registry, subkey, "Publisher").value_or("");
            const bool maker = std::ranges::find(kMakerPublishers, publisher) != std::end(kMakerPublishers);
            // The publisher may be the maker or the app's own current or former name. The maker
            // alone is not enough: the display name below keeps its other apps out.
            if (!maker && !matches_any(publisher, entry.name, entry.legacy_names))
                continue;
            const std::string display_name = read_text(sources.registry, subkey, "DisplayName").value_or("");
            if (!matches_any(display_name, entry.name, entry.legacy_names))
                continue;
            // Tested after the filters, so another product's entry with the same key name in an
            // earlier root can't hide this app's, and before the file probes, which a duplicate
            // would waste.
            if (std::ranges::any_of(found, [&](const UninstallEntry& taken) { return taken.key_name == key_name; }))
                continue;
            UninstallEntry item;
            item.key_name = key_name;
            if (const auto version = read_text(sources.registry, subkey, "DisplayVersion"))
                item.version = parse_version_lenient(*version);
            item.location = program_location(entry, sources, subkey);
            item.uninstall_command = uninstall_command(sources.registry, subkey);
            found.push_back(std::move(item));
        }
    }
    // Entries found as 2.0, none, 3.1 come out as none, 3.1, 2.0. The first branch also guards the
    // dereferences below it; two entries without a version compare as equal, and the stable sort
    // keeps them in the order found.
    std::ranges::stable_sort(found, [](const UninstallEntry& a, const UninstallEntry& b) {
        if (!a.version || !b.version)
            return !a.version && b.version;
        return compare_precedence(*a.version, *b.version) > 0;
    });
    return found;
}

std::optional<DetectedInstall> find_system_install(const CatalogueEntry& entry, const DiscoverySources& sources) {
    // A lambda, so that the lookup runs only where its result is needed, at most once per call. An
    // empty finder has to be caught here, since calling an empty std::function throws.
    const auto bundle = [&]() -> std::optional<FoundBundle> {
        if (!entry.plugin_name || !sources.find_bundle)
            return std::nullopt;
        return sources.find_bundle(entry);
    };
    const auto entries = find_uninstall_entry(entry, sources);
    if (!entries.empty()) {
        // Because entries without a version sort first, this one may lack a version even when a
        // later entry has one.
        const UninstallEntry& first = entries.front();
        const auto found_bundle = bundle();
        DetectedInstall install;
        install.origin = InstallOrigin::WindowsInstaller;
        install.package_id = first.key_name;
        // The location is display text and not necessarily a path: the last fallback is just the
        // app's name.
        if (found_bundle)
            install.location = platform::path_display(found_bundle->path);
        else if (first.location)
            install.location = platform::path_display(*first.location);
        else
            install.location = std::string(entry.name);
        install.version = first.version;
        // The bundle's version only fills a gap; a version read from the registry entry stays,
        // even if the bundle declares another.
        if (!install.version && found_bundle)
            install.version = found_bundle->version;
        return install;
    }
    if (const auto found_bundle = bundle())
        return DetectedInstall{platform::path_display(found_bundle->path), std::nullopt, found_bundle->version,
                               InstallOrigin::Vst3Folder};
    return std::nullopt;
}

// Each step needs the one before it: the resolved path, then a check that it is no directory, then
// the version text. A failure at any of them gives none, as does text that doesn't parse.
std::optional<Version> read_exe_product_version(const std::filesystem::path& program) {
    // The system's final path, as the install folders are resolved: the standard
    // library's canonical() refuses the "\\?\" form that Windows gives them.
    const auto canonical = platform::resolve_final_path(program);
    if (!canonical)
        return std::nullopt;
    const auto attributes = platform::read_entry_attributes(*canonical);
    if (!attributes || attributes->is_directory())
        return std::nullopt;
    const auto text = platform::exe_product_version_text(*canonical);
    if (!text)
        return std::nullopt;
    return parse_version_lenient(*text);
}

// The 4 is the length of ".exe": "Foo.EXE" against "foo" is 7 = 3 + 4. Testing the size first also
// keeps both substr calls in range, as a start beyond the end would throw.
bool is_exe_named(std::string_view file_name, std::string_view name) {
    return file_name.size() == name.size() + 4 && text::equals_ignoring_ascii_case(file_name.substr(0, name.size()), name) &&
           text::equals_ignoring_ascii_case(file_name.substr(name.size()), ".exe");
}

}  // namespace marovela
