// The frame of the two point-by-point tools: one component of every pixel of
// the host's coefficient set in the grid, steps, percentages and typed
// values over the selection, test colours on the wall, copy, paste and
// reset, and writes into the cards through the host. The set is the host's,
// edited in place. What tells the two tools apart is their SCalibrationTable
// and the few set operations the subclasses give.
#pragma once

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "HueTuneWnd.h"
#include "MoudleTable.h"
#include "lt/compat.h"
#include "lt/hresult.h"
#include "zk4common/HostPrompter.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class CScrnInfo;
class IHueTuneCallbacker;

namespace lt::huetune {

// The coefficient file operations; each has its own file dialog and rows.
enum class FileOp : int { kImport, kExport, kImportArea, kImportByCard, kExportArea, kExportCards, kCount };

struct SFileDialog {
    FileRequest::Mode mode;
    const char* filter;
    const char* name;              // proposed name; export area proposes its rectangle
    const char* defaultExtension;  // null: none
};

// One extension of one operation and its reader or writer; flags are the
// area dialog's channel boxes (null where the operation has none).
template <class Set>
struct SFileRow {
    FileOp op;
    const char* extension;
    HRESULT (*run)(Set& set, const char* path, const RECT& rect, const int* flags);
};

// The row of rows matching op and extension run on set; none when no row
// matches. A whole import reads into a set of the same size first, so a
// failing read leaves the set as it was.
template <class Set, size_t N>
std::optional<HRESULT> RunFileRow(const SFileRow<Set> (&rows)[N], Set& set, FileOp op,
                                  const QString& extension, const char* path, const RECT& rect,
                                  const int* flags) {
    for (const SFileRow<Set>& row : rows) {
        if (row.op != op || extension != QLatin1String(row.extension)) continue;
        if (op != FileOp::kImport) return row.run(set, path, rect, flags);
        Set read;
        read.ChangeWidthHeight(set.GetWidth(), set.GetHeight());
        const HRESULT hr = row.run(read, path, rect, flags);
        if (LT_SUCCEEDED(hr)) set.ImportFrom(read, 0, 0);
        return hr;
    }
    return std::nullopt;
}

// What one tool's dialog fixes: its template, its tabs and their cell
// colours, the tab each show colour picks, and whether real time pushes the
// set to the wall.
struct SCalibrationTable {
    int templateId;
    const char* caption;  // the template's, replaced by the language file's
    int channels;
    const char* const* tabs;  // texts, or keys of the library's table
    bool tabsAreKeys;
    const uint32_t* cellColours;  // one per tab
    int showTabs[3];              // for red, green, blue
    bool realTimePush;
    // Disabled while a write runs (chip tuning adds its own button).
    const int* writeButtons;
    int writeButtonCount;
    const SFileDialog* fileDialogs;  // by FileOp
    const char* ownExtension;        // of the files written card by card
};

class CCalibrationDlg : public QDialog {
public:
    // Control ids, as the templates number them.
    enum : int {
        kTabs = 9053,
        kValueEdit = 9049,
        kShowNormal = 1026,  // then red 9029, green 9030, blue 9031, white 9032
        kRealTime = 2001,
        kStored = 2002,
        kCardList = 2069,
        kProgress = 9050,
        kPortCaption = 1851,
        kImport = 9025,
        kExport = 9027,
        kImportArea = 2035,
        kExportArea = 2043,
        kImportByCard = 2045,
        kExportByCard = 2046,
        kCopy = 2034,
        kPaste = 2033,
        kSelectArea = 2036,
        kReset = 1027,
        kWriteAll = 9026,
        kWriteSelected = 9028,
        kModulesSelected = 2032,
        kModulesAll = 2037,
        kChipTune = 2038,
        kUnused = 8020,
    };
    // Adjustment kinds.
    enum : int { kAdd = 0, kSubtract = 1, kUp = 2, kDown = 3, kSet = 4 };
    static constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

    ~CCalibrationDlg() override;

    // Window creation and initialisation: false, and nothing to show,
    // without a callback or a set.
    bool Create();

    // value changed by amount as kind says, held to 0 .. 1.
    static float AdjustValue(float value, float amount, int kind);
    // Every pixel of the selection inside the set, then its cells.
    void AdjustSelection(float amount, int kind);

    QWidget* Control(int id) const;
    CHueTuneWnd* Grid() const { return m_grid; }
    int Channel() const { return m_channel; }
    int ShowColour() const { return m_showColour; }
    int Source() const { return m_source; }
    bool Sending() const { return m_sending; }
    float Step() const { return m_step; }

    // Escape and the close box come here too: refused while a write runs.
    void reject() override;

