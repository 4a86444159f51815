// Opening apps and showing them in Explorer.
#include "native/backend/open_reveal.hpp"

#include "native/install/processes.hpp"
#include "platform/path_text.hpp"

#include <system_error>

namespace marovela {
namespace {

namespace fs = std::filesystem;

// Builds the commands that start an app or show a file, and hands them to the functions in
// ChildStarter. The two helpers here are shared: one fails when Explorer is missing, the other
// when there is no starter. open_app chooses the route by the copy's origin and puts the app's
// name in front of a starter's failure, while the Explorer functions pass failures on unchanged.
std::expected<platform::ChildCommand, std::string> explorer_command(const platform::SystemTools& tools) {
    if (!tools.explorer)
        return std::unexpected(std::string("couldn't start it (Explorer isn't available on this system)"));
    platform::ChildCommand command;
    command.program = *tools.explorer;
    return command;
}

std::expected<void, std::string> start(const ChildStarter& starter, platform::ChildCommand command) {
    if (!starter.spawn_detached)
        return std::unexpected(std::string("couldn't start it (no way to start programs here)"));
    return starter.spawn_detached(std::move(command));
}

}  // namespace

ChildStarter system_child_starter() {
    return ChildStarter{platform::system_tools(), platform::spawn_detached, spawn_detached_program, platform::in_flatpak};
}

std::expected<void, std::string> open_app(const CatalogueEntry& entry, const DetectedInstall& installed,
                                          const ChildStarter& starter) {
    const std::string name(entry.name);
    // Refused before the origin is looked at, since a plug-in has no program of its own to start,
    // however it was installed.
    if (entry.plugin_name)
        return std::unexpected(name + " is a VST3 plugin: open it from your music software.");
    std::expected<void, std::string> started;
    switch (installed.origin) {
    case InstallOrigin::ApplicationsFolder:
        started = open_with_explorer(installed.location, starter);
        break;
    case InstallOrigin::Flatpak: {
        const std::string id = "com.wendamarovela." + std::string(entry.id);
        platform::ChildCommand command;
        // A sandboxed process can't run the host's flatpak directly, so flatpak-spawn --host
        // carries the same run command out of the sandbox.
        if (starter.in_flatpak && starter.in_flatpak()) {
            command.program = "flatpak-spawn";
            command.arguments = {"--host", "flatpak", "run", id};
        } else {
            command.program = "flatpak";
            command.arguments = {"run", id};
        }
        started = start(starter, std::move(command));
        break;
    }
    default: {
        const std::optional<fs::path> program = platform::path_from_utf8(installed.location);
        std::error_code error;
        // status follows links, so a dangling link is reported as missing here, although
        // installed_copy_for accepts one as an installed copy. A lookup error counts as missing
        // too.
        if (!program || !fs::exists(fs::status(*program, error)) || error)
            return std::unexpected(name + " isn't where it was installed (" + installed.location + ")");
        if (!starter.spawn_program)
            return std::unexpected("Couldn't open " + name + ": couldn't start it (no way to start programs here)");
        started = starter.spawn_program(*program, {});
        break;
    }
    }
    if (!started)
        return std::unexpected("Couldn't open " + name + ": " + started.error());
    return {};
}

std::expected<platform::ChildCommand, std::string> reveal_command(const fs::path& path,
                                                                  const platform::SystemTools& tools) {
    const std::optional<std::string> text = platform::path_to_utf8(path);
    // A double quote inside the path would end the quoted part of the argument early, so such a
    // path is refused rather than escaped.
    if (!text || text->find('"') != std::string::npos)
        return std::unexpected(platform::path_display(path) + " isn't a usable path");
    std::string argument = "/select,\"";
    // C:/Music/app.exe becomes /select,"C:\Music\app.exe". Going byte by byte is sound in UTF-8,
    // where the byte for '/' never occurs inside a longer character.
    for (const char c : *text)
        argument += c == '/' ? '\\' : c;
    argument += '"';
    auto command = explorer_command(tools);
    if (!command)
        return command;
    // Verbatim because the argument already carries its own quotes, placed around the path alone;
    // ordinary quoting would wrap or escape them.
    command->verbatim_arguments = {std::move(argument)};
    return command;
}

std::expected<void, std::string> reveal_in_explorer(const fs::path& path, const ChildStarter& starter) {
    auto command = reveal_command(path, starter.tools);
    if (!command)
        return std::unexpected(command.error());
    return start(starter, std::move(*command));
}

std::expected<void, std::string> open_with_explorer(std::string_view target, const ChildStarter& starter) {
    auto command = explorer_command(starter.tools);
    if (!command)
        return std::unexpected(command.error());
    // An ordinary argument, unlike the verbatim one in reveal_command, because no quotes are added
    // to the target here.
    command->arguments = {std::string(target)};
    return start(starter, std::move(*command));
}

}  // namespace marovela
