// Packing a project with every file it references into a folder beside a
// copy of the project file, the plan of such a pack for uploads, and the
// list of references that name nothing.
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <atomic>
#include <cerrno>

#include "FileSource.h"
#include "PrjFiles.h"
#include "Util.h"
#include "showmodel/ShowModel.h"

namespace showmodel {
namespace {

constexpr float kFingerprintShare = 0.05f;
constexpr float kCopyShare = 0.95f;
constexpr int32_t kStageFingerprint = 1;
constexpr int32_t kStageCopy = 2;
constexpr int32_t kStageWhole = 4;
constexpr qint64 kCopyBlock = 1 << 20;

// The caller's flag may be set from another thread while we run.
bool Cancelled(int32_t* flag) {
    return flag && std::atomic_ref<int32_t>(*flag).load(std::memory_order_relaxed) != 0;
}

float Fraction(qint64 done, qint64 total) {
    return total > 0 ? float(double(done) / double(total)) : 1.0f;
}

// A path as the file system takes it, "." and ".." resolved, for comparing
// two references to one file.
QString Canonical(const QString& stored) {
    if (stored.isEmpty()) return {};
    return QDir::cleanPath(QFileInfo(NativePath(stored)).absoluteFilePath());
}

struct ProjectPacker {
    QString name;
    lt::ComPtr<IProject> project;
    QString baseFolder;
    IProgressWatcher* watcher = nullptr;
    int32_t* cancel = nullptr;
    QString destFolder;
    QString mediaFolder;  // on disk
    QString mediaRef;     // as references name it: ".\<title>.files\"
    QString title;
    std::vector<SPackFileInfo> files;   // one per distinct source path
    QHash<QString, size_t> fileByPath;  // canonical source path -> files
    qint64 totalSize = 0;
    std::vector<SPackFileInfo> distinct;   // one per distinct content
    QHash<QString, size_t> distinctByMd5;  // upper-case fingerprint -> distinct
    qint64 distinctSize = 0;
    qint64 copied = 0;
    lt::ComPtr<IProject> clone;

    void Progress(float f, int32_t stage) {
        if (watcher) watcher->Progress(f, stage);
    }

    HRESULT Collect() {
        if (Cancelled(cancel)) return lt::E_CANCELLED;
        std::vector<lt::ComPtr<IFileSource>> refs;
        CollectFileSources(project.Get(), refs);
        for (auto& src : refs) {
            if (!src) return lt::E_BADENUMREQUEST;
            const QString full = src->GetFullPath(baseFolder);
            // Exact comparison: on this file system a.jpg and A.JPG are two files.
            const QString key = Canonical(full);
            if (fileByPath.contains(key)) continue;
            if (Cancelled(cancel)) return lt::E_CANCELLED;
            const QFileInfo info(key);
            if (full.isEmpty() || !info.exists() || info.isDir()) return lt::E_FILENOTEXIST;
            fileByPath.insert(key, files.size());
            SPackFileInfo rec;
            rec.SrcPath = full;
            rec.FileName = info.fileName();
            rec.FileTitle = info.completeBaseName();
            rec.FileExt = rec.FileName.mid(rec.FileTitle.size());
            rec.FileSize = info.size();
            totalSize += rec.FileSize;
            files.push_back(std::move(rec));
        }
        return S_OK;
    }

    HRESULT Fingerprint() {
        qint64 done = 0;
        for (SPackFileInfo& rec : files) {
            if (Cancelled(cancel)) return lt::E_CANCELLED;
            if (!GetFileMD5(rec.SrcPath, rec.MD5)) return lt::E_FINGERPRINT;
            if (Cancelled(cancel)) return lt::E_CANCELLED;
            done += rec.FileSize;
            Progress(Fraction(done, totalSize), kStageFingerprint);
            Progress(kFingerprintShare * Fraction(done, totalSize), kStageWhole);
        }
        return S_OK;
    }

    // Fingerprints are hexadecimal texts that compare without case.
    const SPackFileInfo* DistinctOf(const QString& md5) const {
        const auto at = distinctByMd5.constFind(md5.toUpper());
        return at == distinctByMd5.constEnd() ? nullptr : &distinct[*at];
    }

    void FindDistinct() {
        for (const SPackFileInfo& rec : files) {
            const QString key = rec.MD5.toUpper();
            if (distinctByMd5.contains(key)) continue;
            distinctByMd5.insert(key, distinct.size());
            distinct.push_back(rec);
            distinctSize += rec.FileSize;
        }
    }

    QString MediaPath(const QString& fileName) const { return mediaFolder + QLatin1Char('/') + fileName; }

