// The intelligent-module dialog (391): finds the receiving cards behind one
// sending port, lays out their modules on the map, asks the modules which of
// them answer, reads, edits, copies and writes their information blocks. A
// fault-tolerant mode builds the card list from a parameter file instead.
//
// Card operations block in the sending engine for seconds (a module write
// takes over ten), so they run on a worker behind the progress dialog while
// the dialog's event loop turns: the worker gets copies of what it needs and
// its results are applied on the dialog's thread, so no record is shared
// with it. The commands are disabled meanwhile, and closing waits for it.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <thread>
#include <vector>

#include "IntelliModuleInfoWnd.h"
#include "ModuleRecords.h"
#include "zk4common/HWParamReceiver.h"

class QLineEdit;
class QPushButton;
class IProgressDlg;

namespace lt::screensetup {

constexpr int kIntelliModuleDialogId = 391;

class CIntelliModuleDlg : public QDialog {
public:
    // Control numbers.
    enum : int {
        kProductionNumber = 2051,
        kPixelColumns = 1021,
        kPixelRows = 1023,
        kWidthMm = 2090,
        kHeightMm = 1024,
        kSupplier = 2060,
        kWhiteBrightness = 1020,
        kReadAll = 1045,
        kReadSelected = 1046,
        kWriteAll = 1047,
        kWriteSelected = 1048,
        kApplyToAll = 1050,
        kFaultTolerant = 8055,
        kDetectModules = 8025,
        kMapPlace = 8151,
    };
    // The progress dialogs the commands show and how they go: unless given,
    // CreateProcessDlg over the main window and DestroyProcessDlg.
    using ProgressOpen = std::function<IProgressDlg*()>;
    using ProgressClose = std::function<void(IProgressDlg*)>;

    explicit CIntelliModuleDlg(int32_t port, QWidget* parent = nullptr, ProgressOpen openProgress = {},
                               ProgressClose closeProgress = {});
    ~CIntelliModuleDlg() override;

    // On first showing: reads card 0's parameters and detects the cards.
    void DetectCards();
    void OnReadAll();
    void OnReadSelected();
    void OnWriteAll();
    void OnWriteSelected();
    void OnApplyToAll();
    void OnFaultTolerantMode();
    void OnDetectModules();

    bool IsBusy() const { return m_busy; }
    const CardList& Cards() const { return m_cards; }
    CardList& Cards() { return m_cards; }
    SModuleSelection& Selection() { return m_selection; }
    const ModuleInfoBlock& EditBlock() const { return m_edit; }
    CHWParamReceiver& Param() { return m_param; }
    CIntelliModuleInfoWnd* Map() const { return m_map; }
    QLineEdit* Edit(int id) const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SValueEdit {
        int id;
        int offset;
        enum Kind { kU16, kI32, kF32, kText } kind;
        int units;  // texts: code units of the field
        QLineEdit* edit;
    };
    intptr_t OnModuleSelected();
    // Reads every value edit into the edit block (and the selected module).
    void StoreBlock();
    void ShowBlock();
    void ClearCards();
    void PlaceMap();
    // Runs work on the worker, then done on this dialog's thread.
    void RunOnWorker(std::function<void()> work, std::function<void()> done);
    void SetCommandsEnabled(bool on);
    IProgressDlg* OpenProgress(const char* titleKey);
    void CloseProgress(IProgressDlg* dlg);
    // The card's place in the list, 0 when it is not found.
    int IndexOf(const RcvMoudleIndexInfo* card) const;
    int LineDir() const;
    int SplitMethod() const;

    uint8_t m_port;
    ProgressOpen m_openProgress;
    ProgressClose m_closeProgress;
    ModuleInfoBlock m_edit = NewModuleInfoBlock();
    CardList m_cards;
    SModuleSelection m_selection;
    CHWParamReceiver m_param;
    CIntelliModuleInfoWnd* m_map = nullptr;
    QWidget* m_mapPlace = nullptr;
    std::vector<SValueEdit> m_values;
    std::vector<QPushButton*> m_commands;
    bool m_showing = false;
    bool m_started = false;
    bool m_busy = false;
    std::thread m_worker;
};

// The entry's opener: runs the dialog modally without a parent.
void OpenIntelliModule(int32_t port);

}  // namespace lt::screensetup
