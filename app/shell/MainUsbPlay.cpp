// Playback from a USB drive: a drive that arrives with a "PlayConfig.ini"
// naming a project on it plays that project, from the drive or from a copy;
// a drive that goes while its project is open takes playback with it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <fcntl.h>
#include <unistd.h>

#include "MainDialog.h"
#include "UsbDrives.h"
#include "ltapp/ui/CommandTable.h"
#include "ltplatform/profile/profile.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {

namespace {

constexpr int32_t kCmdStop = 32879, kCmdNew = 33172;

// Whether path lies inside folder, by whole components.
bool Inside(const QString& path, const QString& folder) {
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.startsWith(prefix) && path.size() > prefix.size();
}

// Writes project to target only when nothing is there: saved beside it, then
// linked in under its name, which fails rather than replace a file that
// appeared meanwhile. False, nothing left behind, when it could not be made.
bool SaveProjectAnew(IProject* project, const QString& target) {
    QTemporaryFile temp(target + QStringLiteral(".lt-usb-XXXXXX"));
    if (!temp.open()) return false;
    const QString name = temp.fileName();
    temp.close();
    if (LT_FAILED(SaveProject(project, name, 0))) return false;
    const bool linked =
        ::link(QFile::encodeName(name).constData(), QFile::encodeName(target).constData()) == 0;
    if (linked) {
        // The new name reaches the disk with its folder.
        const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return linked;
}

}  // namespace

void MakeProjectFilesAbsolute(IProject* project, const QString& folder) {
    lt::ComPtr<IEnumPrjFile> files;
    if (!project || LT_FAILED(CreateEnumPrjFile(project, files.Put())) || !files) return;
    lt::ComPtr<IFileSource> file;
    int32_t fetched = 0;
    while (files->Next(1, file.Put(), &fetched) == S_OK && file) {
        if (file->IsRelative()) file->SetFilePath(file->GetFullPath(folder));
        file = {};
    }
}

void CMainDialog::InitUsbPlay() {
    m_usbDrives = new CUsbDriveWatch([this](const QString& root) { PlayFromUsbDrive(root); },
                                     [this](const QString& root) { OnUsbDriveRemoved(root); }, this);
}

void CMainDialog::PlayFromUsbDrive(const QString& root) {
    if (!m_config.IsUsbPlay()) return;
    const QString ini = root + QStringLiteral("PlayConfig.ini");
    if (!QFileInfo(ini).isFile()) return;
    QString value =
        lt::profile::GetString(QStringLiteral("Config"), QStringLiteral("file"), QString(), 1025, ini);
    value.replace(u'\\', u'/');
    if (value.isEmpty()) return;
    // The project must be a file of the drive, links followed: the INI comes
    // with the drive and may name anything.
    const QString drive = QFileInfo(root).canonicalFilePath();
    const QString path = QFileInfo(root + value).canonicalFilePath();
    if (drive.isEmpty() || path.isEmpty() || !Inside(path, drive) || !QFileInfo(path).isFile()) return;
    if (!m_config.IsCopyFirst()) {
        lt::MessageBus::Send(this, kMsgOpenProjectFile, reinterpret_cast<uintptr_t>(path.utf16()), 0);
        return;
    }
    m_tables.commands.Dispatch(kCmdStop);
    const QString dest = m_config.GetCopyDest();
    if (dest.isEmpty() || QFileInfo(dest).isFile()) return;
    lt::ComPtr<IProject> copy;
    if (LT_FAILED(Prj_CreateProject(copy.Put())) || LT_FAILED(LoadProject(copy.Get(), path))) return;
    // The copy lives elsewhere: its media stay on the drive.
    MakeProjectFilesAbsolute(copy.Get(), QFileInfo(path).absolutePath() + u'/');
    const QString target = QDir(dest).filePath(QFileInfo(path).fileName());
    // A file already there stays, and is what plays.
    if (!QFileInfo::exists(target) && !SaveProjectAnew(copy.Get(), target) && !QFileInfo(target).isFile())
        return;
    lt::MessageBus::Send(this, kMsgOpenProjectFile, reinterpret_cast<uintptr_t>(target.utf16()), 0);
}

void CMainDialog::OnUsbDriveRemoved(const QString& root) {
    if (!m_config.IsUsbPlay() || !Inside(m_projectPath, root)) return;
    m_tables.commands.Dispatch(kCmdStop);
    m_tables.commands.Dispatch(kCmdNew);
}

}  // namespace lt::shell
