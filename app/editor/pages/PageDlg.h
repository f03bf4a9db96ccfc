// The page of a page node: its background colour, picture and music with the
// music's volume, and how long the page plays (an appointed duration, or
// until its regions have played).
#pragma once

#include "ltapp/editor/pages/PropertiesBase.h"

class CButtonColor;
class CTimeEdit;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QSlider;

namespace lt::editor {

class CPageDlg final : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 2;
    static constexpr int32_t kDialogId = 168;
    static constexpr uint32_t kMsgDurationChanged = 1337;
    enum : int {
        kPicture = 1270,
        kColour = 1053,
        kMusic = 1271,
        kVolume = 1689,
        kVolumeText = 1688,
        kAppointed = 1030,
        kUntilPlayed = 1029,
        kDuration = 1006,
        kContentLength = 1709,
    };

    explicit CPageDlg(QWidget* parent = nullptr);
    ~CPageDlg() override;

    void SetNode(IPrjNode* node) override;

private:
    void OnColour();
    void OnPicture(int entry);
    void OnMusic(int entry);
    void OnVolume(int position);
    void OnLoopType();
    void OnDuration();
    void ShowLoopType();

    lt::ComPtr<IPage> m_page;
    QString m_bgFilePath;
    QString m_bgAudioPath;
    int32_t m_loopType = 0;
    QComboBox* m_picture;
    CButtonColor* m_colour;
    QComboBox* m_music;
    QSlider* m_volume;
    QLineEdit* m_volumeText;
    QRadioButton* m_appointed;
    QRadioButton* m_untilPlayed;
    CTimeEdit* m_duration;
    CTimeEdit* m_contentLength;
};

}  // namespace lt::editor
