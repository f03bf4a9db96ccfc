#include "ltapp/maintenance/BrightTableEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "ltapp/maintenance/BrightCurve.h"
#include "ltapp/ui/LangText.h"

namespace lt::maintenance {

namespace {

constexpr int kAreaWidth = 400, kAreaHeight = 300;
// Squared pixels the pointer moves from the press before a drag starts.
constexpr int kDragStart = 15;

template <class T>
T* Numbered(T* control, int id) {
    ui::SetControlId(control, id);
    return control;
}

// The 8 x 8 hatches of the grid: dark horizontal stripes for the vertical
// lines, dark vertical stripes for the horizontal ones; the foreground is
// transparent, the background blue.
QBrush Hatch(bool horizontalStripes) {
    QImage tile(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool fore = (horizontalStripes ? y : x) % 4 < 2;
            tile.setPixel(x, y, fore ? 0x00000000u : 0xFF0000FFu);
        }
    return QBrush(tile);
}

QFont LabelFont() {
    QFont font(QFontDatabase::hasFamily(QStringLiteral("system")) ? QStringLiteral("system") : QString());
    if (!QFontDatabase::hasFamily(QStringLiteral("system"))) font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    return font;
}

int Percent(float y, float height) {
    return int(std::lround(100 - 100 * y / height));
}

}  // namespace

CBrightTableEdit::CBrightTableEdit(QWidget* parent) : QDialog(parent), m_curve(BrightCurve()) {
    setWindowTitle(QStringLiteral("Brightness curve"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("100%"), this), 0, 0, Qt::AlignRight | Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("0%"), this), 0, 0, Qt::AlignRight | Qt::AlignBottom);
    // The area's frame stays hidden; only its place is used.
    m_area = Numbered(new QWidget(this), 1569);
    m_area->setFixedSize(kAreaWidth, kAreaHeight);
    QSizePolicy keep = m_area->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_area->setSizePolicy(keep);
    m_area->hide();
    grid->addWidget(m_area, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("0"), this), 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("100"), this), 1, 2, Qt::AlignRight);

    auto* side = new QVBoxLayout;
    const int buttons[5] = {8039, 8034, 8036, 8037, 8038};
    const char* names[5] = {"Linear", "Mode 1", "Mode 2", "Mode 3", "Mode 4"};
    for (int i = 0; i < 5; ++i) {
        auto* b = Numbered(new QPushButton(QString::fromLatin1(names[i]), this), buttons[i]);
        const float exponent = kCurveExponents[i];
        connect(b, &QPushButton::clicked, this, [this, exponent] { SetExponent(exponent); });
        side->addWidget(b);
    }
    auto range = [this](int id, uint8_t value) {
        auto* edit = Numbered(new QLineEdit(QString::number(value), this), id);
        edit->setValidator(new QIntValidator(0, 255, edit));
        return edit;
    };
    m_low = range(1913, m_curve.rangeLow);
    m_high = range(1914, m_curve.rangeHigh);
    side->addWidget(m_low);
    side->addWidget(m_high);
    connect(m_low, &QLineEdit::textChanged, this, [this](const QString& t) {
        bool ok = false;
        const int v = t.toInt(&ok);
        if (ok && v >= 0 && v <= 255) m_curve.rangeLow = uint8_t(v);
    });
    connect(m_high, &QLineEdit::textChanged, this, [this](const QString& t) {
        bool ok = false;
        const int v = t.toInt(&ok);
        if (ok && v >= 0 && v <= 255) m_curve.rangeHigh = uint8_t(v);
    });
    m_sensitivity = Numbered(new QComboBox(this), 1916);
    for (int i = 0; i < 3; ++i)
        m_sensitivity->addItem(ui::LoadLangString(QStringLiteral("IDS_SENSITIVE_LEVE_%1").arg(i)));
    m_sensitivity->setCurrentIndex(std::clamp(m_curve.sensitivity, 0, 2));
    connect(m_sensitivity, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0) m_curve.sensitivity = i;
    });
    side->addWidget(m_sensitivity);

    // Hidden in the resource, kept for their commands.
    auto* close = Numbered(new QPushButton(QStringLiteral("Close"), this), 1);
    auto* apply = Numbered(new QPushButton(QStringLiteral("Apply"), this), 8033);
    auto* editing = Numbered(new QCheckBox(QStringLiteral("Edit"), this), 8021);
    editing->setChecked(m_editing);
    for (QWidget* w :
         {static_cast<QWidget*>(close), static_cast<QWidget*>(apply), static_cast<QWidget*>(editing)})
        w->hide();
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(editing, &QCheckBox::toggled, this, [this](bool on) {
        m_editing = on;
        update();
    });
    side->addStretch();
    grid->addLayout(side, 0, 3, 2, 1);

    ui::Translator().TranslateWindow(this, 376);
    setMouseTracking(true);
    grid->activate();
    if (m_curve.count == 0) {
        m_curve.exponent = 1.0f;
        Regenerate();
    }
}

CBrightTableEdit::~CBrightTableEdit() {
    if (m_dragging || m_pressed >= 0) releaseMouse();
    Apply();
}

