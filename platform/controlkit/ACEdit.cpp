/*
 * Offers completions in a drop-down list while the user types into a line edit or an editable
 * combo box. CACEdit filters the box's events and text changes, picks the text to look for by
 * mode, and asks CACListWnd to match its stored entries and place itself under the box. A chosen
 * row travels back through TakeSelected and WriteEntry into the box, and is reported through the
 * sender given to Init. Init has to succeed before entries are added, because it creates the list
 * that holds them. Scrolling and choosing can run a nested event loop, so callers check that their
 * object survived.
 */
#include "ltplatform/controlkit/ACEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <algorithm>

using namespace lt::ac;

namespace {

constexpr int kBorder = 1;
constexpr int kMaxRows = 8;
constexpr int kAnimateUpTo = 50;
constexpr int kStepMs = 10;
constexpr int kChoiceShownMs = 500;
constexpr int kParentWatchMs = 200;
constexpr uint32_t kValueSplit = 1000000000u;

bool IsNavigationKey(int key) {
    return key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End || key == Qt::Key_Home ||
           key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

// ---------------------------------------------------------------------------

CACListWnd::CACListWnd()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    // The box keeps the keyboard while the list is open: a tool-tip window is
    // the one kind that no platform plugin activates when it shows.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    resize(200, 180);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { HideList(); });
}

CACListWnd::~CACListWnd() = default;

void CACListWnd::Attach(CACEdit* owner, QWidget* box) {
    m_owner = owner;
    m_box = box;
    if (!m_bar) {
        m_bar = new QScrollBar(Qt::Vertical, this);
        m_bar->setFocusPolicy(Qt::NoFocus);
        m_bar->hide();
        connect(m_bar, &QScrollBar::valueChanged, this, [this](int v) { SetTop(v); });
    }
    m_rowHeight = QFontMetrics(QApplication::font()).size(Qt::TextSingleLine, QStringLiteral("Hg")).height();
}

// The prefix is part of each candidate, so the whole candidate list is rebuilt. Entry i and
// candidate i must stay at the same index, as FindString tests the one and shows the other.
void CACListWnd::SetPrefix(QChar prefix) {
    m_prefix = prefix;
    m_candidates.clear();
    for (const QString& entry : m_entries) m_candidates.append(Candidate(entry));
}

// Builds the upper-case key an entry is matched by; FindString upper-cases the typed text too,
// which makes the search ignore case. The entry a\b\item, for example, gives the key \ITEM.
QString CACListWnd::Candidate(const QString& entry) const {
    QString candidate = m_prefix.isNull() ? entry : m_prefix + entry;
    // Tree paths match on their last part (the backslash kept).
    const qsizetype cut = candidate.lastIndexOf(QLatin1Char('\\'));
    if (cut > 0) candidate = candidate.mid(cut);
    return candidate.toUpper();
}

// Values are looked up by text, so adding a text twice gives two entries that both report the
// later value.
void CACListWnd::AddEntry(const QString& text, uint32_t value) {
    m_entries.append(text);
    m_candidates.append(Candidate(text));
    m_values.insert(text, value);
}

void CACListWnd::RemoveAll() {
    m_entries.clear();
    m_candidates.clear();
    m_values.clear();
    m_shown.clear();
}

QString CACListWnd::ShownText(int row) const {
    if (row < 0 || row >= m_shown.size()) return {};
    return m_prefix.isNull() ? m_shown[row].text : m_prefix + m_shown[row].text;
}

uint32_t CACListWnd::ShownValue(int row) const {
    return row >= 0 && row < m_shown.size() ? m_shown[row].value : 0;
}

void CACListWnd::FindString(const QString& text) {
    if (!m_owner || text.isEmpty()) {
        HideList();
        return;
    }
    const qsizetype before = m_shown.size();
    m_shown.clear();
    const QString wanted = text.toUpper();
    const bool anywhere = m_mode & kModeAnywhere;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const QString& candidate = m_candidates[i];
        if (anywhere ? candidate.contains(wanted) : candidate.startsWith(wanted))
            m_shown.append({m_entries[i], m_values.value(m_entries[i])});
    }
    ShowMatches(before);
}

