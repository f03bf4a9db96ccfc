// fontconfig keeps its configuration for the life of the process once the
// widgets have looked up their fonts, libdbus its bus connection once the
// main window has asked the session bus to keep the wall lit, and unixODBC's
// settings reader (brought by the database editor's module) what it was
// asked for; that memory is the libraries'.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:libodbcinst.so\n";
}
