// The modal dialog in which a play duration is typed as hours, minutes and
// seconds; the video and Flash pages open it to overwrite a measured length.
#pragma once

#include <QDialog>
#include <cstdint>

class CTimeEdit;

namespace lt::editor {

class CSetTimeDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 307;
    static constexpr int kTimeEdit = 1056;
    static constexpr uint32_t kMsgTimeChanged = 1424;

    explicit CSetTimeDlg(QWidget* parent = nullptr);

    // Whole seconds; the result after OK.
    void SetDuration(int32_t seconds);
    int32_t Duration() const { return m_seconds; }
    CTimeEdit* TimeEdit() const { return m_edit; }

    void accept() override;

private:
    int32_t m_seconds = 0;
    CTimeEdit* m_edit;
};

// The pages' one way to ask for a length: opens the dialog on the length's
// whole seconds and answers the typed length in ms after OK, or ms as it was
// after Cancel. Fractions of a second are dropped.
int32_t RunDurationDialog(QWidget* parent, int32_t ms);

}  // namespace lt::editor
