/*
 * Holds the program's settings in memory and maps them to and from one XML file. Tables pair an
 * element name and a Kind with a member, and ReadFields and WriteFields walk the same tables, so a
 * plain setting is described once for both directions. Init and LoadCopy set m_path, make sure the
 * hue-tune object exists and call Load, which reads section by section into the members. Save goes
 * the other way: it builds a whole new document from the members and hands it to the path at the
 * very end. The screen and client lists have their own readers and writers, because each entry is
 * an object.
 */
#include "zk4common/Zk4Config.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "Zk4ConfigSystem.h"
#include "ltplatform/profile/profile.h"
#include "zk4common/ModuleFolder.h"

namespace {

// How an element's text maps to its member.
enum class Kind {
    Int,     // "%d"; BOOL settings too
    IntOr1,  // "%d"; missing or unparsable sets 1
    Word16,  // read as int, kept in 16 bits
    Text,
    Password,  // protected on disk, plain in memory
    // As Password; an older value that does not unseal is the Base64 of the
    // plain password.
    PasswordOrBase64,
    Float,
    Unsigned,       // "%u"
    Time,           // SYSTEMTIME member
    WrittenAsZero,  // kept in the file for other readers; never read
    CodeHash,       // an access code's Argon2id string; anything else is refused
};

// One table row. The element name must outlive the table, which string literals do, and Kind is
// the only record of the member's real type.
template <class Owner>
struct Field {
    const char* element;
    Kind kind;
    // Gives the member's address in a particular owner, without its type. The switch casts it back
    // according to kind, and the compiler cannot check that pair: a row with kind Text on an
    // int32_t member would build and then treat the integer as a QString.
    void* (*at)(Owner&);
};

// The enclosing scope must have a type named Owner. The lambda captures nothing, so it converts to
// the plain function pointer in Field. Since member is pasted in after "o.", it may also be a path
// such as m_posLeftTop.x or m_relayName[0], not just a simple name.
#define LT_FIELD(element, kind, member)                                  \
    Field<Owner> {                                                       \
        element, Kind::kind, [](Owner& o) -> void* { return &o.member; } \
    }

// The stored time form has no room for "not set": a zero time is written as
// the zero file time and read back as zero.
FILETIME ToFileTime(const SYSTEMTIME& st) {
    FILETIME ft{};
    // A time that does not convert, such as an all-zero SYSTEMTIME with month 0, ends as file time
    // 0, the value FromFileTime takes for "not set". ft is reset because a failed conversion
    // should leave nothing half filled.
    if (!lt::SystemTimeToFileTime(st, ft)) ft = FILETIME{};
    return ft;
}

SYSTEMTIME FromFileTime(const FILETIME& ft) {
    SYSTEMTIME st{};
    // Zero is tested before converting: file time 0 is a real moment, the start of 1601, and would
    // otherwise come back as that date instead of as a cleared structure. A value that fails to
    // convert is cleared too.
    if (ft.Value() != 0 && !lt::FileTimeToSystemTime(ft, st)) st = SYSTEMTIME{};
    return st;
}

// Looks each row up by name under node, so the order of elements in the file does not matter and
// elements without a row are ignored. Nothing is reported to the caller: one bad element does not
// stop the rows after it. Kinds that go through a temporary change the member only when the read
// gives S_OK, so a default set earlier stays in place.
template <class Owner>
void ReadFields(CXMLHelper& xml, XmlNode node, Owner& owner, const std::vector<Field<Owner>>& fields) {
    for (const Field<Owner>& f : fields) {
        // p points into owner itself, so the casts below write straight to the member. Each case
        // must use the type that the same kind uses in WriteFields.
        void* p = f.at(owner);
        switch (f.kind) {
            // The element is left unread, so whatever the file holds for it has no effect on the
            // member.
            case Kind::WrittenAsZero:
                break;
            case Kind::Int:
                xml.GetChildValue(node, f.element, static_cast<int32_t*>(p));
                break;
            case Kind::IntOr1:
                // Tests for exactly S_OK, not just success, so any other result, including a
                // success code such as S_FALSE, sets 1. These switches are therefore on unless the
                // file says otherwise.
                if (xml.GetChildValue(node, f.element, static_cast<int32_t*>(p)) != S_OK)
                    *static_cast<int32_t*>(p) = 1;
                break;
            case Kind::Word16: {
                // v has no start value and may be used only after S_OK. The cast keeps the low 16
                // bits: 6500 stays 6500, while 70000 becomes 70000 - 65536 = 4464.
                int32_t v;
                if (xml.GetChildValue(node, f.element, &v) == S_OK) *static_cast<uint16_t*>(p) = uint16_t(v);
                break;
            }
            case Kind::Text:
                xml.GetChildValue(node, f.element, static_cast<QString*>(p));
                break;
            case Kind::Password: {
                // The text is read into a local first, since it is the sealed form. The member
                // receives only what OpenPassword makes of it, and with no element it keeps its
                // present value.
                QString text;
                if (xml.GetChildValue(node, f.element, &text) == S_OK)
                    *static_cast<QString*>(p) = zk4settings::OpenPassword(text);
                break;
            }
            case Kind::PasswordOrBase64: {
                // Differs from Password only in the function that opens the text. WriteFields
                // treats both kinds alike, so a value read in the older form is sealed the next
                // time the settings are saved.
                QString text;
                if (xml.GetChildValue(node, f.element, &text) == S_OK)
                    *static_cast<QString*>(p) = zk4settings::OpenPasswordOrBase64(text);
                break;
            }
            case Kind::Float:
                xml.GetChildValue(node, f.element, static_cast<float*>(p));
                break;
            case Kind::Unsigned:
                // The base has to match the one WriteFields passes for this kind, or a number
                // would be read back as a different one.
                xml.GetChildValue(node, f.element, static_cast<uint32_t*>(p), CXMLHelper::kDecimal);
                break;
            case Kind::Time: {
                // Set by the read alone, so it is converted only after S_OK; without the element
                // the member keeps its time.
                FILETIME ft;
                if (xml.GetChildValue(node, f.element, &ft) == S_OK)
                    *static_cast<SYSTEMTIME*>(p) = FromFileTime(ft);
                break;
            }
            case Kind::CodeHash: {
                QString text;
                // A missing element is no error and leaves silently. The message below is only for
                // text that is present but has the wrong form, and it names the element without
                // printing the text.
                if (xml.GetChildValue(node, f.element, &text) != S_OK) break;
                // A code in the clear (or a damaged string) is never compared:
                // the default stands.
                if (CZk4Config::IsAccessCodeHash(text))
                    *static_cast<QString*>(p) = text;
                else
                    std::fprintf(stderr, "settings: \"%s\" is no Argon2id string; its default is used\n",
                                 f.element);
                break;
            }
        }
    }
}

// Appends one child per row in table order, so the order of a table is the order in the file.
// Unlike reading, it stops at the first failure and returns that code, which lets Save give up
// before the file is touched. The owner is not const only because the accessor in Field takes a
// plain reference.
template <class Owner>
HRESULT WriteFields(CXMLHelper& xml, XmlNode node, Owner& owner, const std::vector<Field<Owner>>& fields) {
    for (const Field<Owner>& f : fields) {
        void* p = f.at(owner);
        HRESULT hr = S_OK;
        switch (f.kind) {
            case Kind::WrittenAsZero:
                // Writes 0 whatever the member holds; p is not used here.
                hr = xml.InsertChildNode(node, f.element, nullptr, int32_t(0));
                break;
            case Kind::Int:
            case Kind::IntOr1:
                hr = xml.InsertChildNode(node, f.element, nullptr, *static_cast<int32_t*>(p));
                break;
            case Kind::Word16:
                // Widened from the unsigned type, so 65535 is written as 65535 and not as -1.
                hr = xml.InsertChildNode(node, f.element, nullptr, int32_t(*static_cast<uint16_t*>(p)));
                break;
            // A code's hash is written as it stands, with no sealing. The check of its form
            // happens on reading and in SetAccessCodeHash.
            case Kind::Text:
            case Kind::CodeHash:
                hr = xml.InsertChildNode(node, f.element, nullptr, *static_cast<QString*>(p));
                break;
            case Kind::Password:
            case Kind::PasswordOrBase64: {
                QString text;
                // Sealing comes before the insert, and a failure skips the insert. There is no
                // fallback to the plain text: the error ends the write instead.
                hr = zk4settings::SealPassword(*static_cast<QString*>(p), text);
                if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, f.element, nullptr, text);
                break;
            }
            case Kind::Float:
                hr = xml.InsertChildNode(node, f.element, nullptr, *static_cast<float*>(p));
                break;
            case Kind::Unsigned:
                hr = xml.InsertChildNode(node, f.element, nullptr, *static_cast<uint32_t*>(p),
                                         CXMLHelper::kDecimal);
                break;
            case Kind::Time:
                // A time that is not set goes through ToFileTime as file time 0, which the read
                // side turns back into a cleared structure.
                hr = xml.InsertChildNode(node, f.element, nullptr, ToFileTime(*static_cast<SYSTEMTIME*>(p)));
                break;
        }
        if (LT_FAILED(hr)) return hr;
    }
    return S_OK;
}

