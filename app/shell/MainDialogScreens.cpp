// The main window's screen windows: one borderless window per configured
// screen over the LED area, their rectangles kept in step with the settings
// and the project, and their place on the monitors.
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "RecentFiles.h"
#include "UserFile.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/output/ScreenGeometry.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/screentools/AllotypeRegionDlg.h"
#include "ltapp/screentools/PreviewWnd.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/Allotype.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/RcvCardsInfo.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell {
using namespace lt::ui;

namespace {

constexpr HRESULT kScreenWndCreateFailed = static_cast<HRESULT>(0xE0830400);

// The text of key with each "%d" replaced by the next number.
QString FormatLang(const QString& key, std::initializer_list<int> numbers) {
    QString text = LoadLangString(key);
    for (int n : numbers) {
        const qsizetype at = text.indexOf(QLatin1String("%d"));
        if (at < 0) break;
        text.replace(at, 2, QString::number(n));
    }
    return text;
}

}  // namespace

CRcvCardsInfo& ScreenInfoList() {
    static CRcvCardsInfo list;
    return list;
}

int32_t CMainDialog::PlayMode() const {
    return m_config.GetPlayMode(m_options.direct3dUsable);
}

lt::output::CScreenWnd* CMainDialog::ScreenWnd(int32_t index) const {
    return index >= 0 && index < ScreenWndCount() ? m_screenWnds[size_t(index)].get() : nullptr;
}

void CMainDialog::FillProgramsForScreens() {
    m_project->RemoveAllPrograms();
    for (int32_t i = 0; i < m_config.GetScreenCount(); ++i) {
        lt::ComPtr<IProgram> program;
        if (LT_FAILED(Prj_CreateProgram(program.Put())) || !program) continue;
        program->SetName(QStringLiteral("LED%1").arg(i + 1));
        const RECT r = m_config.GetScreenRect(i);
        program->SetWidth(r.right - r.left);
        program->SetHeight(r.bottom - r.top);
        program->GetInfo()->Duration = 3600000.0f;
        m_project->AddProgram(program.Get());
    }
}

lt::output::ScreenWndHost CMainDialog::OutputWndHost() {
    lt::output::ScreenWndHost host;
    host.config = &m_config;
    host.owner = this;
    host.mayEdit = [] { return HasRight(kRightEdit); };
    host.playMode = [this] { return PlayMode(); };
    host.tableClothPicture = FindShippedFile(QStringLiteral("Language/back.bmp"));
    host.text = [](const QString& key) { return LoadLangString(key); };
    host.recentFiles = [](QMenu* menu) { UpdateMruMenu(menu); };
    return host;
}

HRESULT CMainDialog::CreateScreenWnd(int32_t index) {
    auto wnd = std::make_unique<lt::output::CScreenWnd>(m_project.Get(), index);
    lt::output::ScreenWndHost host = OutputWndHost();
    host.editHollow = [this](int32_t screen, int32_t width, int32_t height) {
        if (!m_allotype) return;
        m_allotype->ChangeScrnCount(m_config.GetScreenCount());
        if (CAllotypeRegion* region = m_allotype->GetRegion(screen))
            lt::screentools::CAllotypeRegionDlg(screen, width, height, region, this, this).exec();
        // Saved whatever the dialog's answer: its edits are made in place.
        m_allotype->Save();
    };
    wnd->SetHost(std::move(host));
    const HRESULT hr = wnd->Create(lt::output::FromRECT(m_config.GetScreenRect(index)), m_screenWndsVisible,
                                   m_config.IsScrnWndTopMost(), m_screensOpen);
    if (LT_FAILED(hr)) return kScreenWndCreateFailed;  // the half-made window goes with wnd
    m_screenWnds.push_back(std::move(wnd));
    return S_OK;
}

HRESULT CMainDialog::CreateScreenWnds() {
    ScreenInfoList().Clear();
    HRESULT hr = S_OK;
    for (int32_t i = 0; i < m_project->GetProgramCount(); ++i) {
        hr = CreateScreenWnd(i);
        if (LT_FAILED(hr)) break;
    }
    for (int32_t i = 0; i < ScreenWndCount(); ++i) {
        const QRect r = lt::output::FromRECT(m_config.GetScreenRect(i));
        auto* info = new CScrnInfo;
        info->SetIndex(i);
        info->SetX(r.left());
        info->SetY(r.top());
        info->SetWidth(r.width());
        info->SetHeight(r.height());
        ScreenInfoList().AddScrnInfo(info);
    }
    return hr;
}

void CMainDialog::DestroyScreenWnds() {
    // A preview the tree's selection started must not draw into them (and
    // with nothing playing the daemon is told nothing).
    // The card map and the LED test draw into them from their threads: they
    // end first.
    if (m_playbackControl && m_playbackControl->CardMapThread()) m_playbackControl->EndCardMapShow();
    if (m_playbackControl && (m_playbackControl->RenderManager().Engine() ||
                              m_playbackControl->CopyThread() || m_playbackControl->LedTestThread()))
        m_playbackControl->StopPlayback();
    m_screenWnds.clear();
    ScreenInfoList().Clear();
}

void CMainDialog::SyncPreviewWnds(const QList<QRect>& layout) {
    const size_t want = size_t(layout.size());
    while (m_previewWnds.size() < want) {
        auto wnd = std::make_unique<lt::screentools::CPreviewWnd>(OutputWndHost());
        if (!wnd->Create(layout[qsizetype(m_previewWnds.size())])) break;
        m_previewWnds.push_back(std::move(wnd));
    }
    while (m_previewWnds.size() > want) m_previewWnds.pop_back();
}

