// CZk4Config: the settings object. One instance per process holds every user
// setting of the main program and the libraries it loads; Init loads it from
// "LUMENTIDE.cfg" (or writes defaults when that cannot be read) and most
// setters rewrite the whole file at once.
//
// Setters that save: play, program behaviour (but the preview position and
// the show-LED-real-value flag), hardware, camera calibration, the language,
// the per-index list setters and every Add and Delete of one entry. Four
// compare first and neither store nor save an unchanged value:
// SetColorTempture, SetUseColorTempture, SetIsEnableHotKey and
// SetIsInfoRunAsAdmin. Network, FTP, alarm, e-mail, column and preview
// setters only store; their callers call Save.
//
// A per-index accessor given an index outside the list does nothing: getters
// answer an empty value (null entry, empty text, 0), setters and deletes
// neither store nor save.
//
// The object holds no lock: one thread at a time; files are written on the
// caller's thread. Passwords are plain in memory and stored protected.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "lt/compat.h"
#include "lt/hresult.h"
#include "zk4common/XMLHelper.h"
#include "zk4common/Zk4ConfigEntries.h"
#include "zk4common_export.h"

class ZK4COMMON_EXPORT CZk4Config {
public:
    CZk4Config();
    ~CZk4Config();
    CZk4Config(const CZk4Config&) = delete;
    CZk4Config& operator=(const CZk4Config&) = delete;

    // Life cycle and file -------------------------------------------------------
    // The most entries a list of the file may hold (screens, remote players,
    // FTP players, network settings): far beyond any real wall. A file with
    // more is one Load cannot read (a line on standard error says which
    // list); Add and SetScreenCount stop at it.
    static constexpr int32_t kMaxListEntries = 1024;
    // The largest file Load reads: every list at its bound fits many times
    // over. A larger file is refused before it is parsed.
    static constexpr int64_t kMaxFileBytes = int64_t(64) << 20;
    // Stores the path, creates the calibration settings and loads the file;
    // when that fails, appends a default screen and a default remote player
    // and saves.
    void Init(const QString& path);
    // Reads the file over the current values. 0, or E_POINTER when the file is
    // missing, broken, larger than kMaxFileBytes, lacks "ScrnParams" or holds
    // a list longer than kMaxListEntries (then nothing is read). Never writes
    // the file.
    HRESULT Load();
    // A reader's copy: stores the path and loads it as Load does; unlike
    // Init it never adds defaults and never writes.
    HRESULT LoadCopy(const QString& path);
    // Writes the whole object atomically. On failure the file on disk stays.
    HRESULT Save();
    // Frees every entry and the calibration settings; saves nothing.
    void Release();
    QString GetConfigPath() const { return m_path; }

    HRESULT LoadPlayParam(CXMLHelper& xml, XmlNode node);
    HRESULT LoadSoftParam(CXMLHelper& xml, XmlNode node);
    HRESULT LoadHardParam(CXMLHelper& xml, XmlNode node);
    HRESULT LoadHueTuneParam(CXMLHelper& xml, XmlNode node);
    HRESULT LoadRemoteParam(CXMLHelper& xml, XmlNode node);
    HRESULT LoadScrnParam(CXMLHelper& xml, CScrnConfig* entry, XmlNode node);
    HRESULT LoadLedParamRange(CXMLHelper& xml, XmlNode node);
    HRESULT LoadEmailParam(CXMLHelper& xml, XmlNode node);
    HRESULT LoadShowRcvItem(CXMLHelper& xml, XmlNode node);
    HRESULT SavePlayParam(CXMLHelper& xml, XmlNode node);
    HRESULT SaveSoftParam(CXMLHelper& xml, XmlNode node);
    HRESULT SaveHardParam(CXMLHelper& xml, XmlNode node);
    HRESULT SaveHueTuneParam(CXMLHelper& xml, XmlNode node);
    HRESULT SaveRemoteParam(CXMLHelper& xml, XmlNode node);
    HRESULT SaveScrnParam(CXMLHelper& xml, int32_t index, XmlNode node);
    HRESULT SaveLedParamRange(CXMLHelper& xml, XmlNode node);
    HRESULT SaveEmailParam(CXMLHelper& xml, XmlNode node);
    HRESULT SaveShowRcvItem(CXMLHelper& xml, XmlNode node);

    // Language ----------------------------------------------------------------
    QString GetLanguage() const { return m_language; }
    void SetLanguage(const QString& language);