// Appends a section element, lets fill write its children and closes it.
template <class Fill>
HRESULT WriteSection(CXMLHelper& xml, XmlNode parent, const char* name, Fill fill) {
    // Filled by the insert below and passed to fill as the parent for its children. It may be used
    // only once the insert has succeeded.
    XmlNode section;
    HRESULT hr = xml.InsertChildNode(parent, name, nullptr, "", &section);
    if (LT_FAILED(hr)) return hr;
    // When fill fails, the section is left without its closing call. That is acceptable because
    // every caller passes the error up and the unfinished document is dropped.
    hr = fill(section);
    if (LT_FAILED(hr)) return hr;
    return xml.EndAddChild(section);
}

// The position is the index into m_accessCodes, and AccessCode values are used as that same index.
// The order must therefore agree with the enum and with the rows of Codes(): index 2 is
// "MaintenanceCode" here and m_accessCodes[2] there.
constexpr const char* kAccessCodeKeys[] = {"HiddenWord", "ServiceCode", "MaintenanceCode", "HardwarePassword",
                                           "AdminPassword"};
// Catches a code added to the enum but not here, or the reverse. It compares counts only, so two
// swapped names would still build.
static_assert(std::size(kAccessCodeKeys) == size_t(CZk4Config::AccessCode::kCount));

// Looks the code up under "AccessCodes" in the shipped defaults. Text that does not have the form
// of an Argon2id string is dropped and the result is empty, so the default obeys the same rule as
// a value from the settings file.
QString DefaultAccessCode(size_t index) {
    const QString text =
        lt::profile::GetString(QStringLiteral("AccessCodes"), QString::fromLatin1(kAccessCodeKeys[index]),
                               QString(), 260, FindShippedFile(QStringLiteral("data/defaults.ini")));
    return CZk4Config::IsAccessCodeHash(text) ? text : QString();
}

// Returned as read, with no check of its form, since it serves as a name as well as a password.
QString DefaultCredential() {
    return lt::profile::GetString(QStringLiteral("Remote"), QStringLiteral("DefaultCredential"), QString(),
                                  260, FindShippedFile(QStringLiteral("data/defaults.ini")));
}

}  // namespace

// Element names are the file format, misspellings included ("GolbalBrightness",
// "IsUsbPay", "CLientName"): other programs read the same file.
struct Zk4ConfigFile {
    using Owner = CZk4Config;

    // Rows of "PlayParam". This table and those below are built at the first call and shared by
    // every object afterwards. That works because a row holds an accessor and not the address of a
    // particular object's member.
    static const std::vector<Field<Owner>>& Play() {
        static const std::vector<Field<Owner>> f = {
            LT_FIELD("IsWndTopMost", Int, m_isScrnWndTopMost),
            LT_FIELD("IsRecordPlayLog", Int, m_isRecordPlayLog),
            LT_FIELD("IsUsbPay", Int, m_isUsbPlay),
            LT_FIELD("IsTimePlay", Int, m_isTimePlay),
            LT_FIELD("IsShowSizeFrame", Int, m_isShowSizingFrame),
            LT_FIELD("IsShowTableCloth", Int, m_isShowTableCloth),
            LT_FIELD("IsHideWnd", Int, m_isStartHideScrnWnd),
            LT_FIELD("IsAutoPlay", Int, m_isStartAutoPlay),
            LT_FIELD("UseIntelliMoudlue", WrittenAsZero, m_isUseIntelliMoudlue),
            LT_FIELD("IsShowMouse", Int, m_isShowMouse),
            LT_FIELD("IsPermitMoveScrn", Int, m_isPermitMoveScrnWnd),
            LT_FIELD("IsPermitMoveOutScrn", Int, m_isPermitMoveOutScrn),
            LT_FIELD("PagePreviewFillBlue", Int, m_isPagePreviewFillBlue),
            LT_FIELD("IsPlayMode", Int, m_playMode),
            LT_FIELD("FpsSel", Int, m_fpsSel),
            LT_FIELD("SendPlayAs25FPS", Int, m_isSendPlayAs25FPS),
        };
        return f;
    }

