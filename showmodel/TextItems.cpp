// Single-line and multi-line text items.
#include "Item.h"
#include "Kinds.h"
#include "TextBytes.h"
#include "showmodel/ShowModel.h"

namespace showmodel {
namespace {

// The source type that makes CMultiLineText fingerprint the text held in the item; any other value
// goes by the item's file.
constexpr int32_t kSourceTypeText = 2;

// The scrolling settings both text kinds keep their duration in step with.
// A text that stands still is shown as generated pages.
template <class Self, class K>
class TTextKind : public TFileKind<Self, K> {
public:
    int32_t IsMultiPic() override { return m_scroll.isScroll ? 0 : 1; }
    void SetNeedUpdate(int32_t v) override {
        // The flag has to be stored first, because GetIsScrollByTime reads it back: switching it
        // on for a scrolling text binds the scroll to time at once and sets the duration to the
        // play length.
        CItem::SetNeedUpdate(v);
        FollowPlayLength();
    }
    int32_t GetIsScroll() override { return m_scroll.isScroll; }
    // Content that is re-read while it plays always scrolls by time.
    int32_t GetIsScrollByTime() override { return CItem::GetNeedUpdate() ? 1 : m_scroll.isScrollByTime; }
    int32_t GetPlayLenth() override { return m_scroll.playLenth; }
    void SetIsScroll(int32_t v) override {
        // Switching the scroll off leaves the duration at its last value, since FollowPlayLength
        // writes nothing but the play length.
        m_scroll.isScroll = v;
        FollowPlayLength();
    }
    void SetIsScrollByTime(int32_t v) override {
        m_scroll.isScrollByTime = v;
        FollowPlayLength();
    }
    void SetPlayLenth(int32_t ms) override {
        // The three scroll setters may be called in any order. With a play length of 60000 and
        // isScrollByTime already set, the duration stays as it is until SetIsScroll(1) makes it
        // 60000; set last, the play length goes through straight away.
        m_scroll.playLenth = ms;
        FollowPlayLength();
    }

protected:
    TTextKind(int32_t kind, const SItemDefaults& d) : TFileKind<Self, K>(kind, d) {}
    void CopyScrollFrom(const TTextKind& o) { m_scroll = o.m_scroll; }

private:
    // A scroll bound to time lasts its play length; anything else keeps the
    // duration it was given (normally the length of its pages).
    void FollowPlayLength() {
        // Asks the getter instead of the stored field so that a text marked for updating counts as
        // bound to time even with isScrollByTime at 0.
        if (m_scroll.isScroll && GetIsScrollByTime()) this->StoreDuration(m_scroll.playLenth);
    }

    struct {
        int32_t isScroll = 0;
        int32_t isScrollByTime = 0;
        int32_t playLenth = 300000;
    } m_scroll;
};

class CSingleLineText final : public TTextKind<CSingleLineText, ISingleLineText> {
public:
    CSingleLineText() : TTextKind(ITEM_SINGLELINETEXT, {300000, 0, 1, 6000}) {}
    void CopyKindFrom(const CSingleLineText& o) {
        CopyScrollFrom(o);
        m_f = o.m_f;
    }

    // A text that is not read from its file has no file for the item's file
    // queries, although it holds a source.
    int32_t GetFileSourceCount(int32_t reserved) override {
        // CRegion::GetFileCount adds this up, so a text held in the item counts as 0 files there.
        return m_f.isFromFile ? CFileItem::GetFileSourceCount(reserved) : 0;
    }
    using TFileKind::GetFileSource;
    // The using line above keeps the inherited overloads of this name callable; this override
    // would otherwise hide them.
    HRESULT GetFileSource(IFileSource** out, int32_t index, int32_t reserved) override {
        if (!m_f.isFromFile) {
            if (out) *out = nullptr;
            return lt::E_NOFILEATINDEX;
        }
        return CFileItem::GetFileSource(out, index, reserved);
    }
    // The stored flag is masked, not cleared: SetIsFromFile(1) brings back a flag set earlier.
    // CRegion::NeedsUpdate sees the masked value.
    int32_t GetNeedUpdate() override { return m_f.isFromFile ? CItem::GetNeedUpdate() : 0; }

