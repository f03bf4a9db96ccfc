// For the test programs without the property tests: fontconfig and libdbus
// keep what the widgets asked of them for the life of the process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
