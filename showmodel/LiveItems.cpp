// Live-source items and the two kinds that exist only while playing.
#include <cstdlib>
#include <cstring>

#include "Item.h"
#include "Kinds.h"

namespace showmodel {
namespace {

class CTV final : public TPlainKind<CTV, ITV> {
public:
    CTV() : TKind(ITEM_TV, {5000, 1, 0, 0}) {}
    void CopyKindFrom(const CTV& o) { m_f = o.m_f; }

    void SetChannel(int32_t v) override { m_f.channel = v; }
    void SetDeviceSource(int32_t v) override { m_f.deviceSource = v; }
    void SetCountryCode(int32_t v) override { m_f.countryCode = v; }
    void SetInputType(int32_t v) override { m_f.inputType = v; }
    void SetAudioDeviceIndex(int32_t v) override { m_f.audioDevice = v; }
    void SetVideoDeviceIndex(int32_t v) override { m_f.videoDevice = v; }
    int32_t GetChannel() override { return m_f.channel; }
    int32_t GetDeviceSource() override { return m_f.deviceSource; }
    int32_t GetCountryCode() override { return m_f.countryCode; }
    int32_t GetInputType() override { return m_f.inputType; }
    int32_t GetAudioDeviceIndex() override { return m_f.audioDevice; }
    int32_t GetVideoDeviceIndex() override { return m_f.videoDevice; }

private:
    struct {
        int32_t audioDevice = 0, videoDevice = 0, deviceSource = 1, channel = 0, countryCode = 0,
                inputType = 0;
    } m_f;
};

// The item keeps its own colour defaults; the capture client's device record
// has others of its own.
class C10MoonsVCSeries final : public TPlainKind<C10MoonsVCSeries, I10MoonnsVCSeries> {
public:
    C10MoonsVCSeries() : TKind(ITEM_CAPTURECARD, {5000, 0, 0, 0}) {}
    void CopyKindFrom(const C10MoonsVCSeries& o) { m_f = o.m_f; }

    void SetDeviceTypeIndex(int32_t v) override { m_f.deviceTypeIndex = v; }
    void SetDeviceNum(int32_t v) override { m_f.deviceNum = v; }
    void SetDeviceInputIndex(int32_t v) override { m_f.deviceInputIndex = v; }
    void SetVideoStandard(int32_t v) override { m_f.videoStandard = v; }
    void SetCaptureFrameRate(int32_t v) override { m_f.captureFrameRate = v; }
    void SetBrightness(int32_t v) override { m_f.brightness = v; }
    void SetContrast(int32_t v) override { m_f.contrast = v; }
    void SetSaturation(int32_t v) override { m_f.saturation = v; }
    int32_t GetDeviceTypeIndex() override { return m_f.deviceTypeIndex; }
    int32_t GetDeviceNum() override { return m_f.deviceNum; }
    int32_t GetDeviceInputIndex() override { return m_f.deviceInputIndex; }
    int32_t GetVideoStandard() override { return m_f.videoStandard; }
    int32_t GetCaptureFrameRate() override { return m_f.captureFrameRate; }
    int32_t GetBrightness() override { return m_f.brightness; }
    int32_t GetContrast() override { return m_f.contrast; }
    int32_t GetSaturation() override { return m_f.saturation; }

private:
    struct {
        int32_t deviceTypeIndex = 0, deviceNum = 0, deviceInputIndex = 0, videoStandard = 1;
        int32_t captureFrameRate = 25, brightness = 80, contrast = 64, saturation = 68;
    } m_f;
};

class CDesktopArea final : public TPlainKind<CDesktopArea, IDesktopArea> {
public:
    CDesktopArea() : TKind(ITEM_DESKTOPAREA, {0, 0, 0, 0}) {}
    void CopyKindFrom(const CDesktopArea& o) { m_f = o.m_f; }

    SRegionRect GetRect() override { return m_f.rect; }
    int32_t GetSameSizeAsDest() override { return m_f.sameSizeAsDest; }
    int32_t GetCapFreq() override { return m_f.capFreq; }
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) override {
        m_f.rect = {x, y, width, height};
    }
    void SetSameSizeAsDest(int32_t v) override { m_f.sameSizeAsDest = v; }
    void SetCapFreq(int32_t v) override { m_f.capFreq = v; }

private:
    struct {
        SRegionRect rect{0, 0, 256, 256};
        int32_t sameSizeAsDest = 1;
        int32_t capFreq = 15;
    } m_f;
};

class CWebpage final : public TPlainKind<CWebpage, IWebpage> {
public:
    CWebpage() : TKind(ITEM_WEBPAGE, {0, 1, 0, 0}) {}
    void CopyKindFrom(const CWebpage& o) { m_f = o.m_f; }

