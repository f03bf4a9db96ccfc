// The LED test dialog (402): a tree of the test types on the left and the
// chosen pattern's parameter page on the right. Every change on a page goes
// at once into the pattern values and redraws the test pictures. Modeless;
// the main window makes it while its LED test show runs and destroys it when
// the show ends. UI thread only.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QTreeWidget>
#include <cstdint>

class QTimer;

namespace lt::ledtest {
class CThrdTesting;
}

namespace lt::ledtestdlg {

// Messages of the dialog, from its tree and pages (message bus).
constexpr uint32_t kMsgTypeChanging = 1425;  // answered 0
constexpr uint32_t kMsgSelectType = 1426;    // wParam the test type
constexpr uint32_t kMsgRedraw = 1427;
// To the main window: end the LED tests (Escape, the close box).
constexpr uint32_t kMsgEndLedTests = 1425;

// The test types, each root item carrying its type (Qt::UserRole).
class CTypeTree : public QTreeWidget {
public:
    explicit CTypeTree(QWidget* parent);
    void FillTypes();
    // The first root item of the type, or null.
    QTreeWidgetItem* FindTypeItem(int32_t type) const;
};

// One pattern's page: its test type (-1 for pages chosen anew each time),
// its timer and tick counter.
class CPropDialog : public QWidget {
public:
    CPropDialog(int dialogId, int32_t testType, int timerMs, QWidget* parent);
    ~CPropDialog() override;
    int32_t TestType() const { return m_testType; }
    int DialogId() const { return m_dialogId; }
    // The child numbered id, or null.
    QWidget* Control(int id) const;
    // One tick of the page's timer.
    virtual void OnTimer() {}
    // The controls from the values, which others may have changed.
    virtual void ShowValues() {}
    QTimer* Timer() const { return m_timer; }

protected:
    // Every page redraws the pictures through its dialog.
    void Redraw();

    int m_ticks = 0;

private:
    int m_dialogId;
    int32_t m_testType;
    QTimer* m_timer = nullptr;
};

class CLedTest : public QDialog {
public:
    // mainWindow receives the end of the tests; thread is the main window's
    // test thread (null: pages only write the values). The item of
    // initialType is selected at once.
    CLedTest(QObject* mainWindow, lt::ledtest::CThrdTesting* thread, int32_t initialType,
             QWidget* parent = nullptr);
    ~CLedTest() override;

    // The page and the pattern of the type; the same type's page is kept,
    // a type without a page changes nothing.
    void SelectTestType(int32_t type);
    CPropDialog* Page() const { return m_page; }
    CTypeTree* Tree() const { return m_tree; }
    // The thread goes before the dialog: no redraw reaches it afterwards.
    void DetachThread() { m_thread = nullptr; }

    void reject() override;
    void accept() override {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CPropDialog* CreatePage(int32_t type);
    void PlacePage();

    QPointer<QObject> m_mainWindow;
    CTypeTree* m_tree = nullptr;
    CPropDialog* m_page = nullptr;
    lt::ledtest::CThrdTesting* m_thread;
};

}  // namespace lt::ledtestdlg
