// fontconfig keeps its configuration for the life of the process once the
// widgets have looked up their fonts, and libdbus its bus connection once a
// platform plugin has opened one; that memory is the libraries'.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
