// The main window's project files: opening a file into the one project with
// the screens brought in step with its programs, New, Open, Open template,
// Save and Save As, the recent entries, the save question and the title.
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>

#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "MainMessages.h"
#include "MainToolBars.h"
#include "RecentFiles.h"
#include "itempaint/ItemPaint.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/screentools/AutoBackup.h"
#include "ltapp/ui/CommandTable.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "walllink/ClientsCenter.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"
#include "zk4common/Zk4ConfigEntries.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell {
using namespace lt::ui;

namespace {

const QString kProjectFilter = QStringLiteral("tdn Files (*.tdn)|*.tdn|All Files (*)|*||");
const QString kTemplateFilter = QStringLiteral("template Files (*.tdnt)|*.tdnt|All Files (*)|*||");
// New screens of an opened project step down and right by this much.
constexpr int32_t kCascadeStep = 15;
constexpr int32_t kCmdNew = 33172, kCmdOpen = 32882, kCmdSave = 32881, kCmdSaveAs = 33220,
                  kCmdOpenTemplate = 33181;
// An empty result means that no prompter is set or that nothing was chosen; the callers treat both
// as a cancel and leave the project alone. Of several chosen files the first counts.
QString ChoosePath(FileRequest::Mode mode, const QString& extension, const QString& name,
                   const QString& filter) {
    IHostPrompter* prompter = GetHostPrompter();
    if (!prompter) return {};
    FileRequest request;
    request.mode = mode;
    request.defaultExtension = extension;
    request.name = name;
    request.filter = filter;
    const QStringList chosen = prompter->ChooseFile(request);
    return chosen.isEmpty() ? QString() : chosen.front();
}

// Loaded afresh on each call, so a changed period shows up at the next save or open.
float FramePeriodMs() {
    return lt::output::PlaybackValues().framePeriodMs.load();
}

// Frames of a scrolling text item, or -1 when it does not scroll by frames.
int32_t ScrollFrames(IItem* item, float periodMs, const SRegionRect& rect, const QString& folder) {
    // The -1 stays for an item of any other kind. A text that stands still, scrolls by time or
    // cannot be counted returns it as well, so the caller's test for a negative count covers all
    // these cases.
    int32_t frames = -1;
    if (item->GetKind() == ITEM_SINGLELINETEXT) {
        auto text = lt::ComPtr<IItem>(item).As<ISingleLineText>();
        if (!text || !text->GetIsScroll() || text->GetIsScrollByTime()) return -1;
        if (LT_FAILED(GetScrollSLTFrameCount(text.Get(), periodMs, rect.Width, rect.Height, &frames, folder)))
            return -1;
    } else if (item->GetKind() == ITEM_MULTILINETEXT) {
        auto text = lt::ComPtr<IItem>(item).As<IMultiLineText>();
        if (!text || !text->GetIsScroll() || text->GetIsScrollByTime()) return -1;
        if (LT_FAILED(GetScrollMLTFrameCount(text.Get(), periodMs, rect.Width, rect.Height, &frames, folder)))
            return -1;
    }
    return frames;
}

// Checked before any screen setting is touched, since OpenProject goes on to make one screen per
// program. A project without programs fails too.
bool ProgramsFitScreens(IProject* project) {
    const int32_t count = project->GetProgramCount();
    if (count <= 0 || count > CZk4Config::kMaxListEntries) return false;
    for (int32_t i = 0; i < count; ++i) {
        lt::ComPtr<IProgram> program;
        if (LT_FAILED(project->GetProgram(program.Put(), i)) || !program || program->GetWidth() <= 0 ||
            program->GetHeight() <= 0)
            return false;
    }
    return true;
}

}  // namespace

