#include "EmailREdit.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

#include "EmailSMTPSend.h"

namespace lt::screensetup {

CEmailREdit::CEmailREdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setTabChangesFocus(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
}

bool CEmailREdit::IsValidAddress(const QString& address) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A(?:([0-9A-Za-z\-_\.]+)@([0-9a-z]+\.[a-z]{2,4}(\.[a-z]{2,4})?))\z)"));
    // Tried on the GB2312 bytes: anything beyond ASCII fails the pattern.
    return pattern.match(QString::fromLatin1(ToGb2312(address))).hasMatch();
}

bool CEmailREdit::FindFirstInvalid(const QString& text, int& start, int& end) {
    int from = 0;
    while (from < text.size()) {
        int stop = int(text.indexOf(QLatin1Char(';'), from));
        const int pieceEnd = stop < 0 ? int(text.size()) : stop;
        if (pieceEnd > from && !IsValidAddress(text.mid(from, pieceEnd - from))) {
            start = from;
            end = stop < 0 ? pieceEnd : stop + 1;
            return true;
        }
        if (stop < 0) break;
        from = stop + 1;
    }
    return false;
}

void CEmailREdit::Colour(int start, int end) {
    QTextCursor c(document());
    const auto paint = [&](int from, int to, const QColor& colour) {
        if (to <= from) return;
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setForeground(colour);
        c.mergeCharFormat(f);
    };
    const int length = int(toPlainText().size());
    paint(0, start, Qt::black);
    paint(start, end, QColor(255, 0, 0));
    paint(end, length, Qt::black);
}

QColor CEmailREdit::ColourAt(int position) const {
    QTextCursor c(document());
    c.setPosition(position + 1);
    return c.charFormat().foreground().color();
}

void CEmailREdit::SetCaret(int position) {
    QTextCursor c = textCursor();
    c.setPosition(position);
    setTextCursor(c);
}

void CEmailREdit::Select(int start, int end) {
    QTextCursor c = textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void CEmailREdit::CheckAndColour() {
    QString text = toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(';'))) {
        text += QLatin1Char(';');
        setPlainText(text);
    }
    int start = 0, end = 0;
    if (!FindFirstInvalid(text, start, end)) return;
    Colour(start, end);
    SetCaret(end);
}

// Space, ",", ";" and Enter close the address at the caret instead of
// being typed.
void CEmailREdit::Separate() {
    QString text = toPlainText();
    const int caret = textCursor().position();
    if (text.indexOf(QLatin1Char(';'), caret) < 0) {
        if (caret == 0) return;
        if (text[caret - 1] != QLatin1Char(';')) {
            text += QLatin1Char(';');
            setPlainText(text);
        }
    }
    int start = 0, end = 0;
    if (!FindFirstInvalid(text, start, end)) {
        Colour(0, 0);
        SetCaret(int(text.size()));
        return;
    }
    Colour(start, end);
    SetCaret(end);
}

void CEmailREdit::keyPressEvent(QKeyEvent* event) {
    const QString text = toPlainText();
    switch (event->key()) {
        case Qt::Key_Space:
        case Qt::Key_Comma:
        case Qt::Key_Semicolon:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Separate();
            return;
        case Qt::Key_Backspace: {
            const QTextCursor c = textCursor();
            const int caret = c.position();
            if (!c.hasSelection() && caret > 1 && text[caret - 1] == QLatin1Char(';')) {
                Select(int(text.lastIndexOf(QLatin1Char(';'), caret - 2)) + 1, caret);
                return;
            }
            break;
        }
        case Qt::Key_Tab: {
            const int i = int(text.indexOf(QLatin1Char(';'), m_tabPos));
            if (i < 0) {
                m_tabPos = 0;
            } else {
                Select(m_tabPos, i + 1);
                m_tabPos = i + 1 == text.size() ? 0 : i + 1;
            }
            return;
        }
        default:
            break;
    }
    QTextEdit::keyPressEvent(event);
}

}  // namespace lt::screensetup
