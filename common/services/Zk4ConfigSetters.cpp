// The settings object's setters: each stores its value and saves the file.

#include <algorithm>

#include "zk4common/Zk4Config.h"

// T is deduced from the member alone, because std::type_identity_t blocks deduction from the
// second argument. A literal or a value of another type is therefore converted to the member's
// type instead of causing a conflict. The assignment must come before Save, which takes no
// arguments and so works from what the object holds. Storing an equal value still saves.
template <class T>
void CZk4Config::StoreAndSave(T& member, const std::type_identity_t<T>& value) {
    member = value;
    Save();
}

// Compares first, so repeating the current value costs no save. T must support != for this, which
// StoreAndSave does not ask for.
template <class T>
void CZk4Config::StoreChangedAndSave(T& member, const std::type_identity_t<T>& value) {
    if (member != value) StoreAndSave(member, value);
}

// Meant to be fed straight from At: a bad index arrives here as null, and then neither the change
// nor the save happens. The callable runs before the function returns, so callers may capture
// their arguments by reference.
template <class Entry, class Change>
void CZk4Config::ChangeAndSave(Entry* entry, Change change) {
    if (!entry) return;
    change(*entry);
    Save();
}

// Type is the exact parameter type of the generated method and must match its declaration in the
// class, reference included. The body has no range check: a negative or very large int32_t is
// stored and saved as it comes.
#define LT_SAVING_SETTER(Setter, Type, member) \
    void CZk4Config::Setter(Type v) {          \
        StoreAndSave(member, v);               \
    }

LT_SAVING_SETTER(SetLanguage, const QString&, m_language)
LT_SAVING_SETTER(SetIsScrnWndTopMost, BOOL, m_isScrnWndTopMost)
LT_SAVING_SETTER(SetIsRecordPlayLog, BOOL, m_isRecordPlayLog)
LT_SAVING_SETTER(SetIsUsbPlay, BOOL, m_isUsbPlay)
LT_SAVING_SETTER(SetIsTimePlay, BOOL, m_isTimePlay)
LT_SAVING_SETTER(SetIsShowSizingFrame, BOOL, m_isShowSizingFrame)
LT_SAVING_SETTER(SetIsShowTableCloth, BOOL, m_isShowTableCloth)
LT_SAVING_SETTER(SetIsStartHideScrnWnd, BOOL, m_isStartHideScrnWnd)
LT_SAVING_SETTER(SetIsStartAutoPlay, BOOL, m_isStartAutoPlay)
void CZk4Config::SetIsUseIntelliMoudlue(BOOL) {
    StoreAndSave(m_isUseIntelliMoudlue, 0);
}
void CZk4Config::SetIsShowMouse(BOOL v) {
    m_isShowSizingFrame = v;
    StoreAndSave(m_isShowMouse, v);
}
LT_SAVING_SETTER(SetIsPermitMoveScrnWnd, BOOL, m_isPermitMoveScrnWnd)
LT_SAVING_SETTER(SetIsPermitMoveOutScrn, BOOL, m_isPermitMoveOutScrn)
LT_SAVING_SETTER(SetIsPagePreviewFillBlue, BOOL, m_isPagePreviewFillBlue)
void CZk4Config::SetPlayMode(int32_t mode) {
    // While m_isUseSendCard is set, a new mode is dropped without a save and m_playMode keeps its
    // earlier value. The flag has to be cleared first for a mode change to take effect.
    if (!m_isUseSendCard) StoreAndSave(m_playMode, mode);
}
// Holds a choice number, not a rate. GetFps turns it into frames per second, and only when no
// sending card is in use.
LT_SAVING_SETTER(SetFpsSel, int32_t, m_fpsSel)
LT_SAVING_SETTER(SetSendPlayAs25FPS, BOOL, m_isSendPlayAs25FPS)

float CZk4Config::GetFps() const {
    // With a sending card the "25 fps" choice plays at 30.
    if (m_isUseSendCard) return m_isSendPlayAs25FPS ? 30.0f : 60.0f;
    // Indexed by m_fpsSel - 1, so the order is part of the meaning of saved choices: 1 gives 15, 4
    // gives 2 and 9 gives 20. Reordering the table would change the speed of existing settings.
    static const float rates[9] = {15, 5, 1, 2, 3, 4, 8, 10, 20};
    // The range test guards the array access; 0, 10 or a negative choice falls back to 25. A
    // longer table needs the upper bound raised with it.
    return m_fpsSel >= 1 && m_fpsSel <= 9 ? rates[m_fpsSel - 1] : 25.0f;
}

