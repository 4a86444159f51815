// The Windows command-line rules, shared by both systems so that they are tested
// everywhere.
#include "platform/detached_start.hpp"

namespace marovela::platform {
namespace {

// Backslashes are counted rather than written until the next character shows whether a quote
// follows; an empty argument still yields "" and so keeps its place.
void append_quoted_argument(std::string& out, std::string_view argument) {
    out += '"';
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // For a\"b the run is 1, so 2 * 1 + 1 = 3 backslashes precede the quote.
        if (c == '"')
            out.append(backslashes * 2 + 1, '\\');
        else
            out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    out += '"';
}

}  // namespace

std::string windows_command_line(std::string_view program, const std::vector<std::string>& arguments) {
    std::string line;
    append_quoted_argument(line, program);
    for (const auto& argument : arguments) {
        line += ' ';
        append_quoted_argument(line, argument);
    }
    return line;
}

}  // namespace marovela::platform
