// The exported helpers: table cloth, picture sizes, the media probe, language
// texts, the time window, the sensor callback and the pixel helpers.
#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>
#include <exception>
#include <mutex>

#include "itempaint/ItemPaint.h"
#include "itempaint/OfficePages.h"
#include "ltplatform/clock/Clock.h"
#include "ltplatform/clock/SettableClock.h"
#include "ltplatform/profile/profile.h"
#include "zk4common/HostPrompter.h"
#include "zk4common/LanguageFile.h"

namespace {

// Atomic, so that a host may set these on one thread while another reads them.
std::atomic<EnviInfoFun> g_enviInfo{nullptr};
std::atomic<RegionRenderFactory> g_regionFactory{nullptr};
// The minutes and second setters are kept for hosts that set those alone:
// each turns into a wall clock whose local time gives what they return.
std::atomic<ItemPaintClock> g_minutes{nullptr};
std::atomic<ItemPaintSecond> g_second{nullptr};

int64_t LocalMidnight(int64_t now) {
    const std::time_t t = std::time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Takes off the time of day: at 14:30:15 that is 52215 seconds.
    return now - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec);
}

// A host value of 90 gives 01:30:00 local time today. Without a setter's function the real time is
// returned.
int64_t WallOfMinutes() {
    const int64_t now = int64_t(std::time(nullptr));
    ItemPaintClock minutes = g_minutes.load();
    return minutes ? LocalMidnight(now) + int64_t(minutes()) * 60 : now;
}

int64_t WallOfSecond() {
    const int64_t now = int64_t(std::time(nullptr));
    ItemPaintSecond second = g_second.load();
    // Time zones are whole minutes: the local second is the UTC one.
    return second ? now - now % 60 + second() : now;
}

// Changes the wall clock only and writes the rest of the source back as it was, so a tick set
// earlier survives. The minutes, second and time setters all end here: the last call wins, and a
// null from one also removes what another installed.
void SetWall(int64_t (*wall)()) {
    lt::SClockSource source = lt::GetClockSource();
    source.wall = wall;
    lt::SetClockSource(source);
}

}  // namespace

// Tiles the picture over the cloth and writes the text in the four corners and the centre. dest
// must hold width * height * 4 bytes; it is written only after all drawing has succeeded.
HRESULT DrawScrnTableCloth(uint8_t* dest, int32_t width, int32_t height, const QString& text,
                           const QString* pictureFile) {
    if (!dest || width <= 0 || height <= 0 || !pictureFile) return lt::E_PARAM;
    try {
        QImage picture;
        // Checked before loading, so a folder or a pipe is never opened as a picture.
        if (!QFileInfo(*pictureFile).isFile() || !picture.load(*pictureFile) || picture.isNull())
            return lt::E_OPENFILE;
        QImage cloth(width, height, QImage::Format_ARGB32);
        if (cloth.isNull()) return E_FAIL;
        cloth.fill(Qt::transparent);
        {
            QPainter p(&cloth);
            const int pw = picture.width(), ph = picture.height();
            // Rounded up so that the tiles reach the far edges: a width of 100 with tiles of 30
            // needs 4 columns, the last one cut off by the bitmap.
            const int columns = (width + pw - 1) / pw, rows = (height + ph - 1) / ph;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) p.drawImage(c * pw, r * ph, picture);
            // A fixed, documented font: the same texts look the same on every machine.
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPixelSize(12);
            p.setFont(font);
            p.setPen(Qt::white);
            const int w = width, h = height;
            const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
            // A QRect made from two points includes both: 10 to 79 is 70 pixels wide and 0 to 29
            // is 30 high. That is why the far corners use w - 11 and h - 1.
            p.drawText(QRect(QPoint(10, 0), QPoint(79, 29)), flags | Qt::AlignLeft, text);
            p.drawText(QRect(QPoint(w - 80, 0), QPoint(w - 11, 29)), flags | Qt::AlignRight, text);
            p.drawText(QRect(QPoint(10, h - 20), QPoint(79, h - 1)), flags | Qt::AlignLeft, text);
            p.drawText(QRect(QPoint(w - 80, h - 20), QPoint(w - 11, h - 1)), flags | Qt::AlignRight, text);
            p.drawText(QRect(QPoint(w / 2 - 40, h / 2 - 10), QPoint(w / 2 + 39, h / 2 + 9)),
                       flags | Qt::AlignHCenter, text);
        }
        // The target rows follow each other without padding, 32-bit ARGB with alpha not multiplied
        // in.
        for (int y = 0; y < height; ++y)
            std::memcpy(dest + size_t(y) * width * 4, cloth.constScanLine(y), size_t(width) * 4);
        return S_OK;
    } catch (const std::exception&) {
        // Turns an exception, such as one for lack of memory, into a status, so the caller gets no
        // C++ exception.
        return E_FAIL;
    }
}