    LOGFONTW* GetLogFont(LOGFONTW* out) override {
        if (out) *out = m_f.font;
        return out;
    }
    uint32_t GetTextColor() override { return m_f.textColor; }
    QString GetText() override { return m_f.text; }
    int32_t GetIsFromFile() override { return m_f.isFromFile; }
    float GetSpeed() override { return m_f.speed; }
    int32_t GetIsHeadConnectTail() override { return m_f.isHeadConnectTail; }
    int32_t GetRepeatCount() override { return m_f.repeatCount; }
    int32_t GetWordSpacing() override { return m_f.wordSpacing; }
    int32_t GetMoveDir() override { return m_f.moveDir; }
    int32_t GetIfSpeedByFrame() override { return m_f.ifSpeedByFrame; }
    float GetSpeedByFrame() override { return m_f.speedByFrame; }
    int32_t GetWordType() override { return m_f.wordType; }
    void SetLogFont(LOGFONTW font) override { m_f.font = font; }
    void SetTextColor(uint32_t argb) override { m_f.textColor = argb; }
    void SetText(const QString& text) override { m_f.text = text; }
    // Text and file source are both kept whatever the flag says, so it can be switched back and
    // forth without losing either.
    void SetIsFromFile(int32_t v) override { m_f.isFromFile = v; }
    void SetSpeed(float v) override { m_f.speed = v; }
    void SetIsHeadConnectTail(int32_t v) override { m_f.isHeadConnectTail = v; }
    void SetRepeatCount(int32_t v) override { m_f.repeatCount = v; }
    void SetWordSpacing(int32_t v) override { m_f.wordSpacing = v; }
    void SetMoveDir(int32_t v) override { m_f.moveDir = v; }
    void SetIfSpeedByFrame(int32_t v) override { m_f.ifSpeedByFrame = v; }
    void SetSpeedByFrame(float v) override { m_f.speedByFrame = v; }
    void SetWordType(int32_t v) override { m_f.wordType = v; }

private:
    struct {
        uint32_t textColor = 0xFFFFFFFF;
        LOGFONTW font = DefaultFont();
        QString text;
        int32_t isFromFile = 0;
        // speed and speedByFrame are kept side by side and neither is worked out from the other;
        // ifSpeedByFrame is stored next to them and changes neither.
        int32_t ifSpeedByFrame = 1;
        float speed = 25.0f;
        float speedByFrame = 1.0f;
        int32_t isHeadConnectTail = 0;
        int32_t wordSpacing = 0;
        int32_t repeatCount = 1;
        int32_t moveDir = 0;
        int32_t wordType = 0;
    } m_f;
};

class CMultiLineText final : public TTextKind<CMultiLineText, IMultiLineText> {
public:
    CMultiLineText() : TTextKind(ITEM_MULTILINETEXT, {300000, 1, 1, 6000}) {}
    void CopyKindFrom(const CMultiLineText& o) {
        CopyScrollFrom(o);
        m_f = o.m_f;
    }

    // A text held in the item is fingerprinted over the bytes a text-mode
    // ANSI file of it would hold, computed in memory: no shared scratch file
    // in the program folder, which may be read-only and is raced by threads.
    QString GetContentMD5(const QString& baseFolder) override {
        // AnsiTextFileBytes stops at the first zero character and expands line ends: "a\nb" is
        // hashed as the four bytes of "a\r\nb". baseFolder plays no part here. The bytes depend on
        // the ANSI code page, so a text with characters outside ASCII can give another fingerprint
        // on another system.
        if (m_f.sourceType == kSourceTypeText) return GetBytesMD5(AnsiTextFileBytes(m_f.text));
        return CFileItem::GetContentMD5(baseFolder);
    }

    int32_t GetSourceType() override { return m_f.sourceType; }
    uint32_t GetTextColor() override { return m_f.textColor; }
    LOGFONTW* GetLogFont(LOGFONTW* out) override {
        if (out) *out = m_f.font;
        return out;
    }
    int32_t GetRepeatCount() override { return m_f.repeatCount; }
    float GetSpeed() override { return m_f.speed; }
    QString GetText() override { return m_f.text; }
    int32_t GetIfSpeedByFrame() override { return m_f.ifSpeedByFrame; }
    float GetSpeedByFrame() override { return m_f.speedByFrame; }
    int32_t GetCenteralAlign() override { return m_f.centeralAlign; }
    void SetSourceType(int32_t v) override { m_f.sourceType = v; }
    void SetTextColor(uint32_t argb) override { m_f.textColor = argb; }
    void SetLogFont(LOGFONTW font) override { m_f.font = font; }
    void SetRepeatCount(int32_t v) override { m_f.repeatCount = v; }
    void SetSpeed(float v) override { m_f.speed = v; }
    void SetText(const QString& text) override { m_f.text = text; }
    void SetIfSpeedByFrame(int32_t v) override { m_f.ifSpeedByFrame = v; }
    void SetSpeedByFrame(float v) override { m_f.speedByFrame = v; }
    void SetCenteralAlign(int32_t v) override { m_f.centeralAlign = v; }

private:
    struct {
        // The default is not kSourceTypeText, so setting a text alone does not make it count for
        // the fingerprint; SetSourceType(2) has to be called as well.
        int32_t sourceType = 0;
        QString text;
        uint32_t textColor = 0xFFFFFFFF;
        LOGFONTW font = DefaultFont();
        int32_t repeatCount = 1;
        int32_t ifSpeedByFrame = 1;
        float speed = 25.0f;
        float speedByFrame = 1.0f;
        int32_t centeralAlign = 0;
    } m_f;
};

}  // namespace

IItem* NewSingleLineText() {
    // Null on a failed allocation; CNotifyData then stays without a text and its GetText returns
    // E_FAIL.
    return new (std::nothrow) CSingleLineText;
}
IItem* NewMultiLineText() {
    return new (std::nothrow) CMultiLineText;
}

}  // namespace showmodel
