// The list and block entries of the settings object: screens, remote and
// FTP-transfer players, camera-calibration settings and the test-pattern
// blocks. Plain values; the settings object owns the ones in its lists.
#pragma once

#include <QString>
#include <cstdint>

#include "lt/compat.h"
#include "lt/guid.h"
#include "zk4common_export.h"

struct Zk4ConfigFile;

// One screen of the wall: its rectangle on the desktop and its receiving-card
// parameter file.
class ZK4COMMON_EXPORT CScrnConfig {
public:
    CScrnConfig() = default;

    RECT GetScreenRect() const { return m_rect; }
    void SetScreenRect(RECT rect) { m_rect = rect; }
    int32_t GetScreenLineDir() const { return m_lineDir; }
    void SetScreenLineDir(int32_t dir) { m_lineDir = dir; }
    QString GetScreenConfigFile() const { return m_configFile; }
    void SetScreenConfigFile(const QString& path) { m_configFile = path; }
    BOOL IsEnableHollow() const { return m_enableHollow; }
    void SetEnableHollow(BOOL enable) { m_enableHollow = enable; }

private:
    RECT m_rect{0, 0, 256, 256};
    int32_t m_lineDir = 0;
    QString m_configFile;
    BOOL m_enableHollow = 0;
};

// A networked player the program sends to. The identifier is made anew for
// every entry (it is not stored) and names the player to the network client.
class ZK4COMMON_EXPORT CRemoteConfig {
public:
    CRemoteConfig();
    CRemoteConfig(const CRemoteConfig& other) = default;
    explicit CRemoteConfig(const CRemoteConfig* other);
    CRemoteConfig& operator=(const CRemoteConfig& other) = default;

    QString GetLedName() const { return m_ledName; }
    void SetLedName(const QString& v) { m_ledName = v; }
    QString GetIP() const { return m_ip; }
    void SetIP(const QString& v) { m_ip = v; }
    QString GetUserNameW() const { return m_userName; }
    void SetUserName(const QString& v) { m_userName = v; }
    // Plain in memory; stored protected.
    QString GetPassword() const { return m_password; }
    void SetPassword(const QString& v) { m_password = v; }
    int32_t GetVncQuality() const { return m_vncQuality; }
    void SetVncQuality(int32_t v) { m_vncQuality = v; }
    int32_t GetPort() const { return m_port; }
    void SetPort(int32_t v) { m_port = v; }
    QString GetScreenSize() const { return m_screenSize; }
    void SetScreenSize(const QString& v) { m_screenSize = v; }
    QString GetConnStatus() const { return m_connStatus; }
    void SetConnStatus(const QString& v) { m_connStatus = v; }
    QString GetLedStatus() const { return m_ledStatus; }
    void SetLedStatus(const QString& v) { m_ledStatus = v; }
    GUID GetId() const { return m_id; }
    void SetID(const GUID& id) { m_id = id; }

private:
    QString m_ledName = QStringLiteral("ledname");
    QString m_ip = QStringLiteral("127.0.0.1");
    QString m_userName = QStringLiteral("Admin");
    QString m_password;
    int32_t m_vncQuality = 0;
    int32_t m_port = 6000;
    QString m_screenSize = QStringLiteral("256*256");
    QString m_connStatus;
    QString m_ledStatus;
    GUID m_id{};
};

// Camera settings of the colour calibration. The camera values are kept as
// the text the user entered. These setters only store; the settings object's
// forwarding setters save.
class ZK4COMMON_EXPORT CHueTuneConfig {
public:
    int32_t GetCaptureGridWidth() const { return m_gridWidth; }
    void SetCaptureGridWidth(int32_t v) { m_gridWidth = v; }
    int32_t GetCaptureGridHeight() const { return m_gridHeight; }
    void SetCaptureGridHeight(int32_t v) { m_gridHeight = v; }
    int32_t GetCaptureGridTopEdge() const { return m_edgeTop; }
    void SetCaptureGridTopEdge(int32_t v) { m_edgeTop = v; }
    int32_t GetCaptureGridBottomEdge() const { return m_edgeBottom; }
    void SetCaptureGridBottomEdge(int32_t v) { m_edgeBottom = v; }
    int32_t GetCaptureGridLeftEdge() const { return m_edgeLeft; }
    void SetCaptureGridLeftEdge(int32_t v) { m_edgeLeft = v; }
    int32_t GetCaptureGridRightEdge() const { return m_edgeRight; }
    void SetCaptureGridRightEdge(int32_t v) { m_edgeRight = v; }
    int32_t GetPercentAfterCorrectR() const { return m_percentR; }
    void SetPercentAfterCorrectR(int32_t v) { m_percentR = v; }
    int32_t GetPercentAfterCorrectG() const { return m_percentG; }
    void SetPercentAfterCorrectG(int32_t v) { m_percentG = v; }
    int32_t GetPercentAfterCorrectB() const { return m_percentB; }
    void SetPercentAfterCorrectB(int32_t v) { m_percentB = v; }
    QString GetPhotoPath() const { return m_photoPath; }
    void SetPhotoPath(const QString& v) { m_photoPath = v; }
    BOOL IsNoBlack() const { return m_noBlack; }
    void SetIsNoBlack(BOOL v) { m_noBlack = v; }
    BOOL IsIsLinkCompose() const { return m_linkCompose; }
    void SetIsLinkCompse(BOOL v) { m_linkCompose = v; }
    QString GetTimeOfExposureR() const { return m_exposureR; }
    void SetTimeOfExposureR(const QString& v) { m_exposureR = v; }
    QString GetTimeOfExposureG() const { return m_exposureG; }
    void SetTimeOfExposureG(const QString& v) { m_exposureG = v; }
    QString GetTimeOfExposureB() const { return m_exposureB; }
    void SetTimeOfExposureB(const QString& v) { m_exposureB = v; }
    QString GetApertureSizeR() const { return m_apertureR; }
    void SetApertureSizeR(const QString& v) { m_apertureR = v; }
    QString GetApertureSizeG() const { return m_apertureG; }
    void SetApertureSizeG(const QString& v) { m_apertureG = v; }
    QString GetApertureSizeB() const { return m_apertureB; }
    void SetApertureSizeB(const QString& v) { m_apertureB = v; }
    QString GetISOR() const { return m_isoR; }
    void SetISOR(const QString& v) { m_isoR = v; }
    QString GetISOG() const { return m_isoG; }
    void SetISOG(const QString& v) { m_isoG = v; }
    QString GetISOB() const { return m_isoB; }
    void SetISOB(const QString& v) { m_isoB = v; }

private:
    friend struct Zk4ConfigFile;  // reads and writes the fields in the settings file
    int32_t m_gridWidth = 64;
    int32_t m_gridHeight = 64;
    int32_t m_edgeTop = 0;
    int32_t m_edgeBottom = 0;
    int32_t m_edgeLeft = 0;
    int32_t m_edgeRight = 0;
    int32_t m_percentR = 85;
    int32_t m_percentG = 85;
    int32_t m_percentB = 85;
    QString m_photoPath;
    BOOL m_noBlack = 1;
    BOOL m_linkCompose = 0;
    QString m_exposureR, m_exposureG, m_exposureB;
    QString m_apertureR, m_apertureG, m_apertureB;
    QString m_isoR, m_isoG, m_isoB;
};