    // The cards of the screen and the modules behind them, detected once
    // per dialog on a worker under a progress window; the presence maps are
    // read last. False when detection ended early (a card of no size).
    bool DetectCardsAndModules();
    // Every card's presence map, then the addresses again.
    void DetectModuleStates();
    void CalcModuleAddress(int lineDirection);
    const MoudleTable& ModuleTable() const { return m_moduleTable; }
    bool ModulesDetected() const { return m_modulesDetected; }

protected:
    CCalibrationDlg(const SCalibrationTable& table, IHueTuneCallbacker* callback, QWidget* parent);

    // The host's set; false without one.
    virtual bool FetchSet() = 0;
    virtual int SetWidth() const = 0;
    virtual int SetHeight() const = 0;
    virtual float Value(int channel, int x, int y) const = 0;
    // Stores value into the channel; true when the set kept less.
    virtual bool Store(int channel, int x, int y, float value) = 0;
    virtual void ResetSet() = 0;
    // The set's records, row by row, RecordBytes() each; null when empty.
    virtual uint8_t* Records() = 0;
    virtual size_t RecordBytes() const = 0;
    // The host's write of the set into one card or all.
    virtual HRESULT WriteCards(uint16_t card) = 0;
    // The reader or writer of op for the extension run on the path; none
    // when the operation takes no such extension.
    virtual std::optional<HRESULT> RunFile(FileOp op, const QString& extension, const char* path,
                                           const RECT& rect, const int* flags) = 0;
    // One block per addressed module of the card (table index; -1 every
    // card) into the engine's collection, and the host's write of them.
    virtual HRESULT AddModuleBlocks(int card) = 0;
    virtual HRESULT WriteModules() = 0;
    // The colour tool pushes the set when real time is chosen.
    virtual void RealTimeChosen() {}
    virtual void InitExtra() {}

    IHueTuneCallbacker* Callback() const { return m_callback; }
    CScrnInfo* Screen() const { return m_screen; }
    uint8_t Port() const { return m_port; }
    bool RealTimeAllowed() const { return m_realTimeAllowed; }
    // The chroma tool's chip-current write.
    void RunChipTune();

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* AddButton(int id, const char* text);
    void InitDialog();
    void PlaceGrid();
    // The selection held to the set and the grid's cells; false when empty.
    bool ClipSelection(int& x0, int& y0, int& x1, int& y1) const;
    void RefreshCells(int x0, int y0, int x1, int y1);
    void RefreshAll();
    void SelectTab(int tab);
    void OnTabChanged(int tab);
    void OnValueEdited(const QString& text);
    void OnShowColour(int choice);
    void OnSource(int choice);
    void OnCellEdited();
    void OnCopy();
    void OnPaste();
    void OnSelectArea();
    void OnReset();
    void OnCardChosen(int entry);
    void OnImport();
    void OnExport();
    void OnImportArea();
    void OnImportByCard();
    void OnExportArea();
    void OnExportByCard();
    // Asks for the area's file, proposing its rectangle, and writes it.
    void ExportArea(const RECT& area);
    // The chosen path; empty when cancelled.
    QString ChooseFile(FileOp op, const QString& name = {});
    // RunFile on path by its extension; an extension the operation does not
    // take is told to the user. True on success.
    bool RunFileOn(FileOp op, const QString& path, const RECT& rect, const int* flags);
    // Card index's area in the grid's 1-based pixels.
    RECT CardArea(int index) const;
    void OnWriteAll();
    void OnWriteSelected();
    void OnModuleWrite(bool allCards);
    // work runs on a worker while this thread turns a progress window; its
    // reports (text, fraction) reach the window queued.
    using Report = std::function<void(const QString& text, float fraction)>;
    void RunWithProgress(const std::function<void(const Report& report)>& work);
    void OnProgress(uintptr_t value);
    void OnTick();
    void BeginWrite(bool chipTune);
    void EndWrite(bool chipTune, bool keepSelected);
    uint32_t Ask(const QString& key, int icon, uint32_t buttons);

    const SCalibrationTable& m_table;
    IHueTuneCallbacker* m_callback;
    CScrnInfo* m_screen = nullptr;
    uint8_t m_port = 0xFF;
    bool m_realTimeAllowed = false;
    bool m_created = false;
    int m_channel = 0;
    int m_showColour = 0;
    float m_step = 1.0f;
    int m_source = 1;
    bool m_sending = false;
    bool m_detecting = false;
    bool m_modulesDetected = false;
    MoudleTable m_moduleTable;
    std::vector<uint8_t> m_copy;
    RECT m_copied{};
    QTimer m_tick;
    std::map<int, QWidget*> m_controls;

    CHueTuneWnd* m_grid = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_value = nullptr;
    QButtonGroup* m_showGroup = nullptr;
    QButtonGroup* m_sourceGroup = nullptr;
    QComboBox* m_cards = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_portCaption = nullptr;
};

}  // namespace lt::huetune