void CACListWnd::ShowMatches(qsizetype before) {
    if (m_shown.isEmpty()) {
        HideList();
        return;
    }
    if (m_shown.size() != before) m_selected = -1;
    std::stable_sort(m_shown.begin(), m_shown.end(), [](const Shown& a, const Shown& b) {
        return QString::compare(a.text, b.text, Qt::CaseInsensitive) < 0;
    });
    PlaceAndShow();
}

void CACListWnd::ShowAll() {
    if (!m_owner || m_entries.isEmpty()) return;
    const qsizetype before = m_shown.size();
    m_shown.clear();
    for (const QString& entry : m_entries) m_shown.append({entry, m_values.value(entry)});
    ShowMatches(before);
}

// The height is for at most eight rows: 3 matches at 16 pixels a row give 3 * 16 + 2 = 50, and 20
// matches give 8 * 16 + 2 = 130. Once the user has sized the list, that size is used and just the
// corner follows the box.
void CACListWnd::PlaceAndShow() {
    if (!m_box) return;
    const QPoint corner = m_box->mapToGlobal(QPoint(0, m_box->height()));
    if (m_userRect.isEmpty()) {
        const int h = int(std::min<qsizetype>(m_shown.size(), kMaxRows)) * m_rowHeight + 2 * kBorder;
        setGeometry(QRect(corner, QSize(2 * m_box->width(), h)));
    } else {
        setGeometry(QRect(corner, m_userRect.size()));
    }
    SetTop(m_top);
    UpdateBar();
    show();
    raise();
    // The list is a window of its own and does not move with the dialog, so timerEvent compares
    // this snapshot with the parent's present place.
    m_parentRect = ParentRect();
    m_parentWatch.start(kParentWatchMs, this);
    update();
}

// Resets selection and scroll position for the next showing, but keeps m_shown and the user's
// size. The bar's signals are blocked so that its reset does not call back into SetTop.
void CACListWnd::HideList() {
    hide();
    m_parentWatch.stop();
    m_selected = -1;
    m_top = 0;
    if (m_bar) {
        const QSignalBlocker quiet(m_bar);
        m_bar->setValue(0);
    }
}

