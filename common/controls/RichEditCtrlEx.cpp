/*
 * Reads and writes RTF in a rich text edit, restyles the selection, sets the line wrap, and builds
 * a file dialog from '|'-separated filter text. RTF passes as ANSI bytes between a string and the
 * reader or writer working on the document. Wrapping by line length keeps a paint device as its
 * target, which the other wrap modes discard. Ctrl+V takes its own path, so that black pasted text
 * can be turned white.
 */
#include "zk4controls/RichEditCtrlEx.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <cstring>

#include "ltplatform/controlkit/Buttons.h"
#include "ltplatform/rtf/Rtf.h"
#include "zk4common/AnsiText.h"

namespace {

using lt::ansi::ToAnsi;

// The screen a QWidget draws on, as a paint device that outlives no widget.
class ScreenDevice : public QPaintDevice {
public:
    // Copies the resolution once and keeps no pointer to the widget, so a later move to a screen
    // of another resolution does not show here.
    explicit ScreenDevice(const QWidget* w) : m_dpiX(w->logicalDpiX()), m_dpiY(w->logicalDpiY()) {}
    // Without a paint engine the device can be measured against but not painted on.
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmDpiX:
            case PdmPhysicalDpiX:
                return m_dpiX;
            case PdmDpiY:
            case PdmPhysicalDpiY:
                return m_dpiY;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    int m_dpiX, m_dpiY;
};

}  // namespace

CRichEditCtrlEx::CRichEditCtrlEx(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
}

CRichEditCtrlEx::~CRichEditCtrlEx() = default;

void CRichEditCtrlEx::SetRTF(const QString& rtf) {
    const std::string bytes = ToAnsi(rtf);
    size_t at = 0;
    // Each request of the reader gets the next bytes, as many as it asks for.
    lt::rtf::Read(
        [&](char* buf, qsizetype cap) {
            const size_t n = std::min(bytes.size() - at, size_t(cap));
            std::memcpy(buf, bytes.data() + at, n);
            at += n;
            return qsizetype(n);
        },
        *document());
}

void CRichEditCtrlEx::GetRTF(QString& rtf) const {
    std::string bytes;
    lt::rtf::Write(*document(), [&](const char* p, qsizetype n) { bytes.append(p, size_t(n)); });
    rtf = lt::ansi::FromAnsi(bytes);
}

// Like the other selection setters, this merges a format holding one property, so the rest of the
// selection's formatting stays as it is.
void CRichEditCtrlEx::ChangeSelectionBkClr(COLORREF color) {
    QTextCharFormat f;
    f.setBackground(ToQColor(color));
    mergeCurrentCharFormat(f);
}

void CRichEditCtrlEx::ChangeSelectionClr(COLORREF color) {
    QTextCharFormat f;
    f.setForeground(ToQColor(color));
    mergeCurrentCharFormat(f);
}

void CRichEditCtrlEx::ChangeSelectionFontName(const QString& name) {
    QTextCharFormat f;
    f.setFontFamilies({name.left(31)});
    mergeCurrentCharFormat(f);
}

void CRichEditCtrlEx::ChangeSelectionFontSize(int twips) {
    if (twips <= 0) return;
    QTextCharFormat f;
    // A point is 20 twips, so 240 gives 12 points.
    f.setFontPointSize(twips / 20.0);
    mergeCurrentCharFormat(f);
}

void CRichEditCtrlEx::ChangeSelectionBold(int on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeCurrentCharFormat(f);
}

void CRichEditCtrlEx::ChangeSelectionItalic(int on) {
    QTextCharFormat f;
    f.setFontItalic(on != 0);
    mergeCurrentCharFormat(f);
}

void CRichEditCtrlEx::ChangeSelectionUnderLine(int on) {
    QTextCharFormat f;
    f.setFontUnderline(on != 0);
    mergeCurrentCharFormat(f);
}

void CRichEditCtrlEx::SetAlignment(int alignment) {
    Qt::Alignment a;
    switch (alignment) {
        case 1:
            a = Qt::AlignLeft;
            break;
        case 2:
            a = Qt::AlignRight;
            break;
        case 3:
            a = Qt::AlignHCenter;
            break;
        default:
            return;
    }
    setAlignment(a);
}

