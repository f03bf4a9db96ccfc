/*
 * Draws a noise meter's latest reading as a half-round dial and a line of text. Create subscribes
 * to the item's port; from then on CNoiseDevice calls OnSerialData on its reader thread, which
 * parses the text, stores reading and level, and redraws at a limited rate. Property changes
 * redraw from the stored reading. m_pictureLock guards the picture, the item interface and the
 * reading between the threads. The registry calls in with its own lock held, so this code must
 * never subscribe or unsubscribe while holding m_pictureLock.
 */
#include "NoiseRender.h"

#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

#include "NoiseDevice.h"
#include "itempaint/GdiText.h"
#include "itempaint/ItemPaint.h"

using lt::ComPtr;

namespace {

constexpr uint32_t kRedrawInterval = 250;
constexpr double kPi = 3.1415926;

// The point at angle degrees on the circle of radius c around (c, c), each
// coordinate cut to a whole number.
QPoint RadialPoint(double degrees, double c) {
    // Screen y grows downward, hence 1 - sin: 90 degrees with c = 64 gives (64, 0), the top of the
    // circle.
    const double a = degrees * kPi / 180.0;
    return QPoint(int((std::cos(a) + 1) * c), int((1 - std::sin(a)) * c));
}

// GDI's Pie: from the radial through p1 counter-clockwise to the radial
// through p2, both seen from the box's centre.
void Pie(QPainter& p, const QRect& box, QPoint p1, QPoint p2) {
    const QPointF centre(box.left() + box.width() / 2.0, box.top() + box.height() / 2.0);
    const double a1 = std::atan2(centre.y() - p1.y(), p1.x() - centre.x()) * 180.0 / M_PI;
    const double a2 = std::atan2(centre.y() - p2.y(), p2.x() - centre.x()) * 180.0 / M_PI;
    // The sweep must be positive to run counter-clockwise; two equal directions give the full
    // circle. drawPie takes sixteenths of a degree.
    double span = a2 - a1;
    while (span <= 0) span += 360.0;
    p.drawPie(box, int(std::lround(a1 * 16)), int(std::lround(span * 16)));
}

}  // namespace

CNoiseRender::CNoiseRender() = default;

// Ends the callbacks before the members they use are destroyed; after Close this does nothing.
CNoiseRender::~CNoiseRender() {
    Unsubscribe();
}

int32_t CNoiseRender::DialSide(int32_t width, int32_t height) {
    const int32_t larger = std::max(width, height);
    return larger > 127 ? larger : 128;
}

// The output is cleared before the face is tested, so a failure leaves null. On success the caller
// owns a reference.
HRESULT CNoiseRender::GetItem(IItem** item) {
    if (!item) return lt::E_PARAM;
    *item = nullptr;
    if (!m_face) return E_FAIL;
    return m_face->QueryInterface(IID_IItem, reinterpret_cast<void**>(item));
}

HRESULT CNoiseRender::Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect,
                             float frameInterval, int32_t startFrame, int32_t reserved1,
                             const QString& basePath, int32_t reserved2) {
    if (!item || item->GetKind() != ITEM_NOISE) return lt::E_PARAM;
    HRESULT hr = CDIBRender::Create(item, d3d, recorder, rect, frameInterval, startFrame, reserved1, basePath,
                                    reserved2);
    if (LT_FAILED(hr)) return hr;
    ComPtr<INoise> face;
    const HRESULT faceStatus = item->QueryInterface(IID_INoise, face.PutVoid());
    if (LT_FAILED(faceStatus)) return faceStatus;
    {
        std::lock_guard lock(m_pictureLock);
        m_face = face;
        m_port = face->GetComNumt();
    }
    if (!m_port.isEmpty()) {
        // Set even when the port cannot be opened; the registry ignores an unsubscribe for a port
        // it does not hold.
        m_subscribed = true;
        // Called between the two locked parts: the reader takes the registry lock and then
        // m_pictureLock, so the opposite order here could deadlock.
        CNoiseDevice::Instance().Subscribe(&CNoiseRender::OnSerialData, this, m_port);
    }
    std::lock_guard lock(m_pictureLock);
    Draw();
    m_lastDraw = GetItemPaintTick();
    return hr;
}

HRESULT CNoiseRender::PrepareFrame() {
    if (!Playing()) return S_FALSE;
    return CIRBase::PrepareFrame();
}