QRect CACListWnd::ClientRect() const {
    return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

QRect CACListWnd::GripRect() const {
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const QRect c = ClientRect();
    return QRect(c.right() - extent + 1, c.bottom() - extent + 1, extent, extent);
}

int CACListWnd::RowsPerPage() const {
    return std::max(1, ClientRect().height() / std::max(1, m_rowHeight));
}

// Clamps the top row so that the last page stays full: 20 rows with 8 to a page allow tops 0 to
// 12. The bar is brought in line with its signals blocked, as valueChanged calls this method.
void CACListWnd::SetTop(int top) {
    const int last = std::max(0, int(m_shown.size()) - RowsPerPage());
    m_top = std::clamp(top, 0, last);
    if (m_bar && m_bar->value() != m_top) {
        const QSignalBlocker quiet(m_bar);
        m_bar->setValue(m_top);
    }
    update();
}

void CACListWnd::UpdateBar() {
    if (!m_bar) return;
    const QRect c = ClientRect();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int pageRows = RowsPerPage();
    const QSignalBlocker quiet(m_bar);
    m_bar->setGeometry(c.right() - extent + 1, c.top(), extent, std::max(0, c.height() - extent));
    m_bar->setRange(0, std::max(0, int(m_shown.size()) - pageRows));
    m_bar->setPageStep(pageRows);
    m_bar->setSingleStep(1);
    m_bar->setValue(m_top);
    m_bar->setVisible(m_shown.size() > pageRows);
}

// Page keys stop at the ends, while Up and Down wrap around. With nothing selected the row starts
// at -1, so Down goes to row 0 and Up reaches -2, which becomes the last row.
void CACListWnd::Navigate(int key) {
    const int count = int(m_shown.size());
    if (count == 0) return;
    const int page = RowsPerPage();
    int row = m_selected;
    switch (key) {
        case Qt::Key_PageUp:
            row = std::max(0, row - page);
            break;
        case Qt::Key_PageDown:
            row = std::min(count - 1, row + page);
            break;
        case Qt::Key_End:
            row = count - 1;
            break;
        case Qt::Key_Home:
            row = 0;
            break;
        case Qt::Key_Up:
            row -= 1;
            break;
        case Qt::Key_Down:
            row += 1;
            break;
        default:
            return;
    }
    if (row < 0) row = count - 1;
    if (row >= count) row = 0;
    m_selected = row;
    EnsureVisible(row, count <= kAnimateUpTo);
    update();
}

// Holds the caller back while paint, timer and other events go on, with user input left out. Those
// events may delete this object, so callers guard themselves with a QPointer and test it
// afterwards.
void CACListWnd::Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// Moves the top row one step at a time until the row is in view: from top 0 with 8 rows to a page,
// row 10 ends at top 3. When animated, each step is painted at once and followed by a pause.
void CACListWnd::EnsureVisible(int row, bool animated) {
    const QPointer<CACListWnd> self(this);
    const int page = RowsPerPage();
    const int last = std::max(0, int(m_shown.size()) - page);
    while (row < m_top || row >= m_top + page) {
        const int next = std::clamp(row < m_top ? m_top - 1 : m_top + 1, 0, last);
        // The clamp has reached an end and the row is still out of view; without this exit the
        // loop would not finish.
        if (next == m_top) break;
        SetTop(next);
        if (animated) {
            repaint();
            Wait(kStepMs);
            if (!self) return;
        }
    }
}

// Scrolls to the row, selects it, lets the owner write it and report its value, then leaves it
// highlighted for half a second before hiding. Both the waits and the owner's callbacks can run
// outside code, hence the repeated checks that this object still exists.
void CACListWnd::TakeRow(int row) {
    if (row < 0 || row >= m_shown.size()) return;
    const QPointer<CACListWnd> self(this);
    EnsureVisible(row, true);
    if (!self || row >= m_shown.size()) return;
    m_selected = row;
    const uint32_t value = m_shown[row].value;
    if (m_owner) m_owner->TakeSelected();
    if (!self) return;
    if (m_owner) m_owner->NotifyChosen(value);
    if (!self) return;
    repaint();
    Wait(kChoiceShownMs);
    if (self) HideList();
}

// Maps a point to a row, or to -1 on the border or below the last row. With top 5, 16-pixel rows
// and the client area starting at y 1, y 40 gives 5 + 39 / 16 = 7.
int CACListWnd::RowAt(QPoint p) const {
    const QRect c = ClientRect();
    if (!c.contains(p)) return -1;
    const int row = m_top + (p.y() - c.top()) / std::max(1, m_rowHeight);
    return row < m_shown.size() ? row : -1;
}

QRect CACListWnd::ParentRect() const {
    if (!m_box) return {};
    const QWidget* parent = m_box->parentWidget() ? m_box->parentWidget() : m_box.data();
    return QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
}

QSize CACListWnd::MinimumTracking() const {
    const int arrow = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int w = m_box ? m_box->width() : 4 * arrow;
    int h;
    if (m_shown.size() <= RowsPerPage())
        h = int(m_shown.size()) * m_rowHeight + 2 * kBorder;
    else
        h = style()->pixelMetric(QStyle::PM_ScrollBarSliderMin, nullptr, this) + 2 * arrow + 2 * kBorder;
    return {w, h};
}

void CACListWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    p.fillRect(rect(), pal.window());
    p.setPen(pal.color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));

    const QRect c = ClientRect();
    const bool bar = m_bar && m_bar->isVisible();
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const int rowsWidth = c.width() - (bar ? extent : 0);
    p.setFont(QApplication::font());
    const QFontMetrics fm(p.font());
    p.setClipRect(c);
    // Runs until y passes the bottom, so a partly visible last row is drawn too and cut by the
    // clip rectangle.
    for (int row = m_top, y = c.top(); row < m_shown.size() && y <= c.bottom(); ++row, y += m_rowHeight) {
        const QRect line(c.left(), y, rowsWidth, m_rowHeight);
        if (row == m_selected) {
            p.fillRect(line, pal.highlight());
            p.setPen(pal.color(QPalette::HighlightedText));
        } else {
            p.setPen(pal.color(QPalette::Text));
        }
        const QRect textRect = line.adjusted(2, 0, 0, 0);
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fm.elidedText(ShownText(row), Qt::ElideRight, textRect.width()));
    }

    const QRect grip = GripRect();
    if (bar) p.fillRect(grip, pal.button());
    // Twenty diagonals in pairs of shadow and light, as a sizing corner.
    for (int i = 0; i < 20; ++i) {
        // For a 16-pixel grip the offset goes from 2 to 2 + 19 * 14 / 20 = 15, so the lines fill
        // the corner.
        const int k = 2 + i * (grip.width() - 2) / 20;
        p.setPen(pal.color(i % 2 ? QPalette::Light : QPalette::Dark));
        p.drawLine(grip.right() - k, grip.bottom(), grip.right(), grip.bottom() - k);
    }
}

