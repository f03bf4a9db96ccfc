// The settings pages of the picture and video recorder, one shown at a time
// over the same place: the list's totals, one picture or one video. The
// picture and video pages edit the items directly and tell their parent of a
// change with kMsgResourceSettingChanged.
#pragma once

#include <QWidget>
#include <cstdint>

#include "lt/unknown.h"

class CTimeEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSlider;
struct IPic;
struct IVideo;

namespace lt::storage {

// The change notices of the pages' time edits.
constexpr uint32_t kMsgPicTimeChanged = 1281;
constexpr uint32_t kMsgVideoStartChanged = 1282;
constexpr uint32_t kMsgVideoEndChanged = 1283;

// Tells the parent of a change. The pages live as long as the recorder, so a
// time change tells it only the first time; a keep-aspect click every time.
class CConfigPageBase : public QWidget {
public:
    CConfigPageBase(int dialogId, QWidget* parent);

protected:
    void NotifyOnce();
    void NotifyAlways();

private:
    bool m_notified = false;
};

class CConfigCommenDlg final : public CConfigPageBase {
public:
    explicit CConfigCommenDlg(QWidget* parent);
    void Fill(uint32_t capacity, int32_t frameCount, int64_t totalMs);

private:
    QLineEdit* m_capacity = nullptr;
    QLineEdit* m_frames = nullptr;
    CTimeEdit* m_total = nullptr;
};

class CConfigPicDlg final : public CConfigPageBase {
public:
    explicit CConfigPicDlg(QWidget* parent);
    ~CConfigPicDlg() override;
    void ShowPic(IPic* pic);

    // The handlers, reachable for the tests as the operator would.
    void OnTimeChanged();
    void OnKeepAspect();
    void OnApplyToAll();

private:
    lt::ComPtr<IPic> m_pic;
    QLineEdit* m_path = nullptr;
    CTimeEdit* m_time = nullptr;
    QCheckBox* m_keepAspect = nullptr;
    QPushButton* m_applyAll = nullptr;
};

class CConfigVideoDlg final : public CConfigPageBase {
public:
    explicit CConfigVideoDlg(QWidget* parent);
    ~CConfigVideoDlg() override;
    void ShowVideo(IVideo* video);

    void OnStartTyped();
    void OnEndTyped();
    void OnStartSlider(int position);
    void OnEndSlider(int position);
    void OnKeepAspect();

    int SliderUnit() const { return m_unit; }

private:
    void SetSlider(QSlider* slider, int seconds);
    // The end edit's value as the play length from the current start.
    void KeepEnd();

    lt::ComPtr<IVideo> m_video;
    int m_unit = 1;
    QLineEdit* m_path = nullptr;
    QLineEdit* m_frames = nullptr;
    CTimeEdit* m_length = nullptr;
    CTimeEdit* m_start = nullptr;
    QSlider* m_startSlider = nullptr;
    CTimeEdit* m_end = nullptr;
    QSlider* m_endSlider = nullptr;
    QCheckBox* m_keepAspect = nullptr;
};

}  // namespace lt::storage
