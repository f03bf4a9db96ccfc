// File-backed media and document items.
#include "Item.h"
#include "Kinds.h"

namespace showmodel {
namespace {

constexpr SItemDefaults kPlayedFile{0, 1, 0, 0};
constexpr SItemDefaults kDocument{0, 1, 1, 6000};

class CPicture final : public TFileKind<CPicture, IPic> {
public:
    CPicture() : TFileKind(ITEM_PICTURE, {6000, 0, 1, 0}) {}
    void CopyKindFrom(const CPicture& o) { m_f = o.m_f; }

    // A picture is one still frame whatever the frame period.
    int32_t GetFrameCount(float) override { return 1; }

    int32_t GetWidth() override { return m_f.width; }
    int32_t GetHeight() override { return m_f.height; }
    int32_t GetReserveAS() override { return m_f.reserveAS; }
    void SetWidth(int32_t v) override { m_f.width = v; }
    void SetHeight(int32_t v) override { m_f.height = v; }
    void SetReserveAS(int32_t v) override { m_f.reserveAS = v; }

private:
    struct {
        int32_t width = 0, height = 0, reserveAS = 0;
    } m_f;
};

class CVideo final : public TFileKind<CVideo, IVideo> {
public:
    CVideo() : TFileKind(ITEM_VIDEO, kPlayedFile) {}
    void CopyKindFrom(const CVideo& o) { m_f = o.m_f; }

    int32_t GetVideoWidth() override { return m_f.videoWidth; }
    int32_t GetVideoHeight() override { return m_f.videoHeight; }
    int32_t GetShowX() override { return m_f.showX; }
    int32_t GetShowY() override { return m_f.showY; }
    int32_t GetShowWidth() override { return m_f.showWidth; }
    int32_t GetShowHeight() override { return m_f.showHeight; }
    int32_t GetLength() override { return m_f.length; }
    int32_t GetInOffset() override { return m_f.inOffset; }
    int32_t GetPlayLength() override { return m_f.playLength; }
    float GetVolume() override { return m_f.volume; }
    int32_t GetLoop() override { return m_f.loop; }
    int32_t GetReserveAS() override { return m_f.reserveAS; }
    int32_t GetIsSetShowRegion() override { return m_f.isSetShowRegion; }
    int32_t GetIsSetPlayLen() override { return m_f.isSetPlayLen; }
    void SetVideoWidth(int32_t v) override { m_f.videoWidth = v; }
    void SetVideoHeight(int32_t v) override { m_f.videoHeight = v; }
    void SetShowX(int32_t v) override { m_f.showX = v; }
    void SetShowY(int32_t v) override { m_f.showY = v; }
    void SetShowWidth(int32_t v) override { m_f.showWidth = v; }
    void SetShowHeight(int32_t v) override { m_f.showHeight = v; }
    // The item's duration follows the length that is in force.
    void SetLength(int32_t ms) override {
        m_f.length = ms;
        if (!m_f.isSetPlayLen) StoreDuration(ms);
    }
    void SetInOffset(int32_t ms) override { m_f.inOffset = ms; }
    void SetPlayLength(int32_t ms) override {
        m_f.playLength = ms;
        if (m_f.isSetPlayLen) StoreDuration(ms);
    }
    void SetVolume(float v) override { m_f.volume = v; }
    void SetLoop(int32_t v) override { m_f.loop = v; }
    void SetReserveAS(int32_t v) override { m_f.reserveAS = v; }
    void SetIsSetShowRegion(int32_t v) override { m_f.isSetShowRegion = v; }
    void SetIsSetPlayLen(int32_t v) override {
        m_f.isSetPlayLen = v;
        StoreDuration(v ? m_f.playLength : m_f.length);
    }

private:
    struct {
        int32_t videoWidth = 0, videoHeight = 0;
        int32_t showX = 0, showY = 0, showWidth = 0, showHeight = 0;
        int32_t length = 0, inOffset = 0, playLength = 0;
        float volume = 1.0f;
        int32_t loop = 1, reserveAS = 0, isSetShowRegion = 0, isSetPlayLen = 0;
    } m_f;
};

class CGif final : public TFileKind<CGif, IGif> {
public:
    CGif() : TFileKind(ITEM_GIF, kPlayedFile) {}
    void CopyKindFrom(const CGif& o) { m_f = o.m_f; }

    int32_t GetWidth() override { return m_f.width; }
    int32_t GetHeigth() override { return m_f.height; }
    int32_t GetLength() override { return m_f.length; }
    int32_t GetIsLoop() override { return m_f.isLoop; }
    int32_t GetIsReserveAS() override { return m_f.isReserveAS; }
    void SetWidth(int32_t v) override { m_f.width = v; }
    void SetHeigth(int32_t v) override { m_f.height = v; }
    void SetLength(int32_t v) override { m_f.length = v; }
    void SetIsLoop(int32_t v) override { m_f.isLoop = v; }
    void SetIsReserveAS(int32_t v) override { m_f.isReserveAS = v; }

private:
    struct {
        int32_t width = 0, height = 0, length = 0, isLoop = 1, isReserveAS = 1;
    } m_f;
};

class CFlash final : public TFileKind<CFlash, IFlash> {
public:
    CFlash() : TFileKind(ITEM_FLASH, kPlayedFile) {}
    void CopyKindFrom(const CFlash& o) { m_f = o.m_f; }

