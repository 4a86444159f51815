// Where the system keeps the font files the interface draws with. The interface
// names its faces by the files of the Windows font folders; other systems answer
// with stand-in files of their own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace marovela::platform {

// The places to look for a text face file ("segoeui.ttf", ...), in search order:
// on Windows "Fonts" in WINDIR (else C:\Windows), then "Microsoft\Windows\Fonts"
// in LOCALAPPDATA when that is set. Elsewhere the stand-in face for that file, if
// the system has one. The paths need not exist.
std::vector<std::filesystem::path> text_font_paths(std::string_view file_name);

// A font collection to search and the family wanted inside it.
struct CollectionFile {
    std::filesystem::path path;
    std::string family;
};

// Where to look for a CJK collection file ("msyh.ttc", ...) holding `family`:
// on Windows "Fonts" in SystemRoot (else C:\Windows) with that family; elsewhere
// the stand-in collection and the family it holds, if the system has one.
std::vector<CollectionFile> cjk_font_files(std::string_view file_name, std::string_view family);

}  // namespace marovela::platform