QRect CBrightTableEdit::Area() const {
    return m_area->geometry();
}

int CBrightTableEdit::HitTest(QPoint client) const {
    const QRect area = Area();
    const float cx = float(client.x() - area.left() - 4), cy = float(client.y() - area.top() - 4);
    for (int i = 0; i < m_curve.count; ++i) {
        const SCurvePoint& p = m_curve.points[size_t(i)];
        if (cx <= p.x && p.x < cx + 8 && cy <= p.y && p.y < cy + 8) return i;
    }
    return -1;
}

void CBrightTableEdit::Apply() {
    ComputeTable(m_curve, float(Area().width()), float(Area().height()));
}

void CBrightTableEdit::SetExponent(float exponent) {
    m_curve.exponent = exponent;
    Regenerate();
    update();
}

void CBrightTableEdit::Regenerate() {
    GenerateCurve(m_curve, float(Area().width()), float(Area().height()));
}

void CBrightTableEdit::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::RightButton && m_pressed >= 0) return EndDrag();
    if (event->button() != Qt::LeftButton || !m_editing) return QDialog::mousePressEvent(event);
    const int hit = HitTest(at);
    if (hit != 0 && hit != m_curve.count - 1) return QDialog::mousePressEvent(event);
    m_pressed = hit;
    m_pressAt = at;
    m_dragging = false;
    grabMouse();
}

void CBrightTableEdit::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (m_pressed < 0) return UpdateCursor(at);
    const QPoint d = at - m_pressAt;
    if (!m_dragging && d.x() * d.x() + d.y() * d.y() <= kDragStart) return;
    m_dragging = true;
    const QRect area = Area();
    const float h = float(area.height());
    const float first = m_curve.points[0].y, last = m_curve.points[size_t(m_curve.count - 1)].y;
    float y = float(at.y() - area.top());
    // The end level never falls below the start level; neither end moves
    // sideways.
    if (m_pressed == 0) {
        y = std::clamp(y, last, h);
        m_curve.startLevel = 1 - y / h;
    } else {
        y = std::clamp(y, 0.0f, first);
        m_curve.endLevel = 1 - y / h;
    }
    Regenerate();
    update(area.adjusted(-6, -6, 6, 6));
}

void CBrightTableEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_pressed >= 0) return EndDrag();
    QDialog::mouseReleaseEvent(event);
}

void CBrightTableEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && m_pressed >= 0) return EndDrag();
    QDialog::keyPressEvent(event);
}

void CBrightTableEdit::EndDrag() {
    m_pressed = -1;
    m_dragging = false;
    releaseMouse();
}

void CBrightTableEdit::UpdateCursor(QPoint client) {
    const int hit = m_editing ? HitTest(client) : -1;
    if (hit == 0 || (hit >= 0 && hit == m_curve.count - 1))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void CBrightTableEdit::paintEvent(QPaintEvent*) {
    if (m_image.size() != size()) m_image = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    PaintInto(m_image);
    QPainter(this).drawImage(0, 0, m_image);
}

void CBrightTableEdit::PaintInto(QImage& image) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), palette().color(QPalette::Button));
    const QRect area = Area();
    const int w = area.width(), h = area.height();
    p.translate(area.topLeft());
    p.fillRect(QRect(0, 0, w, h), QColor::fromRgba(0xFFAAAAAA));
    p.setRenderHint(QPainter::Antialiasing, false);
    const QPen vertical(Hatch(true), 1), horizontal(Hatch(false), 1);
    for (int i = 1; i <= 9; ++i) {
        p.setPen(vertical);
        p.drawLine(w * i / 10, 0, w * i / 10, h);
        p.setPen(horizontal);
        p.drawLine(0, h * i / 10, w, h * i / 10);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_curve.count < kCurvePoints || w <= 0 || h <= 0) return;

    QPainterPath path(QPointF(m_curve.points[0].x, m_curve.points[0].y));
    for (int i = 1; i + 2 < m_curve.count; i += 3) {
        const SCurvePoint& a = m_curve.points[size_t(i)];
        const SCurvePoint& b = m_curve.points[size_t(i + 1)];
        const SCurvePoint& c = m_curve.points[size_t(i + 2)];
        path.cubicTo(a.x, a.y, b.x, b.y, c.x, c.y);
    }
    p.setPen(QPen(QColor::fromRgba(0xFF00FF00), 3));
    p.drawPath(path);
    if (!m_editing) return;

    const SCurvePoint& first = m_curve.points[0];
    const SCurvePoint& last = m_curve.points[size_t(m_curve.count - 1)];
    const QColor red = QColor::fromRgba(0xFFFF0000);
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    p.drawEllipse(QPointF(first.x, first.y), 4, 4);
    p.drawEllipse(QPointF(last.x, last.y), 4, 4);
    p.setPen(red);
    p.setFont(LabelFont());
    p.drawText(QRectF(5, first.y - 8, 40, 15), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("%1%").arg(Percent(first.y, float(h))));
    p.drawText(QRectF(w - 45, last.y - 8, 40, 15), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("%1%").arg(Percent(last.y, float(h))));
}

}  // namespace lt::maintenance