    // The part of "SoftWareParam" before the player lists.
    static const std::vector<Field<Owner>>& Soft() {
        // The three IntOr1 rows have a second home in Load, which sets the same members to 1 when
        // the whole section is missing. Change both together.
        static const std::vector<Field<Owner>> f = {
            LT_FIELD("IsAllowMultiApp", Int, m_isAllowMultiApp),
            LT_FIELD("IsAutoHideCursor", Int, m_isAutoHideMouse),
            LT_FIELD("IsRebooting", Int, m_isRebooting),
            LT_FIELD("IsDayStudy", Int, m_isDayStudy),
            LT_FIELD("DayStudyNum", Int, m_dayStudyNum),
            LT_FIELD("IsStartMin", Int, m_isStartMinimize),
            LT_FIELD("IsRebootOnException", Int, m_isRebootOnException),
            LT_FIELD("IsExitOnException", Int, m_isExitOnException),
            LT_FIELD("IsWait30s", Int, m_isWait30s),
            LT_FIELD("IsAutoBackup", Int, m_isAutoBackup),
            LT_FIELD("BackupInterval", Int, m_backupInterval),
            LT_FIELD("IsMonitorStart", Int, m_isMonitorStart),
            LT_FIELD("IsMonitorEnd", Int, m_isMonitorEnd),
            LT_FIELD("IsMonitorReboot", Int, m_isMonitorReboot),
            LT_FIELD("IsLayoutHLink", IntOr1, m_isLayoutHLink),
            LT_FIELD("IsLayoutVLink", IntOr1, m_isLayoutVLink),
            LT_FIELD("bShowLEDRealDec", IntOr1, m_showLEDRealDec),
            LT_FIELD("bNoSignalCloseTigger", Int, m_isNoSignalCloseTigger),
            LT_FIELD("sysStartTime", Time, m_monitorStartTime),
            LT_FIELD("sysEndTime", Time, m_monitorEndTime),
            LT_FIELD("sysRebootTime", Time, m_monitorRebootTime),
            LT_FIELD("IsShowOnSndMonitor", Int, m_isShowOnSecondMonitor),
            LT_FIELD("IsCanShowHintDlg", Int, m_isCanShowHintDialog),
            LT_FIELD("RememPrevPos", Int, m_isRememberPreviewPos),
            LT_FIELD("InfoRunAsAdmin", Int, m_isInfoRunAsAdmin),
            LT_FIELD("EnableHotKey", Int, m_isEnableHotKey),
            LT_FIELD("IsCanControlByQd", Int, m_isCanControlByQd),
            LT_FIELD("IsRemoteConnect", Int, m_isRemoteConnect),
            LT_FIELD("RemoteName", Text, m_remoteName),
            LT_FIELD("RemotePassWord", Password, m_remotePsw),
            LT_FIELD("RefreshShowStyle", Int, m_showRefreshStyle),
            LT_FIELD("PosLeft", Int, m_posLeftTop.x),
            LT_FIELD("PosTop", Int, m_posLeftTop.y),
            LT_FIELD("RelayName1", Text, m_relayName[0]),
            LT_FIELD("RelayName2", Text, m_relayName[1]),
            LT_FIELD("RelayName3", Text, m_relayName[2]),
            LT_FIELD("RelayName4", Text, m_relayName[3]),
        };
        return f;
    }

    // Rows of "NetWorkSettings", which lies inside "SoftWareParam" and not directly under the
    // root. The numbers in WeatherUrl0 to WeatherUrl2 equal the array indexes, whereas RelayName1
    // in Soft() goes to index 0.
    static const std::vector<Field<Owner>>& Network() {
        static const std::vector<Field<Owner>> f = {
            LT_FIELD("LivePort", Int, m_livePort),
            LT_FIELD("EnLive", Int, m_enableLive),
            LT_FIELD("FtpLedName", Text, m_ftpLedName),
            LT_FIELD("EnFtpManager", Int, m_enableFtpManager),
            LT_FIELD("FtpServer", Text, m_ftpServer),
            LT_FIELD("FtpPort", Int, m_ftpPort),
            LT_FIELD("FtpUserName", Text, m_ftpUserName),
            LT_FIELD("FtpPsw", Password, m_ftpPsw),
            LT_FIELD("VncPsw", Password, m_vncPsw),
            LT_FIELD("FtpAnnoymous", Int, m_enableFtpAnonymous),
            LT_FIELD("PrgUpdateTime", Text, m_prgUpdateTime),
            LT_FIELD("CmdUpdateTime", Text, m_cmdUpdateTime),
            LT_FIELD("EnQuitService", Int, m_allowQuitService),
            LT_FIELD("NetStoragePath", Text, m_netStoragePath),
            LT_FIELD("WeatherUrl0", Text, m_weatherUrl[0]),
            LT_FIELD("WeatherUrl1", Text, m_weatherUrl[1]),
            LT_FIELD("WeatherUrl2", Text, m_weatherUrl[2]),
            LT_FIELD("WeatherAppId", Text, m_weatherAppId),
            LT_FIELD("WeatherKey", Password, m_weatherKey),
            LT_FIELD("WeatherAnswerLimit", Int, m_weatherAnswerLimit),
            LT_FIELD("CityListUrl", Text, m_cityListUrl),
            LT_FIELD("CityListAnswerLimit", Int, m_cityListAnswerLimit),
        };
        return f;
    }

    // Rows of "HardWareParam". GolbalBrightness is stored here as read; Load brings it into range
    // after the section is done. BrightVal1 to BrightVal5 fill indexes 0 to 4.
    static const std::vector<Field<Owner>>& Hard() {
        static const std::vector<Field<Owner>> f = {
            LT_FIELD("IsTimeCmd", Int, m_isTimeCmd),
            LT_FIELD("BigModuleMode", Int, m_bigModuleMode),
            LT_FIELD("GolbalBrightness", Int, m_globalBrightness),
            LT_FIELD("ColorTempture", Word16, m_colorTempture),
            LT_FIELD("UseColorTemp", Int, m_isUseColorTempture),
            LT_FIELD("Brightness5036", Int, m_5036Brightness),
            LT_FIELD("BrightType", Int, m_brightType),
            LT_FIELD("AutoBright", Int, m_isAutoBright),
            LT_FIELD("BrightVal1", Int, m_brightVal[0]),
            LT_FIELD("BrightVal2", Int, m_brightVal[1]),
            LT_FIELD("BrightVal3", Int, m_brightVal[2]),
            LT_FIELD("BrightVal4", Int, m_brightVal[3]),
            LT_FIELD("BrightVal5", Int, m_brightVal[4]),
            LT_FIELD("Detect5036R", Int, m_5036R),
            LT_FIELD("Detect5036G", Int, m_5036G),
            LT_FIELD("Detect5036B", Int, m_5036B),
            LT_FIELD("Detect5036VR", Int, m_5036VR),
            LT_FIELD("IsAirCondition", Int, m_isAirCondition),
            LT_FIELD("AirConditionVal", Int, m_airConditionVal),
            LT_FIELD("IsFunc", Int, m_isFunc),
            LT_FIELD("FuncVal", Int, m_funcVal),
            LT_FIELD("GPIOJ16Name", Text, m_gpioJ16Name),
            LT_FIELD("LineSpace", Int, m_lineSpace),
            LT_FIELD("IsUseSendCard", Int, m_isUseSendCard),
            LT_FIELD("IsUseRcvParam", Int, m_isUseRcvParam),
            LT_FIELD("IsUserNetCard", Int, m_isUseNetCard),
            LT_FIELD("NicNum", Int, m_nicNum),
            LT_FIELD("NicName", Text, m_nicName),
            LT_FIELD("NicDesp", Text, m_nicDesp),
            LT_FIELD("IsFpgVers", Int, m_isFpgVers),
            LT_FIELD("IsTmperature", Int, m_isTmperature),
            LT_FIELD("IsFlashInfo", Int, m_isFlashInfo),
            LT_FIELD("IsCardRegion", Int, m_isCardRegion),
            LT_FIELD("UpdateParamTime", Int, m_updateParamTime),
            LT_FIELD("turnPageTime", Int, m_turnPageTime),
            LT_FIELD("IsShowHead", Int, m_isShowHead),
        };
        return f;
    }

