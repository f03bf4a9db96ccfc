#include "CenterTasks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "lt/quuid.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ModuleFolder.h"

namespace walllink {

namespace {

int64_t FileSize(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.size() : 0;
}

int64_t TreeSize(const QString& folder) {
    int64_t total = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

STranTask NewTask(const GUID* task, uint32_t kind, const QString& text, const QString& source,
                  const QString& target, int64_t total) {
    STranTask t;
    t.task = task && !task->IsNull() ? *task : lt::NewRandomGuid();
    t.kind = kind;
    t.text = text;
    t.source = source;
    t.target = target;
    t.totalSize = total;
    return t;
}

}  // namespace

HRESULT PackProject(const QString& project, const GUID& named, std::vector<SPackFileInfo>& pack) {
    lt::ComPtr<IProject> prj;
    if (HRESULT hr = Prj_CreateProject(prj.Put()); LT_FAILED(hr)) return hr;
    if (HRESULT hr = LoadProject(prj.Get(), project); LT_FAILED(hr)) return hr;
    const QString folder = GetModuleFolder() + QStringLiteral("Temp/");
    if (!QDir().mkpath(folder)) return lt::E_CREATEFILE;
    const QString packed = folder + QString::fromStdString(lt::GuidToString(named)) + QStringLiteral(".tdn");
    // The host shows the packing's progress (its checking stage) if it
    // has a display for it on this thread.
    IHostPrompter* host = GetHostPrompter();
    IProgressWatcher* watcher = host ? host->OpenProgress(1) : nullptr;
    int32_t cancel = 0;
    const HRESULT hr =
        Prj_DoSimulatePack(prj.Get(), QFileInfo(project).fileName(), pack, packed, watcher, &cancel);
    if (watcher) host->CloseProgress(watcher);
    return hr;
}

HRESULT CCenterTasks::SendCalibrationData(const GUID* player, const GUID* task, const QString& path) {
    if (!QFileInfo(path).isFile()) return lt::E_FILENOTEXIST;
    STranTask t = NewTask(task, 5, QStringLiteral("发送校正系数"), QStringLiteral("CalibratinData"),
                          QStringLiteral("$InstallerPath$"), FileSize(path));
    return StartTask(player, std::move(t), [&](IP2PClient& c, uint32_t h, const GUID& g) {
        return c.SendFiles(h, g, QStringList{path}, QStringLiteral("$InstallerPath$"));
    });
}

HRESULT CCenterTasks::SendFiles(const GUID* player, const GUID* task, const QStringList& files,
                                const QString& target) {
    QString source;
    int64_t total = 0;
    for (const QString& f : files) {
        source += QLatin1Char('"') + f + QLatin1Char('"');
        total += FileSize(f);
    }
    STranTask t = NewTask(task, 1, QStringLiteral("发送文件"), source, target, total);
    return StartTask(player, std::move(t), [&](IP2PClient& c, uint32_t h, const GUID& g) {
        return c.SendFiles(h, g, files, target);
    });
}

HRESULT CCenterTasks::SendDirectory(const GUID* player, const GUID* task, const QString& source,
                                    const QString& target) {
    STranTask t = NewTask(task, 2, QStringLiteral("发送目录"), source, target, TreeSize(source));
    return StartTask(player, std::move(t), [&](IP2PClient& c, uint32_t h, const GUID& g) {
        return c.SendDirectory(h, g, source, target);
    });
}

HRESULT CCenterTasks::SendProgram(const GUID* player, const GUID* task, const QString& project,
                                  const QString& target, int32_t play) {
    const GUID named = task ? *task : GUID_NULL;
    std::vector<SPackFileInfo> pack;
    if (HRESULT hr = PackProject(project, named, pack); LT_FAILED(hr)) return hr;
    // The player fingerprints what it receives itself: the list carries none.
    std::vector<STranFileInfo> files;
    int64_t total = 0;
    for (const SPackFileInfo& f : pack) {
        STranFileInfo info;
        info.localPath = f.SrcPath;
        info.targetPath = f.DestPath;
        info.size = f.FileSize;
        total += f.FileSize;
        files.push_back(std::move(info));
    }
    STranTask t = NewTask(task, 3, QStringLiteral("发送节目"), project, target, total);
    t.play = play ? 1 : 0;
    return StartTask(player, std::move(t), [&](IP2PClient& c, uint32_t h, const GUID& g) {
        return c.SendPackedFiles(h, g, files, target);
    });
}

HRESULT CCenterTasks::GetTasks(const GUID* player, std::vector<STranTask*>& list) {
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CPlayer* p = m_players.Find(player);
    if (!p) return S_FALSE;
    for (STranTask* t : list) delete t;
    list.clear();
    for (const STranTask& t : p->tasks) list.push_back(new STranTask(t));
    return S_OK;
}

HRESULT CCenterTasks::PauseTask(const GUID* player, const GUID* task) {
    return TaskStep(
        player, task, [](IP2PClient& c, const GUID& g) { return c.PauseTask(g); }, 1);
}

HRESULT CCenterTasks::ResumeTask(const GUID* player, const GUID* task) {
    return TaskStep(
        player, task, [](IP2PClient& c, const GUID& g) { return c.ResumeTask(g); }, 0);
}

HRESULT CCenterTasks::CancelTask(const GUID* player, const GUID* task) {
    return TaskStep(
        player, task, [](IP2PClient& c, const GUID& g) { return c.CancelTask(g); }, -1);
}

HRESULT CCenterTasks::GetTask(const GUID* player, const GUID* task, STranTask* out) {
    if (!out || !task) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CPlayer* p = m_players.Find(player);
    if (!p) return S_FALSE;
    if (!p->loggedOn) return E_FAIL;
    for (const STranTask& t : p->tasks)
        if (t.task == *task) {
            *out = t;
            return S_OK;
        }
    return E_FAIL;
}

void CCenterTasks::ResumeAfterLogon(CPlayer& p) {
    for (const STranTask& t : p.tasks)
        if (t.state == 0 && m_players.Client()) m_players.Client()->ResumeTask(t.task);
}

HRESULT CCenterTasks::OnProgress(CPlayer& p, const uint8_t* record) {
    const SP2PProgress progress = ReadProgressRecord(record);
    for (STranTask& t : p.tasks) {
        if (t.task != progress.task) continue;
        const bool wasFinished = t.state == 3;
        t.finished = progress.finished;
        t.fraction = progress.fraction;
        if (!t.finished) return S_OK;
        t.state = 3;
        // A task reported finished again (resumed with nothing left) plays nothing twice.
        if (t.play && !wasFinished) {
            const std::vector<uint8_t> body = BuildPlay(t.target, t.source);
            return m_players.SendTo(p, kMsgPlay, body.data(), int32_t(body.size()));
        }
        return S_OK;
    }
    return E_FAIL;
}

template <class Start>
HRESULT CCenterTasks::StartTask(const GUID* player, STranTask t, Start start) {
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CPlayer* p = nullptr;
    if (HRESULT hr = m_players.LoggedOn(player, p); hr != S_OK) return hr;
    t.owner = p->guid;
    const HRESULT hr = start(*m_players.Client(), p->handle, t.task);
    if (LT_SUCCEEDED(hr)) p->tasks.push_back(std::move(t));
    return hr;
}

template <class Step>
HRESULT CCenterTasks::TaskStep(const GUID* player, const GUID* task, Step step, int newState) {
    if (!task) return lt::E_PARAM;
    std::lock_guard<std::recursive_mutex> hold(m_players.Lock());
    CPlayer* p = nullptr;
    if (HRESULT hr = m_players.LoggedOn(player, p); hr != S_OK) return hr;
    auto it =
        std::find_if(p->tasks.begin(), p->tasks.end(), [&](const STranTask& t) { return t.task == *task; });
    if (it == p->tasks.end()) return E_FAIL;
    const HRESULT hr = step(*m_players.Client(), *task);
    if (LT_FAILED(hr)) return hr;
    if (newState < 0)
        p->tasks.erase(it);
    else
        it->state = uint32_t(newState);
    return hr;
}

}  // namespace walllink
