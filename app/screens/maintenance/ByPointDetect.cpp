#include "ltapp/maintenance/ByPointDetect.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/ErrorDesp.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::maintenance {

namespace {

constexpr int kDialogId = 110;
constexpr int kViewId = 100;
constexpr int kDetect = 2127;
constexpr int kProgress = 2128;
constexpr int kOpenCircuit = 2129;
constexpr int kShortCircuit = 2130;
constexpr int kList = 2131;
constexpr int kZoomOut = 2132;
constexpr int kZoomIn = 2133;
constexpr int kRed = 2134;
constexpr int kGreen = 2135;
constexpr int kBlue = 2138;
constexpr int kFrame = 1920;
constexpr int kHoverPeriodMs = 100;
constexpr int kLabelWidth = 75, kLabelHeight = 16;
// The engine refuses larger maps; a side outside this is not a map.
constexpr int kMaxSide = 10239;

int Round(double v) {
    return int(std::lround(v));
}

// Whole pixels of a cut edge: up, unless the edge already lies on one.
int WholeUp(double v) {
    const double r = std::round(v);
    return std::fabs(v - r) < 0.001 ? int(r) : int(std::ceil(v));
}

template <class W>
W* Numbered(W* w, int id) {
    ui::SetControlId(w, id);
    return w;
}

}  // namespace

QStringList FaultLines(const std::vector<uint8_t>& map, int width, int height, int colour) {
    QStringList lines;
    if (colour < 0 || colour > 2 || width <= 0 || height <= 0) return lines;
    const size_t count = std::min(map.size(), size_t(width) * size_t(height));
    for (size_t i = 0; i < count && lines.size() < kMaxFaultLines; ++i)
        if (!(map[i] >> colour & 1))
            lines << QString::asprintf("(%4d,%4d)", int(i % size_t(width)) + 1, int(i / size_t(width)) + 1);
    return lines;
}

CByPointDetectShowWnd::CByPointDetectShowWnd(QWidget* parent)
    : QWidget(parent), m_map(size_t(m_width) * size_t(m_height), 0xFF) {
    ui::SetControlId(this, kViewId);
    setFocusPolicy(Qt::ClickFocus);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    m_timer->start(kHoverPeriodMs);
}

void CByPointDetectShowWnd::SetMap(const uint8_t* map, int width, int height) {
    m_map.assign(map, map + size_t(width) * size_t(height));
    m_width = width;
    m_height = height;
    m_originX = m_originY = 0;
    m_scale = std::min(float(this->width() - 10) / float(width), float(this->height()) / float(height));
    // A view too narrow for the margin would give a negative scale.
    if (!(m_scale > 0)) m_scale = 1.0f / float(std::max(width, height));
    m_originX = 5.0f / m_scale;
    m_hoverX = m_hoverY = -1;
    update();
}

void CByPointDetectShowWnd::SetShownColour(int colour) {
    m_shownColour = colour;
    update();
}

void CByPointDetectShowWnd::ZoomIn() {
    m_scale *= 1.2f;
    update();
}

void CByPointDetectShowWnd::ZoomOut() {
    m_scale /= 1.2f;
    update();
}

QRect CByPointDetectShowWnd::MapRect() const {
    return QRect(Round(double(m_originX) * m_scale), Round(double(m_originY) * m_scale),
                 Round(double(m_width) * m_scale), Round(double(m_height) * m_scale));
}

QRect CByPointDetectShowWnd::LabelRect(QPoint cursor) const {
    const bool nearRight = cursor.x() > width() - 90;
    const bool nearBottom = cursor.y() > height() - kLabelHeight;
    int x = cursor.x() + 15;
    if (nearRight)
        x = cursor.x() - kLabelWidth;
    else if (nearBottom)
        x = cursor.x();
    const int y = nearBottom ? cursor.y() - kLabelHeight : cursor.y();
    return QRect(x, y, kLabelWidth, kLabelHeight);
}

bool CByPointDetectShowWnd::HoverAt(QPoint cursor) {
    const int oldX = m_hoverX, oldY = m_hoverY;
    m_hoverX = m_hoverY = -1;
    m_lastCursor = cursor;
    if (rect().contains(cursor) && MapRect().contains(cursor) && m_shownColour >= 0 && m_shownColour <= 2) {
        const double mx = cursor.x() / double(m_scale) - m_originX - 0.5;
        const double my = cursor.y() / double(m_scale) - m_originY - 0.5;
        const double half = 4.5 / m_scale;
        const int x0 = WholeUp(std::max(0.0, mx - half)), x1 = WholeUp(std::min(double(m_width), mx + half));
        const int y0 = WholeUp(std::max(0.0, my - half)), y1 = WholeUp(std::min(double(m_height), my + half));
        double best = 100000;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (m_map[size_t(y) * size_t(m_width) + size_t(x)] >> m_shownColour & 1) continue;
                const double dx = (x - mx) * m_scale, dy = (y - my) * m_scale;
                const double d = dx * dx + dy * dy;
                if (d < best) {
                    best = d;
                    m_hoverX = x;
                    m_hoverY = y;
                }
            }
    }
    return m_hoverX != oldX || m_hoverY != oldY;
}

