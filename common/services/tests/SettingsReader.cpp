// Reads a settings file the way the daemon does and prints one value, so a
// test can check what a second program sees of a file the first one wrote.
// Usage: zk4_settings_reader <settings file> [remote-password|remote-name|player-password <i>|save-loop]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zk4common/Zk4Config.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <settings file> [what [index]]\n", argv[0]);
        return 2;
    }
    CZk4Config config;
    config.Init(QString::fromLocal8Bit(argv[1]));
    const char* what = argc > 2 ? argv[2] : "remote-password";
    if (std::strcmp(what, "save-loop") == 0) {
        // Saves until killed; the test kills it at random moments.
        for (int i = 0;; ++i) config.SetLanguage(i % 2 ? QStringLiteral("English") : QStringLiteral("Auto"));
    }
    QString value;
    if (std::strcmp(what, "remote-password") == 0)
        value = config.GetRemotePsw();
    else if (std::strcmp(what, "remote-name") == 0)
        value = config.GetRemoteName();
    else if (std::strcmp(what, "player-password") == 0 && argc > 3)
        value = config.GetPassword(std::atoi(argv[3]));
    else
        return 2;
    std::fputs(value.toUtf8().constData(), stdout);
    return 0;
}
