// What this build tree holds for the tests, as the tests see it (under wine through
// drive Z:). The paths live in one source that the build writes, so that no other
// test object carries the build's folder and the compiler cache serves a clone in
// another folder as well as this one.
#pragma once

namespace marovela::testing {

// tests/fixtures of the source tree.
const char* fixtures_folder();
// The link fixtures that tests/support/link_fixtures.sh makes before the tests run.
const char* link_fixtures_folder();
// The small program files with version resources built for the tests.
const char* built_fixtures_folder();
// The process tests' helper program, built for the same target as the tests.
const char* process_helper_program();
// src/ of the source tree, whose English texts the catalogue checks read.
const char* source_folder();
// The Windows Installer packages built for the tests; null where none are built.
const char* built_msi_folder();

}  // namespace marovela::testing
