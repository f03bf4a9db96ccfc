// The three upload task documents loaded from arbitrary bytes.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "zk4common/UploadTask.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath("input.xml");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // The results of the three loads are ignored on purpose: the objects must stay usable, and
    // destructible, after a load that failed or stopped halfway.
    CTimingCmdTableId id;
    id.Load(path);
    CUploadProgramTask task;
    task.Load(path);
    CUploadFtpProgFileList list;
    list.Load(path);
    // GetFile is dereferenced unchecked, so it has to return an entry for every index below
    // GetFileCount.
    for (int32_t i = 0; i < list.GetFileCount(); ++i) (void)list.GetFile(i)->size;
    (void)list.GetTotalSize();
    return 0;
}