    QString GetUrl() override { return m_f.url; }
    SRegionRect GetRect() override { return m_f.rect; }
    int32_t GetSameSizeAsDest() override { return m_f.sameSizeAsDest; }
    int32_t GetBlockPopup() override { return m_f.blockPopup; }
    void SetUrl(const QString& url) override { m_f.url = url; }
    void SetRect(int32_t x, int32_t y, int32_t width, int32_t height) override {
        m_f.rect = {x, y, width, height};
    }
    void SetSameSizeAsDest(int32_t v) override { m_f.sameSizeAsDest = v; }
    void SetBlockPopup(int32_t v) override { m_f.blockPopup = v; }

private:
    struct {
        QString url;
        SRegionRect rect{0, 0, 256, 256};
        int32_t sameSizeAsDest = 1;
        int32_t blockPopup = 1;
    } m_f;
};

class CExeItem final : public TPlainKind<CExeItem, IExeItem> {
public:
    CExeItem() : TKind(ITEM_EXE, {5000, 1, 0, 0}) {}
    void CopyKindFrom(const CExeItem& o) { m_f = o.m_f; }

    QString GetExePath() override { return m_f.exePath; }
    QString GetExeParam() override { return m_f.exeParam; }
    QString GetSelWndTitle() override { return m_f.selWndTitle; }
    int32_t GetLeftCut() override { return m_f.leftCut; }
    int32_t GetTopCut() override { return m_f.topCut; }
    int32_t GetRightCut() override { return m_f.rightCut; }
    int32_t GetBottomCut() override { return m_f.bottomCut; }
    void SetExePath(const QString& v) override { m_f.exePath = v; }
    void SetExeParam(const QString& v) override { m_f.exeParam = v; }
    void SetSelWndTitle(const QString& v) override { m_f.selWndTitle = v; }
    void SetLeftCut(int32_t v) override { m_f.leftCut = v; }
    void SetTopCut(int32_t v) override { m_f.topCut = v; }
    void SetRightCut(int32_t v) override { m_f.rightCut = v; }
    void SetBottomCut(int32_t v) override { m_f.bottomCut = v; }

private:
    struct {
        QString exePath, exeParam, selWndTitle;
        int32_t leftCut = 0, topCut = 0, rightCut = 0, bottomCut = 0;
    } m_f;
};

// Pixel buffers of width x height 32-bit pixels from std::malloc.
class CPixels {
public:
    CPixels() = default;
    CPixels(const CPixels&) = delete;
    CPixels& operator=(const CPixels&) = delete;
    ~CPixels() { std::free(m_data); }

    uint8_t* Data() const { return m_data; }
    // Keeps a buffer with room enough; otherwise a new one, pixels undefined.
    bool Reserve(int32_t width, int32_t height) { return ReservePixels(Pixels(width, height)); }
    bool ReservePixels(int64_t pixels) {
        if (pixels <= m_capacity) return true;
        std::free(m_data);
        m_data = nullptr;
        m_capacity = 0;
        if (pixels > int64_t(SIZE_MAX / 4)) return false;
        m_data = static_cast<uint8_t*>(std::malloc(size_t(pixels) * 4));
        if (!m_data) return false;
        m_capacity = pixels;
        return true;
    }
    // Takes over a buffer; the one already held, given again, stays.
    void Attach(uint8_t* data, int64_t capacityPixels) {
        if (data != m_data) std::free(m_data);
        m_data = data;
        m_capacity = data ? capacityPixels : 0;
    }
    // A byte-for-byte copy of width x height pixels; none without pixels.
    void CopyFrom(const CPixels& o, int32_t width, int32_t height) {
        Attach(nullptr, 0);
        const int64_t pixels = std::min(Pixels(width, height), o.m_capacity);
        if (!o.m_data || pixels <= 0) return;
        if (!ReservePixels(pixels)) return;
        std::memcpy(m_data, o.m_data, size_t(pixels) * 4);
    }
    static int64_t Pixels(int32_t width, int32_t height) {
        return width > 0 && height > 0 ? int64_t(width) * height : 0;
    }

private:
    uint8_t* m_data = nullptr;
    int64_t m_capacity = 0;  // pixels
};

class CBufItem final : public TPlainKind<CBufItem, IBufItem> {
public:
    CBufItem() : TKind(ITEM_BUFFER, {0, 0, 0, 0}) {}
    void CopyKindFrom(const CBufItem& o) {
        m_width = o.m_width;
        m_height = o.m_height;
        m_pixels.CopyFrom(o.m_pixels, m_width, m_height);
    }

