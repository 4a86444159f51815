// Prints the skeleton of a translation catalogue: every entry the catalogue of a
// language must hold, one "context<TAB>source<TAB># where" line each, so that a
// translator can compare a catalogue with the code. Faults of the scan (a lookup
// of a text that isn't a literal and isn't listed) go to standard error and make
// the exit code 1.
//
//   catalogue_sources [language code] [path of src/]
#include "catalogue_expectations.hpp"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    using namespace marovela::i18n::sources;
    const std::string code = argc > 1 ? argv[1] : "de";
    const std::string src = argc > 2 ? argv[2] : MAROVELA_SOURCE_DIR;
    const Scan scan = scan_sources(src);
    for (const std::string& fault : scan.faults) std::cerr << fault << '\n';
    std::cout << skeleton(expected_entries(code, scan));
    return scan.faults.empty() ? 0 : 1;
}
