// The receiving-card settings dialog: edits the screen's shared parameter
// set in place through its pages, and moves the set between parameter files,
// the receiving cards (through the host) and the first card's read-back.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "zk4common/ProgressWatcher.h"

class CHWParamReceiver;
class QTabBar;
class QProgressBar;
class QLineEdit;
class QLabel;
class QMenu;
class QTimer;
class QRadioButton;

class CRcvLayout;

namespace lt::screensetup {

class CRcvSettingTab1;
class CScanMethodSel;

class CRcvSettingDlg final : public QDialog, public IProgressWatcher {
public:
    static constexpr int kDialogId = 8012;
    enum Mode { kFull = 0, kLayoutOnly = 1 };
    // Sub-menus of the port menu.
    enum PortMenu { kReadBackMenu = 0, kSendMenu = 1, kSendingCardMenu = 2 };

    // Builds the window for the mode; the controls exist from here on.
    explicit CRcvSettingDlg(Mode mode);
    ~CRcvSettingDlg() override;

    void SetScreenIndex(int index);
    void SetFilePath(const QString& path);
    // Version byte of the detected sending card when its family is '3', else
    // 0: 1 and 2 mean four ports.
    void SetPortCapability(uint8_t capability) { m_portCapability = capability; }
    void SetScreenSize(int width, int height);
    // Creates the pages and lays out the controls, as the window opens.
    void Initialise();

    void SelectRealTimeSource();
    CRcvSettingTab1* ParametersPage() const { return m_tab1; }

    // The port menu of one command, with its items' texts and command ids.
    QMenu* BuildPortMenu(PortMenu menu);
    // Runs a button or menu command by its id.
    void OnCommand(int id);

    // IProgressWatcher: the progress of a sending-card flash write.
    HRESULT Begin() override { return 0; }
    HRESULT Progress(float fraction, int32_t kind) override;
    HRESULT End(HRESULT result) override;

    // Escape and the close box: a modified set is offered for saving first.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void Build();
    void ShowCurrentPage();
    void OnTabChanged(int index);
    void RefreshModifiedNotice();
    void ReloadPages();
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    void LoadFromFile();
    bool SaveToFile();
    void SendToRcvCards(int port);
    void ReadBackFromCard(int port);
    // Port n (1 to 4) of the sending card keeps the cards' image in its flash.
    void SaveToSendingCard(int n);
    void ChooseBasicParamFile();
    void ClearBasicParamFile();
    void PopUp(PortMenu menu, int buttonId);
    // Runs job on a worker while this dialog's events turn; the buttons named
    // stay disabled meanwhile and the dialog does not close.
    int RunOnWorker(const std::function<int()>& job, std::initializer_list<int> disabled);
    void EnableSendButtons(bool on);

    Mode m_mode;
    int m_screenIndex = 0;
    CHWParamReceiver* m_set = nullptr;
    QString m_filePath;
    int m_skipCount = 0;
    uint8_t m_portCapability = 0;
    QString m_basicParamPath;
    bool m_busy = false;
    bool m_initialised = false;

    QTabBar* m_tabs = nullptr;
    QWidget* m_pageArea = nullptr;
    QProgressBar* m_progress = nullptr;
    QLineEdit* m_pathEdit = nullptr;
    QLineEdit* m_basicEdit = nullptr;
    QLabel* m_modifiedNotice = nullptr;
    QRadioButton* m_realTime = nullptr;
    QRadioButton* m_stored = nullptr;
    QTimer* m_mainWindowTimer = nullptr;
    QTimer* m_idleTimer = nullptr;
    CRcvSettingTab1* m_tab1 = nullptr;
    QWidget* m_layoutPage = nullptr;
    CScanMethodSel* m_scanMethod = nullptr;  // layout-only form
};

// The layout page's maker and refresh, set by the layout folder; without a
// maker the dialog has no layout page.
struct SLayoutPageHooks {
    std::function<QWidget*(CRcvLayout* layout, bool layoutOnly, QWidget* area)> make;
    std::function<void(QWidget* page)> refresh;
};
SLayoutPageHooks& LayoutPageHooks();

// The entry's opener: the layout-only form for screen 1.
void OpenRcvSetting();

}  // namespace lt::screensetup
