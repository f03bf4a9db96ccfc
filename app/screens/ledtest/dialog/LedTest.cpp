/*
 * Turns the choice of a test type into a parameter page and a pattern. Picking a tree item sends a
 * message to the dialog, whose SelectTestType() builds the page, puts it beside the tree and
 * switches the test thread to the pattern; a direct call takes the same path and moves the tree's
 * mark itself. Pages do not know the thread: they send a redraw message to their parent, and the
 * dialog passes it on. The close paths just post a message to the main window, which owns the end
 * of the tests.
 */
#include "ltapp/ledtestdlg/LedTest.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QTimer>

#include "PropPages.h"
#include "ltapp/ledtest/ThrdTesting.h"
#include "ltapp/ui/LangText.h"
#include "zk4common/MessageBus.h"

namespace lt::ledtestdlg {

namespace {
constexpr int kDialogId = 402;
constexpr int kTreeId = 2160;
constexpr int kTreeWidth = 150;
// The page's gap to the tree.
constexpr int kPageGap = 2;

struct STypeItem {
    const char* key;
    int32_t type;
};
// The numbers must match the cases of CreatePage(): an item whose type has no case there can be
// picked but changes nothing.
constexpr STypeItem kTypes[] = {
    {"IDS_TREE_SUBITEM_GRAY", 2},         {"IDS_TREE_SUBITEM_GRID", 3},       {"IDS_TREE_SUBITEM_BAND", 4},
    {"IDS_TREE_SUBITEM_MULTI_POINTS", 5}, {"IDS_TREE_SUBITEM_AGING_LINE", 9},
};
}  // namespace

CTypeTree::CTypeTree(QWidget* parent) : QTreeWidget(parent) {
    lt::ui::SetControlId(this, kTreeId);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    // The parent must listen on the message bus. When no current item is left, just the first
    // message goes out.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        QObject* owner = this->parent();
        lt::MessageBus::Send(owner, kMsgTypeChanging, 0, 0);
        if (now)
            lt::MessageBus::Send(owner, kMsgSelectType, uintptr_t(now->data(0, Qt::UserRole).toInt()), 0);
    });
}

void CTypeTree::FillTypes() {
    clear();
    for (const STypeItem& t : kTypes) {
        auto* item = new QTreeWidgetItem(this, {lt::ui::LoadLangString(QLatin1String(t.key))});
        item->setData(0, Qt::UserRole, t.type);
    }
}

QTreeWidgetItem* CTypeTree::FindTypeItem(int32_t type) const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->data(0, Qt::UserRole).toInt() == type) return topLevelItem(i);
    return nullptr;
}

CPropDialog::CPropDialog(int dialogId, int32_t testType, int timerMs, QWidget* parent)
    : QWidget(parent), m_dialogId(dialogId), m_testType(testType) {
    setObjectName(QStringLiteral("IDD%1").arg(dialogId));
    // With timerMs 0, as on the band page, there is no timer and Timer() stays null.
    if (timerMs > 0) {
        m_timer = new QTimer(this);
        // Ticks come from the event loop, so the virtual OnTimer() first runs after the derived
        // constructor has returned.
        connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
        m_timer->start(timerMs);
    }
}

CPropDialog::~CPropDialog() {
    if (m_timer) m_timer->stop();
}

QWidget* CPropDialog::Control(int id) const {
    // Pages reuse each other's ids (1004, 1010), so the search stays within this page's direct
    // children.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (lt::ui::ControlId(w) == id) return w;
    return nullptr;
}

void CPropDialog::Redraw() {
    lt::MessageBus::Send(parent(), kMsgRedraw, 0, 0);
}

CLedTest::CLedTest(QObject* mainWindow, lt::ledtest::CThrdTesting* thread, int32_t initialType,
                   QWidget* parent)
    : QDialog(parent), m_mainWindow(mainWindow), m_thread(thread) {
    setObjectName(QStringLiteral("IDD%1").arg(kDialogId));
    resize(520, 300);
    // Listening starts before the tree is filled, because selecting initialType below already has
    // to reach SelectTestType().
    lt::MessageBus::Listen(this, [this](uint32_t message, uintptr_t wParam, intptr_t) -> intptr_t {
        switch (message) {
            case kMsgSelectType:
                SelectTestType(int32_t(wParam));
                return 0;
            case kMsgRedraw:
                if (m_thread) m_thread->RedrawAll();
                return 0;
            default:
                return 0;
        }
    });
    m_tree = new CTypeTree(this);
    lt::ui::Translator().TranslateWindow(this, kDialogId);
    m_tree->FillTypes();
    PlacePage();
    if (QTreeWidgetItem* item = m_tree->FindTypeItem(initialType)) m_tree->setCurrentItem(item);
    m_tree->setFocus();
}

CLedTest::~CLedTest() {
    lt::MessageBus::Forget(this);
    delete m_page;
}

CPropDialog* CLedTest::CreatePage(int32_t type) {
    switch (type) {
        case 2:
            return new CPropGray(this);
        case 3:
            return new CPropGrid(this);
        case 4:
            return new CPropBand(this);
        case 5:
            return new CPropDotGrid(this);
        case 9:
            return new CPropAgingLine(this);
        default:
            return nullptr;
    }
}

void CLedTest::SelectTestType(int32_t type) {
    // Dots and aging lines carry the type -1, so they never match here and are built anew.
    if (m_page && m_page->TestType() == type) {
        // The page stays; a test command may have changed its values.
        m_page->ShowValues();
        return;
    }
    CPropDialog* page = CreatePage(type);
    if (!page) return;
    if (QTreeWidgetItem* item = m_tree->FindTypeItem(type); item && m_tree->currentItem() != item) {
        // Unblocked, the tree would send kMsgSelectType back into this method while m_page is
        // still the old page, and a second page would be built.
        const QSignalBlocker quiet(m_tree);
        m_tree->setCurrentItem(item);
    }
    CPropDialog* old = m_page;
    m_page = page;
    PlacePage();
    m_page->show();
    m_tree->setFocus();
    // The old page goes last, after the focus has moved to the tree and the new page is in place;
    // null is fine for the first page.
    delete old;
    if (m_thread) {
        // The pattern is switched before the redraw, so the redraw already shows the new one.
        m_thread->SetDrawerType(type);
        m_thread->RedrawAll();
    }
}

void CLedTest::PlacePage() {
    const QRect client = rect();
    m_tree->setGeometry(0, 0, kTreeWidth, client.height());
    if (!m_page) return;
    const int left = m_tree->geometry().x() + m_tree->geometry().width() + kPageGap;
    // At 520 pixels the page starts at 152 and is 368 wide; a dialog narrower than 152 gives it
    // width 0, not a negative one.
    m_page->setGeometry(left, client.top(), std::max(0, client.width() - left), client.height());
}

void CLedTest::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    PlacePage();
}

void CLedTest::reject() {
    // Does not call QDialog::reject(), so the dialog stays visible. Once the main window is gone,
    // the QPointer is null and nothing is sent.
    if (m_mainWindow) lt::MessageBus::Post(m_mainWindow, kMsgEndLedTests, 0, 0);
}

void CLedTest::closeEvent(QCloseEvent* event) {
    // The main window ends the tests and destroys the dialog.
    event->ignore();
    reject();
}

void CLedTest::keyPressEvent(QKeyEvent* event) {
    // Enter is swallowed here; other keys go on to QDialog, which turns Escape into reject().
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace lt::ledtestdlg
