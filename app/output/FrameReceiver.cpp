/*
 * Takes finished frames and passes them to the sending engine, together with receiver parameters,
 * brightness and an optional drawn mouse pointer. Settings are published to the shared
 * PlaybackValues, which OnFrame reads anew for each frame, so changes take effect without
 * restarting playback. Screen origins, receiver parameters and the capture hook each have their
 * own mutex, as they can be replaced while frames arrive.
 */
#include "ltapp/output/FrameReceiver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "zk4common/HWParamReceiver.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::output {

namespace {

constexpr int kMaxParamBytes = 65536;

// Rounds to the nearest step: 0.785 gives 200.175 and so 200.
int32_t Scale255(double v) {
    return int32_t(std::lround(v * 255.0));
}

}  // namespace

void SPlaybackValues::PublishSettings(const CZk4Config& config) {
    useRcvParam = config.IsUseRcvParam() != 0;
    showMouse = config.IsShowMouse() != 0;
    useColorTemp = config.IsUseColorTempture() != 0;
    colorTemp = int32_t(config.GetColorTempture());
    framePeriodMs = FramePeriodFromFps(config.GetFps());
}

void SPlaybackValues::SetPointer(QPoint global) {
    m_pointer = PackPointer(global);
}

QPoint SPlaybackValues::Pointer() const {
    const int64_t v = m_pointer.load();
    return QPoint(int32_t(uint32_t(uint64_t(v) >> 32)), int32_t(uint32_t(v)));
}

SPlaybackValues& PlaybackValues() {
    static SPlaybackValues values;
    return values;
}

// Turns a rate into milliseconds, with 10 as the shortest period: 50 gives 20, while 200 would
// give 5 and is raised to 10. The negated test also catches NaN, which falls back to 40 like zero
// and negative rates.
float FramePeriodFromFps(float fps) {
    if (!(fps > 0.f)) return 40.f;
    return std::max(10.f, 1000.f / fps);
}

const std::array<SColorTempGains, 15>& ColorTempGainTable() {
    static const std::array<SColorTempGains, 15> table = [] {
        struct Row {
            int32_t k;
            double x, y;
        };
        // The rows must stay in ascending order of k, because GetColorTempGains takes the first
        // one that is high enough.
        static constexpr Row rows[15] = {
            {2000, 0.52655, 0.41340}, {2275, 0.49822, 0.41535}, {2500, 0.47690, 0.41375},
            {2700, 0.45953, 0.41061}, {3000, 0.43474, 0.40340}, {3300, 0.41497, 0.39541},
            {3700, 0.39439, 0.38107}, {4000, 0.38040, 0.37681}, {4500, 0.35920, 0.36248},
            {5000, 0.34508, 0.35168}, {6000, 0.32434, 0.33391}, {6500, 0.33333, 0.33333},
            {7500, 0.29827, 0.30816}, {9200, 0.22480, 0.29806}, {10000, 0.19029, 0.29331}};
        std::array<SColorTempGains, 15> out{};
        for (int i = 0; i < 15; ++i) {
            const double x = rows[i].x, y = rows[i].y, z = 1.0 - x - y;
            // Dividing by the largest share leaves that channel at 1.0 and only dims the others.
            // For 2000 the shares 0.52655, 0.41340 and 0.06005 become about 1.0, 0.785 and 0.114.
            const double m = std::max({x, y, z});
            out[size_t(i)] = {rows[i].k, x / m, y / m, z / m};
        }
        return out;
    }();
    return table;
}

// Picks the next row upwards and does not interpolate: 2600 uses the 2700 row, and anything above
// 10000 uses the last.
SColorTempGains GetColorTempGains(int32_t kelvin) {
    for (const auto& row : ColorTempGainTable())
        if (row.kelvin >= kelvin) return row;
    return ColorTempGainTable().back();
}

int32_t SendBrightness() {
    const SPlaybackValues& v = PlaybackValues();
    // Without colour temperature all three gains stay at 1.0 and are sent as 255; the kelvin value
    // is passed on either way.
    SColorTempGains gains{0, 1.0, 1.0, 1.0};
    const int32_t kelvin = v.colorTemp.load();
    if (v.useColorTemp) gains = GetColorTempGains(kelvin);
    return Zk4SetBirghtness(Scale255(v.brightness.load()), Scale255(gains.red), Scale255(gains.green),
                            Scale255(gains.blue), 255, kelvin);
}

