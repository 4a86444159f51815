// How copies owned by someone else are updated: the sentence for each origin.
#include "native/install/external_advice.hpp"

#include "platform/environment.hpp"
#include "platform/path_text.hpp"
#include "platform/process.hpp"
#include "platform/text/unicode.hpp"

#include <chrono>
#include <system_error>

namespace marovela {
namespace {

// Builds the sentence that tells the user how to update a copy the launcher doesn't manage.
// system_package_update_advice picks by origin; only an Arch package needs outside facts, which
// arch_package_advice gathers by running pacman and looking for an AUR helper on the search path.
// A failed lookup just makes the sentence less specific. The update commands are only put into the
// text, not run.
constexpr std::chrono::seconds kPacmanTimeout{5};

std::optional<std::string> package_repository(const std::string& package) {
    const auto pacman = find_on_path("pacman");
    if (!pacman)
        return std::nullopt;
    platform::ChildCommand command;
    command.program = *pacman;
    // The "--" ends pacman's options, so a package name that begins with a dash is still taken as
    // a name.
    command.arguments = {"-Si", "--", package};
    // The C locale keeps pacman's labels in English; pacman_repository looks for the word
    // "Repository" and would miss a translated one.
    command.environment_changes = {{"LC_ALL", "C"}};
    command.creation_flags = platform::kCreateNoWindow;
    const auto output = platform::run_with_timeout(std::move(command), "pacman", kPacmanTimeout);
    if (!output)
        return std::nullopt;
    return pacman_repository(*output);
}

// Prefers paru, then yay, then a general hint. Package foo in repository extra with paru present
// ends in "Update it with paru -S foo or sudo pacman -Syu"; without a repository the pacman part
// is left out.
std::string arch_package_advice(const CatalogueEntry& entry, const std::string& package) {
    const auto repository = package_repository(package);
    std::string update;
    if (find_on_path("paru"))
        update = "paru -S " + package;
    else if (find_on_path("yay"))
        update = "yay -S " + package;
    else
        update = "your AUR helper (for example: yay -S " + package + ")";
    const std::string name(entry.name);
    if (repository)
        return name + " was installed from the " + *repository + " repository or the AUR (" + package +
               "). Update it with " + update + " or sudo pacman -Syu";
    return name + " was installed from the AUR (" + package + "). Update it with " + update;
}

}  // namespace

std::optional<std::string> pacman_repository(std::string_view output) {
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        // A last line without a line break leaves the rest empty, which ends the loop after that
        // line.
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // Splits at the first colon, so a value may contain more of them. "Repository      :
        // extra" gives the label "Repository" once its padding is trimmed, and the value "extra".
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || text::trim_white_space(line.substr(0, colon)) != "Repository")
            continue;
        const std::string_view value = text::trim_white_space(line.substr(colon + 1));
        if (!value.empty())
            return std::string(value);
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> find_on_path(std::string_view name) {
    const auto list = platform::environment_variable("PATH");
    const auto file_name = platform::path_from_utf8(name);
    if (!list || !file_name)
        return std::nullopt;
    for (const auto& folder : platform::split_search_path(*list)) {
        if (folder.empty() || !folder.is_absolute())
            continue;
        // The error code makes a folder that can't be read count as no match instead of throwing,
        // and the search goes on.
        std::error_code error;
        const auto candidate = folder / *file_name;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> system_package_update_advice(const CatalogueEntry& entry, const DetectedInstall& installed) {
    switch (installed.origin) {
    case InstallOrigin::SystemBinary:
        return std::string(entry.name) + " was installed outside the launcher. Update or remove it the way it was installed.";
    case InstallOrigin::ArchPackage: {
        // For an app with id foo, the package com.wendamarovela.foo gets no sentence. Any other
        // package name does, and a copy without a package id is advised under the app's id.
        if (installed.package_id && *installed.package_id == "com.wendamarovela." + std::string(entry.id))
            return std::nullopt;
        return arch_package_advice(entry, installed.package_id.value_or(std::string(entry.id)));
    }
    // The remaining origins are listed instead of using a default, so a compiler that checks
    // switches can point out a new origin that has no decision here.
    case InstallOrigin::Launcher:
    case InstallOrigin::ApplicationsFolder:
    case InstallOrigin::WindowsInstaller:
    case InstallOrigin::DebianPackage:
    case InstallOrigin::RpmPackage:
    case InstallOrigin::Flatpak:
    case InstallOrigin::AppImage:
    case InstallOrigin::Vst3Folder: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace marovela
