// The sensor pages: humidity (21), temperature (22), air quality (24) and
// smoke (28). Each shows "prevfix", its value and "suffix" on one line, fed
// by the host's sensor function (EnviInfoFun): subscribed at creation, read
// again when its interval has passed, unsubscribed exactly once.
#pragma once

#include "DIBRender.h"
#include "showmodel/ItemKinds.h"

// What every sensor kind's face gives for its text.
struct SSensorText {
    LOGFONTW font;
    uint32_t textColor = 0;
    int32_t transparent = 0;
    QString prevfix, suffix;
    int32_t alignment = 0;
};

class CSensorRender : public CDIBRender {
public:
    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    // 1 unless playing; else the base's effect step.
    HRESULT PrepareFrame() override;
    HRESULT RefreshContent() override;
    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;

    // The line as last drawn.
    const QString& ShownText() const { return m_shown; }

protected:
    CSensorRender(int32_t kind, uint32_t interval, bool keyIgnoresAlpha);
    ~CSensorRender() override;

    // The kind's face of an item (its clone when clone is set), and the item
    // that face belongs to.
    virtual HRESULT TakeFace(IItem* item, bool clone, lt::ComPtr<IItem>* owner) = 0;
    virtual void ReleaseFace() = 0;
    virtual bool HasFace() const = 0;
    virtual SSensorText Text() = 0;
    // The value between "prevfix" and "suffix" (the whole line for smoke).
    virtual QString Line(const SSensorText& text) = 0;
    // Where the host reads this sensor.
    virtual void Source(uint32_t* kind, uint32_t* index) { *kind = 0, *index = 0; }
    // A successful read's values; true when they change the picture.
    virtual bool TakeReading(const SEnviInfo& info) = 0;
    // Pages built from a clone of the changed item; the others take its face.
    virtual bool ClonesOnChange() const { return false; }

    void Draw();
    void Unsubscribe();

    // The item behind the face (the clone after a change that clones).
    lt::ComPtr<IItem> m_item;

private:
    bool Read();

    const int32_t m_kind;
    const uint32_t m_interval;
    const bool m_keyIgnoresAlpha;
    bool m_subscribed = false;
    uint32_t m_sourceKind = 0, m_sourceIndex = 0;
    uint32_t m_lastRead = 0;
    QString m_shown;
};

template <class Face>
class CSensorFaceRender : public CSensorRender {
protected:
    using CSensorRender::CSensorRender;
    HRESULT TakeFace(IItem* item, bool clone, lt::ComPtr<IItem>* owner) override {
        lt::ComPtr<Face> face;
        const HRESULT hr = clone ? item->Clone(Face::Iid(), face.PutVoid())
                                 : item->QueryInterface(Face::Iid(), face.PutVoid());
        if (LT_FAILED(hr)) return hr;
        if (!face) return E_FAIL;
        lt::ComPtr<IItem> base;
        face->QueryInterface(IID_IItem, base.PutVoid());
        if (!base) return E_NOINTERFACE;
        m_face = face;
        *owner = base;
        return S_OK;
    }
    void ReleaseFace() override { m_face = nullptr; }
    bool HasFace() const override { return bool(m_face); }
    SSensorText Text() override {
        SSensorText t;
        m_face->GetFont(&t.font);
        t.textColor = m_face->GetTextColor();
        t.transparent = m_face->GetBTransparent();
        t.prevfix = m_face->GetPrevfix();
        t.suffix = m_face->GetSuffix();
        t.alignment = m_face->GetAlignment();
        return t;
    }
    lt::ComPtr<Face> m_face;
};

class CHumidityRender : public CSensorFaceRender<IHumidity> {
public:
    CHumidityRender();
    float Humidity() const { return m_humidity; }

protected:
    QString Line(const SSensorText& text) override;
    bool TakeReading(const SEnviInfo& info) override;
    bool ClonesOnChange() const override { return true; }

private:
    float m_humidity = 50.0f;
};

class CAirPollutionRender : public CSensorFaceRender<IAirPollution> {
public:
    CAirPollutionRender();

protected:
    QString Line(const SSensorText& text) override;
    bool TakeReading(const SEnviInfo& info) override;
    bool ClonesOnChange() const override { return true; }

private:
    QString m_reading;
};

class CTemperatureRender : public CSensorFaceRender<ITemperature> {
public:
    CTemperatureRender();
    float Temperature() const { return m_temperature; }

protected:
    QString Line(const SSensorText& text) override;
    void Source(uint32_t* kind, uint32_t* index) override;
    bool TakeReading(const SEnviInfo& info) override;

private:
    float m_temperature = 20.0f;
};

class CSmokeRender : public CSensorFaceRender<ISmoke> {
public:
    CSmokeRender();

protected:
    QString Line(const SSensorText& text) override;
    bool TakeReading(const SEnviInfo& info) override;

private:
    int32_t m_smoke = 0;
};