const std::array<uint32_t, kPointerSize * kPointerSize>& PointerSprite() {
    static const std::array<uint32_t, kPointerSize* kPointerSize> sprite = [] {
        // Both colours have a non-zero alpha byte, so even black differs from 0, which marks a
        // pixel the pointer does not cover.
        constexpr uint32_t B = 0xFF000000, W = 0xFFFFFFFF;
        std::array<uint32_t, kPointerSize * kPointerSize> s{};
        auto set = [&](int y, std::initializer_list<int> xs, uint32_t c) {
            for (int x : xs) s[size_t(y * kPointerSize + x)] = c;
        };
        set(0, {0}, B);
        set(1, {0, 1}, B);
        // These rows form the widening triangle: row 3 is black at 0 and 3 and white at 1 and 2.
        for (int y = 2; y <= 10; ++y) {
            set(y, {0, y}, B);
            for (int x = 1; x < y; ++x) set(y, {x}, W);
        }
        set(11, {0, 7, 8, 9, 10, 11}, B);
        set(11, {1, 2, 3, 4, 5, 6}, W);
        set(12, {0, 4, 7, 8}, B);
        set(12, {1, 2, 3, 5, 6}, W);
        set(13, {0, 3, 4, 7, 8}, B);
        set(13, {1, 2, 5, 6}, W);
        set(14, {0, 2, 5, 8}, B);
        set(14, {1, 6, 7}, W);
        set(15, {0, 1, 5, 8}, B);
        set(15, {6, 7}, W);
        set(16, {0, 6, 9}, B);
        set(16, {7, 8}, W);
        set(17, {6, 9}, B);
        set(17, {7, 8}, W);
        for (int y : {18, 19}) {
            set(y, {7, 10}, B);
            set(y, {8, 9}, W);
        }
        set(20, {8, 9}, B);
        return s;
    }();
    return sprite;
}

void DrawPointer(uint8_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y) {
    if (!pixels || width <= 0 || height <= 0) return;
    const auto& sprite = PointerSprite();
    // Clips the sprite to the picture. With x at -3 drawing starts at sprite column 3, which lands
    // on picture column 0; a pointer wholly outside leaves the loops empty.
    const int32_t y0 = std::max(0, -y), y1 = std::min(kPointerSize, height - y);
    const int32_t x0 = std::max(0, -x), x1 = std::min(kPointerSize, width - x);
    for (int32_t sy = y0; sy < y1; ++sy) {
        for (int32_t sx = x0; sx < x1; ++sx) {
            const uint32_t c = sprite[size_t(sy * kPointerSize + sx)];
            if (c) std::memcpy(pixels + (size_t(y + sy) * size_t(width) + size_t(x + sx)) * 4, &c, 4);
        }
    }
}

CFrameReceiver::CFrameReceiver() = default;
CFrameReceiver::~CFrameReceiver() = default;

void CFrameReceiver::SetScreenOrigins(std::vector<QPoint> origins) {
    std::lock_guard<std::mutex> g(m_originsLock);
    m_origins = std::move(origins);
}

// Waits for a transfer in progress, so once this returns no frame is still using the previous
// object through SendRealTimeParams. The pointer is not owned here.
void CFrameReceiver::SetReceiverParams(CHWParamReceiver* params) {
    std::lock_guard<std::mutex> g(m_paramsLock);
    m_params = params;
}

CHWParamReceiver* CFrameReceiver::ReceiverParams() {
    std::lock_guard<std::mutex> g(m_paramsLock);
    return m_params;
}

HRESULT CFrameReceiver::QueryInterface(REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOIMPLEMENT;
}

HRESULT CFrameReceiver::OnBegin() {
    return E_NOIMPLEMENT;
}
HRESULT CFrameReceiver::OnEnd() {
    return E_NOIMPLEMENT;
}

bool CFrameReceiver::ScreenOrigin(int32_t index, QPoint& origin) {
    std::lock_guard<std::mutex> g(m_originsLock);
    if (index < 0 || size_t(index) >= m_origins.size()) return false;
    origin = m_origins[size_t(index)];
    return true;
}