// A task counts as running in any state but 3. The centre fills the list with tasks that belong to
// this function, which deletes them. Without a centre nothing can be running.
bool HasRunningTransfers(IClientsCenter* centre, const CZk4Config& config) {
    if (!centre) return false;
    std::vector<STranTask*> tasks;
    // The loop has no early exit on purpose: every task must be deleted, even after an unfinished
    // one is found.
    auto unfinished = [&tasks] {
        bool any = false;
        for (STranTask* t : tasks) {
            any = any || t->state != 3;
            delete t;
        }
        // The vector serves the next remote too; the pointers left in it would be deleted a second
        // time.
        tasks.clear();
        return any;
    };
    for (int32_t i = 0; i < config.GetRemoteCount(); ++i) {
        const CRemoteConfig* r = config.GetRemoteConfig(i);
        if (!r) continue;
        const GUID id = r->GetId();
        centre->GetTasks(&id, tasks);
        if (unfinished()) return true;
    }
    // The FTP remotes are a list of their own, with their own task query, so an idle first list
    // does not settle the answer.
    for (int32_t i = 0; i < config.GetFtpTransRemoteCount(); ++i) {
        const CRemoteConfig* r = config.GetFtpTransRemoteConfig(i);
        if (!r) continue;
        const GUID id = r->GetId();
        centre->GetFtpTasks(&id, tasks);
        if (unfinished()) return true;
    }
    return false;
}

void CMainDialog::InitProjectFiles() {
    // 12. The recent files.
    LoadMruList(GetModuleFolder() + QStringLiteral("MruFile.ini"), 4);
    // After the other modules' rows: these runs are the file commands'.
    lt::ui::CommandTable& t = m_tables.commands;
    // The tool bar's states of these rows stay.
    t.SetRun(kCmdNew, [this] { FileNew(); });
    t.SetRun(kCmdOpen, [this] { FileOpen(); });
    t.SetRun(kCmdSave, [this] { FileSave(); });
    t.SetRun(kCmdSaveAs, [this] { FileSaveAs(); });
    t.SetRun(kCmdOpenTemplate, [this] { FileOpenTemplate(); });
    // The whole id range shares one handler, which turns the id into a list index: kCmdRecentFirst
    // gives 0, the id after it 1.
    t.AddRange(kCmdRecentFirst, kCmdRecentLast, [this](int32_t id) { OpenRecentFile(id - kCmdRecentFirst); });
    t.Add(kCmdRecentClear, [] { ClearMruList(); });
}

// The deferred call captures the key by value, as the caller's string may be gone when the timer
// fires. With the window as its context, the timer does not fire once the window is destroyed.
void CMainDialog::Inform(const QString& key) {
    // A box while the window is being made would hold start-up before it
    // shows; it waits for the event loop instead.
    if (m_initialising)
        QTimer::singleShot(0, this, [key] { MessageByKey(key, QMessageBox::Information); });
    else
        MessageByKey(key, QMessageBox::Information);
}

