// The page of TV and camera input items: the video and audio capture devices
// of the PC, the device's video source (tuner or a line input), the TV
// channel, the tuner's country and the play duration.
#pragma once

#include "ltapp/editor/pages/PropertiesBase.h"
#include "showmodel/ItemKinds.h"

class CTimeEdit;
class QComboBox;

namespace lt::media {
class ICaptureSystem;
}

namespace lt::editor {

class CMyCapture : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 17;
    static constexpr int32_t kDialogId = 159;
    static constexpr uint32_t kMsgDurationChanged = 1340;
    enum : int {
        kVideoDevice = 1011,
        kAudioDevice = 1012,
        kSource = 1566,
        kChannel = 1567,
        kCountry = 1571,
        kDuration = 2037,
    };
    static constexpr int kChannels = 201;

    explicit CMyCapture(QWidget* parent = nullptr);
    ~CMyCapture() override;

    void SetNode(IPrjNode* node) override;
    // Fills the country list: the tuner's country codes as item data.
    virtual void FillCountries();

    // The capture devices the video list names, which must be the ones TV
    // items open (null: the machine's V4L2 nodes); not owned. Answers the
    // previous ones.
    static lt::media::ICaptureSystem* SetCaptureSystem(lt::media::ICaptureSystem* system);

private:
    void OnSource(int entry);
    void OnCountry(int entry);
    void OnDuration();
    void EnableTuner(bool tuner);

    lt::ComPtr<IItem> m_item;
    lt::ComPtr<ITV> m_tv;
    QComboBox* m_video;
    QComboBox* m_audio;
    QComboBox* m_source;
    QComboBox* m_channel;
    QComboBox* m_country;
    CTimeEdit* m_duration;
};

}  // namespace lt::editor
