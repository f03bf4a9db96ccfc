// Score board of two teams (M and G) with a match clock.
#include "Item.h"
#include "Kinds.h"

namespace showmodel {
namespace {

// Everything but the two picture sources lives in m_f, and the accessors read and write it
// directly. Values are stored as given, with no range check and no effect on one another: a passed
// time above the total time is kept, and a new total time leaves the passed time alone.
class CScore final : public TPlainKind<CScore, IScore> {
public:
    CScore() : TKind(ITEM_SCORE, {5000, 0, 0, 0}), m_sourceM(NewFileSource()), m_sourceG(NewFileSource()) {}
    // The pictures are the board's own: a copy holds clones, never the same
    // sources.
    void CopyKindFrom(const CScore& o) {
        // One assignment copies the whole block, run-time values included, so a copy of a board
        // with a running clock also reports it as running, at the same passed time. A field added
        // to m_f is copied without further work; a member outside it needs a line here.
        m_f = o.m_f;
        m_sourceM = CloneOf(o.m_sourceM.Get());
        m_sourceG = CloneOf(o.m_sourceG.Get());
    }

    // The board is not searched by identifier and keeps its identifier.
    HRESULT FindById(IPrjNode** out, const GUID&, int32_t) override {
        // The result is cleared even though the call is refused, so a caller that looks at the
        // pointer alone finds null instead of an old value.
        if (out) *out = nullptr;
        return lt::E_NOIMPLEMENT;
    }
    HRESULT NewIds(int32_t) override { return lt::E_NOIMPLEMENT; }

    int32_t GetBackTransparent() override { return m_f.backTransparent; }
    int32_t GetTotalTime() override { return m_f.totalTime; }
    // The class has no timer: the value is the one last set, and moving the clock is left to the
    // user of the board, whether it counts up or down.
    int32_t GetPassedTime() override { return m_f.passedTime; }
    int32_t GetIsShowTime() override { return m_f.isShowTime; }
    int32_t GetIsShowScore() override { return m_f.isShowScore; }
    int32_t GetIsCountDown() override { return m_f.isCountDown; }
    int32_t GetIsPicBottomShow() override { return m_f.isPicBottomShow; }
    int32_t GetTimeX() override { return m_f.timeX; }
    int32_t GetTimeY() override { return m_f.timeY; }
    int32_t GetPicBottomY() override { return m_f.picBottomY; }
    uint32_t GetTimeColor() override { return m_f.timeColor; }
    uint32_t GetScoreColorM() override { return m_f.scoreColorM; }
    uint32_t GetScoreColorG() override { return m_f.scoreColorG; }
    LOGFONTW* GetLogFontTime(LOGFONTW* out) override {
        // Copies the font into the caller's structure and returns that same pointer, so the call
        // can be used inside an expression; a null pointer is simply passed back.
        if (out) *out = m_f.logFontTime;
        return out;
    }
    LOGFONTW* GetLogFontM(LOGFONTW* out) override {
        if (out) *out = m_f.logFontM;
        return out;
    }
    LOGFONTW* GetLogFontG(LOGFONTW* out) override {
        if (out) *out = m_f.logFontG;
        return out;
    }
    QString GetTextM1() override { return m_f.textM1; }
    QString GetTextG1() override { return m_f.textG1; }
    QString GetTextM2() override { return m_f.textM2; }
    QString GetTextG2() override { return m_f.textG2; }
    int32_t GetScoreM() override { return m_f.scoreM; }
    QString GetScoreMid() override { return m_f.scoreMid; }
    int32_t GetScoreG() override { return m_f.scoreG; }
    int32_t GetTextDistance1() override { return m_f.textDistance1; }
    int32_t GetTextDistance2() override { return m_f.textDistance2; }
    // Hands out the board's own source, not a clone, so changes made through the pointer reach the
    // board; this differs from the setters, which clone.
    HRESULT GetFileSourceM(IFileSource** out) override { return Get(m_sourceM, out); }
    HRESULT GetFileSourceG(IFileSource** out) override { return Get(m_sourceG, out); }
    int32_t GetIsClockRunning() override { return m_f.isClockRunning; }
    int32_t GetScoreX() override { return m_f.scoreX; }
    int32_t GetScoreY() override { return m_f.scoreY; }
    int32_t GetIsShowPic() override { return m_f.isShowPic; }
    // Only a stored flag: GetFileSourceG and the G position and size keep returning G's own values
    // when it is set, so whoever reads the board has to act on it.
    int32_t GetIsPicSameAsM() override { return m_f.isPicSameAsM; }
    int32_t GetPicXM() override { return m_f.picXM; }
    int32_t GetPicYM() override { return m_f.picYM; }
    int32_t GetPicWidthM() override { return m_f.picWidthM; }
    int32_t GetPicXHeightM() override { return m_f.picXHeightM; }
    int32_t GetPicXG() override { return m_f.picXG; }
    int32_t GetPicYG() override { return m_f.picYG; }
    int32_t GetPicWidthG() override { return m_f.picWidthG; }
    int32_t GetPicHeightG() override { return m_f.picHeightG; }
    void SetBackTransparent(int32_t v) override { m_f.backTransparent = v; }
    void SetTotalTime(int32_t v) override { m_f.totalTime = v; }
    void SetPassedTime(int32_t v) override { m_f.passedTime = v; }
    void SetIsShowTime(int32_t v) override { m_f.isShowTime = v; }
    void SetIsShowScore(int32_t v) override { m_f.isShowScore = v; }
    void SetIsCountDown(int32_t v) override { m_f.isCountDown = v; }
    void SetIsPicBottomShow(int32_t v) override { m_f.isPicBottomShow = v; }
    void SetTimeX(int32_t v) override { m_f.timeX = v; }
    void SetTimeY(int32_t v) override { m_f.timeY = v; }
    void SetPicBottomY(int32_t v) override { m_f.picBottomY = v; }
    void SetTimeColor(uint32_t v) override { m_f.timeColor = v; }
    void SetScoreColorM(uint32_t v) override { m_f.scoreColorM = v; }
    void SetScoreColorG(uint32_t v) override { m_f.scoreColorG = v; }
    void SetLogFontTime(LOGFONTW v) override { m_f.logFontTime = v; }
    void SetLogFontM(LOGFONTW v) override { m_f.logFontM = v; }
    void SetLogFontG(LOGFONTW v) override { m_f.logFontG = v; }
    void SetTextM1(const QString& v) override { m_f.textM1 = v; }
    void SetTextG1(const QString& v) override { m_f.textG1 = v; }
    void SetTextM2(const QString& v) override { m_f.textM2 = v; }
    void SetTextG2(const QString& v) override { m_f.textG2 = v; }
    void SetScoreM(int32_t v) override { m_f.scoreM = v; }
    void SetScoreMid(const QString& v) override { m_f.scoreMid = v; }
    void SetScoreG(int32_t v) override { m_f.scoreG = v; }
    void SetTextDistance1(int32_t v) override { m_f.textDistance1 = v; }
    void SetTextDistance2(int32_t v) override { m_f.textDistance2 = v; }
    // Storing a clone keeps the board independent of the caller's object, and passing the same
    // source for both teams still leaves two separate ones. The former source is let go by the
    // assignment.
    void SetFileSourceG(IFileSource* src) override { m_sourceG = CloneOf(src); }
    void SetFileSourceM(IFileSource* src) override { m_sourceM = CloneOf(src); }
    void SetIsClockRunning(int32_t v) override { m_f.isClockRunning = v; }
    void SetScoreX(int32_t v) override { m_f.scoreX = v; }
    void SetScoreY(int32_t v) override { m_f.scoreY = v; }
    void SetIsShowPic(int32_t v) override { m_f.isShowPic = v; }
    void SetIsPicSameAsM(int32_t v) override { m_f.isPicSameAsM = v; }
    void SetPicXM(int32_t v) override { m_f.picXM = v; }
    void SetPicYM(int32_t v) override { m_f.picYM = v; }
    void SetPicWidthM(int32_t v) override { m_f.picWidthM = v; }
    void SetPicXHeightM(int32_t v) override { m_f.picXHeightM = v; }
    void SetPicXG(int32_t v) override { m_f.picXG = v; }
    void SetPicYG(int32_t v) override { m_f.picYG = v; }
    void SetPicWidthG(int32_t v) override { m_f.picWidthG = v; }
    void SetPicHeightG(int32_t v) override { m_f.picHeightG = v; }

private:
    static HRESULT Get(const lt::ComPtr<IFileSource>& src, IFileSource** out) {
        if (!out) return lt::E_PARAM;
        *out = nullptr;
        // A source can be null if NewFileSource or CloneOf gave none; that is reported as E_FAIL
        // with the result cleared, apart from the E_PARAM for a missing out pointer.
        if (!src) return E_FAIL;
        return src.CopyTo(out);
    }