HRESULT GetPicSize(int32_t* width, int32_t* height, const QString& file) {
    if (!width || !height) return lt::E_PARAM;
    if (!QFileInfo(file).isFile()) return lt::E_OPENFILE;
    QImageReader reader(file);
    // Usually answered from the file's header without decoding the picture. Formats that cannot
    // tell their size this way are decoded below. The outputs stay untouched on failure.
    const QSize size = reader.size();
    if (size.isValid()) {
        *width = size.width();
        *height = size.height();
        return S_OK;
    }
    const QImage image = reader.read();
    if (image.isNull()) return lt::E_OPENFILE;
    *width = image.width();
    *height = image.height();
    return S_OK;
}

HRESULT GetGifSize(int32_t* width, int32_t* height, const QString& file) {
    if (!width || !height) return lt::E_PARAM;
    if (!QFileInfo(file).isFile()) return lt::E_OPENFILE;
    QImageReader reader(file);
    // Decodes the first frame instead of asking for the size, so a file whose header is fine but
    // whose first frame is broken is refused here.
    const QImage image = reader.read();
    if (image.isNull()) return lt::E_OPENFILE;
    *width = image.width();
    *height = image.height();
    return S_OK;
}

// The renderers take their texts from the process's one language file.
void SetItemPaintLanguagePath(const QString& path) {
    SetLanguageFilePath(path);
}

QString GetLangString(const QString& key) {
    QString text = lt::profile::GetString(QStringLiteral("String"), key, QStringLiteral("Not found"), 1000,
                                          GetLanguageFilePath());
    // The file writes a line break as a backslash and an n; here the two become one real line
    // break.
    text.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return text;
}

HRESULT IRSetEnviInfoFun(EnviInfoFun fun) {
    g_enviInfo.store(fun);
    return S_OK;
}

EnviInfoFun GetEnviInfoFun() {
    return g_enviInfo.load();
}

// The item clocks are the process's settable clocks (ltplatform/clock); these
// are their exported names.
void SetItemPaintClock(ItemPaintClock clock) {
    // Stored before the wall clock is installed, so that clock finds the function from its first
    // call.
    g_minutes.store(clock);
    SetWall(clock ? &WallOfMinutes : nullptr);
}

void SetItemPaintTick(ItemPaintTick tick) {
    // Read, changed and written back, so the wall clock in the same source is kept.
    lt::SClockSource source = lt::GetClockSource();
    source.tick = tick;
    lt::SetClockSource(source);
}

void SetItemPaintSecond(ItemPaintSecond second) {
    g_second.store(second);
    SetWall(second ? &WallOfSecond : nullptr);
}

uint32_t GetItemPaintTick() {
    return lt::Tick();
}

void SetItemPaintTime(ItemPaintTime time) {
    SetWall(time);
}

int64_t GetItemPaintTime() {
    return lt::WallSeconds();
}

int32_t GetItemPaintSecond() {
    return lt::LocalSecond();
}

