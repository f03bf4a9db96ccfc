#include "FtpNames.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

bool ProgramRelativePath(const QString& name, QString& relative) {
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.startsWith(QLatin1Char('/'))) path.remove(0, 1);
    const bool drive = path.size() >= 2 && path[0].isLetter() && path[1] == QLatin1Char(':');
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')) || drive) return false;
    if (path.split(QLatin1Char('/')).contains(QStringLiteral(".."))) return false;
    relative = path;
    return true;
}

bool PlainListedName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

bool ProgramDownloads(const CUploadFtpProgFileList& list, const QString& localFolder, const QString& ledName,
                      std::vector<STranFileInfo>& out) {
    out.clear();
    QString local = localFolder;
    if (!local.endsWith(QLatin1Char('/'))) local += QLatin1Char('/');
    std::vector<STranFileInfo> files;
    for (int32_t i = 0; i < list.GetFileCount(); ++i) {
        const SUploadFtpProgFile* f = list.GetFile(i);
        QString origin, stored;
        if (!f || !ProgramRelativePath(f->originName, origin) || !ProgramRelativePath(f->md5Name, stored))
            return false;
        STranFileInfo info;
        info.fingerprint = f->md5Name;
        info.localPath = local + QStringLiteral("Program/") + origin;
        info.targetPath = ledName + QStringLiteral("/Program/") + stored;
        info.size = f->size;
        info.resume = 1;
        files.push_back(std::move(info));
    }
    out = std::move(files);
    return true;
}

std::vector<SRemoteItem> CommandFilesToFetch(const std::vector<SRemoteItem>& listed,
                                             const QString& localFolder) {
    int local = 0;
    for (const QString& name : QDir(localFolder).entryList(QDir::Files | QDir::Hidden))
        local = std::max(local, CommandFileNumber(name));
    std::vector<SRemoteItem> files;
    for (const SRemoteItem& item : listed)
        if (item.kind == 1 && CommandFileNumber(item.name) > local) files.push_back(item);
    std::stable_sort(files.begin(), files.end(), [](const SRemoteItem& a, const SRemoteItem& b) {
        return CommandFileNumber(a.name) < CommandFileNumber(b.name);
    });
    return files;
}