    // The element names are those of data/defaults.ini's "AccessCodes".
    static const std::vector<Field<Owner>>& Codes() {
        // The G_KEY row is an ordinary integer that shares the "Config" section with the codes; it
        // has no entry in kAccessCodeKeys and no shipped default there.
        static const std::vector<Field<Owner>> f = {
            LT_FIELD("HiddenWord", CodeHash, m_accessCodes[0]),
            LT_FIELD("ServiceCode", CodeHash, m_accessCodes[1]),
            LT_FIELD("MaintenanceCode", CodeHash, m_accessCodes[2]),
            LT_FIELD("HardwarePassword", CodeHash, m_accessCodes[3]),
            LT_FIELD("AdminPassword", CodeHash, m_accessCodes[4]),
            LT_FIELD("G_KEY", Int, m_keySwitchRecord),
        };
        return f;
    }

    // Rows of "Rename", used by LoadRemoteParam and SaveRemoteParam. The hyphens are part of the
    // element names and legal in XML, though not as the first character.
    static const std::vector<Field<Owner>>& Rename() {
        static const std::vector<Field<Owner>> f = {
            LT_FIELD("delayTime", Int, m_delayTime),
            LT_FIELD("air-conditionName", Text, m_airName),
            LT_FIELD("fan-name", Text, m_fanName),
            LT_FIELD("voice-boxname", Text, m_voiceName),
        };
        return f;
    }

    // Rows of "ledParamRange". Each bar is read and written on its own, so a file with only some
    // of them changes only those it has.
    static const std::vector<Field<Owner>>& Range() {
        static const std::vector<Field<Owner>> f = {
            LT_FIELD("rcvTempLeftBar", Float, m_rcvTempLeftBar),
            LT_FIELD("rcvTempRightBar", Float, m_rcvTempRightBar),
            LT_FIELD("humidityLeftBar", Float, m_humidityLeftBar),
            LT_FIELD("humidityRightBar", Float, m_humidityRightBar),
            LT_FIELD("CPUBar", Float, m_cpuBar),
            LT_FIELD("rcvVoltageLeftBar", Float, m_rcvVoltageLeftBar),
            LT_FIELD("rcvVoltageRightBar", Float, m_rcvVoltageRightBar),
            LT_FIELD("firstVoltageLeftBar", Float, m_firstVoltageLeftBar),
            LT_FIELD("firstVoltageRightBar", Float, m_firstVoltageRightBar),
            LT_FIELD("secVoltageLeftBar", Float, m_secVoltageLeftBar),
            LT_FIELD("secVoltageRightBar", Float, m_secVoltageRightBar),
            LT_FIELD("batteryVoltageLeftBar", Float, m_batteryVoltageLeftBar),
            LT_FIELD("batteryVoltageRightBar", Float, m_batteryVoltageRightBar),
        };
        return f;
    }

    // Rows of "ShowRcvItem", one integer switch for each item.
    static const std::vector<Field<Owner>>& Columns() {
        static const std::vector<Field<Owner>> f = {
            LT_FIELD("RcvIndex", Int, m_showRcvIndex),
            LT_FIELD("RcvTemp", Int, m_showRcvTemp),
            LT_FIELD("Humidity", Int, m_showHumidity),
            LT_FIELD("CardRuntime", Int, m_showCardRuntime),
            LT_FIELD("RcvVoltage", Int, m_showRcvVoltage),
            LT_FIELD("FirstExVoltage", Int, m_showFirstExVoltage),
            LT_FIELD("SecondExVoltage", Int, m_showSecondExVoltage),
            LT_FIELD("SmokeDec", Int, m_showSmokeDec),
            LT_FIELD("RelayState", Int, m_showRelayState),
            LT_FIELD("BatteryVoltage", Int, m_showBatteryVoltage),
            LT_FIELD("NetLine", Int, m_showNetLine),
            LT_FIELD("ErrorInfo", Int, m_showErrorInfo),
        };
        return f;
    }

    // Rows of "emailParam". sendPassword is the one row with the kind that also accepts the older
    // stored form, and ReportTimeSpace the one unsigned decimal.
    static const std::vector<Field<Owner>>& Email() {
        static const std::vector<Field<Owner>> f = {
            LT_FIELD("recvAddr", Text, m_emailRecvAddr),
            LT_FIELD("recvAddr2", Text, m_emailRecvAddr2),
            LT_FIELD("recvAddr3", Text, m_emailRecvAddr3),
            LT_FIELD("sendAddr", Text, m_emailSendAddr),
            LT_FIELD("sendPassword", PasswordOrBase64, m_emailSendPass),
            LT_FIELD("SendName", Text, m_emailSendName),
            LT_FIELD("SMTP", Text, m_emailSmtp),
            LT_FIELD("bUseReportStyleReal", Int, m_reportStyleReal),
            LT_FIELD("bUseReportStyleTime", Int, m_reportStyleTime),
            LT_FIELD("ReportTimeSpace", Unsigned, m_reportTimeSpace),
        };
        return f;
    }

    // The only table whose members belong to another class. The local Owner hides the one of the
    // struct, so LT_FIELD builds accessors for CHueTuneConfig and the rows fit only *m_hueTune or
    // another object of that class.
    static const std::vector<Field<CHueTuneConfig>>& HueTune() {
        using Owner = CHueTuneConfig;
        static const std::vector<Field<Owner>> f = {
            LT_FIELD("GridWidth", Int, m_gridWidth),
            LT_FIELD("GridHeight", Int, m_gridHeight),
            LT_FIELD("EdgeTop", Int, m_edgeTop),
            LT_FIELD("EdgeBottom", Int, m_edgeBottom),
            LT_FIELD("EdgeLeft", Int, m_edgeLeft),
            LT_FIELD("EdgeRight", Int, m_edgeRight),
            LT_FIELD("RedPersent", Int, m_percentR),
            LT_FIELD("GreenPersent", Int, m_percentG),
            LT_FIELD("BluePersent", Int, m_percentB),
            LT_FIELD("PhotoPath", Text, m_photoPath),
            LT_FIELD("NoDark", Int, m_noBlack),
            LT_FIELD("LinkCompose", Int, m_linkCompose),
            LT_FIELD("rTimeOfExposure", Text, m_exposureR),
            LT_FIELD("gTimeOfExposure", Text, m_exposureG),
            LT_FIELD("bTimeOfExposure", Text, m_exposureB),
            LT_FIELD("rApertureSize", Text, m_apertureR),
            LT_FIELD("gApertureSize", Text, m_apertureG),
            LT_FIELD("bApertureSize", Text, m_apertureB),
            LT_FIELD("rISO", Text, m_isoR),
            LT_FIELD("gISO", Text, m_isoG),
            LT_FIELD("bISO", Text, m_isoB),
        };
        return f;
    }
};