    int32_t GetWidth() override { return m_f.width; }
    int32_t GetHeigth() override { return m_f.height; }
    int32_t GetIsLoop() override { return m_f.isLoop; }
    int32_t GetIsReserveAS() override { return m_f.isReserveAS; }
    int32_t GetSacleMode() override { return m_f.scaleMode; }
    int32_t GetTransparent() override { return m_f.transparent; }
    void SetWidth(int32_t v) override { m_f.width = v; }
    void SetHeigth(int32_t v) override { m_f.height = v; }
    void SetIsLoop(int32_t v) override { m_f.isLoop = v; }
    void SetIsReserveAS(int32_t v) override { m_f.isReserveAS = v; }
    void SetSacleMode(int32_t v) override { m_f.scaleMode = v; }
    void SetTransparent(int32_t v) override { m_f.transparent = v; }

private:
    struct {
        int32_t width = 0, height = 0, isLoop = 1, isReserveAS = 1, scaleMode = 2, transparent = 0;
    } m_f;
};

// Documents are always shown as generated page pictures.
class CWord final : public TFileKind<CWord, IWord> {
public:
    CWord() : TFileKind(ITEM_WORD, kDocument) {
        SetVersion(2);
        SetBackColor(0xFFFFFFFF);
    }
    void CopyKindFrom(const CWord& o) { m_f = o.m_f; }
    int32_t IsMultiPic() override { return 1; }

    int32_t GetIsReversClr() override { return m_f.isReversClr; }
    int32_t GetIsReversMargin() override { return m_f.isReversMargin; }
    int32_t GetIsFitWnd() override { return m_f.isFitWnd; }
    int32_t GetIsReversAS() override { return m_f.isReversAS; }
    void SetIsReversClr(int32_t v) override { m_f.isReversClr = v; }
    void SetIsReversMargin(int32_t v) override { m_f.isReversMargin = v; }
    void SetIsFitWnd(int32_t v) override { m_f.isFitWnd = v; }
    void SetIsReversAS(int32_t v) override { m_f.isReversAS = v; }
    int32_t GetSwitchWay() override { return m_f.switchWay; }
    void SetSwitchWay(int32_t v) override { m_f.switchWay = v; }

private:
    struct {
        int32_t isReversClr = 1, isReversMargin = 0, isFitWnd = 0, isReversAS = 0, switchWay = 0;
    } m_f;
};

class CExcel final : public TFileKind<CExcel, IExcel> {
public:
    CExcel() : TFileKind(ITEM_EXCEL, kDocument) {}
    void CopyKindFrom(const CExcel& o) { m_f = o.m_f; }
    int32_t IsMultiPic() override { return 1; }

    int32_t GetTotalRow() override { return m_f.totalRow; }
    int32_t GetTotalCol() override { return m_f.totalCol; }
    int32_t GetPerPageRow() override { return m_f.perPageRow; }
    int32_t GetInvertClr() override { return m_f.invertClr; }
    void SetTotalRow(int32_t v) override { m_f.totalRow = v; }
    void SetTotalCol(int32_t v) override { m_f.totalCol = v; }
    void SetPerPageRow(int32_t v) override { m_f.perPageRow = v; }
    void SetInvertClr(int32_t v) override { m_f.invertClr = v; }

private:
    struct {
        int32_t totalRow = 0, totalCol = 0, perPageRow = 5, invertClr = 0;
    } m_f;
};

class CPowerPoint final : public TFileKind<CPowerPoint, IPowerPoint> {
public:
    CPowerPoint() : TFileKind(ITEM_POWERPOINT, kDocument) {}
    void CopyKindFrom(const CPowerPoint&) {}
    int32_t IsMultiPic() override { return 1; }
};

class CTableEx final : public TFileKind<CTableEx, ITable> {
public:
    CTableEx() : TFileKind(ITEM_TABLE, kDocument) {}
    void CopyKindFrom(const CTableEx& o) { m_f = o.m_f; }
    int32_t IsMultiPic() override { return 1; }

    void SetIsShowTableName(int32_t v) override { m_f.isShowTableName = v; }
    void SetIsShowHead(int32_t v) override { m_f.isShowHead = v; }
    int32_t GetIsShowTableName() override { return m_f.isShowTableName; }
    int32_t GetIsShowHead() override { return m_f.isShowHead; }

private:
    struct {
        int32_t isShowTableName = 0, isShowHead = 1;
    } m_f;
};

class CDB final : public TFileKind<CDB, IDatabase> {
public:
    CDB() : TFileKind(ITEM_DATABASE, {3600000, 1, 0, 0}) {}
    void CopyKindFrom(const CDB& o) { m_f = o.m_f; }

    void SetShowTableName(int32_t v) override { m_f.showTableName = v; }
    void SetShowHead(int32_t v) override { m_f.showHead = v; }
    void SetRefreshTime(int32_t ms) override { m_f.refreshTime = ms; }
    void SetPageShowTime(int32_t ms) override { m_f.pageShowTime = ms; }
    int32_t GetShowTableName() override { return m_f.showTableName; }
    int32_t GetShowHead() override { return m_f.showHead; }
    int32_t GetRefreshTime() override { return m_f.refreshTime; }
    int32_t GetPageShowTime() override { return m_f.pageShowTime; }

private:
    struct {
        int32_t showTableName = 0, showHead = 1, refreshTime = 30000, pageShowTime = 10000;
    } m_f;
};

}  // namespace

IItem* NewPicture() {
    return new (std::nothrow) CPicture;
}
IItem* NewVideo() {
    return new (std::nothrow) CVideo;
}
IItem* NewGif() {
    return new (std::nothrow) CGif;
}
IItem* NewFlash() {
    return new (std::nothrow) CFlash;
}
IItem* NewWord() {
    return new (std::nothrow) CWord;
}
IItem* NewExcel() {
    return new (std::nothrow) CExcel;
}
IItem* NewPowerPoint() {
    return new (std::nothrow) CPowerPoint;
}
IItem* NewTable() {
    return new (std::nothrow) CTableEx;
}
IItem* NewDatabase() {
    return new (std::nothrow) CDB;
}

}  // namespace showmodel
