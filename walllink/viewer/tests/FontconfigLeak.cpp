// The first text drawn into a session's screen copy makes fontconfig keep a
// pattern cache for the process's life, and windows on a real X server make
// libdbus keep its bus connection; LeakSanitizer counts both as lost.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