#undef LT_FIELD

// ---- life cycle -------------------------------------------------------------------

CZk4Config::CZk4Config() {
    // One installation setting gives both the name and the password.
    const QString credential = DefaultCredential();
    // These are starting values: RemoteName and RemotePassWord in a settings file replace them one
    // by one.
    m_remoteName = credential;
    m_remotePsw = credential;
    // Runs before any load, so a code that the file lacks, or that ReadFields refuses, keeps this
    // value. The loop goes by the size of m_accessCodes, which must not exceed the number of names
    // in kAccessCodeKeys.
    for (size_t i = 0; i < m_accessCodes.size(); ++i) m_accessCodes[i] = DefaultAccessCode(i);
}

CZk4Config::~CZk4Config() {
    Release();
}

// Loads without the fallbacks of Init: a failure is returned, with no backup made and no default
// entries added. An existing hue-tune object is kept and read into. The path is remembered as
// well, so a later Save on this object writes to the file it was loaded from.
HRESULT CZk4Config::LoadCopy(const QString& path) {
    m_path = path;
    // Has to come before Load, which skips the hue-tune section when there is no object to fill.
    if (!m_hueTune) m_hueTune = new CHueTuneConfig;
    return Load();
}

// Start-up entry that reports no error. A missing file and an unusable one both end in defaults,
// and only an existing regular file is backed up first.
void CZk4Config::Init(const QString& path) {
    m_path = path;
    // A fresh object each time, so no hue-tune value from an earlier load survives; deleting null
    // at the first call does nothing.
    delete m_hueTune;
    m_hueTune = new CHueTuneConfig;
    if (LT_SUCCEEDED(Load())) return;
    // A file that is there but cannot be used is kept aside before defaults
    // replace it, so nothing of it is lost (only a regular file: a pipe or
    // a device would block or never end the copy).
    if (QFileInfo(m_path).isFile()) {
        // QFile::copy does not overwrite an existing target, so the old backup must go first. One
        // backup is kept, that of the latest failed load.
        QFile::remove(m_path + QStringLiteral(".bak"));
        QFile::copy(m_path, m_path + QStringLiteral(".bak"));
    }
    // One screen and one remote client, the same kind of entry that the load path puts in when a
    // file lists none.
    AddScrnConfig(new CScrnConfig);
    AddRemoteConfig(new CRemoteConfig);
}

namespace {

// The first list of the file longer than the bound, or null.
const char* OverlongList(CXMLHelper& xml, XmlNode root) {
    // Pairs of section and repeated child, for every list that Load turns into objects or walks in
    // a loop. A new list in the file needs a pair here, or its length goes unchecked.
    static const char* const kLists[][2] = {{"ScrnParams", "ScrnParam"},
                                            {"SoftWareParam", "RemoteCLient"},
                                            {"SoftWareParam", "FtpTransClient"},
                                            {"SoftWareParam", "NetWorkSettings"}};
    for (const auto& list : kLists) {
        XmlNode section;
        std::vector<XmlNode> entries;
        // A section or list that is not found cannot be too long and is passed over. Exactly
        // kMaxListEntries entries are still accepted; one more is refused. The name returned is a
        // literal, so the caller can print it at any time.
        if (xml.GetChildNode(root, list[0], &section) == S_OK &&
            xml.GetChildNodeList(section, list[1], &entries) == S_OK &&
            entries.size() > size_t(CZk4Config::kMaxListEntries))
            return list[1];
    }
    return nullptr;
}

}  // namespace

// Drops the lists and the hue-tune object, while the path, the plain settings and the access codes
// stay. The pointer is set to null so that the destructor can run this again after an earlier
// call, and so that the hue-tune reader and writer see there is no object.
void CZk4Config::Release() {
    m_screens.clear();
    delete m_hueTune;
    m_hueTune = nullptr;
    m_remotes.clear();
    m_ftpRemotes.clear();
}

// Size, parse and list lengths are checked before any member is set. After that each section is
// optional except "ScrnParams", whose absence makes the load fail. Sections are found by name, so
// their order here need not match the order in which Save writes them.
HRESULT CZk4Config::Load() {
    // The parser holds the whole file and a node per element: a file past
    // the bound is not opened for it at all.
    if (const QFileInfo info(m_path); info.isFile() && info.size() > kMaxFileBytes) {
        // Reached only when the size is above the bound; a file of exactly kMaxFileBytes is
        // loaded. A path that is no regular file skips this test and is left to the parser.
        std::fprintf(stderr, "%s: larger than %lld bytes; the settings file is not loaded\n",
                     QFile::encodeName(m_path).constData(), static_cast<long long>(kMaxFileBytes));
        return E_POINTER;
    }
    CXMLHelper xml;
    XmlNode root;
    // Both tests are needed: S_OK promises a parsed file, and the second makes sure there is a
    // root to search.
    if (xml.Load(m_path, &root) != S_OK || !root) return E_POINTER;
    // A list past the bound comes from a damaged or hostile file: loading it
    // could hold gigabytes, and every saving setter would rewrite them.
    if (const char* list = OverlongList(xml, root)) {
        std::fprintf(stderr, "%s: more than %d \"%s\" entries; the settings file is not loaded\n",
                     QFile::encodeName(m_path).constData(), int(kMaxListEntries), list);
        return E_POINTER;
    }

    xml.GetChildValue(root, "Language", &m_language);
    XmlNode section;
    if (xml.GetChildNode(root, "PlayParam", &section) == S_OK) LoadPlayParam(xml, section);
    if (xml.GetChildNode(root, "SoftWareParam", &section) == S_OK) {
        LoadSoftParam(xml, section);
    } else {
        // Stands in for the IntOr1 rows of Soft(): without the section ReadFields never runs, so
        // their rule for a missing element has to be applied here by hand.
        m_isLayoutHLink = 1;
        m_isLayoutVLink = 1;
        m_showLEDRealDec = 1;
    }
    if (xml.GetChildNode(root, "HardWareParam", &section) == S_OK) LoadHardParam(xml, section);
    // Done outside the section test, so the default is held to the range too. A file value of 150
    // becomes 100, and -5 becomes 0.
    m_globalBrightness = std::clamp(m_globalBrightness, 0, 100);
    if (xml.GetChildNode(root, "HueTuneWareParam", &section) == S_OK) LoadHueTuneParam(xml, section);
    if (m_hueTune) {
        // Zero or a negative width is replaced, also when the section is missing: 0 and -3 both
        // become 64, while 1 is kept. Height is treated the same way.
        if (m_hueTune->GetCaptureGridWidth() <= 0) m_hueTune->SetCaptureGridWidth(64);
        if (m_hueTune->GetCaptureGridHeight() <= 0) m_hueTune->SetCaptureGridHeight(64);
    }
    if (xml.GetChildNode(root, "Rename", &section) == S_OK) LoadRemoteParam(xml, section);

    // The one section without which the load counts as failed; in Init this leads to the backup
    // and the defaults.
    if (xml.GetChildNode(root, "ScrnParams", &section) != S_OK) return E_POINTER;
    std::vector<XmlNode> screens;
    xml.GetChildNodeList(section, "ScrnParam", &screens);
    // The section may be there with no entries in it; a default screen is then added, so the list
    // is not left empty.
    if (screens.empty()) {
        m_screens.push_back(std::make_unique<CScrnConfig>());
    } else {
        // Cleared so that a second load replaces the screens instead of adding to them. File order
        // is kept, which gives the screens their indexes.
        m_screens.clear();
        for (XmlNode n : screens) {
            auto entry = std::make_unique<CScrnConfig>();
            // An entry joins the list only after it has been read; one that fails is freed when it
            // goes out of scope, and the loop carries on.
            if (LT_SUCCEEDED(LoadScrnParam(xml, entry.get(), n))) m_screens.push_back(std::move(entry));
        }
    }

    if (xml.GetChildNode(root, "ledParamRange", &section) == S_OK) LoadLedParamRange(xml, section);
    if (xml.GetChildNode(root, "emailParam", &section) == S_OK) LoadEmailParam(xml, section);
    if (xml.GetChildNode(root, "ShowRcvItem", &section) == S_OK) LoadShowRcvItem(xml, section);
    if (xml.GetChildNode(root, "Config", &section) == S_OK)
        ReadFields(xml, section, *this, Zk4ConfigFile::Codes());
    return S_OK;
}