    // Copies of different files get different names. Names compare without
    // case: the pack travels to file systems that fold case. A file that
    // already lies in the media folder under its own name keeps it, so a
    // pack can be packed again into its folder; otherwise the first of two
    // a.jpg becomes a2.jpg. A counter never lands on a name in use.
    void ChooseNames(bool onDisk) {
        QHash<QString, int> uses;     // folded name -> records holding it
        QHash<QString, int> inPlace;  // folded name -> records already lying under it
        std::vector<bool> placed(distinct.size(), false);
        for (size_t i = 0; i < distinct.size(); ++i) {
            const QString key = distinct[i].FileName.toCaseFolded();
            ++uses[key];
            if (onDisk && Canonical(distinct[i].SrcPath) == Canonical(MediaPath(distinct[i].FileName))) {
                placed[i] = true;
                ++inPlace[key];
            }
        }
        for (size_t i = 0; i < distinct.size(); ++i) {
            SPackFileInfo& d = distinct[i];
            const QString key = d.FileName.toCaseFolded();
            if (uses.value(key) < 2 || (placed[i] && inPlace.value(key) == 1)) continue;
            for (int counter = 2;; ++counter) {
                const QString n = d.FileTitle + QString::number(counter) + d.FileExt;
                if (uses.value(n.toCaseFolded()) > 0) continue;
                --uses[key];
                if (placed[i]) --inPlace[key];
                ++uses[n.toCaseFolded()];
                d.FileName = n;
                break;
            }
        }
    }

    void SetDestinations(bool onDisk) {
        for (SPackFileInfo& d : distinct) {
            if (!onDisk) {
                d.DestPath = mediaRef + d.FileName;
                continue;
            }
            const QString dest = MediaPath(d.FileName);
            d.DestPath = Canonical(d.SrcPath) == Canonical(dest) ? QString() : dest;
        }
    }

    // The project file's name is joined to the destination folder: a name
    // that holds a folder or climbs out of it would place the file elsewhere.
    static bool IsPlainFileName(const QString& n) {
        return !n.isEmpty() && n != QLatin1String(".") && n != QLatin1String("..") &&
               !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\'));
    }

    static void SyncFolder(const QString& folder) {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        ::fsync(fd);
        ::close(fd);
    }

    // A new scratch file beside dest. The scratch name may be taken by a
    // medium of the pack itself ("a.jpg.part"), so the first free one is used.
    static bool OpenScratch(const QString& dest, QString& temp, QFile& out) {
        for (int n = 1; n <= 1000; ++n) {
            temp = dest + QStringLiteral(".part") + (n > 1 ? QString::number(n) : QString());
            const int fd =
                ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                if (out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) return true;
                ::close(fd);
                QFile::remove(temp);
                return false;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    // One copy without overwriting: written beside the destination under a
    // temporary name, synced, then linked into place, so a full disk or a
    // cancel never leaves a partial file under the copy's name.
    HRESULT CopyOne(const SPackFileInfo& d) {
        const QString dest = d.DestPath;
        if (QFileInfo::exists(dest)) {
            // The same content already there is the copy; other content is a
            // clash the pack must not paper over.
            QString md5;
            if (GetFileMD5(dest, md5) && md5.compare(d.MD5, Qt::CaseInsensitive) == 0) {
                copied += d.FileSize;
                Progress(Fraction(copied, distinctSize), kStageCopy);
                Progress(kFingerprintShare + kCopyShare * Fraction(copied, distinctSize), kStageWhole);
                return S_OK;
            }
            return lt::E_CREATEFILE;
        }
        QFile in(NativePath(d.SrcPath));
        if (!in.open(QIODevice::ReadOnly)) return lt::E_OPENFILE;
        QString temp;
        QFile out;
        if (!OpenScratch(dest, temp, out)) return lt::E_CREATEFILE;
        HRESULT hr = S_OK;
        QByteArray block;
        qint64 done = 0;
        while (hr == S_OK) {
            if (Cancelled(cancel)) {
                hr = lt::E_CANCELLED;
                break;
            }
            block = in.read(kCopyBlock);
            if (block.isEmpty()) {
                if (in.error() != QFileDevice::NoError || done != d.FileSize) hr = lt::E_READFILE;
                break;
            }
            if (out.write(block) != block.size()) {
                hr = lt::E_WRITEFILE;
                break;
            }
            done += block.size();
            Progress(Fraction(copied + done, distinctSize), kStageCopy);
            Progress(kFingerprintShare + kCopyShare * Fraction(copied + done, distinctSize), kStageWhole);
        }
        if (hr == S_OK && (!out.flush() || ::fsync(out.handle()) != 0)) hr = lt::E_WRITEFILE;
        out.close();
        if (hr == S_OK && out.error() != QFileDevice::NoError) hr = lt::E_WRITEFILE;
        // link() refuses an existing name: no file that appeared meanwhile is
        // overwritten.
        if (hr == S_OK &&
            ::link(QFile::encodeName(temp).constData(), QFile::encodeName(dest).constData()) != 0)
            hr = lt::E_CREATEFILE;
        QFile::remove(temp);
        // The new name is durable only once the media folder is on disk.
        if (hr == S_OK) SyncFolder(QFileInfo(dest).absolutePath());
        if (hr == S_OK) copied += d.FileSize;
        return hr;
    }

    HRESULT Copy() {
        for (const SPackFileInfo& d : distinct) {
            if (Cancelled(cancel)) return lt::E_CANCELLED;
            if (d.DestPath.isEmpty()) {
                copied += d.FileSize;
                continue;
            }
            HRESULT hr = CopyOne(d);
            if (LT_FAILED(hr)) return hr;
        }
        return S_OK;
    }

    HRESULT MakeClone() {
        HRESULT hr = project->Clone(IID_IProject, clone.PutVoid());
        if (LT_FAILED(hr)) return hr;
        if (!clone) return lt::E_OUTOFMEMORY;
        std::vector<lt::ComPtr<IFileSource>> refs;
        CollectFileSources(clone.Get(), refs);
        for (auto& src : refs) {
            const auto at = fileByPath.constFind(Canonical(src->GetFullPath(baseFolder)));
            if (at == fileByPath.constEnd()) continue;
            if (const SPackFileInfo* d = DistinctOf(files[*at].MD5)) {
                src->SetRelativePath(mediaRef + d->FileName);
                src->SetMD5(d->MD5);
            }
        }
        clone->SetBePacked(1);
        return S_OK;
    }

    // Steps shared by the pack and its plan; onDisk creates the media folder
    // and copies.
    HRESULT Run(bool onDisk) {
        HRESULT hr = Collect();
        if (LT_SUCCEEDED(hr)) hr = Fingerprint();
        if (LT_FAILED(hr)) return hr;
        FindDistinct();
        ChooseNames(onDisk);
        if (Cancelled(cancel)) return lt::E_CANCELLED;
        if (onDisk && !QDir().mkpath(mediaFolder)) return lt::E_CREATEFILE;
        SetDestinations(onDisk);
        if (Cancelled(cancel)) return lt::E_CANCELLED;
        if (onDisk) {
            hr = Copy();
            if (LT_FAILED(hr)) return hr;
        }
        return MakeClone();
    }

    HRESULT Begin(IProject* p, const QString& packName, const QString& base, const QString& dest,
                  IProgressWatcher* w, int32_t* c) {
        if (!p || !IsPlainFileName(packName)) return lt::E_PARAM;
        QString folder = dest;
        if (folder.endsWith(QLatin1Char('\\')) || (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))))
            folder.chop(1);
        if (folder.isEmpty()) return lt::E_PARAM;
        project = lt::ComPtr<IProject>(p);
        name = packName;
        baseFolder = base;
        watcher = w;
        cancel = c;
        destFolder = folder;
        title = QFileInfo(packName).completeBaseName();
        mediaFolder = NativePath(folder) + QLatin1Char('/') + title + QStringLiteral(".files");
        mediaRef = QStringLiteral(".\\") + title + QStringLiteral(".files\\");
        if (watcher) watcher->Begin();
        return S_OK;
    }

