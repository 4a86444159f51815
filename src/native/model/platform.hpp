// The platform of a computer: its operating system and processor architecture.
#pragma once

#include <string>
#include <string_view>

namespace marovela {

enum class Os { Windows, MacOs, Linux, FreeBsd };
enum class Arch { X64, X86, Arm64, RiscV };

struct Platform {
    Os os = Os::Windows;
    Arch arch = Arch::X64;
    friend bool operator==(const Platform&, const Platform&) = default;
};

std::string_view os_display_name(Os os);
std::string_view arch_display_name(Arch arch);

// "macOS" for any Mac; otherwise "{os} {arch}", such as "Windows x64".
std::string platform_display_name(Os os, Arch arch);

}  // namespace marovela