    // Play ("PlayParam"); every setter saves ---------------------------------------
    BOOL IsScrnWndTopMost() const { return m_isScrnWndTopMost; }
    void SetIsScrnWndTopMost(BOOL v);
    BOOL IsRecordPlayLog() const { return m_isRecordPlayLog; }
    void SetIsRecordPlayLog(BOOL v);
    BOOL IsUsbPlay() const { return m_isUsbPlay; }
    void SetIsUsbPlay(BOOL v);
    BOOL IsTimePlay() const { return m_isTimePlay; }
    void SetIsTimePlay(BOOL v);
    BOOL IsShowSizingFrame() const { return m_isShowSizingFrame; }
    void SetIsShowSizingFrame(BOOL v);
    BOOL IsShowTableCloth() const { return m_isShowTableCloth; }
    void SetIsShowTableCloth(BOOL v);
    BOOL IsStartHideScrnWnd() const { return m_isStartHideScrnWnd; }
    void SetIsStartHideScrnWnd(BOOL v);
    BOOL IsStartAutoPlay() const { return m_isStartAutoPlay; }
    void SetIsStartAutoPlay(BOOL v);
    // Always 0: the setter stores 0 whatever it is given, then saves.
    BOOL IsUseIntelliMoudlue() const { return m_isUseIntelliMoudlue; }
    void SetIsUseIntelliMoudlue(BOOL v);
    // The setter also sets the sizing-frame flag.
    BOOL IsShowMouse() const { return m_isShowMouse; }
    void SetIsShowMouse(BOOL v);
    BOOL IsPermitMoveScrnWnd() const { return m_isPermitMoveScrnWnd; }
    void SetIsPermitMoveScrnWnd(BOOL v);
    BOOL IsPermitMoveOutScrn() const { return m_isPermitMoveOutScrn; }
    void SetIsPermitMoveOutScrn(BOOL v);
    BOOL IsPagePreviewFillBlue() const { return m_isPagePreviewFillBlue; }
    void SetIsPagePreviewFillBlue(BOOL v);
    // With a sending card: 1 for editing, else 2; otherwise the stored mode.
    int32_t GetPlayMode(int32_t forEditing) const {
        return m_isUseSendCard ? (forEditing ? 1 : 2) : m_playMode;
    }
    // Does nothing while a sending card is used.
    void SetPlayMode(int32_t mode);
    int32_t GetFpsSel() const { return m_fpsSel; }
    void SetFpsSel(int32_t sel);
    BOOL IsSendPlayAs25FPS() const { return m_isSendPlayAs25FPS; }
    void SetSendPlayAs25FPS(BOOL v);
    // Frames per second: 30 or 60 with a sending card, else by the selection.
    float GetFps() const;

    // Program behaviour and remote control ("SoftWareParam") ----------------------
    BOOL IsAllowMultiApp() const { return m_isAllowMultiApp; }
    void SetAllowMultiApp(BOOL v);
    BOOL IsAutoHideMouse() const { return m_isAutoHideMouse; }
    void SetAutoHideMouse(BOOL v);
    BOOL IsRebooting() const { return m_isRebooting; }
    void SetIsRebooting(BOOL v);
    BOOL IsDayStudy() const { return m_isDayStudy; }
    void SetIsDayStudy(BOOL v);
    int32_t GetDayStudyNum() const { return m_dayStudyNum; }
    void SetDayStudyNum(int32_t v);
    BOOL IsStartMinimize() const { return m_isStartMinimize; }
    void SetIsStartMinimize(BOOL v);
    BOOL IsRebootOnException() const { return m_isRebootOnException; }
    void SetIsRebootOnException(BOOL v);
    BOOL IsExitOnException() const { return m_isExitOnException; }
    void SetIsExitOnException(BOOL v);
    BOOL IsWait30s() const { return m_isWait30s; }
    void SetIsWait30s(BOOL v);
    BOOL IsAutoBackup() const { return m_isAutoBackup; }
    void SetIsAutoBackup(BOOL v);
    int32_t GetBackupInterval() const { return m_backupInterval; }
    void SetBackupInterval(int32_t v);
    // The setter also adds or removes the daemon's logon auto-start entry.
    BOOL IsMonitorStart() const { return m_isMonitorStart; }
    void SetIsMonitorStart(BOOL v);
    BOOL IsMonitorEnd() const { return m_isMonitorEnd; }
    void SetIsMonitorEnd(BOOL v);
    BOOL IsMonitorReboot() const { return m_isMonitorReboot; }
    void SetIsMonitorReboot(BOOL v);
    SYSTEMTIME GetMonitorStartTime() const { return m_monitorStartTime; }
    void SetMonitorStartTime(const SYSTEMTIME& t);
    SYSTEMTIME GetMonitorEndtTime() const { return m_monitorEndTime; }
    void SetMonitorEndtTime(const SYSTEMTIME& t);
    SYSTEMTIME GetMonitorRebootTime() const { return m_monitorRebootTime; }
    void SetMonitorRebootTime(const SYSTEMTIME& t);
    BOOL IsLayoutHLink() const { return m_isLayoutHLink; }
    void SetIsLayoutHLink(BOOL v);
    BOOL IsLayoutVLink() const { return m_isLayoutVLink; }
    void SetIsLayoutVLink(BOOL v);
    // Always 0; the setter stores without saving (the stored flag is in the file).
    BOOL IsShowLEDRealDec() const { return 0; }
    void SetShowLEDRealDec(BOOL v) { m_showLEDRealDec = v; }
    BOOL IsNoSignalCloseTigger() const { return m_isNoSignalCloseTigger; }
    void SetNoSignalCloseTigger(BOOL v);
    BOOL IsShowOnSecondMonitor() const { return m_isShowOnSecondMonitor; }
    void SetIsShowOnSecondMonitor(BOOL v);
    BOOL IsCanShowHintDialog() const { return m_isCanShowHintDialog; }
    void SetCanShowHintDialog(BOOL v);
    BOOL IsRememberPreviewPos() const { return m_isRememberPreviewPos; }
    void SetRememberPreviewPos(BOOL v);
    // Always 1; the setter stores and saves only a changed value.
    BOOL IsInfoRunAsAdmin() const { return 1; }
    void SetIsInfoRunAsAdmin(BOOL v);
    BOOL IsEnableHotKey() const { return m_isEnableHotKey; }
    void SetIsEnableHotKey(BOOL v);
    BOOL IsCanControlByQd() const { return m_isCanControlByQd; }
    void SetCanControlByQd(BOOL v);
    BOOL IsRemoteConnect() const { return m_isRemoteConnect; }
    void SetIsRemoteConnect(BOOL v);
    QString GetRemoteName() const { return m_remoteName; }
    void SetRemoteName(const QString& name);
    QString GetRemotePsw() const { return m_remotePsw; }
    void SetRemotePsw(const QString& password);
    int32_t GetShowRefreshStyle() const { return m_showRefreshStyle; }
    void SetShowRefreshStyle(int32_t v);
    POINT GetPosLeftTop() const { return m_posLeftTop; }
    void SetPosLeftTop(POINT pos) { m_posLeftTop = pos; }
    // Relays 0..3; other indexes read "" and store nothing, but still save.
    QString GetRelayName(int32_t index) const;
    void SetRelayName(int32_t index, const QString& name);

