// Reading release file names and the platform tags that suit a computer.
#include "native/model/package_file_name.hpp"

#include "native/model/version.hpp"

#include <array>

namespace marovela {
namespace {

// Takes a release file name apart and, separately, lists the platform tags that suit a computer.
// The name is cut from both ends: the suffix gives the package kind, an accepted stem comes off
// the front, and the remainder is split from the right into version, system and architecture. The
// last two are joined again into a tag spelled like those in the tables, so it can be compared
// with what platform_tags returns.
struct Suffix {
    std::string_view text;
    PackageKind kind;
};

// Tried in this order; the first that ends the name wins, so "-portable.zip" is
// tested before any plain ending could take it.
constexpr std::array<Suffix, 11> kSuffixes = {{
    {"-setup.exe", PackageKind::Setup},
    {"-vst3.zip", PackageKind::Vst3Zip},
    {"-portable.zip", PackageKind::PortableZip},
    {".tar.gz", PackageKind::TarGz},
    {".msi", PackageKind::Msi},
    {".dmg", PackageKind::Dmg},
    {".AppImage", PackageKind::AppImage},
    {".deb", PackageKind::Deb},
    {".rpm", PackageKind::Rpm},
    {".pkg.tar.zst", PackageKind::ArchPkg},
    {".flatpak", PackageKind::Flatpak},
}};

// The match is case-sensitive, so ".MSI" finds nothing. The pointer refers to the constant table
// and stays valid after the call.
const Suffix* find_suffix(std::string_view name) {
    for (const Suffix& suffix : kSuffixes)
        if (name.ends_with(suffix.text))
            return &suffix;
    return nullptr;
}

constexpr std::string_view kWindowsX64[] = {"windows-x64", "windows-x86"};
constexpr std::string_view kWindowsX86[] = {"windows-x86"};
// Windows on Arm can also run x64 and x86 programs by emulation, hence the fallbacks after the
// native tag.
constexpr std::string_view kWindowsArm64[] = {"windows-arm64", "windows-x64", "windows-x86"};
constexpr std::string_view kMacX64[] = {"macos-universal", "macos-x86_64"};
// Two spellings of the native tag are accepted; x86_64 comes last because it needs translation on
// these machines.
constexpr std::string_view kMacArm64[] = {"macos-universal", "macos-aarch64", "macos-arm64", "macos-x86_64"};
constexpr std::string_view kLinuxX64[] = {"linux-x86_64"};
constexpr std::string_view kLinuxArm64[] = {"linux-aarch64"};
constexpr std::string_view kLinuxRiscV[] = {"linux-riscv64"};
constexpr std::string_view kFreeBsdX64[] = {"freebsd-x86_64"};
constexpr std::string_view kFreeBsdArm64[] = {"freebsd-aarch64"};

}  // namespace

std::optional<PackageFileName> parse_package_file_name(std::string_view name, std::span<const std::string> stems) {
    const Suffix* suffix = find_suffix(name);
    if (suffix == nullptr)
        return std::nullopt;
    const std::string_view base = name.substr(0, name.size() - suffix->text.size());

    for (const std::string& stem : stems) {
        // The size test keeps the index in range, and the hyphen test stops the stem "app" from
        // matching "apple-1.0.0-linux-x86_64".
        if (base.size() <= stem.size() || !base.starts_with(stem) || base[stem.size()] != '-')
            continue;
        // "{version}-{os}-{arch}", split from the right: the version may hold "-".
        const std::string_view rest = base.substr(stem.size() + 1);
        // For "1.4.0-beta.2-windows-x64", `last` is 20 and `second` is 12, which gives
        // "1.4.0-beta.2", "windows" and "x64". An architecture such as "x86_64" has an underscore,
        // so it stays whole.
        const std::size_t last = rest.rfind('-');
        // With `last` at 0, `last - 1` would wrap round and the next search would cover the whole
        // text again.
        if (last == std::string_view::npos || last == 0)
            return std::nullopt;
        const std::size_t second = rest.rfind('-', last - 1);
        if (second == std::string_view::npos)
            return std::nullopt;
        const std::string_view version = rest.substr(0, second);
        const std::string_view os = rest.substr(second + 1, last - second - 1);
        const std::string_view arch = rest.substr(last + 1);

        // A stem that is only a prefix of the real one leaves a version piece
        // such as "app-1.0.0"; the next stem may fit better.
        if (version.empty() || version.front() < '0' || version.front() > '9' || !parse_version_lenient(version))
            continue;

        PackageFileName result;
        result.stem = stem;
        result.version = std::string(version);
        result.platform = std::string(os) + '-' + std::string(arch);
        result.kind = suffix->kind;
        return result;
    }
    return std::nullopt;
}

// The spans point at constant arrays, so they outlive the call. No switch has a default label,
// which lets a compiler warn when a new Os or Arch value is left unhandled.
std::span<const std::string_view> platform_tags(Os os, Arch arch) {
    switch (os) {
    case Os::Windows:
        switch (arch) {
        case Arch::X64: return kWindowsX64;
        case Arch::X86: return kWindowsX86;
        case Arch::Arm64: return kWindowsArm64;
        case Arch::RiscV: return {};
        }
        break;
    case Os::MacOs:
        switch (arch) {
        case Arch::X64: return kMacX64;
        case Arch::Arm64: return kMacArm64;
        case Arch::X86:
        case Arch::RiscV: return {};
        }
        break;
    case Os::Linux:
        switch (arch) {
        case Arch::X64: return kLinuxX64;
        case Arch::Arm64: return kLinuxArm64;
        case Arch::RiscV: return kLinuxRiscV;
        case Arch::X86: return {};
        }
        break;
    case Os::FreeBsd:
        switch (arch) {
        case Arch::X64: return kFreeBsdX64;
        case Arch::Arm64: return kFreeBsdArm64;
        case Arch::X86:
        case Arch::RiscV: return {};
        }
        break;
    }
    // Reached only with a value that no case above names.
    return {};
}

}  // namespace marovela