HRESULT CNoiseRender::RefreshContent() {
    // On the interface thread: the frame state (the base's PrepareFrame) is
    // the render thread's alone; running it here raced with the frame.
    return CIRBase::RefreshContent();
}

HRESULT CNoiseRender::OnPropertyChanged(IItem* changed, const char16_t* name) {
    const HRESULT hr = CDIBRender::OnPropertyChanged(changed, name);
    // Only S_FALSE from the base leads on to a redraw here; any other result, success or failure,
    // goes straight back to the caller.
    if (hr != S_FALSE) return hr;
    if (!changed) return lt::E_PARAM;
    ComPtr<INoise> face;
    const HRESULT faceStatus = changed->QueryInterface(IID_INoise, face.PutVoid());
    if (LT_FAILED(faceStatus)) return faceStatus;
    // The port stays subscribed: a new name counts from the next creation.
    std::lock_guard lock(m_pictureLock);
    m_face = face;
    Draw();
    return S_OK;
}

// Must run without m_pictureLock: the last unsubscribe waits for the reader thread, which may
// itself be waiting for that lock in OnSerialData.
void CNoiseRender::Unsubscribe() {
    if (!m_subscribed) return;
    m_subscribed = false;
    CNoiseDevice::Instance().Unsubscribe(this, m_port);
}

HRESULT CNoiseRender::Close() {
    // After this no reading arrives, so the picture can go.
    Unsubscribe();
    std::lock_guard lock(m_pictureLock);
    const HRESULT hr = CDIBRender::Close();
    // Without a face, a later Draw returns at once.
    m_face = nullptr;
    return hr;
}

QString CNoiseRender::ReadingText() {
    std::lock_guard lock(m_pictureLock);
    return m_reading;
}

float CNoiseRender::Level() {
    std::lock_guard lock(m_pictureLock);
    return m_level;
}

// Takes the first tag only, and needs a space right after it and another after the value. "AWAA
// 65.3dB " has its spaces at 4 and 11, so the token is "65.3dB" and the value "65.3".
bool CNoiseRender::ParseReading(const QString& text, QString* value) {
    const qsizetype tag = text.indexOf(QLatin1String("AWAA"));
    if (tag < 0) return false;
    const qsizetype first = text.indexOf(QLatin1Char(' '), tag);
    if (first < 0 || first - tag != 4) return false;
    const qsizetype second = text.indexOf(QLatin1Char(' '), first + 1);
    if (second < 0) return false;
    const QString token = text.mid(first + 1, second - first - 1);
    const qsizetype unit = token.indexOf(QLatin1String("dB"));
    if (unit < 0) return false;
    if (value) *value = token.left(unit);
    return true;
}

// Reads the leading whole digits only: "65.3" gives 65 and an empty text 0. The limit stops a long
// run of digits from growing without end.
float CNoiseRender::LevelOf(const QString& value) {
    double level = 0;
    for (qsizetype i = 0; i < value.size() && value[i].isDigit() && level < 1e6; ++i)
        level = level * 10 + value[i].digitValue();
    return float(level);
}

int32_t CNoiseRender::OnSerialData(void* renderer, const void*, const QString& text, int32_t) {
    auto* self = static_cast<CNoiseRender*>(renderer);
    QString value;
    if (!self || !ParseReading(text, &value)) return -1;
    std::lock_guard lock(self->m_pictureLock);
    const uint32_t now = GetItemPaintTick();
    // A reading that comes too soon is dropped but still reported as 0, since the text was valid.
    // With the last draw at 1000, tick 1250 is skipped and 1251 is drawn; a tick below the last
    // one means the counter wrapped, and drawing goes on.
    if (!(now < self->m_lastDraw || now - self->m_lastDraw > kRedrawInterval)) return 0;
    self->m_reading = value + QLatin1String("dB");
    self->m_level = LevelOf(value);
    self->Draw();
    self->m_lastDraw = now;
    return 0;
}

