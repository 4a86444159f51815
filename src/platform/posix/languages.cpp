// Preferred UI languages from the locale variables: LANGUAGE (a colon-separated
// list) when a locale is in effect, then LC_ALL, LC_MESSAGES and LANG.
#include "platform/languages.hpp"

#include <cstdlib>
#include <string_view>

namespace marovela::platform {
namespace {

std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view{} : std::string_view(value);
}

}  // namespace

std::vector<std::string> preferred_ui_languages() {
    // The variable that sets the messages locale, as the C library picks it.
    std::string_view locale = variable("LC_ALL");
    if (locale.empty()) locale = variable("LC_MESSAGES");
    if (locale.empty()) locale = variable("LANG");

    std::vector<std::string> names;
    // LANGUAGE is honoured only when a locale other than "C" is set.
    const std::string_view list = variable("LANGUAGE");
    if (!list.empty() && !locale.empty() && locale != "C" && locale != "POSIX") {
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string_view::npos) end = list.size();
            if (end > start) names.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    if (!locale.empty()) names.emplace_back(locale);
    return names;
}

}  // namespace marovela::platform