    // Network and FTP ("NetWorkSettings"); no setter saves ------------------------
    int32_t GetLivePort() const { return m_livePort; }
    void SetLivePort(int32_t v) { m_livePort = v; }
    BOOL GetEnableLive() const { return m_enableLive; }
    void SetEnableLive(int32_t v) { m_enableLive = v; }
    BOOL GetAllowQuitService() const { return m_allowQuitService; }
    void SetAllowQuitService(int32_t v) { m_allowQuitService = v; }
    QString GetFtpLedName() const { return m_ftpLedName; }
    void SetFtpLedName(const QString& v) { m_ftpLedName = v; }
    BOOL GetEnalbleFtpManager() const { return m_enableFtpManager; }
    void SetEnalbleFtpManager(int32_t v) { m_enableFtpManager = v; }
    QString GetFtpServer() const { return m_ftpServer; }
    void SetFtpServer(const QString& v) { m_ftpServer = v; }
    int32_t GetFtpPort() const { return m_ftpPort; }
    void SetFtpPort(int32_t v) { m_ftpPort = v; }
    QString GetFtpUserName() const { return m_ftpUserName; }
    void SetFtpUserName(const QString& v) { m_ftpUserName = v; }
    QString GetFtpPsw() const { return m_ftpPsw; }
    void SetFtpPsw(const QString& v) { m_ftpPsw = v; }
    // The password of the player's remote-desktop sessions.
    QString GetVncPsw() const { return m_vncPsw; }
    void SetVncPsw(const QString& v) { m_vncPsw = v; }
    BOOL GetEnableFtpAnnoymous() const { return m_enableFtpAnonymous; }
    void SetEnableFtpAnnoymous(int32_t v) { m_enableFtpAnonymous = v; }
    QString GetPrgUpdateTime() const { return m_prgUpdateTime; }
    void SetPrgUpdateTime(const QString& v) { m_prgUpdateTime = v; }
    QString GetCmdUpdateTime() const { return m_cmdUpdateTime; }
    void SetCmdUpdateTime(const QString& v) { m_cmdUpdateTime = v; }
    QString GetNetStoragePath() const { return m_netStoragePath; }
    void SetNetStoragePath(const QString& v) { m_netStoragePath = v; }
    // The weather services: a base address (scheme and host) per provider
    // 0..2 (other indexes read "" and store nothing), the signed service's
    // application id and signing key (a secret: stored protected, never
    // shown), and the most bytes an answer may hold.
    QString GetWeatherBaseUrl(int32_t provider) const;
    void SetWeatherBaseUrl(int32_t provider, const QString& v);
    QString GetWeatherAppId() const { return m_weatherAppId; }
    void SetWeatherAppId(const QString& v) { m_weatherAppId = v; }
    QString GetWeatherKey() const { return m_weatherKey; }
    void SetWeatherKey(const QString& v) { m_weatherKey = v; }
    int32_t GetWeatherAnswerLimit() const { return m_weatherAnswerLimit; }
    void SetWeatherAnswerLimit(int32_t v) { m_weatherAnswerLimit = v; }
    // The weather editor's city-list service (scheme and host) and its answer cap.
    const QString& GetCityListUrl() const { return m_cityListUrl; }
    void SetCityListUrl(const QString& v) { m_cityListUrl = v; }
    int32_t GetCityListAnswerLimit() const { return m_cityListAnswerLimit; }
    void SetCityListAnswerLimit(int32_t v) { m_cityListAnswerLimit = v; }