void CACListWnd::resizeEvent(QResizeEvent*) {
    // Once the user sized the list, every size it takes is the one it keeps.
    if (!m_userRect.isEmpty()) m_userRect = geometry();
    SetTop(m_top);
    UpdateBar();
}

void CACListWnd::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        HideList();
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    const QPoint at = e->position().toPoint();
    // The grip is tested first because it lies inside the client area, where RowAt could find a
    // row. Giving m_userRect a size here is what makes resizeEvent and PlaceAndShow keep the
    // user's size from now on.
    if (GripRect().contains(at)) {
        m_userRect = geometry();
        m_sizing = true;
        m_sizeFrom = e->globalPosition().toPoint();
        m_sizeStart = size();
        return;
    }
    const int row = RowAt(at);
    if (row >= 0)
        TakeRow(row);
    else
        HideList();
}

void CACListWnd::mouseMoveEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    if (m_sizing) {
        const QPoint d = e->globalPosition().toPoint() - m_sizeFrom;
        const QSize least = MinimumTracking();
        resize(std::max(least.width(), m_sizeStart.width() + d.x()),
               std::max(least.height(), m_sizeStart.height() + d.y()));
        return;
    }
    setCursor(GripRect().contains(at) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    const int row = RowAt(at);
    if (row >= 0 && row != m_selected) {
        m_selected = row;
        update();
    }
}

void CACListWnd::mouseReleaseEvent(QMouseEvent*) {
    m_sizing = false;
}

void CACListWnd::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape)
        HideList();
    else
        QWidget::keyPressEvent(e);
}

void CACListWnd::timerEvent(QTimerEvent* e) {
    if (e->timerId() != m_parentWatch.timerId()) return QWidget::timerEvent(e);
    if (ParentRect() != m_parentRect) HideList();
}

// ---------------------------------------------------------------------------

CACEdit::CACEdit(QWidget* control) : QObject(control), m_control(control) {}

CACEdit::~CACEdit() = default;

// A later call can replace the sender, but the rest runs once: m_kind is -1 until a supported
// control is found, then 1 for a line edit or 2 for an editable combo box. A combo box gets the
// filter on itself and on its inner edit, since focus and keys can arrive at either.
void CACEdit::Init(ACMessageSender send) {
    if (send) m_send = std::move(send);
    if (m_kind != -1 || !m_control) return;
    if (auto* combo = qobject_cast<QComboBox*>(m_control.data())) {
        if (!combo->lineEdit()) return;  // a drop-down list has no text to search
        m_combo = combo;
        m_edit = combo->lineEdit();
        m_kind = 2;
    } else if (auto* edit = qobject_cast<QLineEdit*>(m_control.data())) {
        m_edit = edit;
        m_kind = 1;
    } else {
        return;
    }
    m_list = std::make_unique<CACListWnd>();
    const QPoint at = m_control->mapToGlobal(QPoint(0, 20));
    m_list->setGeometry(at.x(), at.y(), 200, 180);
    m_list->Attach(this, m_control);
    m_list->SetPrefix(m_prefix);
    m_control->installEventFilter(this);
    if (m_edit != m_control) m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &CACEdit::OnTextChanged);
}

void CACEdit::SetMode(uint32_t mode) {
    if (m_kind == -1) Init({});
    m_mode = mode;
    if (m_list && (mode & kModeAnywhere)) m_list->SetMode(m_list->Mode() | kModeAnywhere);
}

