// CACEdit turns an edit box or an editable combo box into a search box: the
// entries that match what the user types drop down in a CACListWnd under
// it; choosing one writes it into the box and tells the owner its value.
//
// The owner's window gets the notices as numbered messages through the
// sender it gives Init (this layer knows no message bus): 2224 (wparam 1024
// after every text change, 256 after the control wrote an entry), 2225 (a
// chosen entry's value as value / 1e9 and value % 1e9), 1281 posted when the
// list closes by Escape or Enter, 1281 and 1282 posted when the box loses the
// focus. lparam is the box's control id ("controlId" property) unless said
// otherwise.
#pragma once

#include <QBasicTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QScrollBar;
class CACEdit;

namespace lt::ac {
constexpr uint32_t kMsgTextChanged = 2224;
constexpr uint32_t kMsgChosen = 2225;
constexpr uint32_t kMsgClosed = 1281;
constexpr uint32_t kMsgFocusLost = 1282;
constexpr uintptr_t kChangeTyped = 1024;
constexpr uintptr_t kChangeEntry = 256;

// Mode word.
constexpr uint32_t kModeWholeText = 0x01;
constexpr uint32_t kModeSeparated = 0x02;
constexpr uint32_t kModeFolders = 0x04;
constexpr uint32_t kModeFilesNoRead = 0x08;
constexpr uint32_t kModeKeysShowAll = 0x10;
constexpr uint32_t kModeAnywhere = 0x20;
constexpr uint32_t kModeNoFolders = 0x10000;
constexpr uint32_t kModeNoFiles = 0x20000;
}  // namespace lt::ac

// message, wparam, lparam
using ACMessageSender = std::function<void(uint32_t, uintptr_t, intptr_t)>;

class CACListWnd : public QWidget {
    Q_OBJECT
public:
    CACListWnd();
    ~CACListWnd() override;

    void Attach(CACEdit* owner, QWidget* box);
    void SetPrefix(QChar prefix);
    void SetMode(uint32_t mode) { m_mode = mode; }
    uint32_t Mode() const { return m_mode; }

    void AddEntry(const QString& text, uint32_t value);
    void RemoveAll();
    int EntryCount() const { return int(m_entries.size()); }
    const QStringList& Entries() const { return m_entries; }

    // Shows the entries that match (none: hides the list).
    void FindString(const QString& text);
    void ShowAll();
    void HideList();

    // Page Up, Page Down, End, Home, Up or Down (Qt key codes).
    void Navigate(int key);
    void EnsureVisible(int row, bool animated);
    // Takes the row as a click does: into the box, its value to the owner,
    // a pause with the choice shown, then hidden.
    void TakeRow(int row);

    int ShownCount() const { return int(m_shown.size()); }
    QString ShownText(int row) const;
    uint32_t ShownValue(int row) const;
    int Selected() const { return m_selected; }
    int TopRow() const { return m_top; }
    int RowHeight() const { return m_rowHeight; }
    int RowsPerPage() const;
    QScrollBar* ScrollBar() const { return m_bar; }
    // The size the user gave the list with the grip; empty until then.
    QRect UserRect() const { return m_userRect; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void timerEvent(QTimerEvent*) override;

private:
    struct Shown {
        QString text;
        uint32_t value;
    };
    QString Candidate(const QString& entry) const;
    QRect GripRect() const;
    QRect ClientRect() const;
    int RowAt(QPoint p) const;
    QRect ParentRect() const;
    QSize MinimumTracking() const;
    // Sorts the matches and shows them (none: hides the list).
    void ShowMatches(qsizetype before);
    void PlaceAndShow();
    void UpdateBar();
    void SetTop(int top);
    // A local wait that lets queued calls and paints run but holds user input.
    static void Wait(int ms);

    QChar m_prefix;
    uint32_t m_mode = 0;
    QStringList m_entries;
    QStringList m_candidates;  // each entry as it is matched: upper case, from its last backslash
    QHash<QString, uint32_t> m_values;
    QList<Shown> m_shown;
    CACEdit* m_owner = nullptr;
    QPointer<QWidget> m_box;
    QScrollBar* m_bar = nullptr;
    QRect m_userRect;
    QRect m_parentRect;
    int m_top = 0;
    int m_rowHeight = 16;
    int m_selected = -1;
    bool m_sizing = false;
    QPoint m_sizeFrom;
    QSize m_sizeStart;
    QBasicTimer m_parentWatch;  // timer 10
};

class CACEdit : public QObject {
    Q_OBJECT
public:
    // control: the dialog's QLineEdit or editable QComboBox; the helper lives
    // as the control's child and goes with it.
    explicit CACEdit(QWidget* control);
    ~CACEdit() override;

    // Binds to the control and creates the hidden list; send carries the
    // notices to the owner's window.
    void Init(ACMessageSender send);
    void SetMode(uint32_t mode);
    uint32_t Mode() const { return m_mode; }
    // Separator characters of mode 0x02 and the prefix character (0: none).
    void SetSeparator(const QString& separators, QChar prefix = QChar());
    void AddSearchString(const QString& text, uint32_t value);
    void RemoveAll();
    // Fills the entries from the folder of path (mode 0x04 does it itself).
    void ReadDirectory(const QString& path);

    // -1 unbound, 1 edit box, 2 combo box.
    int Kind() const { return m_kind; }
    CACListWnd* List() const { return m_list.get(); }
    QLineEdit* Box() const { return m_edit; }

    // The list took a row: write it into the box.
    void TakeSelected();
    // The list chose a value.
    void NotifyChosen(uint32_t value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTextChanged();
    bool HandleKey(int key);
    void WriteEntry(const QString& entry);
    // The word around the caret in mode 0x02: [start, end).
    void WordAround(int& start, int& end) const;
    void Send(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam);
    intptr_t BoxId() const;

    QPointer<QWidget> m_control;
    QLineEdit* m_edit = nullptr;
    QComboBox* m_combo = nullptr;
    std::unique_ptr<CACListWnd> m_list;
    ACMessageSender m_send;
    QString m_text;
    QString m_separators;
    QString m_lastFolder;
    QChar m_prefix;
    uint32_t m_mode = lt::ac::kModeWholeText;
    bool m_busy = false;
    int m_kind = -1;
};
