#include "ltapp/screentools/DeskTopDlg.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cstring>

#include "ltapp/ui/LangText.h"
#include "ltplatform/xwin/XWin.h"
#include "zk4common/Language.h"

namespace lt::screentools {
namespace {
constexpr int kTextGap = 15;

void CopyRect(const QImage& from, QImage& to, const QRect& r) {
    const QRect c = r & from.rect();
    if (c.isEmpty()) return;
    const size_t bytes = size_t(c.width()) * 4;
    for (int y = c.top(); y <= c.bottom(); ++y)
        std::memcpy(to.scanLine(y) + size_t(c.left()) * 4, from.constScanLine(y) + size_t(c.left()) * 4,
                    bytes);
}
}  // namespace

CDeskTopDlg::CDeskTopDlg(bool position, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_position(position) {
    setMouseTracking(true);
    // Every pixel comes from the picture: no background fill before a paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

int CDeskTopDlg::exec() {
    if (!Freeze()) return Rejected;
    return QDialog::exec();
}

bool CDeskTopDlg::Freeze() {
    // Out of the picture: this dialog and whatever the command left on the
    // screen (its menu) are gone before the desktop is read.
    hide();
    QCoreApplication::processEvents();
    lt::xwin::ScreenGrab grab;
    if (LT_FAILED(grab.Open())) return false;
    QImage desktop(grab.ScreenWidth(), grab.ScreenHeight(), QImage::Format_RGB32);
    if (desktop.isNull() || LT_FAILED(grab.Grab(0, 0, desktop.width(), desktop.height(), desktop.bits(),
                                                int32_t(desktop.bytesPerLine()))))
        return false;
    Freeze(desktop);
    return true;
}

void CDeskTopDlg::Freeze(const QImage& desktop) {
    m_snapshot = desktop.convertToFormat(QImage::Format_RGB32);
    m_work = m_snapshot.copy();
    for (QRect& r : m_drawn) r = QRect();
    m_text.clear();
    m_textRect = QRect();
    setGeometry(QRect(QPoint(0, 0), m_snapshot.size()));
}

void CDeskTopDlg::PointerAt(QPoint p) {
    if (m_snapshot.isNull()) return;
    const QRect desk = m_snapshot.rect();
    QRegion dirty;
    for (QRect& r : m_drawn) {
        CopyRect(m_snapshot, m_work, r);
        dirty += r;
        r = QRect();
    }
    QPainter painter(&m_work);
    if (m_position) {
        // Black under NOT-XOR inverts what lies below.
        painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLine(p.x(), desk.top(), p.x(), desk.bottom());
        painter.drawLine(desk.left(), p.y(), desk.right(), p.y());
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        m_drawn[0] = QRect(p.x(), desk.top(), 1, desk.height()) & desk;
        m_drawn[1] = QRect(desk.left(), p.y(), desk.width(), 1) & desk;
        m_text = CLanguage::FormatText(ui::LoadLangString(QStringLiteral("Lumentide_DeskTop_Pos")),
                                       {p.x(), p.y()});
    } else {
        const QRgb c =
            m_snapshot.pixel(std::clamp(p.x(), 0, desk.right()), std::clamp(p.y(), 0, desk.bottom()));
        m_text = QStringLiteral("RGB[%1,%2,%3]").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    }
    const QFontMetrics metrics(font());
    QRect box(p.x() + kTextGap, p.y() + kTextGap, metrics.horizontalAdvance(m_text), metrics.height());
    if (box.bottom() > desk.bottom()) box.moveTop(p.y() - box.height() - kTextGap);
    if (box.right() > desk.right()) box.moveLeft(p.x() - box.width() - kTextGap);
    m_textRect = box;
    // The device context's defaults: black text on opaque white.
    painter.fillRect(box, Qt::white);
    painter.setPen(Qt::black);
    painter.setFont(font());
    painter.drawText(box, Qt::AlignCenter, m_text);
    painter.end();
    m_drawn[2] = box & desk;
    for (const QRect& r : m_drawn) dirty += r;
    update(dirty);
}

void CDeskTopDlg::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect& r : e->region()) painter.drawImage(r.topLeft(), m_work, r);
}

void CDeskTopDlg::mouseMoveEvent(QMouseEvent* e) {
    PointerAt(e->position().toPoint());
}

void CDeskTopDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) accept();
}

void CDeskTopDlg::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) accept();
}

void CDeskTopDlg::keyPressEvent(QKeyEvent*) {
    accept();
}

}  // namespace lt::screentools