void CRichEditCtrlEx::WrapChanged(int mode, int lineWidth) {
    // Leaving before the wait cursor is set keeps the set and restore calls paired.
    if (mode < 0 || mode > 2) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    switch (mode) {
        case 0:
            m_dcTarget.reset();
            setLineWrapMode(QTextEdit::NoWrap);
            break;
        case 1:
            m_dcTarget.reset();
            setLineWrapMode(QTextEdit::WidgetWidth);
            break;
        case 2: {
            const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
            if (!printer.isNull())
                m_dcTarget = std::make_unique<QPrinter>(printer);
            else
                m_dcTarget = std::make_unique<ScreenDevice>(this);
            // The line is as long as lineWidth twips are on the target, shown at
            // the display's scale.
            const double inches = lineWidth / 1440.0;
            setLineWrapMode(QTextEdit::FixedPixelWidth);
            // 2880 twips are 2 inches, which makes 192 pixels on a display of 96 dpi. The target's
            // own resolution does not enter the sum.
            setLineWrapColumnOrWidth(int(std::lround(inches * logicalDpiX())));
            break;
        }
    }
    QApplication::restoreOverrideCursor();
}

// Null unless mode 2 is in force. The control owns the device, and the next WrapChanged call with
// a valid mode destroys it, so the pointer must not be kept.
const QPaintDevice* CRichEditCtrlEx::WrapTarget() const {
    return m_dcTarget.get();
}

void CRichEditCtrlEx::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_V && (event->modifiers() & Qt::ControlModifier) && !isReadOnly()) {
        PasteRecoloured();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void CRichEditCtrlEx::PasteRecoloured() {
    // Taken before the paste, which replaces the selection and moves the cursor to the end of the
    // new text.
    const int start = textCursor().selectionStart();
    paste();
    const int end = textCursor().position();
    QTextCursor c = textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    // The pasted text's colour as its first character has it; no colour of
    // its own is the automatic black.
    QTextCursor first(document());
    // charFormat describes the character before the cursor, hence start + 1; min keeps the
    // position in bounds when nothing was pasted, and the end > start test then skips the
    // recolouring.
    first.setPosition(std::min(start + 1, end));
    const QTextCharFormat f = first.charFormat();
    const COLORREF color =
        f.hasProperty(QTextFormat::ForegroundBrush) ? FromQColor(f.foreground().color()) : COLORREF(0);
    // COLORREF holds red in its low byte, so the test passes for red 0 to 20 with green and blue
    // at 0: RGB(20,0,0) is 0x14 and turns white, RGB(0,1,0) is 0x100 and stays. The first
    // character decides for the whole pasted range.
    if (end > start && color <= 0x14) {
        // Black on a black LED screen cannot be seen: white instead.
        QTextCharFormat white;
        white.setForeground(QColor(255, 255, 255));
        c.mergeCharFormat(white);
    }
    c.clearSelection();
    c.setPosition(end);
    setTextCursor(c);
}

CFileDialogEx::CFileDialogEx(int open, const QString& defaultExtension, const QString&, uint32_t flags,
                             const QString& filter, QWidget* parent)
    : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // When opening, multiple selection takes precedence over the must-exist flag, and
    // ExistingFiles demands existing files as well. Saving ignores both flags.
    if (open)
        setFileMode(flags & kAllowMultiSelect ? QFileDialog::ExistingFiles
                    : flags & kFileMustExist  ? QFileDialog::ExistingFile
                                              : QFileDialog::AnyFile);
    else
        setFileMode(QFileDialog::AnyFile);
    if (!defaultExtension.isEmpty()) setDefaultSuffix(defaultExtension);
    const QStringList filters = ConvertFilter(filter);
    if (!filters.isEmpty()) setNameFilters(filters);
    selectFile(QString());
}

// "Images (*.bmp)|*.bmp;*.jpg||" becomes "Images (*.bmp *.jpg)": the empty parts at the end are
// removed, the label loses its own bracket and semicolons become spaces. A description left
// without patterns is dropped.
QStringList CFileDialogEx::ConvertFilter(const QString& filter) {
    // Pairs of description and patterns; the patterns are what the dialog
    // matches, so they are put into the description Qt reads them from.
    QStringList parts = filter.split(u'|');
    while (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        QString label = parts[i];
        const qsizetype paren = label.indexOf(u'(');
        if (paren >= 0) label = label.left(paren).trimmed();
        out << label + QStringLiteral(" (") + patterns + u')';
    }
    return out;
}
