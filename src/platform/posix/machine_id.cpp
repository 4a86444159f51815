// The machine id that systemd and D-Bus keep for this installation.
#include "platform/machine_id.hpp"

#include "platform/files.hpp"
#include "platform/text/unicode.hpp"

namespace marovela::platform {

std::optional<std::string> machine_id() {
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        auto bytes = read_file(path);
        if (bytes && text::is_valid_utf8(*bytes))
            return std::move(*bytes);
    }
    return std::nullopt;
}

}  // namespace marovela::platform