void CByPointDetectShowWnd::OnTimer() {
    if (HoverAt(mapFromGlobal(QCursor::pos()))) update();
}

// The widget's backing store already double-buffers: no flicker to avoid.
void CByPointDetectShowWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.fillRect(MapRect(), QColor(0x80, 0x80, 0x80));
    if (m_shownColour < 0 || m_shownColour > 2) return;
    static const QColor kColours[3] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    p.setPen(kColours[m_shownColour]);
    p.setBrush(kColours[m_shownColour]);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            if (m_map[size_t(y) * size_t(m_width) + size_t(x)] >> m_shownColour & 1) continue;
            const int cx = Round((x + m_originX + 0.5) * m_scale),
                      cy = Round((y + m_originY + 0.5) * m_scale);
            p.drawEllipse(QRect(cx - 2, cy - 2, 4, 4));
        }
    if (m_hoverX < 0) return;
    const QRect box = LabelRect(m_lastCursor);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.fillRect(box, Qt::white);
    p.drawText(box, Qt::AlignCenter, QStringLiteral("（%1,%2）").arg(m_hoverX + 1).arg(m_hoverY + 1));
}

void CByPointDetectShowWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        EndDrag();
        return;
    }
    if (event->button() != Qt::LeftButton || !MapRect().contains(event->position().toPoint())) return;
    m_dragging = true;
    m_pressCursor = event->position();
    m_pressOriginX = m_originX;
    m_pressOriginY = m_originY;
    grabMouse();
    grabKeyboard();
}

void CByPointDetectShowWnd::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    const QPointF moved = event->position() - m_pressCursor;
    m_originX = m_pressOriginX + float(moved.x()) / m_scale;
    m_originY = m_pressOriginY + float(moved.y()) / m_scale;
    update();
}

void CByPointDetectShowWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) EndDrag();
}

void CByPointDetectShowWnd::keyPressEvent(QKeyEvent* event) {
    if (m_dragging && event->key() == Qt::Key_Escape) {
        EndDrag();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CByPointDetectShowWnd::EndDrag() {
    if (!m_dragging) return;
    m_dragging = false;
    releaseMouse();
    releaseKeyboard();
}

CByPointDetectDlg::CByPointDetectDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Point detection"));
    auto* grid = new QGridLayout(this);
    m_frame = Numbered(new QWidget(this), kFrame);
    m_frame->setMinimumSize(420, 320);
    grid->addWidget(m_frame, 0, 0, 1, 6);
    auto* open = Numbered(new QRadioButton(QStringLiteral("Open circuit"), this), kOpenCircuit);
    auto* shorted = Numbered(new QRadioButton(QStringLiteral("Short circuit"), this), kShortCircuit);
    auto* red = Numbered(new QRadioButton(QStringLiteral("Red"), this), kRed);
    auto* green = Numbered(new QRadioButton(QStringLiteral("Green"), this), kGreen);
    auto* blue = Numbered(new QRadioButton(QStringLiteral("Blue"), this), kBlue);
    // Two radio groups: each in a box of its own.
    auto* faultBox = new QWidget(this);
    auto* faultRow = new QHBoxLayout(faultBox);
    faultRow->addWidget(open);
    faultRow->addWidget(shorted);
    auto* colourBox = new QWidget(this);
    auto* colourRow = new QHBoxLayout(colourBox);
    colourRow->addWidget(red);
    colourRow->addWidget(green);
    colourRow->addWidget(blue);
    open->setChecked(true);
    red->setChecked(true);
    grid->addWidget(faultBox, 1, 0, 1, 3);
    grid->addWidget(colourBox, 1, 3, 1, 3);
    auto* detect = Numbered(new QPushButton(QStringLiteral("Detect"), this), kDetect);
    auto* zoomOut = Numbered(new QPushButton(QStringLiteral("-"), this), kZoomOut);
    auto* zoomIn = Numbered(new QPushButton(QStringLiteral("+"), this), kZoomIn);
    m_progress = Numbered(new QProgressBar(this), kProgress);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    grid->addWidget(detect, 2, 0);
    grid->addWidget(zoomOut, 2, 1);
    grid->addWidget(zoomIn, 2, 2);
    grid->addWidget(m_progress, 2, 3, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("The first 100 faults"), this), 3, 0, 1, 6);
    m_list = Numbered(new QListWidget(this), kList);
    grid->addWidget(m_list, 4, 0, 1, 6);

    m_view = new CByPointDetectShowWnd(this);
    m_view->setGeometry(m_frame->geometry());
    m_frame->setVisible(false);
    // The hidden frame keeps its place in the layout so the view can lie over it.
    QSizePolicy keep = m_frame->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_frame->setSizePolicy(keep);

    connect(detect, &QPushButton::clicked, this, [this] { OnDetect(); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { m_view->ZoomOut(); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { m_view->ZoomIn(); });
    connect(open, &QRadioButton::clicked, this, [this] { m_faultType = 0; });
    connect(shorted, &QRadioButton::clicked, this, [this] { m_faultType = 1; });
    connect(red, &QRadioButton::clicked, this, [this] { OnColour(0); });
    connect(green, &QRadioButton::clicked, this, [this] { OnColour(1); });
    connect(blue, &QRadioButton::clicked, this, [this] { OnColour(2); });

    ui::Translator().TranslateWindow(this, kDialogId);
    ui::Translator().TranslateWindow(faultBox, kDialogId);
    ui::Translator().TranslateWindow(colourBox, kDialogId);
    // The layout places the frame only now; the view follows it from here on.
    grid->activate();
    m_view->setGeometry(m_frame->geometry());
}

CByPointDetectDlg::~CByPointDetectDlg() {
    // The engine never waits on this thread, so the worker ends by itself.
    if (m_worker.joinable()) m_worker.join();
}

QPushButton* CByPointDetectDlg::Button(int control) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (ui::ControlId(b) == control) return b;
    return nullptr;
}

QRadioButton* CByPointDetectDlg::Radio(int control) const {
    for (QRadioButton* b : findChildren<QRadioButton*>())
        if (ui::ControlId(b) == control) return b;
    return nullptr;
}

void CByPointDetectDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_view->setGeometry(m_frame->geometry());
}

