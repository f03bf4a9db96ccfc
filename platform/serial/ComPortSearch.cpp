/*
 * Finds the sending card's COM number by looking through the tty class folder for a device bound
 * to the pl2303 driver, then trying which COM number's configured path resolves to that device's
 * node.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ltplatform/serial/SerialPort.h"

namespace lt::serial {

namespace fs = std::filesystem;

int FindSendingCardComPortIn(const std::string& sysClassTty, const std::string& devFolder) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(sysClassTty, ec))
        names.push_back(e.path().filename());
    // Directory order is unspecified, so sorting makes the choice repeatable. The order is by
    // text: ttyUSB10 comes before ttyUSB2.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        // The sending card's cable is a Prolific USB-to-serial converter.
        fs::path driver = fs::path(sysClassTty) / name / "device" / "driver";
        if (fs::read_symlink(driver, ec).filename() != "pl2303" || ec) continue;
        // Symbolic links are resolved here and for the COM path below, so a path template that
        // names a link still matches.
        fs::path node = fs::weakly_canonical(fs::path(devFolder) / name, ec);
        if (ec) continue;
        for (int com = 1; com <= 256; ++com) {
            std::error_code ec2;
            fs::path mapped = fs::weakly_canonical(ComDevicePath(com), ec2);
            if (!ec2 && mapped == node) return com;
        }
    }
    return 0;
}

int FindSendingCardComPort() {
    std::string tty = "/sys/class/tty", dev = "/dev";
    const char* setting = std::getenv("LUMENTIDE_TTY_FOLDERS");
    const std::string value = setting ? setting : "";
    // "/a:/b" splits at index 2 into "/a" and "/b"; ":/b" and "/a:" both fall back to the
    // defaults.
    const size_t colon = value.find(':');
    // Anything but two non-empty folders keeps the real ones.
    if (colon != std::string::npos && colon > 0 && colon + 1 < value.size()) {
        tty = value.substr(0, colon);
        dev = value.substr(colon + 1);
    }
    return FindSendingCardComPortIn(tty, dev);
}

}  // namespace lt::serial