LT_SAVING_SETTER(SetAllowMultiApp, BOOL, m_isAllowMultiApp)
LT_SAVING_SETTER(SetAutoHideMouse, BOOL, m_isAutoHideMouse)
LT_SAVING_SETTER(SetIsRebooting, BOOL, m_isRebooting)
LT_SAVING_SETTER(SetIsDayStudy, BOOL, m_isDayStudy)
LT_SAVING_SETTER(SetDayStudyNum, int32_t, m_dayStudyNum)
LT_SAVING_SETTER(SetIsStartMinimize, BOOL, m_isStartMinimize)
LT_SAVING_SETTER(SetIsRebootOnException, BOOL, m_isRebootOnException)
LT_SAVING_SETTER(SetIsExitOnException, BOOL, m_isExitOnException)
LT_SAVING_SETTER(SetIsWait30s, BOOL, m_isWait30s)
LT_SAVING_SETTER(SetIsAutoBackup, BOOL, m_isAutoBackup)
LT_SAVING_SETTER(SetBackupInterval, int32_t, m_backupInterval)

LT_SAVING_SETTER(SetIsMonitorEnd, BOOL, m_isMonitorEnd)
LT_SAVING_SETTER(SetIsMonitorReboot, BOOL, m_isMonitorReboot)
LT_SAVING_SETTER(SetMonitorStartTime, const SYSTEMTIME&, m_monitorStartTime)
LT_SAVING_SETTER(SetMonitorEndtTime, const SYSTEMTIME&, m_monitorEndTime)
LT_SAVING_SETTER(SetMonitorRebootTime, const SYSTEMTIME&, m_monitorRebootTime)
LT_SAVING_SETTER(SetIsLayoutHLink, BOOL, m_isLayoutHLink)
LT_SAVING_SETTER(SetIsLayoutVLink, BOOL, m_isLayoutVLink)
LT_SAVING_SETTER(SetNoSignalCloseTigger, BOOL, m_isNoSignalCloseTigger)
LT_SAVING_SETTER(SetIsShowOnSecondMonitor, BOOL, m_isShowOnSecondMonitor)
LT_SAVING_SETTER(SetCanShowHintDialog, BOOL, m_isCanShowHintDialog)
LT_SAVING_SETTER(SetRememberPreviewPos, BOOL, m_isRememberPreviewPos)
void CZk4Config::SetIsInfoRunAsAdmin(BOOL v) {
    // Goes through the comparing variant, so setting the same state again does not save.
    StoreChangedAndSave(m_isInfoRunAsAdmin, v);
}
void CZk4Config::SetIsEnableHotKey(BOOL v) {
    StoreChangedAndSave(m_isEnableHotKey, v);
}
LT_SAVING_SETTER(SetCanControlByQd, BOOL, m_isCanControlByQd)
LT_SAVING_SETTER(SetIsRemoteConnect, BOOL, m_isRemoteConnect)
LT_SAVING_SETTER(SetRemoteName, const QString&, m_remoteName)
LT_SAVING_SETTER(SetRemotePsw, const QString&, m_remotePsw)
LT_SAVING_SETTER(SetShowRefreshStyle, int32_t, m_showRefreshStyle)

QString CZk4Config::GetWeatherBaseUrl(int32_t provider) const {
    // Valid providers are 0 to 2. Others give an empty string, which a caller cannot tell from a
    // stored empty address.
    return provider >= 0 && provider < 3 ? m_weatherUrl[size_t(provider)] : QString();
}
void CZk4Config::SetWeatherBaseUrl(int32_t provider, const QString& v) {
    if (provider >= 0 && provider < 3) m_weatherUrl[size_t(provider)] = v;
}

QString CZk4Config::GetRelayName(int32_t index) const {
    // Valid indexes are 0 to 3; outside them the name is empty.
    return index >= 0 && index < 4 ? m_relayName[size_t(index)] : QString();
}
void CZk4Config::SetRelayName(int32_t index, const QString& name) {
    if (index >= 0 && index < 4) m_relayName[size_t(index)] = name;
    Save();
}