    // PassedTime and IsClockRunning are run-time values and never saved.
    struct {
        int32_t backTransparent = 0;
        int32_t totalTime = 3600;
        int32_t passedTime = 0;
        // A new board has time and score switched off and both picture flags, isPicBottomShow and
        // isShowPic, switched on.
        int32_t isShowTime = 0;
        int32_t isShowScore = 0;
        int32_t isCountDown = 0;
        int32_t isPicBottomShow = 1;
        int32_t timeX = 0;
        int32_t timeY = 0;
        int32_t picBottomY = 0;
        uint32_t timeColor = 0xFFFFFFFF;
        uint32_t scoreColorM = 0xFFFFFFFF;
        uint32_t scoreColorG = 0xFFFFFFFF;
        LOGFONTW logFontTime = DefaultFont();
        LOGFONTW logFontM = DefaultFont();
        LOGFONTW logFontG = DefaultFont();
        QString textM1;
        QString textG1;
        QString textM2;
        QString textG2;
        int32_t scoreM = 0;
        // The mark between the scores is a text of its own next to two numbers, so it can be
        // changed without touching either score.
        QString scoreMid = QStringLiteral(":");
        int32_t scoreG = 0;
        int32_t textDistance1 = 10;
        int32_t textDistance2 = 10;
        int32_t isClockRunning = 0;
        int32_t scoreX = 10;
        int32_t scoreY = 20;
        int32_t isShowPic = 1;
        int32_t isPicSameAsM = 0;
        int32_t picXM = 0;
        int32_t picYM = 30;
        int32_t picWidthM = 0;
        int32_t picXHeightM = 0;
        int32_t picXG = 20;
        int32_t picYG = 40;
        int32_t picWidthG = 0;
        int32_t picHeightG = 0;
    } m_f;
    lt::ComPtr<IFileSource> m_sourceM;
    lt::ComPtr<IFileSource> m_sourceG;
};

}  // namespace

IItem* NewScore() {
    // CScore is local to this file, so other files reach it through IItem and its other
    // interfaces. A failed allocation gives null, which CScoreData checks before it sets the
    // duration.
    return new (std::nothrow) CScore;
}

}  // namespace showmodel