// Takes "hour:minute|hour:minute" and tells whether the local time lies between the two, both ends
// included.
int32_t IsNowInTimeWindow(const QString& window) {
    const QStringList bounds = window.split(QLatin1Char('|'));
    // A text without two bounds sets no limit: the answer is yes, as it is for a bound without a
    // colon.
    if (bounds.size() < 2) return 1;
    double limits[2];
    for (int i = 0; i < 2; ++i) {
        const QStringList hm = bounds[i].split(QLatin1Char(':'));
        if (hm.size() < 2) return 1;
        // Hours with a fraction: "8:30|17:45" gives 8.5 and 17.75.
        limits[i] = hm[0].trimmed().toDouble() + hm[1].trimmed().toDouble() / 60.0;
    }
    const int32_t minutes = lt::LocalMinutesOfDay();
    // The first division is a whole-number one on purpose: 1065 minutes are 17 hours plus 45 / 60,
    // or 17.75. Being computed like the limits, the time equals a bound exactly in that minute.
    const double now = minutes / 60 + double(minutes % 60) / 60.0;
    return now >= limits[0] && now <= limits[1] ? 1 : 0;
}

void MakeBlackTransparent(uint32_t* pixels, int32_t count) {
    if (!pixels) return;
    // Only the colour decides, whatever the alpha was: 0xFF000000 becomes 0, and 0x00000001
    // becomes 0xFF000001.
    for (int32_t i = 0; i < count; ++i) pixels[i] = (pixels[i] & 0xFFFFFF) ? (pixels[i] | 0xFF000000u) : 0;
}

void MakeOpaque(uint32_t* pixels, int32_t count) {
    if (!pixels) return;
    // Sets the alpha and keeps the colour: 0x00123456 becomes 0xFF123456.
    for (int32_t i = 0; i < count; ++i) pixels[i] |= 0xFF000000u;
}

void FillPixels(int32_t count, uint32_t* pixels, uint32_t value) {
    if (!pixels) return;
    for (int32_t i = 0; i < count; ++i) pixels[i] = value;
}

void SetRegionRenderFactory(RegionRenderFactory factory) {
    g_regionFactory.store(factory);
}

RegionRenderFactory GetRegionRenderFactory() {
    return g_regionFactory.load();
}

void SetItemPaintHostPrompter(IHostPrompter* prompter) {
    SetHostPrompter(prompter);
}

IHostPrompter* GetItemPaintHostPrompter() {
    return GetHostPrompter();
}

// Gives the place of the page's content, without its margins, in the target. A page of 800 x 1000
// with margins of 100 has 600 x 800 of content. Fitted into 400 x 400 with margins and aspect
// kept, the scales are 0.5 and 0.4; the smaller gives (40, 40) and 240 x 320.
QRect WordPageFrame(const SWordPage& page, int32_t width, int32_t height, bool fit, bool keepMargins,
                    bool keepAspect, double scale) {
    const auto round = [](double v) { return int32_t(std::lround(v)); };  // half away from zero
    const double l = page.marginsPx.left(), t = page.marginsPx.top();
    const double r = page.marginsPx.right(), b = page.marginsPx.bottom();
    // Margins wider than the page leave an empty content, never a negative size.
    const double contentW = std::max(0.0, page.sizePx.width() - l - r);
    const double contentH = std::max(0.0, page.sizePx.height() - t - b);
    const double left = keepMargins ? l : 0, top = keepMargins ? t : 0;
    // Without fitting, only the scale counts and the target size is ignored; with fitting it is
    // the other way round.
    if (!fit)
        return QRect(round(left * scale), round(top * scale), round(contentW * scale),
                     round(contentH * scale));
    // With margins kept the whole page is fitted, otherwise the content alone fills the target.
    const double srcW = keepMargins ? page.sizePx.width() : contentW;
    const double srcH = keepMargins ? page.sizePx.height() : contentH;
    // An empty source would divide by zero; it gets a scale of 1.
    double sx = srcW <= 0.0001 ? 1 : width / srcW;
    double sy = srcH <= 0.0001 ? 1 : height / srcH;
    // The smaller scale keeps both directions inside the target. The spare room stays at the right
    // or bottom, as nothing is centred.
    if (keepAspect) sx = sy = std::min(sx, sy);
    return QRect(round(left * sx), round(top * sy), round(contentW * sx), round(contentH * sy));
}
