// The screen manager's page for feeding the wall through the PC's network
// adapter: the play frame rate, whether and through which adapter the
// system sends, where the receiving-card parameters come from, the cards
// found behind the adapter and the host's search for an adapter that
// reaches them. The page only shows and asks: the host applies.
//
// The receiving-card detection blocks in the sending engine for seconds, so
// it runs on a worker while the page's events turn; the host queues each
// card's answer to the page (1531). Both buttons stay disabled meanwhile and
// the page answers "busy" (1545).
#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class CZk4Config;

namespace lt::screensetup {

constexpr int kNetModeDialogId = 8011;
// The screen manager's "refresh": the screen set or the parameter source changed.
constexpr uint32_t kMsgRefreshPage = 1526;

// One network adapter as the engine reports it; the name carries the
// capture device prefix the engine strips again.
struct SNIC {
    QString name;
    QString description;
};

class CNetModeDlg : public QWidget {
public:
    enum : int {
        kGroup = 8026,
        kFrameRateLabel = 1396,
        kFrameRate = 1379,
        kFrameRateHelp = 1374,
        kFromComputer = 1019,
        kFromCards = 1026,
        kUseAdapter = 1054,
        kAdapter = 1004,
        kFindAdapter = 8025,
        kDetectCards = 1012,
        kResults = 1061
    };

    explicit CNetModeDlg(QWidget* parent = nullptr);
    ~CNetModeDlg() override;

    // The buttons' work (1012 and 8025).
    void DetectRcvCards();
    void FindAdapter();
    bool IsDetecting() const { return m_detecting; }

    const std::vector<std::unique_ptr<SNIC>>& Adapters() const { return m_adapters; }
    int AdapterIndex() const { return m_adapterIndex; }
    int FrameRateIndex() const { return m_frameRateIndex; }

private:
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void FillAdapterList();
    void ShowParamSource();
    void OnFrameRateChosen(int index);
    void OnAdapterChosen(int index);
    void OnDetectResult(uintptr_t value, const uint8_t* answer);
    void ShowFrameRateHelp();
    void InsertLine(const QString& line);
    void SetBusy(bool busy);

    CZk4Config* m_config = nullptr;
    int m_frameRateIndex = 0;
    int m_adapterIndex = -1;
    std::vector<std::unique_ptr<SNIC>> m_adapters;
    bool m_detecting = false;

    QComboBox* m_frameRate = nullptr;
    QPushButton* m_frameRateHelp = nullptr;
    QRadioButton* m_fromComputer = nullptr;
    QRadioButton* m_fromCards = nullptr;
    QCheckBox* m_useAdapter = nullptr;
    QComboBox* m_adapter = nullptr;
    QPushButton* m_findAdapter = nullptr;
    QPushButton* m_detectCards = nullptr;
    QListWidget* m_results = nullptr;
};

}  // namespace lt::screensetup