// Test-pattern blocks. The main program's pattern generator gives the fields
// their meaning and reads and writes them in place; every block but blank and
// about begins with its type code. All fields are 32-bit.
struct STestConfigBase {
    int32_t nType;
};
struct STestConfigBlank {
    int32_t nValue = 1;
};
struct STestConfigAbout {
    int32_t nValue = 1;
};
struct STestConfigGray : STestConfigBase {
    int32_t nField1 = 0;
    uint32_t nGray = 255;  // an 8-bit level kept in a 32-bit slot
    int32_t nField3 = 0;
    int32_t nField4 = 5;
    int32_t nField5 = 0;
    STestConfigGray() : STestConfigBase{2} {}
};
struct STestConfigGrid : STestConfigBase {
    COLORREF colors[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};
    int32_t fields[10] = {0, 0, 0, 1, 0, 0, 1, 1, 5, 16};
    STestConfigGrid() : STestConfigBase{3} {}
};
struct STestConfigBand : STestConfigBase {
    int32_t fields[7] = {0, 0, 0, 1, 64, 0, 0};
    STestConfigBand() : STestConfigBase{4} {}
};
struct STestConfigDotGrid : STestConfigBase {
    int32_t nPattern = 5;  // the multi-point pattern
    STestConfigDotGrid() : STestConfigBase{5} {}
};
struct STestConfigGetPos : STestConfigBase {
    int32_t fields[3] = {0, 0, 0};
    STestConfigGetPos() : STestConfigBase{6} {}
};
struct STestConfigGetColor : STestConfigBase {
    STestConfigGetColor() : STestConfigBase{7} {}
};
struct SCommonTestConfig : STestConfigBase {
    int32_t nValue = 0;
    SCommonTestConfig() : STestConfigBase{8} {}
};
struct STestConfigAgingLine : STestConfigBase {
    int32_t fields[4] = {0, 5, 16, 0};
    STestConfigAgingLine() : STestConfigBase{9} {}
};

class ZK4COMMON_EXPORT CTestConfig {
public:
    STestConfigBlank* GetTestConfigBlank() { return &m_blank; }
    STestConfigAbout* GetTestConfigAbout() { return &m_about; }
    STestConfigGray* GetTestConfigGray() { return &m_gray; }
    STestConfigGrid* GetTestConfigGrid() { return &m_grid; }
    STestConfigBand* GetTestConfigBand() { return &m_band; }
    STestConfigDotGrid* GetTestConfigDotGrid() { return &m_dotGrid; }
    STestConfigGetPos* GetTestConfigGetPos() { return &m_getPos; }
    STestConfigGetColor* GetTestConfigGetColor() { return &m_getColor; }
    SCommonTestConfig* GetTestConfigCommon() { return &m_common; }
    STestConfigAgingLine* GetTestConfigAgingLine() { return &m_agingLine; }

    // The block of type 2..9; null for any other type.
    STestConfigBase* GetTestConfig(int32_t type);
    // Copies a block over the one with the same type code; a null block or an
    // unknown code changes nothing. The source must be a whole block of its type.
    void SetTestConfig(const STestConfigBase* block);

    int32_t GetCurTestConfigType() const { return m_curType; }
    void SetCurTestConfigType(int32_t type) { m_curType = type; }

private:
    int32_t m_curType = 6;
    STestConfigBlank m_blank;
    STestConfigAbout m_about;
    STestConfigGray m_gray;
    STestConfigGrid m_grid;
    STestConfigBand m_band;
    STestConfigDotGrid m_dotGrid;
    STestConfigGetPos m_getPos;
    STestConfigGetColor m_getColor;
    SCommonTestConfig m_common;
    STestConfigAgingLine m_agingLine;
};
