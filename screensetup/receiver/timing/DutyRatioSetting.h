// The duty ratio dialog: the rising and falling edges of the serial clock on
// two sliders, stored at once, over a drawn wave of the clock. OK marks the
// set when the edges differ from the opening; Cancel puts those back.
#pragma once

#include <QDialog>
#include <QWidget>

#include "DutyRatio.h"
#include "zk4common/HWParamRcvGeneral.h"

class QSlider;

namespace lt::screensetup {

class CDutyWaveDlg : public QWidget {
    Q_OBJECT
public:
    explicit CDutyWaveDlg(QWidget* parent);
    void SetEdges(float a, float b);
    // What the window shows, as last drawn.
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawWave();

    float m_a = 0, m_b = 0;
    QImage m_picture;
};

class CDutyRatioSetting : public QDialog {
    Q_OBJECT
public:
    explicit CDutyRatioSetting(CHWParamRcvGeneral* general, QWidget* parent = nullptr);
    CDutyWaveDlg* Wave() const { return m_wave; }
    void accept() override;
    void reject() override;

private:
    void OnRising(int position);
    void OnFalling(int position);
    void Apply(SDutyEdges edges);
    void UpdateWave();

    CHWParamRcvGeneral* m_general;
    int m_period;
    uint8_t m_chip;
    QSlider* m_rising;
    QSlider* m_falling;
    SDutyEdges m_edges;
    uint16_t m_openingStart, m_openingEnd;
    CDutyWaveDlg* m_wave;
};

}  // namespace lt::screensetup