void CACEdit::SetSeparator(const QString& separators, QChar prefix) {
    m_separators = separators;
    m_prefix = prefix;
    if (m_list) m_list->SetPrefix(prefix);
}

void CACEdit::AddSearchString(const QString& text, uint32_t value) {
    if (m_list) m_list->AddEntry(text, value);
}

void CACEdit::RemoveAll() {
    if (m_list) m_list->RemoveAll();
}

intptr_t CACEdit::BoxId() const {
    return m_control ? m_control->property("controlId").toInt() : 0;
}

void CACEdit::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (m_send) m_send(message, wParam, lParam);
}

// Queues the message until control returns to the event loop, so the receiver does not run inside
// the box's event handling. A queued message is dropped if this object is deleted first.
void CACEdit::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    QMetaObject::invokeMethod(
        this, [this, message, wParam, lParam] { Send(message, wParam, lParam); }, Qt::QueuedConnection);
}

// Finds the word at the caret as the half-open range from start to end within m_text, which must
// match the box's present text. With ';' as separator, 'ab;cde;f' and caret 5 give 3 and 6, the
// word 'cde'. A prefix character also starts a word and belongs to it. For a combo box the caret
// counts as 0, so the first word is taken.
void CACEdit::WordAround(int& start, int& end) const {
    const int caret = m_kind == 1 ? m_edit->cursorPosition() : 0;
    start = 0;
    for (int i = caret - 1; i >= 0; --i) {
        const QChar ch = m_text.at(i);
        if (m_separators.contains(ch)) {
            start = i + 1;
            break;
        }
        if (!m_prefix.isNull() && ch == m_prefix) {
            start = i;
            break;
        }
    }
    end = int(m_text.size());
    for (int i = caret; i < m_text.size(); ++i)
        if (m_separators.contains(m_text.at(i))) {
            end = i;
            break;
        }
}

void CACEdit::OnTextChanged() {
    if (!m_edit || !m_list) return;
    m_text = m_edit->text();
    // While WriteEntry fills the box, m_text is refreshed and the message still goes out, but no
    // new search starts; a search would replace the rows the user is stepping through.
    if (!m_busy) {
        if (m_mode & (kModeFolders | kModeFilesNoRead)) {
            if (m_mode & kModeFilesNoRead) {
                if (m_text.isEmpty())
                    m_list->HideList();
                else
                    m_list->FindString(m_text);
            } else if (m_text.size() > 2 && m_edit->cursorPosition() == m_text.size()) {
                // A half-typed name does not exist yet, so the entries read earlier stay and are
                // just filtered.
                if (QFileInfo::exists(m_text)) ReadDirectory(m_text);
                m_list->FindString(m_text);
            } else {
                m_list->HideList();
            }
        } else if (m_mode & kModeSeparated) {
            int start, end;
            WordAround(start, end);
            m_list->FindString(m_text.mid(start, end - start));
        } else if (m_mode & kModeWholeText) {
            m_list->FindString(m_text);
        }
    }
    Send(kMsgTextChanged, kChangeTyped, BoxId());
}

// Reduces the path to its folder with a closing slash: /usr/lo becomes /usr/, and /usr/ stays. The
// same folder is not read again while the list has entries, and a folder that yields nothing
// leaves the former entries in place.
void CACEdit::ReadDirectory(const QString& path) {
    if (!m_list) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString folder = path;
    if (!folder.endsWith(QLatin1Char('/'))) folder = QFileInfo(folder).path();
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    if (folder != m_lastFolder || m_list->EntryCount() == 0) {
        m_lastFolder = folder;
        // Without QDir::Hidden and QDir::System: no dot files, sockets or devices.
        const QFileInfoList found =
            QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name | QDir::DirsFirst);
        if (!found.isEmpty()) {
            m_list->RemoveAll();
            const bool bare = m_mode & kModeFilesNoRead;
            for (const QFileInfo& fi : found) {
                const QString name = bare ? fi.fileName() : folder + fi.fileName();
                if (fi.isDir()) {
                    if (!(m_mode & kModeNoFolders)) m_list->AddEntry(name + QLatin1Char('/'), 0);
                } else if (!(m_mode & kModeNoFiles)) {
                    m_list->AddEntry(name, 0);
                }
            }
        }
    }
    QApplication::restoreOverrideCursor();
}