LT_SAVING_SETTER(SetIsTimeCmd, BOOL, m_isTimeCmd)
LT_SAVING_SETTER(SetBigModuleMode, int32_t, m_bigModuleMode)
LT_SAVING_SETTER(SetGlobalBrightness, int32_t, m_globalBrightness)
void CZk4Config::SetColorTempture(uint16_t v) {
    // An unchanged value skips the save, which matters if the same temperature is set repeatedly.
    StoreChangedAndSave(m_colorTempture, v);
}
void CZk4Config::SetUseColorTempture(BOOL v) {
    StoreChangedAndSave(m_isUseColorTempture, v);
}
LT_SAVING_SETTER(Set5036Brightness, int32_t, m_5036Brightness)
LT_SAVING_SETTER(SetBrightType, int32_t, m_brightType)
LT_SAVING_SETTER(SetAutoBright, BOOL, m_isAutoBright)
int32_t CZk4Config::GetBrightVal(int32_t index) const {
    // Five slots, 0 to 4. The 0 returned for a bad index looks the same as a stored brightness of
    // 0.
    return index >= 0 && index < 5 ? m_brightVal[size_t(index)] : 0;
}
void CZk4Config::SetBrightVal(int32_t index, int32_t v) {
    // The bounds test covers the save as well as the store, so a bad index has no effect at all.
    if (index >= 0 && index < 5) StoreAndSave(m_brightVal[size_t(index)], v);
}
LT_SAVING_SETTER(Set5036R, int32_t, m_5036R)
LT_SAVING_SETTER(Set5036G, int32_t, m_5036G)
LT_SAVING_SETTER(Set5036B, int32_t, m_5036B)
LT_SAVING_SETTER(Set5036VR, int32_t, m_5036VR)
LT_SAVING_SETTER(SetIsAirCondition, BOOL, m_isAirCondition)
LT_SAVING_SETTER(SetAirConditonVal, int32_t, m_airConditionVal)
LT_SAVING_SETTER(SetIsFunc, BOOL, m_isFunc)
LT_SAVING_SETTER(SetFuncVal, int32_t, m_funcVal)
LT_SAVING_SETTER(SetGpioJ16Name, const QString&, m_gpioJ16Name)
LT_SAVING_SETTER(SetLineSpace, int32_t, m_lineSpace)
LT_SAVING_SETTER(SetIsUseSendCard, BOOL, m_isUseSendCard)
LT_SAVING_SETTER(SetUseRcvParam, BOOL, m_isUseRcvParam)
LT_SAVING_SETTER(SetUseNetCard, BOOL, m_isUseNetCard)
LT_SAVING_SETTER(SetNicNum, int32_t, m_nicNum)
LT_SAVING_SETTER(SetNicName, const QString&, m_nicName)
LT_SAVING_SETTER(SetNicDesp, const QString&, m_nicDesp)
LT_SAVING_SETTER(SetFpgVers, BOOL, m_isFpgVers)
LT_SAVING_SETTER(SetTmperature, BOOL, m_isTmperature)
LT_SAVING_SETTER(SetFlashInfo, BOOL, m_isFlashInfo)
LT_SAVING_SETTER(SetCardRegion, BOOL, m_isCardRegion)
LT_SAVING_SETTER(SetUpdateParamTime, int32_t, m_updateParamTime)
LT_SAVING_SETTER(SetTurnPageTime, int32_t, m_turnPageTime)
LT_SAVING_SETTER(SetShowHead, BOOL, m_isShowHead)

#undef LT_SAVING_SETTER

// Camera calibration: store in the object (when there is one), then save.
#define LT_HUETUNE_SETTER(Setter, Type)      \
    void CZk4Config::Setter(Type v) {        \
        if (m_hueTune) m_hueTune->Setter(v); \
        Save();                              \
    }
LT_HUETUNE_SETTER(SetCaptureGridWidth, int32_t)
LT_HUETUNE_SETTER(SetCaptureGridHeight, int32_t)
LT_HUETUNE_SETTER(SetCaptureGridTopEdge, int32_t)
LT_HUETUNE_SETTER(SetCaptureGridBottomEdge, int32_t)
LT_HUETUNE_SETTER(SetCaptureGridLeftEdge, int32_t)
LT_HUETUNE_SETTER(SetCaptureGridRightEdge, int32_t)
LT_HUETUNE_SETTER(SetPercentAfterCorrectR, int32_t)
LT_HUETUNE_SETTER(SetPercentAfterCorrectG, int32_t)
LT_HUETUNE_SETTER(SetPercentAfterCorrectB, int32_t)
LT_HUETUNE_SETTER(SetPhotoPath, const QString&)
LT_HUETUNE_SETTER(SetIsNoBlack, BOOL)
LT_HUETUNE_SETTER(SetIsLinkCompse, BOOL)
LT_HUETUNE_SETTER(SetTimeOfExposureR, const QString&)
LT_HUETUNE_SETTER(SetTimeOfExposureG, const QString&)
LT_HUETUNE_SETTER(SetTimeOfExposureB, const QString&)
LT_HUETUNE_SETTER(SetApertureSizeR, const QString&)
LT_HUETUNE_SETTER(SetApertureSizeG, const QString&)
LT_HUETUNE_SETTER(SetApertureSizeB, const QString&)
LT_HUETUNE_SETTER(SetISOR, const QString&)
LT_HUETUNE_SETTER(SetISOG, const QString&)
LT_HUETUNE_SETTER(SetISOB, const QString&)
#undef LT_HUETUNE_SETTER

