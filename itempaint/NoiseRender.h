// CNoiseRender: a noise item (kind 23) shows the reading of the sound-level
// meter on its serial port as text and as a dial. The reading arrives on the
// port's reader thread (OnSerialData) and is redrawn from there, at most once
// every 250 ms.
#pragma once

#include "DIBRender.h"
#include "showmodel/ItemKinds.h"

class CNoiseRender : public CDIBRender {
public:
    CNoiseRender();

    HRESULT Create(IItem* item, ID3D* d3d, IRenderRecorder* recorder, const QRect& rect, float frameInterval,
                   int32_t startFrame, int32_t reserved1, const QString& basePath,
                   int32_t reserved2) override;
    // 1 unless playing; else the base's effect step.
    HRESULT PrepareFrame() override;
    HRESULT RefreshContent() override;
    HRESULT OnPropertyChanged(IItem* changed, const char16_t* name) override;
    HRESULT Close() override;
    HRESULT GetItem(IItem** item) override;

    // A chunk of the meter's text: "AWAA <value>dB " gives a reading. 0 when
    // it held one (also when it came too soon to be drawn), else -1.
    static int32_t OnSerialData(void* renderer, const void* port, const QString& text, int32_t bytes);
    // The value of the meter's text ("72.4" of "AWAA 72.4dB "): the tag
    // "AWAA" followed by exactly one space-ended token holding "dB". False
    // when the text holds none.
    static bool ParseReading(const QString& text, QString* value);
    // The whole number a value starts with (its digits before any point).
    static float LevelOf(const QString& value);

    // The reading as drawn ("72.4dB"; empty before the first) and its level,
    // held inside 30 .. 90 once the dial has drawn it.
    QString ReadingText();
    float Level();
    // The dial's square side for the item's size.
    static int32_t DialSide(int32_t width, int32_t height);

protected:
    ~CNoiseRender() override;

private:
    void Draw();
    void DrawDial(class QPainter& p, uint32_t back);
    void Unsubscribe();

    lt::ComPtr<INoise> m_face;
    QString m_port;
    bool m_subscribed = false;
    QString m_reading;
    float m_level = 0;
    uint32_t m_lastDraw = 0;
};
