// The project-file reader on arbitrary bytes: a file that loads is saved and
// loaded again; the region, notice and score readers get the same bytes.
#include <QFile>
#include <QTemporaryDir>

#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"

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
    if (LT_SUCCEEDED(SaveProject(project.Get(), out, 0))) {
        lt::ComPtr<IProject> again;
        if (LT_SUCCEEDED(Prj_CreateProject(again.Put()))) LoadProject(again.Get(), out);
    }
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
