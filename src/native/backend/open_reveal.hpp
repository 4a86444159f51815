// Starting things for the user without waiting for them: an installed app, and
// Explorer showing an installed file selected. Both run on the UI thread and
// return once the child has started; a waiter thread reaps it.
#pragma once

#include "native/install/install_origin.hpp"
#include "native/model/catalogue.hpp"
#include "platform/process.hpp"
#include "platform/system_tools.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

inline constexpr std::string_view kNotAFileHere = "it isn't a file on this computer";

// How children are started: the system's tools and starters, or stand-ins.
struct ChildStarter {
    platform::SystemTools tools;
    std::function<std::expected<void, std::string>(platform::ChildCommand)> spawn_detached;
    std::function<std::expected<void, std::string>(const std::filesystem::path& program,
                                                   const std::vector<std::string>& arguments)>
        spawn_program;
    std::function<bool()> in_flatpak;
};

// The system's tools, spawn_detached, spawn_detached_program and in_flatpak.
ChildStarter system_child_starter();

// Starts the app's installed copy: refuses a plug-in, opens an Applications-folder
// copy with Explorer, runs a Flatpak copy through flatpak, and starts any other
// copy's program in its own folder.
std::expected<void, std::string> open_app(const CatalogueEntry& entry, const DetectedInstall& installed,
                                          const ChildStarter& starter);

// Explorer's command that shows the path selected: one argument written as it
// stands, "/select," and the path in double quotes with every '/' as '\'. Fails
// with "{} isn't a usable path" for a path that isn't Unicode or holds a quote.
std::expected<platform::ChildCommand, std::string> reveal_command(const std::filesystem::path& path,
                                                                  const platform::SystemTools& tools);

std::expected<void, std::string> reveal_in_explorer(const std::filesystem::path& path, const ChildStarter& starter);

// Explorer with the target (a web address or a folder) as its one argument.
std::expected<void, std::string> open_with_explorer(std::string_view target, const ChildStarter& starter);

}  // namespace marovela