    // Hardware and sending ("HardWareParam") ----------------------------------------
    BOOL IsTimeCmd() const { return m_isTimeCmd; }
    void SetIsTimeCmd(BOOL v);
    int32_t GetBigModuleMode() const { return m_bigModuleMode; }
    void SetBigModuleMode(int32_t v);
    // 0..100 after loading.
    int32_t GetGlobalBrightness() const { return m_globalBrightness; }
    void SetGlobalBrightness(int32_t v);
    uint16_t GetColorTempture() const { return m_colorTempture; }
    void SetColorTempture(uint16_t v);
    BOOL IsUseColorTempture() const { return m_isUseColorTempture; }
    void SetUseColorTempture(BOOL v);
    int32_t Get5036Brightness() const { return m_5036Brightness; }
    void Set5036Brightness(int32_t v);
    int32_t GetBrightType() const { return m_brightType; }
    void SetBrightType(int32_t v);
    BOOL IsAutoBright() const { return m_isAutoBright; }
    void SetAutoBright(BOOL v);
    // index 0..4; others read 0 and store nothing.
    int32_t GetBrightVal(int32_t index) const;
    void SetBrightVal(int32_t index, int32_t v);
    int32_t Get5036R() const { return m_5036R; }
    void Set5036R(int32_t v);
    int32_t Get5036G() const { return m_5036G; }
    void Set5036G(int32_t v);
    int32_t Get5036B() const { return m_5036B; }
    void Set5036B(int32_t v);
    int32_t Get5036VR() const { return m_5036VR; }
    void Set5036VR(int32_t v);
    BOOL IsAirCondition() const { return m_isAirCondition; }
    void SetIsAirCondition(BOOL v);
    int32_t GetAirConditonVal() const { return m_airConditionVal; }
    void SetAirConditonVal(int32_t v);
    BOOL IsFunc() const { return m_isFunc; }
    void SetIsFunc(BOOL v);
    int32_t GetFuncVal() const { return m_funcVal; }
    void SetFuncVal(int32_t v);
    QString GetGpioJ16Name() const { return m_gpioJ16Name; }
    void SetGpioJ16Name(const QString& v);
    int32_t GetLineSpace() const { return m_lineSpace; }
    void SetLineSpace(int32_t v);
    BOOL IsUseSendCard() const { return m_isUseSendCard; }
    void SetIsUseSendCard(BOOL v);
    BOOL IsUseRcvParam() const { return m_isUseRcvParam; }
    void SetUseRcvParam(BOOL v);
    BOOL IsUseNetCard() const { return m_isUseNetCard; }
    void SetUseNetCard(BOOL v);
    int32_t GetNicNum() const { return m_nicNum; }
    void SetNicNum(int32_t v);
    QString GetNicName() const { return m_nicName; }
    void SetNicName(const QString& v);
    QString GetNicDesp() const { return m_nicDesp; }
    void SetNicDesp(const QString& v);
    BOOL IsFpgVers() const { return m_isFpgVers; }
    void SetFpgVers(BOOL v);
    BOOL IsTmperature() const { return m_isTmperature; }
    void SetTmperature(BOOL v);
    BOOL IsFlashInfo() const { return m_isFlashInfo; }
    void SetFlashInfo(BOOL v);
    BOOL IsCardRegion() const { return m_isCardRegion; }
    void SetCardRegion(BOOL v);
    int32_t GetUpdateParamTime() const { return m_updateParamTime; }
    void SetUpdateParamTime(int32_t v);
    int32_t GetTurnPageTime() const { return m_turnPageTime; }
    void SetTurnPageTime(int32_t v);
    BOOL IsShowHead() const { return m_isShowHead; }
    void SetShowHead(BOOL v);

    // Access codes ("Config"): each kept as a crypto_pwhash_str string, never
    // the code itself. A stored field that is no such string is refused when
    // the file is read (a line on standard error) and the default stays: the
    // string of "AccessCodes" in data/defaults.ini.
    enum class AccessCode : int32_t {
        HiddenWord,
        ServiceCode,
        MaintenanceCode,
        HardwarePassword,
        AdminPassword,
        kCount
    };
    QString GetAccessCodeHash(AccessCode code) const;
    // Stores and saves; E_INVALIDARG, nothing stored, for a text that is no
    // Argon2id hash string.
    HRESULT SetAccessCodeHash(AccessCode code, const QString& hash);
    static bool IsAccessCodeHash(const QString& text);
    // "G_KEY": the access prompt's key switch as last recorded; saves.
    int32_t GetKeySwitchRecord() const { return m_keySwitchRecord; }
    void SetKeySwitchRecord(int32_t v);

