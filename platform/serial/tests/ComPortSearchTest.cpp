#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ltplatform/serial/SerialPort.h"

namespace fs = std::filesystem;

TEST(ComPortSearch, FindsTheProlificConverterAndItsComNumber) {
    fs::path root = fs::temp_directory_path() / ("lt-sys-" + std::to_string(getpid()));
    fs::remove_all(root);
    auto tty = [&](const std::string& name, const std::string& driver) {
        fs::create_directories(root / "drivers" / driver);
        fs::create_directories(root / "class/tty" / name / "device");
        fs::create_directory_symlink(root / "drivers" / driver, root / "class/tty" / name / "device/driver");
        fs::create_directories(root / "dev");
        std::ofstream(root / "dev" / name).put('\0');
    };
    tty("ttyUSB0", "ftdi_sio");
    tty("ttyUSB1", "pl2303");
    tty("ttyUSB2", "pl2303");
    setenv("LUMENTIDE_COM_DEVICE", (root / "dev/ttyUSB%d").c_str(), 1);
    EXPECT_EQ(lt::serial::FindSendingCardComPortIn(root / "class/tty", root / "dev"), 2);

    // A converter that no COM number reaches is not found.
    setenv("LUMENTIDE_COM_DEVICE", (root / "elsewhere%d").c_str(), 1);
    EXPECT_EQ(lt::serial::FindSendingCardComPortIn(root / "class/tty", root / "dev"), 0);
    unsetenv("LUMENTIDE_COM_DEVICE");
    EXPECT_EQ(lt::serial::FindSendingCardComPortIn(root / "missing", root / "dev"), 0);
    fs::remove_all(root);
}
