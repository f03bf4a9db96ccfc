// The pages of the five sensor items (temperature, humidity, smoke, noise and
// air quality): the reading's font and colours, its alignment, the texts
// before and after it, a transparent background and the play duration, and
// the settings of the kinds that have a source.
#pragma once

#include <functional>

#include "ltapp/editor/pages/PropertiesBase.h"
#include "showmodel/ItemKinds.h"

class CButtonST;
class CCustomFont;
class CTimeEdit;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QRadioButton;

namespace lt::editor {

// The accessors the five faces share, bound to one item's face.
struct SSensorFace {
    lt::ComPtr<IUnknown> face;
    std::function<void(LOGFONTW*)> getFont;
    std::function<void(const LOGFONTW&)> setFont;
    std::function<uint32_t()> getColor;
    std::function<void(uint32_t)> setColor;
    std::function<int32_t()> getTransparent;
    std::function<void(int32_t)> setTransparent;
    std::function<QString()> getPrefix, getSuffix;
    std::function<void(const QString&)> setPrefix, setSuffix;
    std::function<int32_t()> getAlignment;
    std::function<void(int32_t)> setAlignment;
    explicit operator bool() const { return bool(face); }
};

class CSensorPage : public CPropertiesBase {
    Q_OBJECT
public:
    static constexpr uint32_t kMsgFontChanged = 1251;
    static constexpr uint32_t kMsgDuration = 1338;
    enum : int {
        kFontPlace = 1019,
        kLeft = 1064,
        kCentre = 1013,
        kRight = 1066,
        kPrefix = 1898,
        kSuffix = 1899,
        kTransparent = 1901,
        kDuration = 1907,
    };

    CSensorPage(int32_t pageNumber, int32_t dialogId, QWidget* parent);
    ~CSensorPage() override;

    void SetNode(IPrjNode* node) override;
    CCustomFont* FontPanel() const { return m_font; }
    CTimeEdit* DurationEdit() const { return m_duration; }

protected:
    // The page's face of the node, or an empty one.
    virtual SSensorFace QueryFace(IPrjNode* node) = 0;
    // The kind's own part of SetNode, after the common one.
    virtual void ShowKindValues() {}
    // The grid the kind adds its controls to, below the common ones.
    QGridLayout* Grid() const { return m_grid; }
    void HideAlignment();
    // Digits only; writes through set and commits, or does nothing without a face.
    QLineEdit* NumberEdit(int id, std::function<void(int32_t)> set);
    QCheckBox* CheckBox(int id, std::function<void(int32_t)> set);
    void CommitAny();

    SSensorFace m_face;

private:
    intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    void OnAlignment(int32_t value);
    void ShowAlignment(int32_t value);
    void FillFontPanel();
    void OnFontChanged();
    void OnDuration();

    QGridLayout* m_grid;
    CCustomFont* m_font;
    CButtonST* m_align[3];
    QLineEdit* m_prefix;
    QLineEdit* m_suffix;
    QCheckBox* m_transparent;
    CTimeEdit* m_duration;
};

class CShowTemperature final : public CSensorPage {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 19;
    static constexpr int32_t kDialogId = 370;
    enum : int {
        kFromFunctionCard = 1894,
        kFromReceivingCard = 1895,
        kSourceIndex = 1897,
        kFahrenheit = 1903
    };
    explicit CShowTemperature(QWidget* parent = nullptr);

protected:
    SSensorFace QueryFace(IPrjNode* node) override;
    void ShowKindValues() override;

private:
    lt::ComPtr<ITemperature> m_temperature;
    QRadioButton* m_source[2];
    QLineEdit* m_index;
    QCheckBox* m_fahrenheit;
};

class CShowHumidity final : public CSensorPage {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 20;
    static constexpr int32_t kDialogId = 1569;
    explicit CShowHumidity(QWidget* parent = nullptr);

protected:
    SSensorFace QueryFace(IPrjNode* node) override;
};

class CShowSmoke final : public CSensorPage {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 21;
    static constexpr int32_t kDialogId = 401;
    explicit CShowSmoke(QWidget* parent = nullptr);

protected:
    SSensorFace QueryFace(IPrjNode* node) override;
};

class CShowNoise final : public CSensorPage {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 22;
    static constexpr int32_t kDialogId = 1567;
    enum : int {
        kPort = 2211,
        kLongitude = 2212,
        kLatitude = 2213,
        kShowText = 2219,
        kShowDial = 2220,
        kTextX = 2224,
        kTextY = 2225,
    };
    explicit CShowNoise(QWidget* parent = nullptr);

    // "COMn" of each of COM1 to COM256 whose device is a character device.
    static QStringList AvailablePorts();

protected:
    SSensorFace QueryFace(IPrjNode* node) override;
    void ShowKindValues() override;

private:
    void OnCoordinate(QLineEdit* edit, float& last, void (INoise::*set)(float));

    lt::ComPtr<INoise> m_noise;
    QComboBox* m_port;
    QLineEdit* m_longitude;
    QLineEdit* m_latitude;
    QCheckBox* m_showText;
    QCheckBox* m_showDial;
    QLineEdit* m_textX;
    QLineEdit* m_textY;
    QString m_portName;
    float m_lastLongitude = 0.0f;
    float m_lastLatitude = 0.0f;
};

class CShowAirQuality final : public CSensorPage {
    Q_OBJECT
public:
    static constexpr int32_t kPage = 23;
    static constexpr int32_t kDialogId = 1568;
    enum : int { kName = 1905 };
    explicit CShowAirQuality(QWidget* parent = nullptr);

protected:
    SSensorFace QueryFace(IPrjNode* node) override;
    void ShowKindValues() override;

private:
    QLineEdit* m_name;
};

}  // namespace lt::editor
