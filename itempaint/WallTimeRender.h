// The painted renderers that show the wall clock: the clock (kind 9) and the
// count-down / count-up timer (kind 15). Both redraw when the local second
// changes and on every property change the base does not handle, from the
// render thread and from the thread delivering changes alike, so drawing, the
// upload and the swap of the item's face all run under the picture lock.
#pragma once

#include <ctime>
#include <vector>

#include "DIBRender.h"
#include "DrawContext.h"
#include "showmodel/ItemKinds.h"

class CWallTimeRender : public CDIBRender {
public:
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    // The effect step, then a redraw when the local second has changed.
    HRESULT RefreshContent() override;
    // 1 unless playing; else the base's effect step.
    HRESULT PrepareFrame() override;
    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;

    // Keeps the drawing calls of every redraw from now on; Calls() gives
    // those of the last one.
    void RecordCalls(bool on);
    std::vector<SDrawCall> Calls();
    int32_t Redraws() const { return m_redraws.load(); }

    // Local broken-down time of seconds since 1970.
    static std::tm LocalTime(int64_t seconds);

protected:
    explicit CWallTimeRender(int32_t kind) : m_kind(kind) {}
    ~CWallTimeRender() override = default;

    // The face of the kind from item (queried, or from its clone).
    virtual HRESULT TakeFace(IItem* item, bool clone) = 0;
    virtual void ReleaseFace() = 0;
    virtual IUnknown* Face() = 0;
    virtual void Paint(CDrawContext& dc) = 0;

    // Paints and uploads under the picture lock.
    void Redraw();
    uint32_t BackColour();

private:
    const int32_t m_kind;
    int32_t m_lastSecond = -1;
    bool m_record = false;
    std::vector<SDrawCall> m_calls;
    std::atomic<int32_t> m_redraws{0};
};

template <class F>
class CWallTimeFaceRender : public CWallTimeRender {
protected:
    using CWallTimeRender::CWallTimeRender;
    HRESULT TakeFace(IItem* item, bool clone) override {
        lt::ComPtr<F> face;
        const HRESULT hr =
            clone ? item->Clone(F::Iid(), face.PutVoid()) : item->QueryInterface(F::Iid(), face.PutVoid());
        if (LT_FAILED(hr)) return hr;
        if (!face) return E_FAIL;
        m_face = face;
        return S_OK;
    }
    void ReleaseFace() override { m_face = nullptr; }
    IUnknown* Face() override { return m_face.Get(); }
    lt::ComPtr<F> m_face;
};

// Count-down to or count-up from "EndDateTime", in days, hours, minutes and
// seconds; a part that is not shown folds into the next smaller shown one.
class CCalcTimeRender : public CWallTimeFaceRender<ICalcTime> {
public:
    CCalcTimeRender() : CWallTimeFaceRender(ITEM_CALCTIME) {}

protected:
    void Paint(CDrawContext& dc) override;
};

// The digital or analog clock.
class CClockRender : public CWallTimeFaceRender<IClock> {
public:
    CClockRender() : CWallTimeFaceRender(ITEM_CLOCK) {}
    // The base start, then a redraw; 1 when already playing.
    HRESULT Play() override;

protected:
    void Paint(CDrawContext& dc) override;

private:
    void PaintDigital(CDrawContext& dc, const std::tm& t, bool valid);
    void PaintAnalog(CDrawContext& dc, const std::tm& t, bool valid);
};
