/*
 * Builds a small imitation of the sysfs tty tree and device folder under the temp directory and
 * checks which COM number the search for the sending card's converter returns. The environment
 * settings steer the device names and the folders searched, so the test sets and clears them in
 * step with its checks.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "ltplatform/serial/SerialPort.h"

namespace fs = std::filesystem;

TEST(ComPortSearch, FindsTheProlificConverterAndItsComNumber) {
    fs::path root = fs::temp_directory_path() / ("lt-sys-" + std::to_string(getpid()));
    fs::remove_all(root);
    auto tty = [&](const std::string& name, const std::string& driver) {
        fs::create_directories(root / "drivers" / driver);
        fs::create_directories(root / "class/tty" / name / "device");
        // The driver link is what tells the converters apart: one tty points at ftdi_sio and two
        // at pl2303.
        fs::create_directory_symlink(root / "drivers" / driver, root / "class/tty" / name / "device/driver");
        fs::create_directories(root / "dev");
        std::ofstream(root / "dev" / name).put('\0');
    };
    tty("ttyUSB0", "ftdi_sio");
    tty("ttyUSB1", "pl2303");
    tty("ttyUSB2", "pl2303");
    setenv("LUMENTIDE_COM_DEVICE", (root / "dev/ttyUSB%d").c_str(), 1);
    // ttyUSB1 and ttyUSB2 both match; COM numbers are one above the node's number, so the lower
    // match gives 2.
    EXPECT_EQ(lt::serial::FindSendingCardComPortIn(root / "class/tty", root / "dev"), 2);

    // The setting leads the plain search to the same folders; a value that
    // does not name two folders keeps the real ones, where nothing maps.
    const std::string folders = (root / "class/tty").string() + ":" + (root / "dev").string();
    // Both folders must stand around the colon: a lone folder or an empty first half gives 0.
    for (const auto& [value, want] : std::vector<std::pair<std::string, int>>{
             {folders, 2}, {(root / "class/tty").string(), 0}, {":" + (root / "dev").string(), 0}}) {
        setenv("LUMENTIDE_TTY_FOLDERS", value.c_str(), 1);
        EXPECT_EQ(lt::serial::FindSendingCardComPort(), want) << value;
    }
    unsetenv("LUMENTIDE_TTY_FOLDERS");

    // A converter that no COM number reaches is not found.
    setenv("LUMENTIDE_COM_DEVICE", (root / "elsewhere%d").c_str(), 1);
    EXPECT_EQ(lt::serial::FindSendingCardComPortIn(root / "class/tty", root / "dev"), 0);
    unsetenv("LUMENTIDE_COM_DEVICE");
    EXPECT_EQ(lt::serial::FindSendingCardComPortIn(root / "missing", root / "dev"), 0);
    fs::remove_all(root);
}