    // The frame always counts as one file for the render tree.
    int32_t GetFileSourceCount(int32_t) override { return 1; }
    HRESULT AllocBuffer(int32_t width, int32_t height) override {
        const bool ok = m_pixels.Reserve(width, height);
        m_width = width;
        m_height = height;
        return ok ? S_OK : lt::E_OUTOFMEMORY;
    }
    void AttachBuffer(uint8_t* pixels, int32_t width, int32_t height) override {
        m_pixels.Attach(pixels, CPixels::Pixels(width, height));
        m_width = width;
        m_height = height;
    }
    uint8_t* GetBuffer() override { return m_pixels.Data(); }
    int32_t GetWidth() override { return m_width; }
    int32_t GetHeight() override { return m_height; }

private:
    CPixels m_pixels;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

class COneOfMultiPic final : public TPlainKind<COneOfMultiPic, IOneOfMultiPic> {
public:
    COneOfMultiPic() : TKind(ITEM_ONEOFMULTIPIC, {0, 0, 0, 0}) {}
    void CopyKindFrom(const COneOfMultiPic& o) {
        m_sourceItemId = o.m_sourceItemId;
        m_sourceDuration = o.m_sourceDuration;
        m_recordPlay = o.m_recordPlay;
        m_picWidth = o.m_picWidth;
        m_picHeight = o.m_picHeight;
        m_picFile = o.m_picFile;
        m_picIndex = o.m_picIndex;
        m_pixels.CopyFrom(o.m_pixels, m_picWidth, m_picHeight);
    }

    GUID GetSourceItemId() override { return m_sourceItemId; }
    uint8_t* GetBuffer() override { return m_pixels.Data(); }
    QString GetPicFile() override { return m_picFile; }
    int32_t GetPicIndex() override { return m_picIndex; }
    int32_t GetFileSourceCount(int32_t) override { return m_picFile.isEmpty() ? 0 : 1; }
    int32_t GetSourceDuration() override { return m_sourceDuration; }
    // The page's own flag: only the first page logs the source item's play.
    int32_t GetRecordPlay() override { return m_recordPlay; }
    void SetPicWidth(int32_t v) override { m_picWidth = v; }
    void SetPicHeight(int32_t v) override { m_picHeight = v; }
    void SetSourceItemId(const GUID& id) override { m_sourceItemId = id; }
    // The size of an attached buffer is what the size setters say; it is
    // not known here, so a copy takes at most what they say.
    void AttachBuffer(uint8_t* pixels) override {
        m_pixels.Attach(pixels, pixels ? std::numeric_limits<int64_t>::max() : 0);
    }
    void SetPicFile(const QString& path) override { m_picFile = path; }
    void SetPicIndex(int32_t v) override { m_picIndex = v; }
    void SetSourceDuration(int32_t ms) override { m_sourceDuration = ms; }
    void SetRecordPlay(int32_t v) override { m_recordPlay = v; }
    int32_t GetPicWidth() override { return m_picWidth; }
    int32_t GetPicHeight() override { return m_picHeight; }

private:
    GUID m_sourceItemId;
    int32_t m_sourceDuration = 0;
    int32_t m_recordPlay = 0;
    CPixels m_pixels;
    int32_t m_picWidth = 0;
    int32_t m_picHeight = 0;
    QString m_picFile;
    int32_t m_picIndex = 0;
};

}  // namespace

IItem* NewTV() {
    return new (std::nothrow) CTV;
}
IItem* NewCaptureCard() {
    return new (std::nothrow) C10MoonsVCSeries;
}
IItem* NewDesktopArea() {
    return new (std::nothrow) CDesktopArea;
}
IItem* NewWebpage() {
    return new (std::nothrow) CWebpage;
}
IItem* NewExeItem() {
    return new (std::nothrow) CExeItem;
}
IItem* NewBufItem() {
    return new (std::nothrow) CBufItem;
}
IItem* NewOneOfMultiPic() {
    return new (std::nothrow) COneOfMultiPic;
}

}  // namespace showmodel
