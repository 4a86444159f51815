// The command line of the gallery programs that render in several languages.
#pragma once

#include "gallery_window.hpp"
#include "ui/i18n/languages.hpp"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace marovela::testing {

// What a gallery program is asked to render: `<output folder> [<language codes>
// [<scenes>]]`. Without a list of languages: English and Japanese over the small
// test catalogue; with one, the languages' own built-in catalogues.
struct GalleryArguments {
    std::filesystem::path out;
    std::vector<std::string> codes;
    std::vector<std::string> scenes;  // none: every scene
};

// The arguments, with the output folder made; none (after saying why) for a wrong
// command line or an unknown language.
inline std::optional<GalleryArguments> read_gallery_arguments(int argc, char** argv, const char* program) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: %s <output folder> [<language codes> [<scenes>]]\n", program);
        return std::nullopt;
    }
    GalleryArguments arguments;
    arguments.out = argv[1];
    std::filesystem::create_directories(arguments.out);
    arguments.codes = argc > 2 ? comma_list(argv[2]) : std::vector<std::string>{"en", "ja"};
    if (argc > 3) arguments.scenes = comma_list(argv[3]);
    if (argc == 2) {
        static const std::string japanese = read_text(std::string(MAROVELA_FIXTURES_DIR) + "/i18n/ja.tsv");
        i18n::use_catalogue_text("ja", japanese);
    }
    for (const std::string& code : arguments.codes) {
        if (i18n::language_by_code(code) == nullptr) {
            std::fprintf(stderr, "no UI language %s\n", code.c_str());
            return std::nullopt;
        }
    }
    return arguments;
}

}  // namespace marovela::testing
