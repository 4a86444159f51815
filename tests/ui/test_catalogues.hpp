// Gives the table rows de, ru and ja the small fixture catalogues of
// tests/fixtures/i18n, once per test program, before any of them is parsed.
#pragma once

#include "support/build_paths.hpp"
#include "ui/i18n/languages.hpp"

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace marovela::testing {

inline void use_test_catalogues() {
    static std::once_flag once;
    static std::string texts[3];  // kept for the whole run, as catalogue texts are
    std::call_once(once, [] {
        std::size_t slot = 0;
        for (const char* code : {"de", "ru", "ja"}) {
            // Appended piece by piece: GCC 12 warns wrongly about the chained
            // concatenation once the tests share a precompiled header.
            std::string path = fixtures_folder();
            path.append("/i18n/").append(code).append(".tsv");
            std::ifstream in(path, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            texts[slot] = bytes.str();
            i18n::use_catalogue_text(code, texts[slot]);
            ++slot;
        }
    });
}

// Makes a language current for one scope and English again afterwards.
class CurrentLanguage {
public:
    explicit CurrentLanguage(std::string_view code) {
        use_test_catalogues();
        i18n::set_current_language(*i18n::language_by_code(code));
    }
    ~CurrentLanguage() { i18n::set_current_language(i18n::languages()[0]); }
    CurrentLanguage(const CurrentLanguage&) = delete;
    CurrentLanguage& operator=(const CurrentLanguage&) = delete;
};

}  // namespace marovela::testing
