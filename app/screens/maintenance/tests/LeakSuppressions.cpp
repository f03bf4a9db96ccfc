// fontconfig keeps its configuration for the life of the process once the
// widgets have looked up their fonts; that memory is the library's.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
