// The main window's layouts: full and compact, the page search above the
// tree, the screen windows tiled and cascaded, and the idle update of the
// tool-bar states and the title.
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "Commands.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "MainLayout.h"
#include "MainToolBars.h"
#include "PageSearch.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/editor/tree/ProjectTree.h"
#include "ltapp/output/ScreenWnd.h"
#include "ltapp/ui/CommandTable.h"
#include "ltapp/ui/LangText.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "render/IRenderEngine.h"

namespace lt::shell {

namespace {

// How far the tree moves down while the page search shows.
constexpr int kPageSearchShift = 25;
// Qt has no idle message: the states and the title follow this tick beside
// each command and message.
constexpr int kIdleUpdateMs = 200;
// The compact view's gap between the tool bar and the status bar.
constexpr int kCompactGap = 3;

QBoxLayout* LayoutHolding(QLayout* layout, QWidget* widget) {
    if (!layout) return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == widget) return qobject_cast<QBoxLayout*>(layout);
        if (QBoxLayout* inner = LayoutHolding(item->layout(), widget)) return inner;
    }
    return nullptr;
}

}  // namespace

std::vector<QPoint> TilePositions(const std::vector<QSize>& sizes, int desktopWidth) {
    std::vector<QPoint> out;
    int x = 0, y = 0, rowHeight = 0;
    for (const QSize& s : sizes) {
        out.emplace_back(x, y);
        x += s.width();
        rowHeight = std::max(rowHeight, s.height());
        if (x >= desktopWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
    }
    return out;
}

void CMainDialog::InitLayout() {
    // The layout measures: the width stays the measured one; the full layout
    // never gets lower than it was made.
    m_fullSize = size();
    setFixedWidth(m_fullSize.width());
    setMinimumHeight(m_fullSize.height());
    // Hidden until command 32782 shows it; its height and the layout's gap
    // make the tree's shift.
    m_pageSearch->setPlaceholderText(
        lt::ui::LoadLangString(QStringLiteral("IDS_LUMENTIDE_MAINDIALOG_SEARCHPROGRAMPAGE")));
    const QBoxLayout* holder = LayoutHolding(layout(), m_pageSearch);
    const int gap = holder ? std::max(holder->spacing(), 0) : 0;
    m_pageSearch->setFixedHeight(std::max(kPageSearchShift - gap, 1));
    m_pageSearch->hide();
    m_tables.messages.SetAfterEach([this] { UpdateIdleStates(); });
    m_idle = new QTimer(this);
    connect(m_idle, &QTimer::timeout, this, &CMainDialog::UpdateIdleStates);
    m_idle->start(kIdleUpdateMs);
}

int CMainDialog::CompactHeight() const {
    const int toolBarBottom = m_toolBar1 ? m_toolBar1->geometry().bottom() + 1 : 0;
    return toolBarBottom + kCompactGap + m_status->sizeHint().height();
}

void CMainDialog::SwitchCompactLayout() {
    m_compact = !m_compact;
    for (QWidget* pane : {static_cast<QWidget*>(m_toolBar2), static_cast<QWidget*>(m_tree),
                          static_cast<QWidget*>(m_properties)})
        if (pane) pane->setVisible(!m_compact);
    m_pageSearch->setVisible(!m_compact && m_pageSearchShown);
    if (m_compact) {
        setMinimumHeight(0);
        setFixedHeight(CompactHeight());
        raise();
        activateWindow();
    } else {
        setMaximumHeight(QWIDGETSIZE_MAX);
        setMinimumHeight(m_fullSize.height());
        resize(m_fullSize);
    }
    UpdateIdleStates();
}

void CMainDialog::SwitchPageSearch() {
    m_pageSearchShown = !m_pageSearchShown;
    if (!m_pageSearchShown) m_pageSearch->clear();
    m_pageSearch->setVisible(m_pageSearchShown && !m_compact);
}

void CMainDialog::TileScreenWnds() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int desktopWidth = screen ? screen->geometry().width() : 1920;
    std::vector<QSize> sizes;
    for (const auto& wnd : m_screenWnds) sizes.push_back(wnd->size());
    const std::vector<QPoint> at = TilePositions(sizes, desktopWidth);
    for (size_t i = 0; i < at.size(); ++i) m_screenWnds[i]->setPosition(at[i]);
}

void CMainDialog::CascadeScreenWnds() {
    for (size_t i = 0; i < m_screenWnds.size(); ++i) m_screenWnds[i]->setPosition(int(20 * i), int(20 * i));
}

void CMainDialog::UpdateIdleStates() {
    if (m_destroyed) return;
    if (m_toolBar1) m_tables.commands.UpdateStates(m_toolBar1->actions(), lt::ui::Surface::ToolBar);
    if (m_tree) m_tree->UpdateToolBar(m_toolBar2);
    UpdateTitle();
}

bool CMainDialog::IsPlaying() const {
    int32_t state = 0;
    IRenderEngine* engine = m_playbackControl ? m_playbackControl->RenderManager().Engine() : nullptr;
    return engine && LT_SUCCEEDED(engine->GetState(&state)) && state == kEnginePlaying;
}

}  // namespace lt::shell
