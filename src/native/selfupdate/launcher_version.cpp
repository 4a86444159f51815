// The launcher's own version.
#include "native/selfupdate/launcher_version.hpp"

#include "build_config.hpp"
#include "platform/environment.hpp"

namespace marovela {

// Supplies the launcher's version to the self-update: the environment's pretended version comes
// first, then the built-in text, and a default Version when neither can be read.
std::string_view built_in_launcher_version_text() { return build::kVersion; }

Version running_launcher_version() {
    if (auto pretended = platform::environment_variable(kPretendVersionVariable))
        if (auto version = parse_version_lenient(*pretended))
            return *version;
    return parse_version_lenient(build::kVersion).value_or(Version{});
}

}  // namespace marovela