    // Camera calibration ("HueTuneWareParam"); forwards, every setter saves -------
    int32_t GetCaptureGridWidth() const { return m_hueTune ? m_hueTune->GetCaptureGridWidth() : 0; }
    void SetCaptureGridWidth(int32_t v);
    int32_t GetCaptureGridHeight() const { return m_hueTune ? m_hueTune->GetCaptureGridHeight() : 0; }
    void SetCaptureGridHeight(int32_t v);
    int32_t GetCaptureGridTopEdge() const { return m_hueTune ? m_hueTune->GetCaptureGridTopEdge() : 0; }
    void SetCaptureGridTopEdge(int32_t v);
    int32_t GetCaptureGridBottomEdge() const { return m_hueTune ? m_hueTune->GetCaptureGridBottomEdge() : 0; }
    void SetCaptureGridBottomEdge(int32_t v);
    int32_t GetCaptureGridLeftEdge() const { return m_hueTune ? m_hueTune->GetCaptureGridLeftEdge() : 0; }
    void SetCaptureGridLeftEdge(int32_t v);
    int32_t GetCaptureGridRightEdge() const { return m_hueTune ? m_hueTune->GetCaptureGridRightEdge() : 0; }
    void SetCaptureGridRightEdge(int32_t v);
    int32_t GetPercentAfterCorrectR() const { return m_hueTune ? m_hueTune->GetPercentAfterCorrectR() : 0; }
    void SetPercentAfterCorrectR(int32_t v);
    int32_t GetPercentAfterCorrectG() const { return m_hueTune ? m_hueTune->GetPercentAfterCorrectG() : 0; }
    void SetPercentAfterCorrectG(int32_t v);
    int32_t GetPercentAfterCorrectB() const { return m_hueTune ? m_hueTune->GetPercentAfterCorrectB() : 0; }
    void SetPercentAfterCorrectB(int32_t v);
    QString GetPhotoPath() const { return m_hueTune ? m_hueTune->GetPhotoPath() : QString(); }
    void SetPhotoPath(const QString& v);
    BOOL IsNoBlack() const { return m_hueTune ? m_hueTune->IsNoBlack() : 0; }
    void SetIsNoBlack(BOOL v);
    BOOL IsIsLinkCompose() const { return m_hueTune ? m_hueTune->IsIsLinkCompose() : 0; }
    void SetIsLinkCompse(BOOL v);
    QString GetTimeOfExposureR() const { return m_hueTune ? m_hueTune->GetTimeOfExposureR() : QString(); }
    void SetTimeOfExposureR(const QString& v);
    QString GetTimeOfExposureG() const { return m_hueTune ? m_hueTune->GetTimeOfExposureG() : QString(); }
    void SetTimeOfExposureG(const QString& v);
    QString GetTimeOfExposureB() const { return m_hueTune ? m_hueTune->GetTimeOfExposureB() : QString(); }
    void SetTimeOfExposureB(const QString& v);
    QString GetApertureSizeR() const { return m_hueTune ? m_hueTune->GetApertureSizeR() : QString(); }
    void SetApertureSizeR(const QString& v);
    QString GetApertureSizeG() const { return m_hueTune ? m_hueTune->GetApertureSizeG() : QString(); }
    void SetApertureSizeG(const QString& v);
    QString GetApertureSizeB() const { return m_hueTune ? m_hueTune->GetApertureSizeB() : QString(); }
    void SetApertureSizeB(const QString& v);
    QString GetISOR() const { return m_hueTune ? m_hueTune->GetISOR() : QString(); }
    void SetISOR(const QString& v);
    QString GetISOG() const { return m_hueTune ? m_hueTune->GetISOG() : QString(); }
    void SetISOG(const QString& v);
    QString GetISOB() const { return m_hueTune ? m_hueTune->GetISOB() : QString(); }
    void SetISOB(const QString& v);
    // The object itself; null before Init and after Release.
    CHueTuneConfig* GetHueTuneConfig() const { return m_hueTune; }
    // Replaces the pointer without saving and without freeing the previous
    // object: the caller owns the exchange.
    void SetHueTuneConfig(CHueTuneConfig* config) { m_hueTune = config; }

    // Alarm names ("Rename"); no setter saves ----------------------------------------
    int32_t GetDelayTime() const { return m_delayTime; }
    void SetDelayTime(int32_t v) { m_delayTime = v; }
    QString GetAirName() const { return m_airName; }
    void SetAirName(const QString& v) { m_airName = v; }
    QString GetFanName() const { return m_fanName; }
    void SetFanName(const QString& v) { m_fanName = v; }
    QString GetVoiceName() const { return m_voiceName; }
    void SetVoiceName(const QString& v) { m_voiceName = v; }

    // Alarm ranges ("ledParamRange"); no setter saves --------------------------------
    float GetRcvTempLeftBar() const { return m_rcvTempLeftBar; }
    void SetRcvTempLeftBar(float v) { m_rcvTempLeftBar = v; }
    float GetRcvTempRightBar() const { return m_rcvTempRightBar; }
    void SetRcvTempRightBar(float v) { m_rcvTempRightBar = v; }
    float GetHumidityLeftBar() const { return m_humidityLeftBar; }
    void SetHumidityLeftBar(float v) { m_humidityLeftBar = v; }
    float GetHumidityRightBar() const { return m_humidityRightBar; }
    void SetHumidityRightBar(float v) { m_humidityRightBar = v; }
    float GetCPUBar() const { return m_cpuBar; }
    void SetCPUBar(float v) { m_cpuBar = v; }
    float GetRcvVoltageLeftBar() const { return m_rcvVoltageLeftBar; }
    void SetRcvVoltageLeftBar(float v) { m_rcvVoltageLeftBar = v; }
    float GetRcvVoltageRightBar() const { return m_rcvVoltageRightBar; }
    void SetRcvVoltageRightBar(float v) { m_rcvVoltageRightBar = v; }
    float GetfirstVoltageLeftBar() const { return m_firstVoltageLeftBar; }
    void SetfirstVoltageLeftBar(float v) { m_firstVoltageLeftBar = v; }
    float GetfirstVoltageRightBar() const { return m_firstVoltageRightBar; }
    void SetfirstVoltageRightBar(float v) { m_firstVoltageRightBar = v; }
    float GetsecVoltageLeftBar() const { return m_secVoltageLeftBar; }
    void SetsecVoltageLeftBar(float v) { m_secVoltageLeftBar = v; }
    float GetsecVoltageRightBar() const { return m_secVoltageRightBar; }
    void SetsecVoltageRightBar(float v) { m_secVoltageRightBar = v; }
    float GetBatteryVoltageLeftBar() const { return m_batteryVoltageLeftBar; }
    void SetBatteryVoltageLeftBar(float v) { m_batteryVoltageLeftBar = v; }
    float GetBatteryVoltageRighttBar() const { return m_batteryVoltageRightBar; }
    void SetBatteryVoltageRightBar(float v) { m_batteryVoltageRightBar = v; }

