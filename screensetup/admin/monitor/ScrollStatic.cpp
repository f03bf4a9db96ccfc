/*
 * Moves a line of text across the widget and opens a configured web address on a click. A 10 ms
 * timer calls Tick, which shifts x and repaints; paintEvent composes background and text in a
 * buffer and copies it over in one go. SetText measures the text, and both Tick and paintEvent
 * depend on those sizes. The first mouse move stops the timer, and nothing here starts it again.
 */
#include "ScrollStatic.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

#include "MonitorDrawing.h"
#include "ltplatform/controlkit/Buttons.h"
#include "ltplatform/profile/profile.h"
#include "zk4common/ModuleFolder.h"

namespace lt::screensetup {

namespace {

class CScrollTipLine final : public CScrollStatic, public ITipLine {
public:
    explicit CScrollTipLine(QWidget* parent) : CScrollStatic(parent) {}
    QWidget* Widget() override { return this; }
    void SetTip(const QString& text) override { SetText(text); }
    // The window gives the line's background first, then its text colour.
    void SetColours(COLORREF back, COLORREF text) override {
        backColour = ToQColor(back);
        textColour = ToQColor(text);
        update();
    }
};

// Stores the factory during static initialisation; the constant only carries the assignment.
[[maybe_unused]] const bool g_registered = (
    MonitorParts().tipLine = [](QWidget* parent) -> ITipLine* { return new CScrollTipLine(parent); }, true);

}  // namespace

CScrollStatic::CScrollStatic(QWidget* parent) : QWidget(parent), m_font(QString::fromUtf16(u"宋体")) {
    m_font.setPixelSize(13);
    m_font.setWeight(QFont::Normal);
    // Without tracking, Qt reports moves only while a button is held, and passing over the text
    // would not stop it.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_timer, &QTimer::timeout, this, &CScrollStatic::Tick);
    m_timer.start(10);
}

CScrollStatic::~CScrollStatic() {
    m_timer.stop();
}

void CScrollStatic::SetText(const QString& text) {
    m_text = text;
    const QFontMetrics fm(m_font);
    m_textWidth = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    m_textHeight = text.isEmpty() ? 0 : fm.height();
    update();
}

void CScrollStatic::Tick() {
    x -= step;
    // Re-enters at the right edge once the text has fully left: 150 wide in a widget of 200, x
    // falls below -150 and jumps to 200.
    if (x < -float(m_textWidth)) x = float(width());
    if (step != 0) repaint();
}

QUrl CScrollStatic::LinkAddress() {
    const QString text =
        lt::profile::GetString(QStringLiteral("Links"), QStringLiteral("TipLineAddress"), QString(), 1024,
                               FindShippedFile(QStringLiteral("data/defaults.ini")));
    // Strict mode makes a malformed address invalid instead of repairing it. A missing setting
    // gives an empty text, which ends as an empty QUrl too.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // Only a web page: a file or a program named here is never opened.
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    return url.isValid() && web && !url.host().isEmpty() ? url : QUrl();
}

void CScrollStatic::paintEvent(QPaintEvent*) {
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    QPainter p(&buffer);
    if (fillBack) {
        if (!backBitmap.isNull())
            p.drawImage(0, 0, backBitmap);
        else
            p.fillRect(rect(), backColour);
    }
    // Recomputed at each paint, so it follows resizing and new text and overrides a y set from
    // outside.
    if (centreVertically) y = float(height() - m_textHeight) / 2;
    p.setFont(m_font);
    p.setPen(textColour);
    p.drawText(QRect(int(std::trunc(x)), int(std::trunc(y)), m_textWidth, m_textHeight),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
    p.end();
    QPainter(this).drawImage(0, 0, buffer);
}

void CScrollStatic::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QUrl url = LinkAddress();
    if (url.isEmpty() || !QDesktopServices::openUrl(url)) {
        QApplication::beep();
        return;
    }
    // Marks the link as visited once the browser took it; a failed open beeps and keeps the
    // colour.
    textColour = QColor(0x80, 0x00, 0x80);
    repaint();
}

void CScrollStatic::mouseMoveEvent(QMouseEvent* event) {
    m_timer.stop();
    setCursor(Qt::PointingHandCursor);
    m_hover = true;
    QWidget::mouseMoveEvent(event);
}

}  // namespace lt::screensetup