// Replaces the content of the one project object and brings settings, windows, property page and
// tree in step with it. Unsaved changes are dropped without a question, so a caller that wants one
// asks first. A failed load does not return early: the project gets programs for the present
// screens and the later steps run all the same, leaving the window usable.
HRESULT CMainDialog::OpenProject(const QString& path, bool addToRecent, bool messages) {
    const int32_t interval = m_config.GetBackupInterval();
    // 1. The recovery file itself keeps the file and its countdown.
    lt::screentools::BackupOnOpen(path, interval);
    // 2. Stopping what does not play would only tell the daemon playback
    // stopped, which turns its restart of a hung program off.
    const bool playing = !m_playbackControl || m_playbackControl->RenderManager().Engine() ||
                         m_playbackControl->CopyThread() ||
                         m_playbackControl->ShowMode() != lt::output::kShowPlayback;
    if (playing && m_playback.stopPlayback) m_playback.stopPlayback();
    if (m_playback.stopSender) m_playback.stopSender();
    // 3.
    m_project->RemoveAllPrograms();
    // The result is kept to the end and returned; a failure to start playback further down does
    // not change it.
    HRESULT hr = LoadProject(m_project.Get(), path);
    // Each program needs a screen window it fits in: a file without one, with
    // more than the settings hold or with an empty program cannot be shown.
    if (LT_SUCCEEDED(hr) && !ProgramsFitScreens(m_project.Get())) hr = E_FAIL;
    bool remake = false;
    if (LT_FAILED(hr)) {
        // 4.
        FillProgramsForScreens();
        // With no path the project counts as unnamed: the next save asks for a file instead of
        // overwriting the one that failed to load.
        m_projectPath.clear();
    } else {
        // 5.
        UpdateScrollTextDurations();
        m_project->SetName(QFileInfo(path).fileName());
        const int32_t programs = m_project->GetProgramCount();
        // The screen rectangle for program i. For i = 2 and a program of 1920 by 1080 it is left
        // 30, top 30, right 1950, bottom 1110.
        auto cascade = [this](int32_t i) {
            lt::ComPtr<IProgram> program;
            m_project->GetProgram(program.Put(), i);
            const int64_t w = program ? program->GetWidth() : 0, h = program ? program->GetHeight() : 0;
            const int32_t at = kCascadeStep * i;
            // A file's sizes may be anything: the rectangle's edges stay 32-bit.
            auto edge = [](int64_t v) { return int32_t(std::min<int64_t>(v, INT32_MAX)); };
            return RECT{at, at, edge(at + w), edge(at + h)};
        };
        if (programs == m_config.GetScreenCount()) {
            for (int32_t i = 0; i < programs; ++i) {
                const RECT now = m_config.GetScreenRect(i);
                const RECT want = cascade(i);
                // Only the sizes are compared. A screen moved to 100, 50 stays there if its
                // program still has the same width and height; the cascade position is used only
                // when the size differs.
                if (now.right - now.left == want.right - want.left &&
                    now.bottom - now.top == want.bottom - want.top)
                    continue;
                m_config.SetScreenRect(i, want);
                remake = true;
            }
            if (remake && messages) Inform(QStringLiteral("LedZk4_MainDlg2_SrnRegionChange"));
        } else {
            const int32_t old = m_config.GetScreenCount();
            m_config.SetScreenCount(programs);
            // With another number of programs every screen is placed anew, those whose size would
            // still fit included.
            for (int32_t i = 0; i < m_config.GetScreenCount(); ++i) {
                m_config.SetScreenRect(i, cascade(i));
                // Just the added screens are reset: going from 2 to 4, screens 2 and 3 get hollow
                // turned off while 0 and 1 keep their setting.
                if (i >= old) m_config.SetEnableHollow(i, 0);
            }
            remake = true;
            if (messages) Inform(QStringLiteral("LedZk4_MainDlg2_SrnCntChange"));
        }
        m_projectPath = path;
        // The settings may match while the windows do not, for instance when none have been made
        // yet, so the window count is tested too. The loop in the other branch relies on it when
        // it indexes the windows by program.
        if (remake || ScreenWndCount() != programs) {
            DestroyScreenWnds();
            CreateScreenWnds();
        } else {
            // The windows stay; they are named after, and draw, the new programs.
            for (int32_t i = 0; i < programs; ++i) {
                lt::ComPtr<IProgram> program;
                if (LT_FAILED(m_project->GetProgram(program.Put(), i)) || !program) continue;
                ScreenWnd(i)->setTitle(program->GetName());
                ScreenWnd(i)->DropBackBuffer();
            }
        }
        if (addToRecent) AddToMruList(path);
    }
    // 6.
    if (m_playback.setRenderProject) m_playback.setRenderProject();
    m_properties->CreatePage(m_project.Get());
    m_tree->SetProject(m_project.Get());
    m_tree->RebuildTree();
    // 7. Before the screen windows are open nothing can play: it starts
    // when they are.
    if (!m_screensOpen) {
        m_playWhenOpen = true;
    } else {
        // A hook that is not set counts as started, so the sender is still restarted. After a
        // failed start it stays stopped.
        const HRESULT started = m_playback.startPlayback ? m_playback.startPlayback(false) : S_OK;
        if (LT_SUCCEEDED(started) && m_playback.restartSender) m_playback.restartSender();
    }
    // 8.
    if (BarState().compact) m_tables.commands.Dispatch(32776);
    // 9.
    m_modified = false;
    // The title shows the modified mark, so it is made after the flag is cleared.
    UpdateTitle();
    return hr;
}

