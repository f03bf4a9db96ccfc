// The page-picture cache reader over arbitrary file bytes.
#include <unistd.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <cstddef>
#include <cstdint>

#include "itempaint/MultiPicture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QString path =
        QDir::tempPath() + QStringLiteral("/lt_mulpic_fuzz_%1.mulpic").arg(qint64(getpid()));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CMultiPicture file;
    if (file.OpenForRead(path) == S_OK) {
        file.ReadHeader();
        (void)file.IsComplete();
        std::unique_ptr<uint8_t[]> page;
        // The last page and the one past it, for any count the header holds.
        const int32_t count = file.Header().count;
        for (int32_t i : {0, count > INT32_MIN ? count - 1 : count, count})
            if (file.ReadPage(i, page) == S_OK) (void)page[0];
    }
    return 0;
}
