#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>

#include "Rounds.h"
#include "showmodel/ShowModel.h"

namespace {

// A file of the given size in a folder of its own.
struct SizedFile {
    QTemporaryDir dir;
    QString path;
    explicit SizedFile(qint64 size) : path(dir.filePath("media.bin")) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return;
        QByteArray chunk(1 << 20, '\x5A');
        for (qint64 left = size; left > 0; left -= chunk.size())
            f.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
    }
};

using lt::bench::Seconds;

// The fingerprint of a file of range(0) MiB against an MD5 of all its bytes
// (the peer, measured in the same run); far below 1 for large files.
void BM_FingerprintVsFullMd5(benchmark::State& st) {
    SizedFile file(qint64(st.range(0)) << 20);
    double sampled = 0, full = 0;
    for (auto _ : st) {
        QString md5;
        sampled += Seconds([&] {
            if (!GetFileMD5(file.path, md5)) st.SkipWithError("no fingerprint");
        });
        full += Seconds([&] {
            QFile f(file.path);
            QCryptographicHash hash(QCryptographicHash::Md5);
            if (f.open(QIODevice::ReadOnly)) hash.addData(&f);
            benchmark::DoNotOptimize(hash.result());
        });
    }
    st.counters["ratio_to_full_md5"] = full > 0 ? sampled / full : 0;
}
BENCHMARK(BM_FingerprintVsFullMd5)->Arg(8)->Arg(256)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 256 MiB file against a 2 MiB one: about 1 when the cost does not grow
// with the size.
void BM_FingerprintConstantInSize(benchmark::State& st) {
    SizedFile small(2 << 20), large(qint64(256) << 20);
    double tSmall = 0, tLarge = 0;
    for (auto _ : st) {
        QString md5;
        tSmall += Seconds([&] { GetFileMD5(small.path, md5); });
        tLarge += Seconds([&] { GetFileMD5(large.path, md5); });
    }
    st.counters["ratio_256MiB_to_2MiB"] = tSmall > 0 ? tLarge / tSmall : 0;
}
BENCHMARK(BM_FingerprintConstantInSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