void CMainDialog::ShowScreenWnds(bool show) {
    m_screenWndsVisible = show;
    for (auto& wnd : m_screenWnds) wnd->setVisible(show);
    m_config.SetIsStartHideScrnWnd(!show);
}

QSize CMainDialog::GetMaxScreenWndSize() const {
    QList<QSize> sizes;
    for (const auto& wnd : m_screenWnds) sizes << wnd->size();
    return lt::output::MaxScreenWndSize(sizes);
}

HRESULT CMainDialog::CheckScreenWndRect(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height,
                                        bool quiet) {
    lt::output::CScreenWnd* wnd = ScreenWnd(index);
    if (!wnd) return S_FALSE;
    if (width <= 0 || height <= 0) return E_FAIL;
    if (wnd->width() == width && wnd->height() == height) {
        if (wnd->x() == x && wnd->y() == y) return S_FALSE;
        wnd->setPosition(x, y);
        return S_OK;
    }
    const QSize maxTexture = m_options.maxTexture;
    if (PlayMode() == 2) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        const QSize screen = primary ? primary->geometry().size() : QSize();
        if (screen.width() >= width && screen.height() >= height) return S_OK;
        if (!quiet &&
            ShowShellMessage({QStringLiteral("IDS_CMainDailog2_SetRegionBig"),
                              FormatLang(QStringLiteral("IDS_CMainDailog2_SetRegionBig"),
                                         {maxTexture.width(), maxTexture.height()}),
                              QMessageBox::Question, QMessageBox::Yes | QMessageBox::No}) != QMessageBox::No)
            return S_OK;
        return E_FAIL;
    }
    if (maxTexture.width() >= width && maxTexture.height() >= height) return S_OK;
    if (!quiet)
        ShowShellMessage({QStringLiteral("IDS_CMainDailog2_MaxRegion"),
                          FormatLang(QStringLiteral("IDS_CMainDailog2_MaxRegion"),
                                     {maxTexture.width(), maxTexture.height()}),
                          QMessageBox::Critical, QMessageBox::Ok});
    return E_FAIL;
}

void CMainDialog::StopOutput() {
    if (m_playback.stopPlayback) m_playback.stopPlayback();
    if (m_playback.stopSender) m_playback.stopSender();
}

void CMainDialog::RestartOutput() {
    if (m_playback.setRenderProject) m_playback.setRenderProject();
    const HRESULT hr = m_playback.startPlayback ? m_playback.startPlayback(false) : S_OK;
    if (LT_SUCCEEDED(hr) && m_playback.restartSender) m_playback.restartSender();
}

HRESULT CMainDialog::SetScreenWndRect(int32_t index, int32_t x, int32_t y, int32_t width, int32_t height,
                                      bool quiet) {
    lt::output::CScreenWnd* wnd = ScreenWnd(index);
    if (!wnd) return S_FALSE;
    const bool sameSize = wnd->width() == width && wnd->height() == height;
    const HRESULT check = CheckScreenWndRect(index, x, y, width, height, quiet);
    if (check != S_OK) return check;
    const RECT rect{x, y, int32_t(int64_t(x) + width), int32_t(int64_t(y) + height)};
    // A move keeps the picture: playback and the sender go on.
    if (sameSize) {
        m_config.SetScreenRect(index, rect);
        return S_OK;
    }
    StopOutput();
    m_config.SetScreenRect(index, rect);
    lt::ComPtr<IProgram> program;
    if (LT_SUCCEEDED(m_project->GetProgram(program.Put(), index)) && program) {
        program->SetWidth(width);
        program->SetHeight(height);
    }
    wnd->setGeometry(x, y, width, height);
    wnd->DropBackBuffer();
    if (CScrnInfo* info = ScreenInfoList().GetScrnInfo(index)) {
        info->SetX(x);
        info->SetY(y);
        info->SetWidth(width);
        info->SetHeight(height);
    }
    RestartOutput();
    return S_OK;
}

HRESULT CMainDialog::SetScreenCount(int32_t count) {
    if (count == ScreenWndCount()) return S_OK;
    // No project without a program; the settings hold at most this many.
    if (count < 1 || count > CZk4Config::kMaxListEntries) return E_INVALIDARG;
    // Yes on an unnamed project asks for a name; a save that did not happen stops.
    if (!AskSaveIfModified()) return E_FAIL;
    m_projectPath.clear();
    m_modified = false;
    if (!m_title.isEmpty()) setWindowTitle(m_title);

    StopOutput();
    DestroyScreenWnds();

    const int32_t old = m_config.GetScreenCount();
    m_config.SetScreenCount(count);
    for (int32_t i = old; i < m_config.GetScreenCount(); ++i) {
        CScrnConfig* screen = m_config.GetScrnConfig(i);
        if (!screen) continue;
        const QRect r = lt::output::NewScreenRect(i);
        screen->SetScreenConfigFile(QString());
        screen->SetScreenRect(lt::output::ToRECT(r));
        screen->SetEnableHollow(0);
        screen->SetScreenLineDir(0);
    }
    m_config.Save();

    FillProgramsForScreens();
    CreateScreenWnds();
    m_tree->SetProject(m_project.Get());
    m_tree->RebuildTree();
    RestartOutput();
    return S_OK;
}

void CMainDialog::ArrangeScreenWndsOnMonitors() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty()) return;
    if (screens.size() == 1) m_config.SetIsShowOnSecondMonitor(0);
    QList<QRect> monitors;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, screens.size()); ++i) monitors << screens[i]->geometry();
    const bool onSecond = m_config.IsShowOnSecondMonitor() != 0;
    for (auto& wnd : m_screenWnds) {
        const QPoint to = lt::output::ArrangeOnMonitor(wnd->position(), monitors, onSecond);
        if (to != wnd->position()) wnd->setPosition(to);
    }
}

}  // namespace lt::shell
