// What a release file's name says (package kind, platform tag, version) and which
// platform tags suit a computer. All functions are pure and may be called from any
// thread.
#pragma once

#include "native/model/package_kind.hpp"
#include "native/model/platform.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace marovela {

// A release file name such as "example-app-1.4.0-beta.2-windows-x64.msi".
struct PackageFileName {
    std::string stem;      // the accepted name the file name begins with
    std::string version;   // the version piece as written, such as "1.4.0-beta.2"
    std::string platform;  // the platform tag, such as "windows-x64"
    PackageKind kind = PackageKind::Msi;

    friend bool operator==(const PackageFileName&, const PackageFileName&) = default;
};

// Reads a release file name: a package suffix, then one of `stems` (tried in
// order), "-", a version that begins with a digit, "-", the operating system, "-"
// and the architecture. None when the name is no package file of these stems.
std::optional<PackageFileName> parse_package_file_name(std::string_view name, std::span<const std::string> stems);

// The platform tags whose files run on this operating system and architecture,
// most preferred first; empty when no release file suits the pair.
std::span<const std::string_view> platform_tags(Os os, Arch arch);

}  // namespace marovela