    // Receiving-card columns ("ShowRcvItem"); no setter saves ------------------------
    BOOL GetShowRcvIndex() const { return m_showRcvIndex; }
    void SetShowRcvIndex(BOOL v) { m_showRcvIndex = v; }
    BOOL GetShowRcvTemp() const { return m_showRcvTemp; }
    void SetShowRcvTemp(BOOL v) { m_showRcvTemp = v; }
    BOOL GetShowHumidity() const { return m_showHumidity; }
    void SetShowHumidity(BOOL v) { m_showHumidity = v; }
    BOOL GetShowCardRuntime() const { return m_showCardRuntime; }
    void SetShowCardRuntime(BOOL v) { m_showCardRuntime = v; }
    BOOL GetShowRcvVoltage() const { return m_showRcvVoltage; }
    void SetShowRcvVoltage(BOOL v) { m_showRcvVoltage = v; }
    BOOL GetShowFirstExVoltage() const { return m_showFirstExVoltage; }
    void SetShowFirstExVoltage(BOOL v) { m_showFirstExVoltage = v; }
    BOOL GetShowSecondExVoltage() const { return m_showSecondExVoltage; }
    void SetShowSecondExVoltage(BOOL v) { m_showSecondExVoltage = v; }
    BOOL GetShowSmokeDec() const { return m_showSmokeDec; }
    void SetShowSmokeDec(BOOL v) { m_showSmokeDec = v; }
    BOOL GetShowRelayState() const { return m_showRelayState; }
    void SetShowRelayState(BOOL v) { m_showRelayState = v; }
    BOOL GetShowBatteryVoltage() const { return m_showBatteryVoltage; }
    void SetShowBatteryVoltage(BOOL v) { m_showBatteryVoltage = v; }
    BOOL GetShowNetLine() const { return m_showNetLine; }
    void SetShowRcvNetLine(BOOL v) { m_showNetLine = v; }
    BOOL GetShowErrorInfo() const { return m_showErrorInfo; }
    void SetShowErrorInfo(BOOL v) { m_showErrorInfo = v; }

    // E-mail alerts ("emailParam"); no setter saves ----------------------------------
    QString GetEmailRecvAdder() const { return m_emailRecvAddr; }
    void SetEmailRecvAdder(QString v) { m_emailRecvAddr = std::move(v); }
    QString GetEmailRecvAdder2() const { return m_emailRecvAddr2; }
    void SetEmailRecvAdder2(QString v) { m_emailRecvAddr2 = std::move(v); }
    QString GetEmailRecvAdder3() const { return m_emailRecvAddr3; }
    void SetEmailRecvAdder3(QString v) { m_emailRecvAddr3 = std::move(v); }
    QString GetEmailSendAdder() const { return m_emailSendAddr; }
    void SetEmailSendAdder(QString v) { m_emailSendAddr = std::move(v); }
    QString GetEmailSendPass() const { return m_emailSendPass; }
    void SetEmailSendPass(QString v) { m_emailSendPass = std::move(v); }
    QString GetEMailSendName() const { return m_emailSendName; }
    void SetEMailSendName(QString v) { m_emailSendName = std::move(v); }
    QString GetEmailSMTP() const { return m_emailSmtp; }
    void SetEmailSMTP(QString v) { m_emailSmtp = std::move(v); }
    BOOL GetReportStyleReal() const { return m_reportStyleReal; }
    void SetReportStyleReal(BOOL v) { m_reportStyleReal = v; }
    BOOL GetReportStyleTime() const { return m_reportStyleTime; }
    void SetReportStyleTime(BOOL v) { m_reportStyleTime = v; }
    uint32_t GetReportTimeSpace() const { return m_reportTimeSpace; }
    void SetReportTimeSpace(uint32_t v) { m_reportTimeSpace = v; }

    // Test patterns (not stored) -------------------------------------------------------
    CTestConfig* GetTestConfig() { return &m_testConfig; }

    // Screens ------------------------------------------------------------------------------
    int32_t GetScreenCount() const { return int32_t(m_screens.size()); }
    CScrnConfig* GetScrnConfig(int32_t index) const;
    // The list takes the entry over; saves. Each Add of a list already at
    // kMaxListEntries deletes the entry and changes nothing.
    void AddScrnConfig(CScrnConfig* entry);
    void DeleteScrnConfig(int32_t index);
    void DeleteAllScrnConfig();
    // Deletes from the end or appends default screens (each step saves), then
    // saves once more; count is taken as 0 to kMaxListEntries.
    void SetScreenCount(int32_t count);
    RECT GetScreenRect(int32_t index) const;
    void SetScreenRect(int32_t index, RECT rect);
    QString GetScreenConfigFile(int32_t index) const;
    void SetScreenConfigFile(int32_t index, const QString& path);
    BOOL IsEnableHollow(int32_t index) const;
    void SetEnableHollow(int32_t index, BOOL enable);
    // Always 0: the line direction is stored per entry but not used.
    int32_t GetScreenLineDir(int32_t) const { return 0; }
    void SetScreenLineDir(int32_t index, int32_t dir);

