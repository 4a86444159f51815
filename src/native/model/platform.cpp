// Display names of operating systems, architectures and platforms.
#include "native/model/platform.hpp"

namespace marovela {

std::string_view os_display_name(Os os) {
    switch (os) {
    case Os::Windows: return "Windows";
    case Os::MacOs: return "macOS";
    case Os::Linux: return "Linux";
    case Os::FreeBsd: return "FreeBSD";
    }
    return "Windows";  // unreachable: every value is handled above
}

std::string_view arch_display_name(Arch arch) {
    switch (arch) {
    case Arch::X64: return "x64";
    case Arch::X86: return "x86";
    case Arch::Arm64: return "ARM64";
    case Arch::RiscV: return "RISC-V";
    }
    return "x64";  // unreachable: every value is handled above
}

std::string platform_display_name(Os os, Arch arch) {
    if (os == Os::MacOs)
        return std::string(os_display_name(os));
    std::string name(os_display_name(os));
    name.push_back(' ');
    name += arch_display_name(arch);
    return name;
}

}  // namespace marovela
