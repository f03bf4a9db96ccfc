// The blanking phase dialog: the 4051's enable and disable edges and the line
// switch set on a drawn wave by dragging or by the arrow keys in whole
// percents, and whether the 4051's enable is active high. Every value goes
// into the set as it changes; the dialog is closed with its close box.
#pragma once

#include <QDialog>
#include <QWidget>
#include <optional>

#include "BlankingPhase.h"
#include "zk4common/HWParamRcvGeneral.h"

class QCheckBox;

namespace lt::screensetup {

class CCloseTimeWaveDlg : public QWidget {
    Q_OBJECT
public:
    CCloseTimeWaveDlg(CHWParamRcvGeneral* general, QWidget* parent);
    // Null until the first drawing.
    const CBlankingPhase* Phase() const { return m_phase ? &*m_phase : nullptr; }
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CBlankingPhase& Wave();
    void DrawWave();

    CHWParamRcvGeneral* m_general;
    std::optional<CBlankingPhase> m_phase;
    QImage m_picture;
};

class CCloseTimeSetDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCloseTimeSetDlg(CHWParamRcvGeneral* general, QWidget* parent = nullptr);
    CCloseTimeWaveDlg* Wave() const { return m_wave; }

private:
    CHWParamRcvGeneral* m_general;
    CCloseTimeWaveDlg* m_wave;
    QCheckBox* m_activeHigh;
};

}  // namespace lt::screensetup
