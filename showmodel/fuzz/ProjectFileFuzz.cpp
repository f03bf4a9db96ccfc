// The project-file reader on arbitrary bytes: a file that loads is saved,
// loaded again and saved again, and both saves must hold the same tree; the
// region, notice and score readers get the same bytes.
#include <QFile>
#include <QTemporaryDir>

#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"

namespace {
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.tdn"));
    {
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    lt::ComPtr<IProject> project;
    if (LT_FAILED(Prj_CreateProject(project.Put()))) return 0;
    if (LT_FAILED(LoadProject(project.Get(), in))) return 0;
    const QString out = dir.filePath(QStringLiteral("out.tdn"));
    const QString twice = dir.filePath(QStringLiteral("twice.tdn"));
    if (LT_FAILED(SaveProject(project.Get(), out, 0))) __builtin_trap();
    lt::ComPtr<IProject> again;
    if (LT_FAILED(Prj_CreateProject(again.Put()))) return 0;
    if (LT_FAILED(LoadProject(again.Get(), out))) __builtin_trap();
    if (LT_FAILED(SaveProject(again.Get(), twice, 0))) __builtin_trap();
    if (ReadAll(out) != ReadAll(twice)) __builtin_trap();
    QStringList missing;
    Prj_GetNotExistFiles(project.Get(), dir.path(), missing);

    lt::ComPtr<IRegion> region;
    if (LT_SUCCEEDED(Prj_CreateRegion(region.Put()))) LoadRegionFromFile(in, region.Get());
    lt::ComPtr<INotifyData> notice;
    if (LT_SUCCEEDED(Prj_CreateNotifyData(notice.Put()))) LoadNotify(notice.Get(), in);
    lt::ComPtr<IScoreData> score;
    if (LT_SUCCEEDED(Prj_CreateScoreData(score.Put()))) LoadScoreData(score.Get(), in);
    return 0;
}
