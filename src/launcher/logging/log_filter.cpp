// Parsing and applying the log filter.
#include "launcher/logging/log_filter.hpp"

#include "platform/environment.hpp"
#include "platform/text/ascii.hpp"

namespace marovela {
namespace {

using text::equals_ignoring_ascii_case;
using text::trim;

// The most verbose level that passes; none for "off". False when not a level.
bool parse_level(std::string_view text, std::optional<platform::LogLevel>& level) {
    using platform::LogLevel;
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
        {"error", LogLevel::Error}, {"warn", LogLevel::Warn},   {"info", LogLevel::Info},
        {"debug", LogLevel::Debug}, {"trace", LogLevel::Trace},
    };
    for (const auto& [name, value] : kNames) {
        if (equals_ignoring_ascii_case(text, name)) {
            level = value;
            return true;
        }
    }
    // "off" counts as recognised, so it returns true with an empty level; the return value alone
    // tells it from an unknown word.
    if (equals_ignoring_ascii_case(text, "off")) {
        level = std::nullopt;
        return true;
    }
    return false;
}

}  // namespace

LogFilter LogFilter::parse(std::string_view filter_text) {
    LogFilter filter;
    while (!filter_text.empty()) {
        const std::size_t comma = filter_text.find(',');
        const std::string_view item = trim(filter_text.substr(0, comma));
        // The rest after the comma becomes the new input; without a comma it becomes empty, which
        // ends the loop.
        filter_text = comma == std::string_view::npos ? std::string_view() : filter_text.substr(comma + 1);
        if (item.empty())
            continue;
        Entry entry;
        const std::size_t equals = item.find('=');
        // An item without "=" is a level whose prefix stays empty, so
        // "warn,marovela_launcher=info" gives one entry for every target and one for that prefix.
        const std::string_view level_text = equals == std::string_view::npos ? item : trim(item.substr(equals + 1));
        if (equals != std::string_view::npos) {
            entry.prefix = trim(item.substr(0, equals));
            // "=info" is dropped here; otherwise its empty prefix would make it cover every
            // target.
            if (entry.prefix.empty())
                continue;
        }
        if (!parse_level(level_text, entry.most_verbose))
            continue;
        filter.m_entries.push_back(std::move(entry));
    }
    return filter;
}

bool LogFilter::passes(platform::LogLevel level, std::string_view target) const {
    const Entry* best = nullptr;
    for (const Entry& entry : m_entries) {
        if (!target.starts_with(entry.prefix))
            continue;
        // Prefixes of equal length that both begin the target are the same text, so >= lets the
        // later entry win.
        if (best == nullptr || entry.prefix.size() >= best->prefix.size())
            best = &entry;
    }
    // The comparison needs LogLevel's values to grow from Error to Trace. An "off" entry that wins
    // blocks the record even when a shorter prefix would let it pass.
    return best != nullptr && best->most_verbose && level <= *best->most_verbose;
}

LogFilter log_filter_from_environment() {
    const std::optional<std::string> value = platform::environment_variable(kLogFilterVariable);
    // Only a blank value selects the default; "," is not blank and parses to a filter without
    // entries, which passes nothing.
    if (!value || trim(*value).empty())
        return LogFilter::parse(kDefaultLogFilter);
    return LogFilter::parse(*value);
}

}  // namespace marovela