// ---- lists ------------------------------------------------------------------------------

template <class List>
auto CZk4Config::At(const List& list, int32_t index) -> decltype(list[0].get()) {
    // Returns a borrowed pointer: the list's smart pointer keeps ownership, and the result dangles
    // once that entry is erased or the list is cleared. Negative indexes and those at or past the
    // size give null, which the list methods below rely on instead of checking bounds themselves.
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
}

// Takes ownership of the entry whether or not it is added: it ends up in the list or is deleted at
// the limit. The caller must not delete it, and should look it up again through the list before
// using it, since a full list has already destroyed it. Null is ignored without a save.
template <class List, class Entry>
void CZk4Config::AppendAndSave(List& list, Entry* entry) {
    if (!entry) return;
    if (list.size() >= size_t(kMaxListEntries)) {
        delete entry;  // a list past the bound would make a file Load refuses
        return;
    }
    list.emplace_back(entry);
    Save();
}

template <class List>
void CZk4Config::EraseAndSave(List& list, int32_t index) {
    // Checked before the iterator arithmetic, because begin() + index outside the list is
    // undefined. Erasing destroys the entry and moves later ones down by one, so indexes held by
    // callers after this point shift too.
    if (!At(list, index)) return;
    list.erase(list.begin() + index);
    Save();
}

// The pointer allows changes even though the method is const, but this lookup saves nothing
// itself. SetScreenRect and its neighbours change an entry and save in one step.
CScrnConfig* CZk4Config::GetScrnConfig(int32_t index) const {
    return At(m_screens, index);
}

void CZk4Config::AddScrnConfig(CScrnConfig* entry) {
    AppendAndSave(m_screens, entry);
}

void CZk4Config::DeleteScrnConfig(int32_t index) {
    EraseAndSave(m_screens, index);
}

// Destroys the entries, so pointers from GetScrnConfig become invalid. Unlike DeleteScrnConfig it
// does not call Save.
void CZk4Config::DeleteAllScrnConfig() {
    m_screens.clear();
}

void CZk4Config::SetScreenCount(int32_t count) {
    // A negative count becomes 0 and a large one kMaxListEntries, so AppendAndSave does not meet
    // its limit while the list grows here.
    count = std::clamp(count, 0, kMaxListEntries);
    const int32_t have = GetScreenCount();
    if (count < have) {
        // Always erases at the same index because the tail slides down. Going from 5 to 3 removes
        // index 3 twice, which drops the old entries 3 and 4 and keeps 0 to 2.
        for (int32_t i = 0; i < have - count; ++i) DeleteScrnConfig(count);
    } else {
        // New entries go to the end with default settings: from 2 to 5 it adds three, and the
        // first two stay as they were.
        for (int32_t i = 0; i < count - have; ++i) AddScrnConfig(new CScrnConfig);
    }
    // Covers an equal count, where neither loop body runs; the loops already save once per entry.
    Save();
}

RECT CZk4Config::GetScreenRect(int32_t index) const {
    const CScrnConfig* e = At(m_screens, index);
    // An absent screen reads as a rectangle of zeros.
    return e ? e->GetScreenRect() : RECT{};
}
void CZk4Config::SetScreenRect(int32_t index, RECT rect) {
    ChangeAndSave(At(m_screens, index), [&](CScrnConfig& e) { e.SetScreenRect(rect); });
}
QString CZk4Config::GetScreenConfigFile(int32_t index) const {
    const CScrnConfig* e = At(m_screens, index);
    return e ? e->GetScreenConfigFile() : QString();
}
void CZk4Config::SetScreenConfigFile(int32_t index, const QString& path) {
    ChangeAndSave(At(m_screens, index), [&](CScrnConfig& e) { e.SetScreenConfigFile(path); });
}
BOOL CZk4Config::IsEnableHollow(int32_t index) const {
    const CScrnConfig* e = At(m_screens, index);
    // An absent screen reads as not hollow.
    return e ? e->IsEnableHollow() : 0;
}
void CZk4Config::SetEnableHollow(int32_t index, BOOL enable) {
    ChangeAndSave(At(m_screens, index), [&](CScrnConfig& e) { e.SetEnableHollow(enable); });
}
void CZk4Config::SetScreenLineDir(int32_t index, int32_t dir) {
    ChangeAndSave(At(m_screens, index), [&](CScrnConfig& e) { e.SetScreenLineDir(dir); });
}

