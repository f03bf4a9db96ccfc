// Fontconfig keeps a pattern cache of the first text layout for the process's
// life; LeakSanitizer counts it as lost. It is the system library's, not ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