// Builds everything in memory from the members and returns at the first failure. Elements of the
// old file that no table or writer knows are not carried over, so a setting added to Load alone
// would vanish at the next save.
HRESULT CZk4Config::Save() {
    CXMLHelper xml;
    XmlNode root;
    HRESULT hr = xml.CreateXmlDom(nullptr, "sysConfig", &root);
    if (LT_FAILED(hr)) return hr;
    hr = xml.InsertChildNode(root, "Language", nullptr, m_language);
    if (LT_FAILED(hr)) return hr;

    using Writer = HRESULT (CZk4Config::*)(CXMLHelper&, XmlNode);
    // The sections that come ahead of the screens in the file. They are split from the second
    // table because "ScrnParams" holds a list and needs a loop of its own between them.
    const std::pair<const char*, Writer> before[] = {
        {"PlayParam", &CZk4Config::SavePlayParam},     {"SoftWareParam", &CZk4Config::SaveSoftParam},
        {"HardWareParam", &CZk4Config::SaveHardParam}, {"HueTuneWareParam", &CZk4Config::SaveHueTuneParam},
        {"Rename", &CZk4Config::SaveRemoteParam},
    };
    for (const auto& section : before) {
        const Writer writer = section.second;  // a structured binding cannot be captured in C++20
        // The lambda only adapts the member function to what WriteSection calls. It is run before
        // WriteSection returns, so capturing by reference is fine.
        hr = WriteSection(xml, root, section.first, [&](XmlNode s) { return (this->*writer)(xml, s); });
        if (LT_FAILED(hr)) return hr;
    }
    // Two levels of sections: the outer one holds the list, and the inner one opens and closes a
    // "ScrnParam" for each index. A failure inside leaves both and ends the save.
    hr = WriteSection(xml, root, "ScrnParams", [&](XmlNode s) {
        for (int32_t i = 0; i < GetScreenCount(); ++i) {
            HRESULT r =
                WriteSection(xml, s, "ScrnParam", [&](XmlNode e) { return SaveScrnParam(xml, i, e); });
            if (LT_FAILED(r)) return r;
        }
        return S_OK;
    });
    if (LT_FAILED(hr)) return hr;
    const std::pair<const char*, Writer> after[] = {
        {"ledParamRange", &CZk4Config::SaveLedParamRange},
        {"ShowRcvItem", &CZk4Config::SaveShowRcvItem},
        {"emailParam", &CZk4Config::SaveEmailParam},
    };
    for (const auto& section : after) {
        const Writer writer = section.second;  // a structured binding cannot be captured in C++20
        hr = WriteSection(xml, root, section.first, [&](XmlNode s) { return (this->*writer)(xml, s); });
        if (LT_FAILED(hr)) return hr;
    }
    // Written straight from the table, as Load reads it, since this section has no load and save
    // pair of its own.
    hr = WriteSection(xml, root, "Config",
                      [&](XmlNode s) { return WriteFields(xml, s, *this, Zk4ConfigFile::Codes()); });
    if (LT_FAILED(hr)) return hr;
    // The root is closed last, after every section in it.
    hr = xml.EndAddChild(root);
    if (LT_FAILED(hr)) return hr;
    // The only step that uses m_path. Any failure before it leaves the file on disk as it was.
    return xml.Save(m_path);
}

// ---- access codes -------------------------------------------------------------------

bool CZk4Config::IsAccessCodeHash(const QString& text) {
    // crypto_pwhash_str's form: "$argon2id$v=19$m=...,t=...,p=...$salt$hash",
    // under crypto_pwhash_STRBYTES (128) with its terminating zero.
    if (!text.startsWith(QLatin1String("$argon2id$v=19$m=")) || text.size() >= 128) return false;
    // One sign stands before each of the five parts: argon2id, v=19, the m,t,p group, salt and
    // hash. The prefix tested above already has three of them, so exactly two more must follow.
    // Only this outer form is checked; salt and hash are not decoded.
    return text.count(QLatin1Char('$')) == 5;
}

// An index past the array gives an empty string instead of reading outside it, so callers must
// expect an empty result, also for a code without a valid default.
QString CZk4Config::GetAccessCodeHash(AccessCode code) const {
    const size_t i = size_t(code);
    return i < m_accessCodes.size() ? m_accessCodes[i] : QString();
}

// The caller passes a finished hash, never the code itself: plain text fails the form check. Both
// checks come before the change, so E_INVALIDARG means nothing was altered. If Save fails, its
// error is returned while the new hash stays in memory.
HRESULT CZk4Config::SetAccessCodeHash(AccessCode code, const QString& hash) {
    const size_t i = size_t(code);
    if (i >= m_accessCodes.size() || !IsAccessCodeHash(hash)) return E_INVALIDARG;
    m_accessCodes[i] = hash;
    return Save();
}