HRESULT CByPointDetectDlg::Progress(float fraction, int32_t) {
    const int value = std::clamp(Round(100.0 * double(fraction)), 0, 100);
    QPointer<QProgressBar> bar(m_progress);
    QMetaObject::invokeMethod(
        m_progress,
        [bar, value] {
            if (bar) bar->setValue(value);
        },
        Qt::QueuedConnection);
    return S_OK;
}

void CByPointDetectDlg::OnDetect() {
    if (!IsIdle()) return;
    Button(kDetect)->setEnabled(false);
    const uint8_t argument = m_detectArgument;
    const uint8_t faultType = uint8_t(m_faultType);
    QPointer<CByPointDetectDlg> self(this);
    m_worker = std::thread([this, self, argument, faultType] {
        int width = 0, height = 0;
        short card = short(0xFFFF);
        uint8_t* map = nullptr;
        const int32_t status = Zk4GetAllPixelDetectInfo(argument, faultType, &width, &height, &card, &map,
                                                        static_cast<IProgressWatcher*>(this));
        std::vector<uint8_t> copy;
        if (status >= 0 && map && width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide)
            copy.assign(map, map + size_t(width) * size_t(height));
        if (map) Zk4ReleaseBuffer(map);
        QMetaObject::invokeMethod(
            this,
            [self, status, width, height, card, copy = std::move(copy)]() mutable {
                if (self) self->Detected(status, width, height, card, std::move(copy));
            },
            Qt::QueuedConnection);
    });
}

void CByPointDetectDlg::Detected(int32_t status, int width, int height, int card, std::vector<uint8_t> map) {
    if (m_worker.joinable()) m_worker.join();
    Button(kDetect)->setEnabled(true);
    const int shownCard = int(uint16_t(card)) + 1;
    if (status == int32_t(0xE0830213) || status == int32_t(0xE0830214)) {
        const char* key = status == int32_t(0xE0830213) ? "IDS_RCVCARD_INPUTPORT_EXCHAGNGE"
                                                        : "IDS_Lumentide_BypointDetectDlg_RepeatParameters";
        const QString text = ui::LoadLangString(QString::fromLatin1(key));
        ui::ShowShellMessage({QString::fromLatin1(key),
                              QString::asprintf(text.toUtf8().constData(), shownCard),
                              QMessageBox::Critical});
        return;
    }
    if (status < 0 || map.empty()) {
        // Other failures keep the map shown and say why.
        QString key = QStringLiteral("IDS_ERROR_UNKNOWN");
        if (status >= 0) status = E_FAIL;
        GetErrorDesp(status, key);
        ui::MessageByKey(key, QMessageBox::Critical);
        return;
    }
    m_view->SetMap(map.data(), width, height);
    FillList();
}

void CByPointDetectDlg::OnColour(int colour) {
    m_colour = colour;
    m_view->SetShownColour(colour);
    FillList();
}

void CByPointDetectDlg::FillList() {
    m_list->clear();
    m_list->addItems(FaultLines(m_view->Map(), m_view->MapWidth(), m_view->MapHeight(), m_colour));
}

}  // namespace lt::maintenance
