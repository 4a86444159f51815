// Which log records pass: a comma-separated list of entries, each a level or
// "target-prefix=level"; the entry with the longest prefix that begins a record's
// target decides, and a record that no entry covers does not pass.
#pragma once

#include "platform/log.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marovela {

// The variables that configure logging: the filter, and the colour style
// ("always", "never", anything else automatic).
inline constexpr std::string_view kLogFilterVariable = "MAROVELA_LAUNCHER_LOG";
inline constexpr std::string_view kLogStyleVariable = "MAROVELA_LAUNCHER_LOG_STYLE";
inline constexpr std::string_view kDefaultLogFilter = "warn,marovela_launcher=info";

class LogFilter {
public:
    // Entries that are neither a level ("error", "warn", "info", "debug", "trace" or
    // "off", in any letter case) nor "prefix=level" are ignored; for a prefix given
    // twice the later entry counts.
    static LogFilter parse(std::string_view filter_text);

    bool passes(platform::LogLevel level, std::string_view target) const;

private:
    struct Entry {
        std::string prefix;  // empty: every target
        std::optional<platform::LogLevel> most_verbose;  // none: "off"
    };
    std::vector<Entry> m_entries;
};

// The filter from the environment: the filter variable, or the default when it is
// unset or blank.
LogFilter log_filter_from_environment();

}  // namespace marovela