    HRESULT Finish(HRESULT hr) {
        if (watcher) {
            if (LT_SUCCEEDED(hr)) watcher->Progress(1.0f, kStageWhole);
            watcher->End(hr);
        }
        return hr;
    }
};

}  // namespace

HRESULT GetNotExistFiles(IProject* project, const QString& baseFolder, QStringList& out) {
    if (!project) return lt::E_PARAM;
    std::vector<lt::ComPtr<IFileSource>> refs;
    CollectFileSources(project, refs);
    for (auto& src : refs) {
        const QString full = src->GetFullPath(baseFolder);
        const QFileInfo info(NativePath(full));
        const bool missing = full.isEmpty() || !info.exists() || info.isDir();
        if (missing || (src->IsRelative() && LeavesFolder(src->GetFilePath()))) out << full;
    }
    return S_OK;
}

HRESULT DoPack(IProject* project, const QString& name, const QString& baseFolder, const QString& destFolder,
               IProgressWatcher* watcher, int32_t* cancel) {
    ProjectPacker packer;
    HRESULT hr = packer.Begin(project, name, baseFolder, destFolder, watcher, cancel);
    if (LT_FAILED(hr)) return hr;
    hr = packer.Run(true);
    if (LT_SUCCEEDED(hr))
        hr = SaveProjectFile(packer.clone.Get(), NativePath(packer.destFolder) + QLatin1Char('/') + name,
                             false);
    return packer.Finish(hr);
}

HRESULT DoSimulatePack(IProject* project, const QString& name, std::vector<SPackFileInfo>& files,
                       const QString& path, IProgressWatcher* watcher, int32_t* cancel) {
    ProjectPacker packer;
    HRESULT hr = packer.Begin(project, name, QString(), QStringLiteral("."), watcher, cancel);
    if (LT_FAILED(hr)) return hr;
    hr = packer.Run(false);
    if (LT_FAILED(hr)) return packer.Finish(hr);
    files = packer.distinct;
    hr = SaveProjectFile(packer.clone.Get(), path, false);
    if (LT_FAILED(hr)) return packer.Finish(hr);
    SPackFileInfo own;
    if (!GetFileMD5(path, own.MD5)) return packer.Finish(lt::E_FINGERPRINT);
    own.SrcPath = path;
    own.DestPath = QStringLiteral(".\\") + name;
    own.FileName = name;
    own.FileExt = QStringLiteral(".tdn");
    own.FileSize = QFileInfo(NativePath(path)).size();
    files.push_back(std::move(own));
    return packer.Finish(hr);
}

}  // namespace showmodel