// A text that scrolls by frames lasts its frame count times the frame period, so its duration goes
// stale when the period changes. The new value comes from the frame count and not from the old
// duration, so running this twice does no harm.
void CMainDialog::UpdateScrollTextDurations() {
    const float period = FramePeriodMs();
    // The stored frame time is the period the durations were made for.
    if (std::fabs(m_project->GetFrameTime() - period) <= 0.01f) return;
    const QString folder = ProjectFolder();
    for (int32_t p = 0; p < m_project->GetProgramCount(); ++p) {
        lt::ComPtr<IProgram> program;
        if (LT_FAILED(m_project->GetProgram(program.Put(), p)) || !program) continue;
        for (int32_t g = 0; g < program->GetPageCount(); ++g) {
            lt::ComPtr<IPage> page;
            if (LT_FAILED(program->GetPage(page.Put(), g)) || !page) continue;
            for (int32_t r = 0; r < page->GetRegionCount(); ++r) {
                lt::ComPtr<IRegion> region;
                if (LT_FAILED(page->GetRegion(region.Put(), r)) || !region) continue;
                const SRegionRect rect = region->GetRect();
                for (int32_t i = 0; i < region->GetItemCount(); ++i) {
                    lt::ComPtr<IItem> item;
                    if (LT_FAILED(region->GetItem(item.Put(), i)) || !item) continue;
                    const int32_t frames = ScrollFrames(item.Get(), period, rect, folder);
                    // 300 frames at a period of 20 ms give 6000 ms. The product is capped while
                    // still a double, because converting a value too large for 32 bits is
                    // undefined.
                    if (frames >= 0)
                        item->SetDuration(
                            int32_t(std::min<double>(std::round(double(frames) * period), INT32_MAX)));
                }
            }
        }
    }
}

// True means the caller may discard the project. After Yes the flag decides, not the call: a
// cancelled file choice or a failed save leaves it set, and the caller stops.
bool CMainDialog::AskSaveIfModified() {
    if (!m_modified) return true;
    const auto answer = MessageByKey(QStringLiteral("IDS_NEEDSAVE"), QMessageBox::Question,
                                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::No) return true;
    if (answer != QMessageBox::Yes) return false;
    FileSave();
    return !m_modified;
}

// A modified show.tdn adds " - show.tdn *" to the base title, an unnamed modified project " - new
// *", and an unnamed untouched one nothing.
void CMainDialog::UpdateTitle() {
    QString caption = m_title;
    if (!m_projectPath.isEmpty()) {
        caption += QStringLiteral(" - ") + QFileInfo(m_projectPath).fileName();
        if (m_modified) caption += QStringLiteral(" *");
    } else if (m_modified) {
        caption += QStringLiteral(" - new *");
    }
    if (caption != windowTitle()) setWindowTitle(caption);
}

// Drops the present project without asking; FileNew asks first. Playback is stopped before the
// programs are replaced.
void CMainDialog::NewProject() {
    m_projectPath.clear();
    m_modified = false;
    lt::screentools::BackupOnOpen(QString(), m_config.GetBackupInterval());
    if (m_playbackControl) m_playbackControl->StopPlayback();
    FillProgramsForScreens();
    if (m_playback.setRenderProject) m_playback.setRenderProject();
    lt::ComPtr<IProgram> first;
    // Playback is pointed at the first of the new programs, since the node set before may belong
    // to the old ones.
    if (m_playbackControl && LT_SUCCEEDED(m_project->GetProgram(first.Put(), 0)) && first)
        m_playbackControl->SetNodeToPlay(first->GetId());
    m_properties->CreatePage(m_project.Get());
    m_tree->SetProject(m_project.Get());
    m_tree->RebuildTree();
    if (BarState().compact) m_tables.commands.Dispatch(32776);
    UpdateTitle();
}

void CMainDialog::FileNew() {
    if (AskSaveIfModified()) NewProject();
}

void CMainDialog::FileOpen() {
    if (!AskSaveIfModified()) return;
    const QString path = ChoosePath(FileRequest::kOpen, QStringLiteral("tdn"), QString(), kProjectFilter);
    if (!path.isEmpty()) OpenOrTell(path, true);
}

// The template goes through the normal open but stays out of the recent files.
void CMainDialog::FileOpenTemplate() {
    if (!AskSaveIfModified()) return;
    const QString path = ChoosePath(FileRequest::kOpen, QStringLiteral("tdnt"), QString(), kTemplateFilter);
    if (path.isEmpty()) return;
    OpenOrTell(path, false);
    // The next save asks for a name: a template is never overwritten by it.
    m_projectPath.clear();
    m_modified = false;
    UpdateTitle();
}

