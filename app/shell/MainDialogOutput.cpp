// The main window's side of playback: its playback control and the hooks its
// screen windows' changes call.
#include <QFileInfo>

#include "DaemonLink.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "ProgramObjects.h"
#include "StorageCallbacker.h"
#include "ltapp/editor/EditorMessages.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/Allotype.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell {
using namespace lt::ui;

void CMainDialog::InitPlayback() {
    m_playbackControl = std::make_unique<CPlaybackControl>(m_config, this, m_options.direct3dUsable);
    m_allotype = std::make_unique<CAllotypeData>();
    m_allotype->Load();
    m_playbackControl->SetAllotypeData(m_allotype.get());
    CPlaybackControl::SHooks hooks;
    hooks.tellDaemonReboot = [this](bool on) { TellDaemon(on ? kDaemonTextRebootOn : kDaemonTextRebootOff); };
    hooks.showPlaying = [] { MessageByKey(QStringLiteral("IDS_PLAYING"), QMessageBox::Information); };
    hooks.markModified = [this] { m_modified = true; };
    hooks.arrangeOnMonitors = [this] { ArrangeScreenWndsOnMonitors(); };
    hooks.compactView = [this] {
        if (!m_compact) SwitchCompactLayout();
    };
    hooks.selectInTree = [this](IPrjNode* node) { m_tree->SelectPageById(node->GetId()); };
    hooks.showLedTestWindow = [this](int32_t type) { ShowLedTestWindow(type); };
    hooks.closeLedTestWindow = [this] { CloseLedTestWindow(); };
    // The played project's first program is selected quietly and its page
    // shown, so the pane matches what plays.
    hooks.showProjectsFirstProgram = [this](IProject* project) {
        lt::ComPtr<IProgram> first;
        if (!project || project->GetProgramCount() <= 0 || LT_FAILED(project->GetProgram(first.Put(), 0)) ||
            !first)
            return;
        if (m_tree->SelectProgramById(first->GetId()))
            lt::MessageBus::Send(m_properties, lt::editor::kMsgSelectNode,
                                 reinterpret_cast<uintptr_t>(first.Get()), 0);
    };
    m_playbackControl->SetHooks(std::move(hooks));
    SetCardMapHooks({[this](CRcvLayout* layout) { return m_playbackControl->BeginCardMapShow(layout); },
                     [this] { return m_playbackControl->EndCardMapShow(); }});
    ScreenPlaybackHooks screens;
    screens.stopPlayback = [this] { m_playbackControl->StopPlayback(); };
    screens.stopSender = [] {
        Zk4ClearSendCache();
        Zk4SenderStop();
        Zk4DestroyAllScreen();
    };
    screens.setRenderProject = [this] { SetRenderProject(); };
    screens.startPlayback = [this](bool select) { return m_playbackControl->StartPlayback(select); };
    screens.restartSender = [this] { m_playbackControl->RestartSender(); };
    SetPlaybackHooks(std::move(screens));
    CZk4StorageCallbacker::SHost storage;
    storage.screenWnd = [this](int32_t i) { return ScreenWnd(i); };
    storage.project = [this] { return Project(); };
    m_storage = std::make_unique<CZk4StorageCallbacker>(m_config, *m_playbackControl, std::move(storage));
    m_portCreator = std::make_unique<CSerialPortCreator>();
    // The pointer changes hands under the receiver's lock.
    m_playbackControl->Receiver().SetReceiverParams(&ReceiverParams());
    SetRenderProject();
    m_playbackControl->RestartSender();
}

void CMainDialog::SetRenderProject() {
    if (!m_playbackControl) return;
    std::vector<lt::output::CScreenWnd*> windows;
    for (const auto& w : m_screenWnds) windows.push_back(w.get());
    // Files of a project are relative to its folder.
    const QString folder =
        m_projectPath.isEmpty() ? QString() : QFileInfo(m_projectPath).absolutePath() + u'/';
    m_playbackControl->RenderManager().SetWorkPath(folder);
    m_playbackControl->SetProject(m_project.Get(), std::move(windows));
}

}  // namespace lt::shell