// Writes the whole settings file at once, like the setter above, but Save's result is not passed
// on.
void CZk4Config::SetKeySwitchRecord(int32_t v) {
    m_keySwitchRecord = v;
    Save();
}

// ---- sections -------------------------------------------------------------------------

HRESULT CZk4Config::LoadPlayParam(CXMLHelper& xml, XmlNode node) {
    // Missing elements are dealt with row by row and do not show in the result, which is S_OK for
    // this and the other readers that only walk a table.
    ReadFields(xml, node, *this, Zk4ConfigFile::Play());
    return S_OK;
}

HRESULT CZk4Config::SavePlayParam(CXMLHelper& xml, XmlNode node) {
    return WriteFields(xml, node, *this, Zk4ConfigFile::Play());
}

// Reads the plain rows first, then the lists that lie beside them in the same section. Without any
// "RemoteCLient" a default client is added; the FTP list gets no such entry and may stay empty.
HRESULT CZk4Config::LoadSoftParam(CXMLHelper& xml, XmlNode node) {
    ReadFields(xml, node, *this, Zk4ConfigFile::Soft());
    std::vector<XmlNode> nodes;
    xml.GetChildNodeList(node, "RemoteCLient", &nodes);
    if (nodes.empty())
        m_remotes.push_back(std::make_unique<CRemoteConfig>());
    else
        LoadRemoteList(xml, nodes, m_remotes, true);
    xml.GetChildNodeList(node, "FtpTransClient", &nodes);
    if (!nodes.empty()) LoadRemoteList(xml, nodes, m_ftpRemotes, false);
    return LoadNetWorkSettings(xml, node);
}

// Each step runs only if the one before succeeded, and the first error is returned. The entries of
// both lists become direct children of this section, told apart by element name alone, with no
// element around each list.
HRESULT CZk4Config::SaveSoftParam(CXMLHelper& xml, XmlNode node) {
    HRESULT hr = WriteFields(xml, node, *this, Zk4ConfigFile::Soft());
    if (LT_SUCCEEDED(hr)) hr = SaveRemoteList(xml, node, m_remotes, true);
    if (LT_SUCCEEDED(hr)) hr = SaveRemoteList(xml, node, m_ftpRemotes, false);
    if (LT_SUCCEEDED(hr)) hr = SaveNetWorkSettings(xml, node);
    return hr;
}

HRESULT CZk4Config::LoadNetWorkSettings(CXMLHelper& xml, XmlNode node) {
    std::vector<XmlNode> nodes;
    xml.GetChildNodeList(node, "NetWorkSettings", &nodes);
    // Every such element is read into the same members, so when a file has several, a later one
    // overwrites what an earlier one set. SaveNetWorkSettings writes one.
    for (XmlNode n : nodes) ReadFields(xml, n, *this, Zk4ConfigFile::Network());
    return S_OK;
}

HRESULT CZk4Config::SaveNetWorkSettings(CXMLHelper& xml, XmlNode node) {
    return WriteSection(xml, node, "NetWorkSettings",
                        [&](XmlNode s) { return WriteFields(xml, s, *this, Zk4ConfigFile::Network()); });
}

// Shared by both kinds of client. The remote flag adds the connection status and the quality,
// which only "RemoteCLient" entries have. SaveRemoteList has to be given the same flag for the
// same list.
void CZk4Config::LoadRemoteList(CXMLHelper& xml, const std::vector<XmlNode>& nodes, RemoteList& list,
                                bool remote) {
    // The new entries replace the list; they are not added to it.
    list.clear();
    for (XmlNode n : nodes) {
        if (!n) continue;
        auto entry = std::make_unique<CRemoteConfig>();
        QString text;
        // Each setter is called only after a successful read, so an element that is missing leaves
        // the entry's own default. The spelling of these names varies between "CLient" and
        // "Client" and must equal that in SaveRemoteList, letter for letter.
        if (xml.GetChildValue(n, "CLientName", &text) == S_OK) entry->SetLedName(text);
        if (xml.GetChildValue(n, "ClientIP", &text) == S_OK) entry->SetIP(text);
        if (xml.GetChildValue(n, "ClientUser", &text) == S_OK) entry->SetUserName(text);
        if (xml.GetChildValue(n, "CLientPassword", &text) == S_OK)
            entry->SetPassword(zk4settings::OpenPassword(text));
        // A plain decimal conversion: trailing characters are ignored and
        // text without digits gives 0.
        if (xml.GetChildValue(n, "CLientPort", &text) == S_OK) {
            // Kept in a named local because strtol reads from its buffer. "5900x" gives 5900, and
            // "x5900" gives 0 because the conversion stops at the first character.
            const QByteArray digits = text.toLatin1();
            entry->SetPort(int32_t(std::strtol(digits.constData(), nullptr, 10)));
        }
        if (xml.GetChildValue(n, "CLientScreenSize", &text) == S_OK) entry->SetScreenSize(text);
        if (remote && xml.GetChildValue(n, "CLientConnStatus", &text) == S_OK) entry->SetConnStatus(text);
        if (xml.GetChildValue(n, "CLientLedStatus", &text) == S_OK) entry->SetLedStatus(text);
        // Has no start value: it is set by the read and used only after S_OK, and for FTP clients
        // neither happens.
        int32_t quality;
        if (remote && xml.GetChildValue(n, "CLientQuality", &quality) == S_OK) entry->SetVncQuality(quality);
        list.push_back(std::move(entry));
    }
}