    // Remote players -------------------------------------------------------------------------
    int32_t GetRemoteCount() const { return int32_t(m_remotes.size()); }
    CRemoteConfig* GetRemoteConfig(int32_t index) const;
    void AddRemoteConfig(CRemoteConfig* entry);
    void DeleteRemoteConfig(int32_t index);
    void DeleteAllRemoteConfig();
    QString GetLedName(int32_t index) const;
    void SetLedName(int32_t index, const QString& v);
    QString GetIP(int32_t index) const;
    void SetIP(int32_t index, const QString& v);
    QString GetUserNameW(int32_t index) const;
    void SetUserName(int32_t index, const QString& v);
    QString GetPassword(int32_t index) const;
    void SetPassword(int32_t index, const QString& v);
    int32_t GetRPort(int32_t index) const;
    QString GetRScreenSize(int32_t index) const;
    QString GetRConnStatus(int32_t index) const;
    QString GetRLedStatus(int32_t index) const;
    int32_t GetRVncQuality(int32_t index) const;

    // FTP transfer players ------------------------------------------------------------------
    int32_t GetFtpTransRemoteCount() const { return int32_t(m_ftpRemotes.size()); }
    CRemoteConfig* GetFtpTransRemoteConfig(int32_t index) const;
    void AddFtpTransRemoteConfig(CRemoteConfig* entry);
    void DeleteFtpTransRemoteConfig(int32_t index);
    void DeleteAllFtpTransRemoteConfig();
    QString GetFtpTransLedName(int32_t index) const;
    void SetFtpTransLedName(int32_t index, const QString& v);
    QString GetFtpTransIP(int32_t index) const;
    void SetFtpTransIP(int32_t index, const QString& v);
    QString GetFtpTransUserName(int32_t index) const;
    void SetFtpTransUserName(int32_t index, const QString& v);
    QString GetFtpTransPassword(int32_t index) const;
    void SetFtpTransPassword(int32_t index, const QString& v);
    int32_t GetFtpTransPort(int32_t index) const;
    QString GetFtpTransScreenSize(int32_t index) const;
    QString GetFtpTransLedStatus(int32_t index) const;

    // Start-up registration and USB play (outside the settings file) -----------------------
    // The main program's logon auto-start entry "LUMENTIDE".
    BOOL IsAppAutoRun() const;
    void SetAppAutoRun(BOOL v);
    // Profile "UsbConfig", section "Config".
    BOOL IsCopyFirst() const;
    void SetIsCopyFirst(BOOL v);
    QString GetCopyDest() const;
    void SetCopyDest(const QString& path);

private:
    friend struct Zk4ConfigFile;  // the element tables of the file's sections
    using EntryList = std::vector<std::unique_ptr<CScrnConfig>>;
    using RemoteList = std::vector<std::unique_ptr<CRemoteConfig>>;
    // Entry i of a list, or null outside it.
    template <class List>
    static auto At(const List& list, int32_t index) -> decltype(list[0].get());
    template <class List, class Entry>
    void AppendAndSave(List& list, Entry* entry);
    template <class List>
    void EraseAndSave(List& list, int32_t index);
    HRESULT SaveRemoteList(CXMLHelper& xml, XmlNode node, const RemoteList& list, bool remote);
    void LoadRemoteList(CXMLHelper& xml, const std::vector<XmlNode>& nodes, RemoteList& list, bool remote);
    HRESULT LoadNetWorkSettings(CXMLHelper& xml, XmlNode node);
    HRESULT SaveNetWorkSettings(CXMLHelper& xml, XmlNode node);
    // The shapes of the saving setters: store, then rewrite the file; the
    // compare-first ones leave an unchanged value and the file alone; the
    // per-index ones change an existing entry only.
    template <class T>
    void StoreAndSave(T& member, const std::type_identity_t<T>& value);
    template <class T>
    void StoreChangedAndSave(T& member, const std::type_identity_t<T>& value);
    template <class Entry, class Change>
    void ChangeAndSave(Entry* entry, Change change);

    QString m_path;
    QString m_language = QStringLiteral("Auto");

    BOOL m_isScrnWndTopMost = 0;
    BOOL m_isRecordPlayLog = 0;
    BOOL m_isUsbPlay = 0;
    BOOL m_isTimePlay = 0;
    BOOL m_isShowSizingFrame = 1;
    BOOL m_isShowTableCloth = 1;
    BOOL m_isStartHideScrnWnd = 0;
    BOOL m_isStartAutoPlay = 0;
    BOOL m_isUseIntelliMoudlue = 0;
    BOOL m_isShowMouse = 1;
    BOOL m_isPermitMoveScrnWnd = 0;
    BOOL m_isPermitMoveOutScrn = 0;
    int32_t m_playMode = 1;
    int32_t m_fpsSel = -1;
    BOOL m_isPagePreviewFillBlue = 1;
    BOOL m_isSendPlayAs25FPS = 1;
    BOOL m_isAllowMultiApp = 0;
    BOOL m_isAutoHideMouse = 0;
    BOOL m_isRebooting = 0;
    BOOL m_isDayStudy = 1;
    int32_t m_dayStudyNum = 0;
    BOOL m_isStartMinimize = 0;
    BOOL m_isRebootOnException = 1;
    BOOL m_isExitOnException = 0;
    BOOL m_isWait30s = 0;
    BOOL m_isAutoBackup = 0;
    int32_t m_backupInterval = 1;
    BOOL m_isMonitorStart = 0;
    BOOL m_isMonitorEnd = 0;
    BOOL m_isMonitorReboot = 0;
    SYSTEMTIME m_monitorStartTime{};
    SYSTEMTIME m_monitorEndTime{};
    SYSTEMTIME m_monitorRebootTime{};