// On failure the path, the modified flag, the title and the recent list stay as they were, which
// AskSaveIfModified depends on.
bool CMainDialog::SaveTo(const QString& path, bool named) {
    // Set before saving so that the file carries the period its durations were made for;
    // UpdateScrollTextDurations compares against it at the next open.
    m_project->SetFrameTime(FramePeriodMs());
    if (LT_FAILED(SaveProject(m_project.Get(), path, 0))) return false;
    m_projectPath = path;
    const QFileInfo file(path);
    // For show.tdn the name becomes "show.tdn" when named is true, and "show" otherwise.
    m_project->SetName(named ? file.fileName() : file.completeBaseName());
    m_modified = false;
    AddToMruList(path);
    UpdateTitle();
    return true;
}

// A project with a path and no changes is not written again. One without a path asks for a file
// even when unmodified.
void CMainDialog::FileSave() {
    if (!m_projectPath.isEmpty()) {
        if (m_modified && SaveTo(m_projectPath, true))
            lt::screentools::BackupOnSave(m_config.GetBackupInterval());
        return;
    }
    const QString path =
        ChoosePath(FileRequest::kSave, QStringLiteral("tdn"), QStringLiteral("new"), kProjectFilter);
    if (!path.isEmpty() && SaveTo(path, false)) lt::screentools::BackupOnSave(m_config.GetBackupInterval());
}

// Asks for a file each time, whatever the path and the modified flag say; a cancel changes
// nothing.
void CMainDialog::FileSaveAs() {
    const QString path =
        ChoosePath(FileRequest::kSave, QStringLiteral("tdn"), QStringLiteral("new"), kProjectFilter);
    if (!path.isEmpty() && SaveTo(path, false)) lt::screentools::BackupOnSaveAs();
}

void CMainDialog::OpenRecentFile(int index) {
    const QString path = GetMruEntry(index);
    if (path.isEmpty()) return;
    // An entry whose file is gone leaves the list, and the save question is not asked for it.
    if (!QFileInfo(path).isFile()) {
        RemoveFromMruList(path);
        return;
    }
    if (AskSaveIfModified()) OpenOrTell(path, true);
}

// The open itself reports changed screens; this adds the message for a failure, with the path
// handed to it.
void CMainDialog::OpenOrTell(const QString& path, bool addToRecent) {
    if (LT_FAILED(OpenProject(path, addToRecent, true)))
        MessageByKey(QStringLiteral("IDS_CAN_NOT_OPEN_FILES"), QMessageBox::Information, QMessageBox::Ok, {},
                     path);
}

// Unsaved changes are not asked about here. A mode switch made on the way is kept even if the file
// then fails to open.
HRESULT CMainDialog::OpenAndPlay(const QString& path, bool messages) {
    // The desktop copy plays no project: back to playing programs first.
    if (PlayMode() == 2) {
        // Asks whether mode 1 may be set, with 0 for no explanation. A negative answer is returned
        // as the result before the project is touched.
        const intptr_t checked = m_tables.messages.Dispatch(kMsgPlayModeCheck, 1, 0);
        if (checked < 0) return HRESULT(checked);
        m_config.SetPlayMode(1);
        m_tables.messages.Dispatch(kMsgPlayModeChanged, 0, 0);
    }
    const HRESULT hr = OpenProject(path, true, messages);
    if (LT_SUCCEEDED(hr)) PlayWhenReady();
    return hr;
}

// The questions come first and the stopping last, so a refusal at any point leaves playback
// running.
bool CMainDialog::MayClose() {
    // 1.
    if (HasRunningTransfers(m_clients, m_config) &&
        MessageByKey(QStringLiteral("IDS_TRANSING"), QMessageBox::Question,
                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) != QMessageBox::Yes)
        return false;
    // 2.
    if (m_config.GetEnableLive()) {
        // With live enabled and quitting not allowed the user gets no choice: the box informs, and
        // the window stays open.
        if (!m_config.GetAllowQuitService()) {
            MessageByKey(QStringLiteral("LumentideCloseInfo_QuitSerive"), QMessageBox::Information);
            return false;
        }
        if (MessageByKey(QStringLiteral("LumentideCloseInfo_WarnConnection"), QMessageBox::Question,
                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return false;
    }
    // 3.
    if (!AskSaveIfModified()) return false;
    // 4. The wall goes black rather than freezing on the last frame.
    if (m_playbackControl) {
        // Playback stops before the screens are blanked; the other way round, a further frame
        // could be drawn over the black.
        m_playbackControl->StopPlayback();
        Zk4ClearSendCache();
        m_playbackControl->BlankScreens();
    }
    return true;
}

}  // namespace lt::shell
