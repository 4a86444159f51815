// fontconfig keeps a few bytes of its configuration parse unreachable for the
// life of the process; LeakSanitizer is told to let that one leak pass.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