// In kModeSeparated just the word found by WordAround is replaced: 'ab;cd;ef' with the caret in
// 'cd' and the entry 'xyz' becomes 'ab;xyz;ef'. Other modes replace the whole text, and
// kModeFolders takes a folder's closing slash off.
void CACEdit::WriteEntry(const QString& entry) {
    m_busy = true;
    if (m_mode & kModeSeparated) {
        int start, end;
        WordAround(start, end);
        m_edit->setText(m_text.left(start) + entry + m_text.mid(end));
        // In a line edit the selection leaves the caret behind the new word, so the next arrow key
        // finds this word again and replaces it, as long as the entry holds no separator.
        m_edit->setSelection(start, int(entry.size()));
    } else {
        QString text = entry;
        if ((m_mode & kModeFolders) && text.endsWith(QLatin1Char('/'))) text.chop(1);
        m_edit->setText(text);
        m_edit->setCursorPosition(int(text.size()));
        m_edit->setModified(true);
    }
    m_busy = false;
}

void CACEdit::TakeSelected() {
    if (!m_list || !m_edit) return;
    const int row = m_list->Selected();
    if (row < 0) return;
    WriteEntry(m_list->ShownText(row));
    Send(kMsgTextChanged, kChangeEntry, BoxId());
}

// Splits the value by decimal digits: 2500000007 is sent as 2 and 500000007, and first *
// 1000000000 + second gives it back.
void CACEdit::NotifyChosen(uint32_t value) {
    Send(kMsgChosen, value / kValueSplit, intptr_t(value % kValueSplit));
}

// Returns true when the key is used up and must not reach the box. Enter and Escape are taken
// while the list is visible, and navigation keys move through it; with the list hidden, keys go on
// to the box unless kModeKeysShowAll opens the full list for an empty box.
bool CACEdit::HandleKey(int key) {
    const QPointer<CACEdit> self(this);
    const bool shown = m_list->isVisible();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        if (!shown) return false;
        if (key != Qt::Key_Escape && m_list->Selected() >= 0) {
            m_list->TakeRow(m_list->Selected());
            if (!self) return true;
        }
        m_list->HideList();
        Post(kMsgClosed, 0, BoxId());
        return true;
    }
    if (!IsNavigationKey(key)) return false;
    bool acted = false;
    if (!shown && (m_mode & kModeKeysShowAll) && m_edit->text().isEmpty()) {
        m_list->ShowAll();
        acted = true;
    }
    if (m_list->isVisible()) {
        m_list->Navigate(key);
        if (!self) return true;
        // WordAround works on m_text, so it has to match the box before WriteEntry cuts it.
        m_text = m_edit->text();
        if (m_list->Selected() >= 0) WriteEntry(m_list->ShownText(m_list->Selected()));
        Send(kMsgTextChanged, kChangeEntry, BoxId());
        acted = true;
    }
    return acted;
}

bool CACEdit::eventFilter(QObject* watched, QEvent* event) {
    if (m_kind == -1 || !m_list) return false;
    switch (event->type()) {
        case QEvent::KeyPress:
            // A combo box passes its keys on to its edit: judge them once, where they arrive first.
            if (watched == m_control || (watched == m_edit && QApplication::focusWidget() == m_edit)) {
                if (HandleKey(static_cast<QKeyEvent*>(event)->key())) return true;
            }
            break;
        case QEvent::ShortcutOverride:
            // Escape and Enter belong to the open list before the dialog's shortcuts.
            if (m_list->isVisible()) {
                const int key = static_cast<QKeyEvent*>(event)->key();
                if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) event->accept();
            }
            break;
        case QEvent::FocusOut:
            if (watched == m_control || (watched == m_edit && m_kind == 1)) {
                m_list->HideList();
                // The combo box's own drop-down takes the focus only for a while.
                if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
                    Post(kMsgClosed, 0, BoxId());
                    Post(kMsgFocusLost, 0, BoxId());
                }
            }
            break;
        default:
            break;
    }
    return false;
}
