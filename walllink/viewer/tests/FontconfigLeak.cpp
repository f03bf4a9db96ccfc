// The first text drawn into a session's screen copy makes fontconfig keep a
// pattern cache for the process's life; LeakSanitizer counts it as lost.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
