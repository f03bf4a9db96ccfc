// The advanced dialog's page that picks the sending card's output
// resolution, from a list or as the PC's primary screen, and writes the
// card's resolution block with an EDID offering it to the graphics card.
#pragma once

#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "SendCardRules.h"

class QComboBox;
class QPushButton;
class IProgressDlg;

namespace lt::screensetup {

constexpr int kResolutionPageId = 8058;
// The host's forwarded sending-flash progress.
constexpr uint32_t kMsgSendingFlashProgress = 1523;

class CReslutionSetDlg : public QWidget {
public:
    // owner: the simple page, told after a write to read the card's output
    // size again; dvi: the card's measurements and current output.
    CReslutionSetDlg(QWidget* parent, QObject* owner, const SDviMeasures& dvi);
    ~CReslutionSetDlg() override;

    enum : int { kSizes = 8020, kSet = 8055, kCurrentScreen = 8025 };

    const std::vector<QSize>& Sizes() const { return m_sizes; }
    int Selected() const { return m_selected; }
    // Button 8055: the chosen size; button 8025: the primary screen's.
    void SetChosen();
    void SetCurrentScreen();
    // Writes width x height at 60 Hz into the card; the status.
    HRESULT Write(int width, int height);
    double ProgressFraction() const { return m_fraction; }

private:
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void ShowScreenCaption();

    QObject* m_owner;
    std::vector<QSize> m_sizes;
    int m_selected = 2;
    QString m_caption;
    QComboBox* m_combo = nullptr;
    QPushButton* m_set = nullptr;
    QPushButton* m_current = nullptr;
    IProgressDlg* m_progress = nullptr;
    double m_fraction = 0;
};

}  // namespace lt::screensetup