CRemoteConfig* CZk4Config::GetRemoteConfig(int32_t index) const {
    return At(m_remotes, index);
}

// Passes ownership to m_remotes. The FTP list owns its entries separately, so one object must not
// be added to both, or it would be deleted twice; make a second one with the copying constructor.
void CZk4Config::AddRemoteConfig(CRemoteConfig* entry) {
    AppendAndSave(m_remotes, entry);
}

void CZk4Config::DeleteRemoteConfig(int32_t index) {
    EraseAndSave(m_remotes, index);
}

void CZk4Config::DeleteAllRemoteConfig() {
    m_remotes.clear();
}

// Same entry type as GetRemoteConfig but a different list: an index valid in one may be absent or
// name another player in the other.
CRemoteConfig* CZk4Config::GetFtpTransRemoteConfig(int32_t index) const {
    return At(m_ftpRemotes, index);
}

void CZk4Config::AddFtpTransRemoteConfig(CRemoteConfig* entry) {
    AppendAndSave(m_ftpRemotes, entry);
}

void CZk4Config::DeleteFtpTransRemoteConfig(int32_t index) {
    EraseAndSave(m_ftpRemotes, index);
}

void CZk4Config::DeleteAllFtpTransRemoteConfig() {
    m_ftpRemotes.clear();
}

// Per-index getters and saving setters of both player lists.
#define LT_PLAYER_GET(Getter, Type, List, EntryGetter) \
    Type CZk4Config::Getter(int32_t index) const {     \
        const CRemoteConfig* e = At(List, index);      \
        return e ? e->EntryGetter() : Type();          \
    }
// The lambda holds v by reference, which is sound because ChangeAndSave calls it at once. The
// index is resolved by At, so a missing player is neither changed nor saved.
#define LT_PLAYER_SET(Setter, List, EntrySetter)                                     \
    void CZk4Config::Setter(int32_t index, const QString& v) {                       \
        ChangeAndSave(At(List, index), [&](CRemoteConfig& e) { e.EntrySetter(v); }); \
    }
// For an absent player Type() supplies the answer: an empty QString for texts, 0 for numbers such
// as the port.
LT_PLAYER_GET(GetLedName, QString, m_remotes, GetLedName)
LT_PLAYER_GET(GetIP, QString, m_remotes, GetIP)
LT_PLAYER_GET(GetUserNameW, QString, m_remotes, GetUserNameW)
LT_PLAYER_GET(GetPassword, QString, m_remotes, GetPassword)
LT_PLAYER_GET(GetRPort, int32_t, m_remotes, GetPort)
LT_PLAYER_GET(GetRScreenSize, QString, m_remotes, GetScreenSize)
LT_PLAYER_GET(GetRConnStatus, QString, m_remotes, GetConnStatus)
LT_PLAYER_GET(GetRLedStatus, QString, m_remotes, GetLedStatus)
LT_PLAYER_GET(GetRVncQuality, int32_t, m_remotes, GetVncQuality)
LT_PLAYER_SET(SetLedName, m_remotes, SetLedName)
LT_PLAYER_SET(SetIP, m_remotes, SetIP)
LT_PLAYER_SET(SetUserName, m_remotes, SetUserName)
LT_PLAYER_SET(SetPassword, m_remotes, SetPassword)
LT_PLAYER_GET(GetFtpTransLedName, QString, m_ftpRemotes, GetLedName)
LT_PLAYER_GET(GetFtpTransIP, QString, m_ftpRemotes, GetIP)
LT_PLAYER_GET(GetFtpTransUserName, QString, m_ftpRemotes, GetUserNameW)
LT_PLAYER_GET(GetFtpTransPassword, QString, m_ftpRemotes, GetPassword)
LT_PLAYER_GET(GetFtpTransPort, int32_t, m_ftpRemotes, GetPort)
LT_PLAYER_GET(GetFtpTransScreenSize, QString, m_ftpRemotes, GetScreenSize)
LT_PLAYER_GET(GetFtpTransLedStatus, QString, m_ftpRemotes, GetLedStatus)
LT_PLAYER_SET(SetFtpTransLedName, m_ftpRemotes, SetLedName)
LT_PLAYER_SET(SetFtpTransIP, m_ftpRemotes, SetIP)
LT_PLAYER_SET(SetFtpTransUserName, m_ftpRemotes, SetUserName)
LT_PLAYER_SET(SetFtpTransPassword, m_ftpRemotes, SetPassword)
#undef LT_PLAYER_GET
#undef LT_PLAYER_SET
