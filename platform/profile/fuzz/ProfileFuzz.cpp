// The private-profile reader and writer on arbitrary file content.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "ltplatform/profile/profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath("input.ini");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // Every section and key once, the buffer sizes taking turns: each read
    // opens the file again.
    const int buffers[] = {0, 1, 4, 1000};
    int turn = 0;
    for (const char* section : {"String", "Config", "S", ""})
        for (const char* key : {"IDD100_Title", "USBPLAY_COPY", "k", ""})
            (void)lt::profile::GetString(section, key, "Not found", buffers[turn++ % 5 % 4], path);
    // Writing keeps whatever else the file held readable by the reader.
    if (LT_SUCCEEDED(lt::profile::WriteString("Config", "USBPLAY_COPY", "NO", path)) &&
        lt::profile::GetString("Config", "USBPLAY_COPY", "", 260, path) != QLatin1String("NO"))
        __builtin_trap();
    return 0;
}