void CFrameReceiver::SendRealTimeParams() {
    std::lock_guard<std::mutex> g(m_paramsLock);
    if (!m_params) return;
    const int length = m_params->GetFileLength(255);
    if (length <= 0 || length > kMaxParamBytes) return;
    m_paramBuffer.resize(kMaxParamBytes);  // once; no allocation after the first frame
    if (LT_FAILED(m_params->SaveToBuffer(m_paramBuffer.data(), uint32_t(kMaxParamBytes), 255))) return;
    Zk4SetPcRealTimeParam(m_paramBuffer.data(), length);
}

void CFrameReceiver::SetCaptureHook(CaptureHook hook) {
    std::lock_guard<std::mutex> g(m_captureLock);
    m_capture = std::move(hook);
}

void CFrameReceiver::Capture(int32_t screen, const uint8_t* pixels, int32_t byteCount) {
    // The hook runs under the lock, so a replaced hook is no longer running when SetCaptureHook
    // returns. A hook must not call SetCaptureHook itself, as the mutex is not recursive.
    std::lock_guard<std::mutex> g(m_captureLock);
    if (m_capture) m_capture(screen, pixels, byteCount);
}

HRESULT CFrameReceiver::OnFrame(int32_t i, const uint8_t* pixels, int32_t byteCount, int32_t, int32_t) {
    SPlaybackValues& v = PlaybackValues();
    if (Zk4IsSenderRunning(ZK4_LINK_ETHERNET) != 0 || v.stopping) return S_FALSE;
    // The sending engine reads a whole picture of its screen's size.
    int w = 0, h = 0, reserved = 0;
    // Screens count from 0 here but from 1 in the engine.
    if (i < 0 || Zk4GetScreenInfo(i + 1, &w, &h, &reserved) != 0 || w <= 0 || h <= 0) return S_FALSE;
    // The product is formed in 64 bits so that large dimensions cannot overflow the comparison. A
    // picture that is too short is refused, because the engine would read past its end.
    if (pixels && (byteCount < 0 || int64_t(byteCount) < int64_t(w) * h * 4)) return S_FALSE;

    const bool useRcvParam = v.useRcvParam;
    Zk4SetIsUseRcvParam(useRcvParam ? 1 : 0);
    const int32_t mode = v.showMode;
    // Parameters go out with one screen only, not once per screen: the current one while admin
    // pictures are shown, otherwise screen 0.
    const int32_t paramScreen = mode == kShowAdminPictures ? v.currentScreen.load() : 0;
    if (!useRcvParam && i == paramScreen) SendRealTimeParams();

    const int32_t frameBytes = w * h * 4;
    if (!pixels || (v.screenOff && mode != kShowAdminPictures)) {
        // The capture hook still gets the real picture while the screen itself goes black. Admin
        // pictures ignore the screen-off setting.
        if (pixels) Capture(i, pixels, frameBytes);
        return Zk4SendScreenBlackPicture(i + 1);
    }

    const uint8_t* send = pixels;
    if (v.showMouse && mode == kShowPlayback) {
        QPoint origin;
        if (ScreenOrigin(i, origin)) {
            const QPoint p = v.Pointer() - origin;
            // True as soon as one column and one row of the sprite square overlap the screen, so a
            // pointer crossing an edge is drawn on both neighbours. Otherwise the copy is avoided.
            if (p.x() > -kPointerSize && p.x() < w && p.y() > -kPointerSize && p.y() < h) {
                // The engine's frame is only lent to us: draw on a copy.
                thread_local std::vector<uint8_t> withPointer;
                withPointer.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
                DrawPointer(withPointer.data(), w, h, p.x(), p.y());
                send = withPointer.data();
            }
        }
    }

    if (mode == kShowAdminPictures)
        Zk4SetBirghtness(255, 255, 255, 255, 255, 0);
    else
        SendBrightness();
    // Capture sees the pixels that are sent, including the pointer; brightness and colour gains go
    // to the engine separately and are not in them.
    Capture(i, send, frameBytes);
    return Zk4SendScreenPicture(i + 1, send);
}

}  // namespace lt::output
