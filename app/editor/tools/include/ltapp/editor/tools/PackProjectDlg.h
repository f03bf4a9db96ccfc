// Packs the open project with every file it references into one folder, for
// another computer: in place or in a chosen folder, refused while files are
// missing, with the progress of the stages and of the whole. The packing runs
// on a worker; its reports reach the dialog as queued calls.
#pragma once

#include <QDialog>
#include <atomic>
#include <memory>
#include <thread>

#include "lt/hresult.h"
#include "showmodel/PrjNode.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace lt::editor {

class CPackProjectDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 359;
    enum : int {
        kInPlace = 1000,
        kChosen = 1001,
        kBrowse = 1003,
        kStageBar = 1004,
        kWholeBar = 1005,
        kStart = 1006,
        kCancel = 1007,
        kFolder = 1008,
        kProjectFolder = 1009,
        kStageText = 1011,
        kStagePercent = 1012,
        kWholePercent = 1013,
        kWholeText = 1014,
    };

    CPackProjectDlg(IProject* project, const QString& projectPath, QWidget* parent = nullptr);
    ~CPackProjectDlg() override;

    bool IsPacking() const { return m_worker.joinable() && !m_ended; }
    // The reports as packing gives them (on the dialog's thread).
    void OnBegin();
    void OnProgress(float fraction, int32_t stage);
    void OnEnd(HRESULT result);
    void Start();

protected:
    void reject() override;

private:
    class CWatcher;
    void Cancel();
    void Join();

    lt::ComPtr<IProject> m_project;
    QString m_projectPath;
    QString m_projectFolder;
    QRadioButton* m_inPlace;
    QRadioButton* m_chosen;
    QLineEdit* m_folder;
    QLineEdit* m_shownFolder;
    QPushButton* m_browse;
    QPushButton* m_start;
    QPushButton* m_cancel;
    QLabel* m_stageText;
    QLabel* m_stagePercent;
    QLabel* m_wholeText;
    QLabel* m_wholePercent;
    QProgressBar* m_stageBar;
    QProgressBar* m_wholeBar;
    int32_t m_cancelFlag = 0;
    std::unique_ptr<CWatcher> m_watcher;
    std::thread m_worker;
    bool m_ended = true;
    bool m_closeAfterEnd = false;
};

}  // namespace lt::editor