// Writes an element per entry directly under node, in list order, and ends at the first entry that
// fails. An empty list writes nothing, which LoadSoftParam later answers with a default entry for
// remote clients only.
HRESULT CZk4Config::SaveRemoteList(CXMLHelper& xml, XmlNode node, const RemoteList& list, bool remote) {
    for (const auto& e : list) {
        HRESULT hr = WriteSection(xml, node, remote ? "RemoteCLient" : "FtpTransClient", [&](XmlNode c) {
            QString password;
            // Sealed before the first child is inserted, so a password that cannot be sealed ends
            // the save at once. The calls after it form a chain in which a failure skips all the
            // rest.
            HRESULT r = zk4settings::SealPassword(e->GetPassword(), password);
            if (LT_SUCCEEDED(r)) r = xml.InsertChildNode(c, "CLientName", nullptr, e->GetLedName());
            if (LT_SUCCEEDED(r)) r = xml.InsertChildNode(c, "ClientIP", nullptr, e->GetIP());
            if (LT_SUCCEEDED(r)) r = xml.InsertChildNode(c, "ClientUser", nullptr, e->GetUserNameW());
            if (LT_SUCCEEDED(r)) r = xml.InsertChildNode(c, "CLientPassword", nullptr, password);
            if (LT_SUCCEEDED(r)) r = xml.InsertChildNode(c, "CLientPort", nullptr, e->GetPort());
            if (LT_SUCCEEDED(r)) r = xml.InsertChildNode(c, "CLientScreenSize", nullptr, e->GetScreenSize());
            // Left out for FTP clients, to match the reader, which does not look for it there.
            if (LT_SUCCEEDED(r) && remote)
                r = xml.InsertChildNode(c, "CLientConnStatus", nullptr, e->GetConnStatus());
            if (LT_SUCCEEDED(r)) r = xml.InsertChildNode(c, "CLientLedStatus", nullptr, e->GetLedStatus());
            if (LT_SUCCEEDED(r) && remote)
                r = xml.InsertChildNode(c, "CLientQuality", nullptr, e->GetVncQuality());
            return r;
        });
        if (LT_FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CZk4Config::LoadHardParam(CXMLHelper& xml, XmlNode node) {
    ReadFields(xml, node, *this, Zk4ConfigFile::Hard());
    return S_OK;
}

HRESULT CZk4Config::SaveHardParam(CXMLHelper& xml, XmlNode node) {
    return WriteFields(xml, node, *this, Zk4ConfigFile::Hard());
}

HRESULT CZk4Config::LoadHueTuneParam(CXMLHelper& xml, XmlNode node) {
    // S_FALSE is a success code that says nothing was read. It keeps the null pointer from being
    // dereferenced below.
    if (!m_hueTune) return S_FALSE;
    ReadFields(xml, node, *m_hueTune, Zk4ConfigFile::HueTune());
    return S_OK;
}

HRESULT CZk4Config::SaveHueTuneParam(CXMLHelper& xml, XmlNode node) {
    // Stands in when there is no hue-tune object, so the section is written with default values
    // instead of being left out. It is a named object because WriteFields takes a plain reference,
    // which cannot bind to a temporary.
    CHueTuneConfig defaults;
    return WriteFields(xml, node, m_hueTune ? *m_hueTune : defaults, Zk4ConfigFile::HueTune());
}

// "Rename" is written by the remote-parameter writer, as it always was.
HRESULT CZk4Config::LoadRemoteParam(CXMLHelper& xml, XmlNode node) {
    ReadFields(xml, node, *this, Zk4ConfigFile::Rename());
    return S_OK;
}

HRESULT CZk4Config::SaveRemoteParam(CXMLHelper& xml, XmlNode node) {
    return WriteFields(xml, node, *this, Zk4ConfigFile::Rename());
}

// Fills a new entry from its element. Only a null entry or node is an error; missing children are
// not.
HRESULT CZk4Config::LoadScrnParam(CXMLHelper& xml, CScrnConfig* entry, XmlNode node) {
    if (!entry || !node) return E_POINTER;
    // The entry's own rectangle supplies the start values, because the results of the four reads
    // below are not checked. The file stores width and height, while the entry keeps right and
    // bottom edges: X 100 with width 1920 is stored as left 100, right 2020.
    const RECT d = entry->GetScreenRect();
    int32_t x = d.left, y = d.top, w = d.Width(), h = d.Height();
    xml.GetChildValue(node, "ScreenX", &x);
    xml.GetChildValue(node, "ScreenY", &y);
    xml.GetChildValue(node, "ScreenWidth", &w);
    xml.GetChildValue(node, "ScreenHeight", &h);
    // Wrapping sums of hostile numbers must not trip the sanitizer: compute in 64 bits.
    entry->SetScreenRect(RECT{x, y, int32_t(int64_t(x) + w), int32_t(int64_t(y) + h)});
    int32_t lineDir;
    // Kept in the entry for use while running; SaveScrnParam does not write it back, so it does
    // not survive a save and reload.
    if (xml.GetChildValue(node, "LineDir", &lineDir) == S_OK) entry->SetScreenLineDir(lineDir);
    QString file;
    if (xml.GetChildValue(node, "ConfigFile", &file) == S_OK) entry->SetScreenConfigFile(file);
    BOOL hollow;
    if (xml.GetChildValue(node, "EnableHollow", &hollow) == S_OK) entry->SetEnableHollow(hollow);
    return S_OK;
}

// Turns the index into an entry through GetScrnConfig, which gives null for one it does not have;
// that becomes E_INVALIDARG and ends the whole save.
HRESULT CZk4Config::SaveScrnParam(CXMLHelper& xml, int32_t index, XmlNode node) {
    const CScrnConfig* e = GetScrnConfig(index);
    if (!e) return E_INVALIDARG;
    const RECT r = e->GetScreenRect();
    HRESULT hr = xml.InsertChildNode(node, "ScreenX", nullptr, r.left);
    if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "ScreenY", nullptr, r.top);
    // Undoes the sum made on loading, again in 64 bits. Left 2147483647 with width 1 gave a right
    // edge that wrapped to -2147483648; the difference is -4294967295, and cut to 32 bits that is
    // 1 again.
    if (LT_SUCCEEDED(hr))
        hr = xml.InsertChildNode(node, "ScreenWidth", nullptr, int32_t(int64_t(r.right) - r.left));
    if (LT_SUCCEEDED(hr))
        hr = xml.InsertChildNode(node, "ScreenHeight", nullptr, int32_t(int64_t(r.bottom) - r.top));
    // Always 0 for the readers of the file; the entry keeps what it was given.
    if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "LineDir", nullptr, int32_t(0));
    if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "ConfigFile", nullptr, e->GetScreenConfigFile());
    if (LT_SUCCEEDED(hr)) hr = xml.InsertChildNode(node, "EnableHollow", nullptr, e->IsEnableHollow());
    return hr;
}

HRESULT CZk4Config::LoadLedParamRange(CXMLHelper& xml, XmlNode node) {
    // Reads whichever bars are present. The range check of brightness has no counterpart here: the
    // numbers are kept as the file gives them.
    ReadFields(xml, node, *this, Zk4ConfigFile::Range());
    return S_OK;
}

HRESULT CZk4Config::SaveLedParamRange(CXMLHelper& xml, XmlNode node) {
    return WriteFields(xml, node, *this, Zk4ConfigFile::Range());
}

HRESULT CZk4Config::LoadEmailParam(CXMLHelper& xml, XmlNode node) {
    ReadFields(xml, node, *this, Zk4ConfigFile::Email());
    return S_OK;
}

HRESULT CZk4Config::SaveEmailParam(CXMLHelper& xml, XmlNode node) {
    // An address or name is written as plain text, but the sender's password must be sealed, so
    // this section can fail for a reason that has nothing to do with the XML.
    return WriteFields(xml, node, *this, Zk4ConfigFile::Email());
}

HRESULT CZk4Config::LoadShowRcvItem(CXMLHelper& xml, XmlNode node) {
    ReadFields(xml, node, *this, Zk4ConfigFile::Columns());
    return S_OK;
}

HRESULT CZk4Config::SaveShowRcvItem(CXMLHelper& xml, XmlNode node) {
    // Uses the table that LoadShowRcvItem reads, so an item added there is both loaded and saved
    // without a change here.
    return WriteFields(xml, node, *this, Zk4ConfigFile::Columns());
}