    BOOL m_isShowOnSecondMonitor = 0;
    BOOL m_isCanShowHintDialog = 1;
    BOOL m_isRememberPreviewPos = 0;
    BOOL m_isEnableHotKey = 0;
    BOOL m_isCanControlByQd = 0;
    BOOL m_isRemoteConnect = 0;
    QString m_remoteName;
    QString m_remotePsw;
    POINT m_posLeftTop{};
    BOOL m_isLayoutHLink = 1;
    BOOL m_isLayoutVLink = 1;
    BOOL m_showLEDRealDec = 1;
    std::array<QString, 4> m_relayName;

    BOOL m_isTimeCmd = 0;
    int32_t m_bigModuleMode = 0;
    int32_t m_globalBrightness = 100;
    int32_t m_5036Brightness = 100;
    int32_t m_brightType = 0;
    BOOL m_isAutoBright = 0;
    BOOL m_isNoSignalCloseTigger = 0;
    std::array<int32_t, 5> m_brightVal{100, 100, 100, 100, 100};
    int32_t m_5036R = 3;
    int32_t m_5036G = 0;
    int32_t m_5036B = 0;
    int32_t m_5036VR = 0;
    BOOL m_isAirCondition = 0;
    int32_t m_airConditionVal = 60;
    BOOL m_isFunc = 0;
    int32_t m_funcVal = 60;
    QString m_gpioJ16Name;
    int32_t m_lineSpace = 0;
    BOOL m_isUseSendCard = 1;
    BOOL m_isUseRcvParam = 0;
    BOOL m_isUseNetCard = 0;
    int32_t m_nicNum = -1;
    QString m_nicName;
    QString m_nicDesp;
    BOOL m_isFpgVers = 0;
    BOOL m_isTmperature = 0;
    BOOL m_isFlashInfo = 0;
    BOOL m_isCardRegion = 0;
    int32_t m_updateParamTime = 1;
    int32_t m_turnPageTime = 5;
    BOOL m_isShowHead = 1;
    std::array<QString, size_t(AccessCode::kCount)> m_accessCodes;
    int32_t m_keySwitchRecord = 1;
    BOOL m_isUseColorTempture = 0;
    uint16_t m_colorTempture = 6000;
    int32_t m_showRefreshStyle = 0;
    BOOL m_isInfoRunAsAdmin = 1;
    int32_t m_delayTime = 0;
    QString m_airName;
    QString m_fanName;
    QString m_voiceName;

    EntryList m_screens;
    RemoteList m_remotes;
    RemoteList m_ftpRemotes;
    CHueTuneConfig* m_hueTune = nullptr;
    CTestConfig m_testConfig;

    int32_t m_livePort = 6000;
    BOOL m_enableLive = 0;
    BOOL m_allowQuitService = 1;
    QString m_ftpLedName = QStringLiteral("Ledname");
    BOOL m_enableFtpManager = 0;
    QString m_ftpServer = QStringLiteral("127.0.0.1");
    int32_t m_ftpPort = 21;
    QString m_ftpUserName = QStringLiteral("Anonymous");
    QString m_ftpPsw;
    QString m_vncPsw = QStringLiteral("804279");
    BOOL m_enableFtpAnonymous = 1;
    QString m_prgUpdateTime = QStringLiteral("60");
    QString m_cmdUpdateTime = QStringLiteral("60");
    std::array<QString, 3> m_weatherUrl;
    QString m_weatherAppId;
    QString m_weatherKey;
    int32_t m_weatherAnswerLimit = 1 << 20;
    QString m_cityListUrl;
    int32_t m_cityListAnswerLimit = 16 << 20;

    float m_rcvTempLeftBar = -40.0f;
    float m_rcvTempRightBar = 50.0f;
    float m_humidityLeftBar = 0.0f;
    float m_humidityRightBar = 90.0f;
    float m_cpuBar = 0.0f;
    float m_rcvVoltageLeftBar = 3.0f;
    float m_rcvVoltageRightBar = 6.0f;
    float m_firstVoltageLeftBar = 3.0f;
    float m_firstVoltageRightBar = 6.0f;
    float m_secVoltageLeftBar = 3.0f;
    float m_secVoltageRightBar = 6.0f;
    float m_batteryVoltageLeftBar = 1.7f;
    float m_batteryVoltageRightBar = 3.6f;
    QString m_emailRecvAddr;
    QString m_emailRecvAddr2;
    QString m_emailRecvAddr3;
    QString m_emailSendAddr;
    QString m_emailSendPass;
    QString m_emailSendName;
    QString m_emailSmtp;
    BOOL m_reportStyleReal = 0;
    BOOL m_reportStyleTime = 0;
    uint32_t m_reportTimeSpace = 0;
    QString m_netStoragePath;
    BOOL m_showRcvIndex = 1;
    BOOL m_showRcvTemp = 0;
    BOOL m_showHumidity = 0;
    BOOL m_showCardRuntime = 1;
    BOOL m_showRcvVoltage = 0;
    BOOL m_showFirstExVoltage = 0;
    BOOL m_showSecondExVoltage = 0;
    BOOL m_showSmokeDec = 0;
    BOOL m_showRelayState = 0;
    BOOL m_showBatteryVoltage = 0;
    BOOL m_showNetLine = 1;
    BOOL m_showErrorInfo = 1;
};
