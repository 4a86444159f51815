// Expanding "%NAME%" references in text read from the registry.
#include "platform/environment.hpp"

namespace marovela::platform {

std::string expand_environment_variables(std::string_view text) {
    std::string expanded;
    expanded.reserve(text.size());
    while (!text.empty()) {
        const auto open = text.find('%');
        if (open == std::string_view::npos)
            break;
        const auto close = text.find('%', open + 1);
        if (close == std::string_view::npos)
            break;
        expanded.append(text.substr(0, open));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto value = name.empty() ? std::nullopt : environment_variable(name);
        if (value) {
            expanded.append(*value);
            text.remove_prefix(close + 1);
            continue;
        }
        // An unknown name stays as written, and its closing '%' may open the next one.
        expanded.append(text.substr(open, close - open));
        text.remove_prefix(close);
    }
    expanded.append(text);
    return expanded;
}

}  // namespace marovela::platform