// Under m_pictureLock.
void CNoiseRender::Draw() {
    if (!m_face || m_picture.isNull()) return;
    ComPtr<IItem> item;
    GetItem(item.Put());
    const uint32_t back = (item ? item->GetBackColor() : 0) | 0xFF000000u;
    m_picture.fill(back);
    {
        QPainter p(&m_picture);
        // The dial goes first so that the text lies over it.
        if (m_face->GetBShowPic()) DrawDial(p, back);
        if (m_face->GetBShowText()) {
            LOGFONTW lf;
            m_face->GetFont(&lf);
            const QFont font = LogFontToQFont(lf);
            // A reading with no digits before its unit is stored as "dB" alone and is shown like
            // no reading at all.
            const QString shown =
                m_reading.isEmpty() || m_reading == QLatin1String("dB") ? QStringLiteral("0.0dB") : m_reading;
            const QColor text = ColorFromItemArgb(m_face->GetTextColor());
            const QColor value = m_level < 70.0f ? QColor(0, 255, 0) : QColor(255, 0, 0);
            int x = m_face->GetTextX();
            const int y = m_face->GetTextY();
            for (const auto& [part, colour] : {std::pair{m_face->GetPrevfix(), text}, std::pair{shown, value},
                                               std::pair{m_face->GetSuffix(), text}}) {
                GdiTextOut(p, x, y, part, font, 0, colour);
                // Each part starts where the one before it ended, so prefix, value and suffix form
                // one line.
                x += TextExtent(font, lf, part).width();
            }
        }
    }
    m_colorKey = m_face->GetBTransparent() ? back : 0;
    // Runs after the block above has ended the painter, so the picture is finished when it is
    // handed on.
    UploadPicture();
}

void CNoiseRender::DrawDial(QPainter& p, uint32_t back) {
    LOGFONTW lf;
    m_face->GetFont(&lf);
    if (lf.lfHeight > 36) lf.lfHeight = 36;
    const int h = std::abs(lf.lfHeight);
    const int side = DialSide(m_contentWidth, m_contentHeight);
    const QRect box(0, h, side, side);  // left 0, top h, right S, bottom h + S
    const double c = double(side / 2);

    // The clamped level is stored back, so after a dial is drawn Level() also stays within 30 to
    // 90.
    m_level = std::clamp(m_level, 30.0f, 90.0f);
    // Turns the level into an angle: 30 gives 150 degrees on the left, 90 gives 30 on the right,
    // and 65 gives 80.
    const double needle = 210.0 - 2.0 * m_level;

    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor::fromRgb(back), 1));
    for (int u = 30; u <= 148; u += 2) {
        // Wedges to the left of the needle are lit: at level 65 those from 82 to 148, all green.
        // The first red one, at 70, lights only above level 70.
        const bool red = u <= 70, lit = u > needle;
        const QColor colour = red ? (lit ? QColor(255, 0, 0) : QColor(128, 0, 0))
                                  : (lit ? QColor(0, 255, 0) : QColor(0, 102, 0));
        p.setBrush(colour);
        // Each wedge covers 1.5 of its 2 degrees, which leaves a gap to the next one.
        Pie(p, box, RadialPoint(u, c), RadialPoint(u + 1.5, c));
    }
    const int inset = int(c / 5);
    const QRect inner = box.adjusted(inset, inset, -inset, -inset);
    p.setBrush(QColor::fromRgb(back));
    const QPoint right(inner.left() + inner.width(), inner.top() + inner.height() / 2);
    const QPoint left(inner.left(), inner.top() + inner.height() / 2);
    // Covers the inner upper half with the background, so only a band of the wedges remains; a
    // side of 128 gives c = 64 and a band 12 wide.
    Pie(p, inner, right, left);

    const QFont font = LogFontToQFont(lf);
    const int radius = (side - h) / 2, xc = side / 2 + 1, bottom = h + side, yc = bottom / 2;
    for (int i = 1; i <= 36; ++i) {
        // i counts steps of about 10 degrees clockwise from the top. Labels fall at i = 30 for 30,
        // i = 2 for 70 and i = 6 for 90, matching needle angles of 150, 70 and 30.
        const int k = (i + 9) % 36;
        const int value = k == 3 ? 30 : k == 11 ? 70 : k == 15 ? 90 : 0;
        if (!value) continue;
        const double a = i * 6.28 / 36;
        const QString label = QString::number(value);
        const int x = int(std::sin(a) * radius + xc);
        int top = bottom - int(std::cos(a) * radius + yc) - h;
        // The two outer labels are raised by one more text height than the one near the top.
        if (value != 70) top -= h;
        const int w = GdiTextExtent(font, label, 0).width();
        GdiTextOut(p, x - w / 2, top, label, font, 0, Qt::white);
    }
    p.restore();
}
