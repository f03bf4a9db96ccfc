// Product-name files as they come from disk, and memory-file records read
// back from any bytes.
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>

#include "zk4common/MemoryFile.h"
#include "zk4common/ProductName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static directory is made on the first run and serves the later ones, so each run
    // truncates and rewrites the same file.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ProductName.dat"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    CProductNameManager m;
    m.LoadFromFile(path);
    m.SetLang(QStringLiteral("Chinese"));
    // Steps of four give 64 codes from 0 to 252; code * 7 peaks at 1764, so the uint16_t cast
    // loses nothing.
    for (int code = 0; code < 256; code += 4)
        m.GetProductFullName(uint8_t(code), 1, 2, uint16_t(code * 7), 0, 1, 2, 1);

    CMemoryFile memory(16);
    memory.Write(data, uint32_t(size));
    memory.SeekToBegin();
    QString s;
    GUID g;
    RECT r;
    double d;
    int32_t i;
    // A recorded error or reaching the size ends the loop; what the reads yield is discarded.
    while (memory.GetError() == CMemoryFile::kNoError && memory.GetCurPosition() < memory.GetFielSize())
        memory >> s >> i >> g >> r >> d;
    return 0;
}
