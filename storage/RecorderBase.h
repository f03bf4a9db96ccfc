// What the recording dialogs share: the speed list, the network-card box
// 5029 and its question, the capacity and erase questions, the writer, the
// progress bar and the end messages of the card storage.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "StorageWriter.h"
#include "lt/unknown.h"
#include "zk4common/HostPrompter.h"

class CScrnInfo;
class IZk4StorageCallbacker;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace lt::storage {

class CRecorderBase : public QDialog {
public:
    CRecorderBase(int dialogId, IZk4StorageCallbacker* callback, CScrnInfo* screen,
                  QWidget* parent = nullptr);
    ~CRecorderBase() override;

    static QString Text(const char* key);
    // Closing: refused while a recording runs in the dialogs that say so.
    void reject() override;

protected:
    // Gives a control its number for the translation.
    template <class T>
    T* Numbered(T* control, int id) {
        control->setProperty("controlId", id);
        return control;
    }
    // Builds the shared controls; the subclass lays them out.
    void MakeSharedControls(int sendId, int stopId, int progressId);
    // Puts them in the grid's three columns from row on.
    void LayOutShared(QGridLayout* grid, int row);
    // Translation, SetRecordWnd, the speed list and the buttons' idle state.
    void InitShared(bool netBoxChecked);

    void Message(const char* key, PromptIcon icon = PromptIcon::kNone);
    bool AskYes(const char* key);
    // The network-card question: false when the engine is not (and will not
    // be) on the adapter. runningMask: what counts as running.
    bool EnsureNetCard(int runningMask);
    bool WithinCapacity(uint64_t count);
    bool EraseAgreed() { return AskYes("ZK4STORAGE_COMMEN_EraserAll"); }
    bool MakeWriter(int32_t right, int32_t down);
    void ReleaseWriter() { m_writer = nullptr; }
    bool HasWriter() const { return !(m_writer == nullptr); }
    IStorageWriter* Writer() const { return m_writer.Get(); }
    void SetButtonsRecording();
    void SetButtonsIdle();
    void SetProgress(int percent);

    // Messages from the writer's queue and the frame receivers.
    virtual void OnSendOver(bool pagesDropped) = 0;
    virtual void OnProgressMessage(int) {}
    virtual void OnBeginFailedMessage() {}
    // Any other message sent to the dialog.
    virtual void OnOtherMessage(uint32_t) {}
    // While a writer exists the dialog refuses to close.
    virtual bool RefusesCloseWhileRecording() const { return false; }

    int m_dialogId;
    IZk4StorageCallbacker* m_callback;
    CScrnInfo* m_screen;
    uint32_t m_capacity = 0;

    QCheckBox* m_netBox = nullptr;
    QLabel* m_speedLabel = nullptr;
    QComboBox* m_speed = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_stop = nullptr;
    QProgressBar* m_progress = nullptr;

private:
    lt::ComPtr<IStorageWriter> m_writer;
};

}  // namespace lt::storage
