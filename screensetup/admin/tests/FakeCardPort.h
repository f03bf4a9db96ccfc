// The sending card's USB-to-serial converter in a fake sysfs whose device
// node is a pty: the engine's search of the serial ports finds it as COM3.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace lt::test {

inline void FakeCardConverter(const std::filesystem::path& root, const std::string& ptyPath) {
    namespace fs = std::filesystem;
    fs::create_directories(root / "drivers/pl2303");
    fs::create_directories(root / "class/tty/ttyUSB2/device");
    fs::create_directory_symlink(root / "drivers/pl2303", root / "class/tty/ttyUSB2/device/driver");
    fs::create_directories(root / "dev");
    fs::create_symlink(ptyPath, root / "dev/ttyUSB2");
    setenv("LUMENTIDE_COM_DEVICE", (root / "dev/ttyUSB%d").c_str(), 1);
    setenv("LUMENTIDE_TTY_FOLDERS", ((root / "class/tty").string() + ":" + (root / "dev").string()).c_str(),
           1);
}

inline void ForgetCardConverter() {
    unsetenv("LUMENTIDE_COM_DEVICE");
    unsetenv("LUMENTIDE_TTY_FOLDERS");
}

}  // namespace lt::test
