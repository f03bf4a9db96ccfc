#include "ltapp/ledtest/CardMapProvider.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include "ltapp/output/ScreenWnd.h"
#include "ltplatform/clock/SettableClock.h"
#include "zk4common/RcvLayout.h"

namespace lt::ledtest {

namespace {
constexpr uint32_t kRedrawMs = 1000;
}

CCardMapProvider::CCardMapProvider() = default;

// The thread draws into the picture: it ends before the picture goes.
CCardMapProvider::~CCardMapProvider() {
    End();
}

HRESULT CCardMapProvider::Start(lt::output::CScreenWnd* target, IScrnBufReciever* receiver,
                                int32_t screenIndex, CRcvLayout* layout, float framePeriodMs) {
    if (Pacer().IsRunning()) return S_FALSE;
    m_target = target;
    m_receiver = receiver;
    m_screenIndex = screenIndex;
    m_layout = layout;
    const QRect r = target ? target->geometry() : QRect();
    m_width = r.width();
    m_height = r.height();
    if (m_width <= 0 || m_height <= 0 || m_picture.Create(nullptr, m_width, m_height) != 1) {
        m_width = m_height = 0;
        return E_FAIL;
    }
    DrawMap();
    return BeginPacing(framePeriodMs);
}

HRESULT CCardMapProvider::DrawFrame() {
    if (lt::Tick() - m_lastDrawn > kRedrawMs) DrawMap();
    const uint8_t* pixels = m_picture.GetBmpBits();
    if (!pixels) return S_OK;
    const int32_t bytes = m_width * m_height * 4;
    if (m_receiver) m_receiver->OnFrame(m_screenIndex, pixels, bytes, 0, 0);
    if (m_target) m_target->SetFrameBits(pixels, bytes);
    return S_OK;
}

void CCardMapProvider::DrawMap() {
    m_lastDrawn = lt::Tick();
    QPainter* dc = m_picture.GetDC();
    if (!dc) return;
    dc->save();
    dc->fillRect(0, 0, m_width, m_height, Qt::black);
    // A fixed pixel size keeps the corners readable on a 64-pixel card.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    dc->setFont(font);
    dc->setBackgroundMode(Qt::OpaqueMode);
    dc->setBackground(Qt::black);
    dc->setPen(Qt::white);
    const QFontMetrics metrics(font);
    if (m_layout) {
        // An edit made meanwhile is drawn either whole or not at all.
        CZk4LockGuard hold(m_layout);
        const int count = m_layout->GetTotalCount();
        for (int i = 0; i < count; ++i) {
            SRcvRegionData region;
            SRcvShowRect rect;
            if (!m_layout->GetRcvRegion(i, region) || !m_layout->GetRcvShowRect(i, rect)) continue;
            if (region.flags & SRcvRegionData::kNoUse) continue;
            const int x = rect.x, y = rect.y, w = rect.width, h = rect.height;
            // The 2-pixel outline through the card's corners, as four bars:
            // a stroked pen costs many times more.
            dc->fillRect(x - 1, y - 1, w + 2, 2, Qt::white);
            dc->fillRect(x - 1, y + h - 1, w + 2, 2, Qt::white);
            dc->fillRect(x - 1, y - 1, 2, h + 2, Qt::white);
            dc->fillRect(x + w - 1, y - 1, 2, h + 2, Qt::white);
            // Line by line, each centred: a laid-out text block per card
            // costs many times more with hundreds of cards.
            const QString lines[3] = {QString::number(region.cardIndex + 1),
                                      QStringLiteral("x1=%1,y1=%2").arg(x).arg(y),
                                      QStringLiteral("x2=%1,y2=%2").arg(x + w).arg(y + h)};
            // The text stays inside its card, as wide as the card may be.
            dc->setClipRect(QRect(x, y, w, h));
            for (int k = 0; k < 3; ++k) {
                const int left = x + (w - metrics.horizontalAdvance(lines[k])) / 2;
                dc->drawText(QPoint(left, y + metrics.ascent() + k * metrics.height()), lines[k]);
            }
            dc->setClipping(false);
        }
    }
    dc->restore();
}

}  // namespace lt::ledtest
