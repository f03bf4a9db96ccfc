// The frame-recording reader on arbitrary file bytes: every read by index,
// in sequence and by time.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zk4common/GVXFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString path = dir.filePath("input.gvx");
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    for (int32_t form : {0, 1}) {
        CGVXFile gvx;
        gvx.Init(path, 16, 16, form);
        if (gvx.OpenForRead() != S_OK) return 0;
        const SGVXHead& head = gvx.GetHeader();
        // Frames of a size this input could describe; larger ones only cost memory here.
        if (int64_t(head.width) * head.height > 256 * 256) return 0;
        std::vector<uint8_t> out(size_t(head.width) * size_t(head.height) * 4 + 64);
        uint64_t duration = 0;
        gvx.ReadPicture(0, &duration, out.data(), out.size());
        for (int i = 0; i < 64 && gvx.ReadNextPicture2(&duration, out.data(), out.size()) == S_OK; ++i) {
        }
        gvx.ReadPicture(int32_t(head.frameCount - 1), &duration, out.data(), out.size());
        gvx.FinishRead();
        if (gvx.OpenForRead() != S_OK) return 0;
        gvx.ReadPicture(uint64_t(0), out.data(), out.size());
        for (int i = 0; i < 16 && gvx.ReadNextPicture(400000, out.data(), out.size()) == S_OK; ++i) {
        }
    }
    return 0;
}
