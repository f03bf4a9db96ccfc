#include "zk4common/SCInfo.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kDefaultEdid[CEDIDRaw::kSize - 1] = {
    0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x0A, 0xF6, 0x02, 0x07, 0x00, 0x07, 0x00, 0x02, 0x32,
    0x11, 0x01, 0x03, 0x81, 0x1E, 0x17, 0xAA, 0xEA, 0xC1, 0xE5, 0xA3, 0x57, 0x4E, 0x9C, 0x23, 0x1D, 0x50,
    0x54, 0xBF, 0xEE, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01,
    0x01, 0x01, 0x01,
    // detailed timing 1
    0x64, 0x2A, 0x00, 0x98, 0x51, 0x00, 0x2A, 0x40, 0x30, 0x70, 0x13, 0x00, 0x54, 0x0E, 0x11, 0x00, 0x00,
    0x1E,
    // serial number text
    0x00, 0x00, 0x00, 0xFF, 0x00, ' ', 'B', 'Z', ' ', ' ', '1', '6', '2', '0', '7', '0', '\n', ' ',
    // monitor name
    0x00, 0x00, 0x00, 0xFC, 0x00, 'L', 'E', 'D', ' ', '1', '2', '8', '0', 'X', '1', '0', '2', '4',
    // range limits
    0x00, 0x00, 0x00, 0xFD, 0x00, 0x38, 0x56, 0x1E, 0x45, 0x0A, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20,
    0x20, 0x00};
static_assert(sizeof kDefaultEdid == 127);

constexpr int kVerticalBlank = 42;
constexpr int64_t kMaxClock60 = 160000000;
constexpr int kNameField = 95;
constexpr int kNameLength = 13;

}  // namespace

CEDIDRaw::CEDIDRaw() {
    std::memcpy(m_bytes, kDefaultEdid, sizeof kDefaultEdid);
    CalSumCheck();
}

int CEDIDRaw::GetWidth() const {
    return (m_bytes[58] >> 4) * 256 + m_bytes[56];
}

int CEDIDRaw::GetHeight() const {
    return (m_bytes[61] >> 4) * 256 + m_bytes[59];
}

void CEDIDRaw::CalSumCheck() {
    uint8_t sum = 0;
    for (int i = 0; i < kSize - 1; ++i) sum = uint8_t(sum + m_bytes[i]);
    m_bytes[kSize - 1] = uint8_t(0x100 - sum);
}

int64_t CEDIDRaw::GetPixelFreq(int width, int height, int refresh, int* verticalBlank,
                               int* horizontalBlank) const {
    if (width < 1 || height < 1 || refresh < 1) return 0;
    const int64_t lineRate = (int64_t(height) + kVerticalBlank) * refresh;
    // The blank formula divides by 1,000,000 - line rate.
    if (lineRate >= 1000000) return 0;
    const int64_t x = int64_t(float(lineRate * width) / float(1000000 - lineRate));
    int64_t blank = (x + 48) / 16 * 16;
    if (width + blank < 1688) blank = 1688 - width;
    if (verticalBlank) *verticalBlank = kVerticalBlank;
    if (horizontalBlank) *horizontalBlank = int(blank);
    return lineRate * (width + blank);
}

int CEDIDRaw::GetMaxFreshFreq(int width, int height) const {
    const int64_t at60 = GetPixelFreq(width, height, 60, nullptr, nullptr);
    if (at60 > 0 && at60 <= kMaxClock60) return 60;
    const int64_t at50 = GetPixelFreq(width, height, 50, nullptr, nullptr);
    if (at50 > 0 && at50 <= kMaxClock60) return 50;
    return 30;
}

HRESULT CEDIDRaw::ChangeWH(int width, int height, int refresh) {
    return ChangeWH2(width, height, std::min(refresh, GetMaxFreshFreq(width, height)));
}

HRESULT CEDIDRaw::ChangeWH2(int width, int height, int refresh) {
    // The detailed timing holds 12-bit sides and a 16-bit clock in 10 kHz.
    if (width < 1 || width > 4095 || height < 1 || height > 4095) return lt::E_PARAM;
    int vb = 0, hb = 0;
    const int64_t clock = GetPixelFreq(width, height, refresh, &vb, &hb);
    if (clock <= 0 || clock / 10000 > 0xFFFF || hb > 4095) return lt::E_PARAM;
    const uint16_t units = uint16_t(clock / 10000);
    m_bytes[54] = uint8_t(units);
    m_bytes[55] = uint8_t(units >> 8);
    m_bytes[56] = uint8_t(width);
    m_bytes[57] = uint8_t(hb);
    m_bytes[58] = uint8_t((width / 256) * 16 + ((hb >> 8) & 0x0F));
    m_bytes[59] = uint8_t(height);
    m_bytes[60] = uint8_t(vb);
    m_bytes[61] = uint8_t((height / 256) * 16);
    char name[32];
    std::snprintf(name, sizeof name, "LED%5dX%d", width, height);
    std::memset(m_bytes + kNameField, 0, kNameLength);
    std::memcpy(m_bytes + kNameField, name, std::min<size_t>(std::strlen(name), kNameLength));
    CalSumCheck();
    return S_OK;
}

int CMonitorManager::GetMainWH(int& width, int& height) const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 0;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 0;
    const QSize size = screen->size() * screen->devicePixelRatio();
    width = size.width();
    height = size.height();
    return 1;
}
