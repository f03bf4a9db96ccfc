/*
 * Checks CZk4Config from the outside: a test prepares a settings file or starts without one, runs
 * Init or Load, and compares the getters and the bytes left on disk with what it expects. Written
 * files are read back through plain bytes, CXMLHelper, a second CZk4Config or the separate
 * zk4_settings_reader process, so an error shared by one object's reading and writing can still
 * show. The tests share the fixture's temporary folder, the path m_cfg and a set of environment
 * variables, which SetUp must put in place before a test body creates its first settings object.
 * Init and Load are tested apart because Init replaces a file it cannot load with defaults, while
 * Load returns an error and keeps what the object held.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <map>
#include <set>

#include "ltplatform/profile/profile.h"
#include "ltplatform/registry/registry.h"
#include "ltsupport/KeyGroup.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/XMLHelper.h"
#include "zk4common/Zk4Config.h"

namespace {

// A file that cannot be opened and an empty file both give an empty array. Two missing files would
// therefore compare equal, which is why a test that relies on a reference file has to check for
// emptiness first.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves just this helper: the
// calling test is marked failed but runs on. The bytes are flushed when f is destroyed on return,
// so a caller can load the file right away.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every location the settings object touches points into one temporary folder.
class Zk4ConfigTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for every test, so each test starts with an empty folder and no
    // settings file. A fatal failure here makes gtest skip the test body, so nothing runs against
    // paths outside the folder.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("LUMENTIDE_KEY_FILE", m_dir.filePath("key/machine.key").toLocal8Bit());
        lt::testsupport::UseOwnGroupForKeys();
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("home").toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", m_dir.filePath("xdg").toLocal8Bit());
        qputenv("LUMENTIDE_SYSCONFDIR", m_dir.filePath("etc").toLocal8Bit());
        m_cfg = m_dir.filePath("LUMENTIDE.cfg");
    }
    // LUMENTIDE_HOME is not set by SetUp but by the credential test. It is cleared here as well,
    // because the environment belongs to the process and would otherwise reach the tests that run
    // next.
    void TearDown() override {
        for (const char* v : {"LUMENTIDE_KEY_FILE", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                              "LUMENTIDE_SYSCONFDIR", "LUMENTIDE_HOME"})
            qunsetenv(v);
    }
    // A file of one section body inside an otherwise minimal settings file.
    QByteArray File(const QByteArray& body, bool withScreens = true) {
        // Pass false for withScreens when the body brings its own ScrnParams element or when its
        // absence is the point of the test. With the default, a body of <A/> becomes
        // <sysConfig><A/><ScrnParams/></sysConfig> after the XML declaration.
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><sysConfig>" + body +
               (withScreens ? QByteArray("<ScrnParams/>") : QByteArray()) + "</sysConfig>";
    }
    // Call App() before this, since the program's folder comes from the application object. The
    // child inherits the environment set in SetUp, so it looks for the same key file, and the
    // settings path is put in front of the given arguments. The whole standard output is returned
    // untrimmed, so callers compare it exactly.
    QString RunReader(const QStringList& args) {
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + "/zk4_settings_reader", QStringList{m_cfg} + args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The folder and everything in it are deleted when the fixture is destroyed, which is after
    // TearDown.
    QTemporaryDir m_dir;
    QString m_cfg;
};

// gtest's main has no application object; QProcess and applicationDirPath want one.
QCoreApplication& App() {
    // QCoreApplication keeps references to argc and argv, so both must live as long as the object
    // does; hence the statics.
    static int argc = 1;
    static char name[] = "Zk4Settings_tests";
    static char* argv[] = {name, nullptr};
    // Created on the first call and left in place until the process ends. An instance that already
    // exists is reused, because Qt allows one application object at a time.
    static auto* app =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

// There is no file at m_cfg yet, so Init has to create it from the defaults held in memory.
TEST_F(Zk4ConfigTest, InitWritesTheDefaultsFile) {
    CZk4Config config;
    config.Init(m_cfg);
    ASSERT_TRUE(QFile::exists(m_cfg));
    EXPECT_EQ(config.GetScreenCount(), 1);
    EXPECT_EQ(config.GetRemoteCount(), 1);

    // The protected passwords differ with every save; everything else is fixed.
    QString written = QString::fromUtf8(ReadAll(m_cfg));
    // The back reference makes the closing tag match the opening one, and the plus sign demands at
    // least one Base64 character. An empty or clear-text element with other characters is not
    // counted, so the count of 2 below fails if either password is left out or written
    // differently.
    const QRegularExpression psw("<(RemotePassWord|VncPsw)>[A-Za-z0-9+/=]+</\\1>");
    ASSERT_EQ(written.count(psw), 2) << written.toStdString();
    written.replace(psw, "<\\1>PROTECTED</\\1>");
    // LT_TEST_DATA_DIR has to be a string literal, because it is joined to the file name by
    // literal concatenation.
    const QString golden = QString::fromUtf8(ReadAll(LT_TEST_DATA_DIR "/LUMENTIDE.defaults.cfg"));
    // Separates a missing reference file from a real difference in content.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(written.toStdString(), golden.toStdString());

    // An outside parser confirms that the file is well-formed XML; --noout drops the parsed tree,
    // so the exit code carries the result.
    QProcess lint;
    lint.start("xmllint", {"--noout", m_cfg});
    ASSERT_TRUE(lint.waitForFinished(30000)) << "xmllint (libxml2-utils) is needed";
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    // Writing the same object again gives the same file (but the password).
    const QByteArray first = ReadAll(m_cfg);
    // Save is called without any setter in between, so a difference outside the two masked
    // passwords would mean that saving itself changes the settings or their order.
    ASSERT_EQ(config.Save(), S_OK);
    EXPECT_EQ(QString::fromUtf8(ReadAll(m_cfg)).replace(psw, "x"),
              QString::fromUtf8(first).replace(psw, "x"));
}

// No Init is called in this test: the remote name and password are already present after
// construction, and both come from the same DefaultCredential value.
TEST_F(Zk4ConfigTest, DefaultCredentialIsAnInstallationSetting) {
    CZk4Config shipped;
    EXPECT_EQ(shipped.GetRemoteName(), "kov");
    EXPECT_EQ(shipped.GetRemotePsw(), "kov");

    // WriteAll does not create folders, so the whole path has to exist first.
    QDir().mkpath(m_dir.filePath("install/data"));
    WriteAll(m_dir.filePath("install/data/defaults.ini"), "[Remote]\r\nDefaultCredential=abc\r\n");
    qputenv("LUMENTIDE_HOME", m_dir.filePath("install").toLocal8Bit());
    // A new object is needed because the test looks at what construction picks up, and
    // LUMENTIDE_HOME is set just before it.
    CZk4Config other;
    EXPECT_EQ(other.GetRemoteName(), "abc");
    EXPECT_EQ(other.GetRemotePsw(), "abc");
}

// Out-of-range values are not treated alike. Brightness is held to 0 to 100, a grid size of zero
// or less falls back to 64, and the colour temperature wraps at 16 bits: 70000 - 65536 = 4464.
TEST_F(Zk4ConfigTest, LoadClampsAndDefaults) {
    // One case is a fragment placed inside sysConfig and a check that runs on the object loaded
    // from it.
    struct Case {
        const char* name;
        QByteArray body;
        std::function<void(CZk4Config&)> check;
    } cases[] = {
        {"brightness above", "<HardWareParam><GolbalBrightness>150</GolbalBrightness></HardWareParam>",
         [](CZk4Config& c) { EXPECT_EQ(c.GetGlobalBrightness(), 100); }},
        {"brightness below", "<HardWareParam><GolbalBrightness>-5</GolbalBrightness></HardWareParam>",
         [](CZk4Config& c) { EXPECT_EQ(c.GetGlobalBrightness(), 0); }},
        {"colour temperature", "<HardWareParam><ColorTempture>70000</ColorTempture></HardWareParam>",
         [](CZk4Config& c) { EXPECT_EQ(c.GetColorTempture(), 4464); }},
        {"letters keep the value",
         "<HardWareParam><NicNum>two</NicNum><LineSpace>7</LineSpace></HardWareParam>",
         [](CZk4Config& c) {
             // The text "two" is not a number, so NicNum stays at the -1 it had before. LineSpace
             // follows it in the same section and shows that reading goes on after the bad value.
             EXPECT_EQ(c.GetNicNum(), -1);
             EXPECT_EQ(c.GetLineSpace(), 7);
         }},
        {"grid", "<HueTuneWareParam><GridWidth>0</GridWidth><GridHeight>-3</GridHeight></HueTuneWareParam>",
         [](CZk4Config& c) {
             // Zero and a negative size both give the default of 64, not the nearest permitted
             // size.
             EXPECT_EQ(c.GetCaptureGridWidth(), 64);
             EXPECT_EQ(c.GetCaptureGridHeight(), 64);
         }},
        {"layout links default to 1", "<SoftWareParam><IsLayoutVLink>x</IsLayoutVLink></SoftWareParam>",
         [](CZk4Config& c) {
             // The horizontal link is absent from the file and the vertical one is unreadable;
             // both end up as 1.
             EXPECT_EQ(c.IsLayoutHLink(), 1);
             EXPECT_EQ(c.IsLayoutVLink(), 1);
         }},
        {"floats and words",
         "<ledParamRange><CPUBar>12.5</CPUBar></ledParamRange><emailParam><ReportTimeSpace>4000000000"
         "</ReportTimeSpace><SMTP></SMTP></emailParam>",
         [](CZk4Config& c) {
             // 12.5 has an exact binary form, so comparing floats for equality is sound here.
             EXPECT_EQ(c.GetCPUBar(), 12.5f);
             // 4000000000 is above 2147483647, the largest signed 32-bit value, so this fails if
             // the number is read as a signed int.
             EXPECT_EQ(c.GetReportTimeSpace(), 4000000000u);
             EXPECT_EQ(c.GetEmailSMTP(), "");
         }},
        {"later network settings win",
         "<SoftWareParam><NetWorkSettings><FtpPort>2121</FtpPort><FtpServer>a</FtpServer></NetWorkSettings>"
         "<NetWorkSettings><FtpServer>b</FtpServer></NetWorkSettings></SoftWareParam>",
         [](CZk4Config& c) {
             // The second block has no FtpPort, so the 2121 from the first one stays. A later
             // block replaces just the elements it contains.
             EXPECT_EQ(c.GetFtpPort(), 2121);
             EXPECT_EQ(c.GetFtpServer(), "b");
         }},
        {"time", "<SoftWareParam><sysEndTime>2025-06-30 22:15:00</sysEndTime></SoftWareParam>",
         [](CZk4Config& c) {
             const SYSTEMTIME t = c.GetMonitorEndtTime();
             EXPECT_EQ(t.wYear, 2025);
             EXPECT_EQ(t.wDay, 30);
             EXPECT_EQ(t.wMinute, 15);
         }},
    };
    for (const Case& c : cases) {
        // The expectations sit in lambdas, so without this trace a failure would not say which
        // case it belongs to.
        SCOPED_TRACE(c.name);
        WriteAll(m_cfg, File(c.body));
        // A fresh object for each case, because a load keeps the held value for elements it cannot
        // use and one case would leak into the next.
        CZk4Config config;
        config.Init(m_cfg);
        c.check(config);
    }
}

// Each element of a hand-written file holds a value of its own, so an element
// read into the wrong setting (or two swapped) shows; then the same values
// must come back out in the same elements.
TEST_F(Zk4ConfigTest, EveryElementIsItsOwnSetting) {
    using Get = std::function<QString(CZk4Config&)>;
    // One table row drives three steps: building the file, checking the getter and checking the
    // saved file. A new setting needs just a new row.
    struct Row {
        const char* section;  // "SoftWareParam/NetWorkSettings" for the nested one
        const char* element;
        // Compared as text with what the getter gives, so it has to be in the exact form the
        // getter's conversion produces, such as "101" or "3.250000".
        const char* text;
        // Returns a string whatever the type of the setting, so that whole numbers, texts and
        // floats go through the same comparison.
        Get get;
    };
// The getter is pasted after "c.", so it may carry arguments or a member access, as in
// GetPlayMode(0) or GetPosLeftTop().x.
#define INT(section, element, text, getter)                                             \
    Row {                                                                               \
        section, element, text, [](CZk4Config& c) { return QString::number(c.getter); } \
    }
// Adjacent literals are joined, so the element FtpServer gets the text "t-FtpServer". The value is
// unique as long as the element name is.
#define TXT(section, element, getter)                                          \
    Row {                                                                      \
        section, element, "t-" element, [](CZk4Config& c) { return c.getter; } \
    }
// Prints six decimals to match the table's text. The values used are multiples of 1/8, which a
// float holds exactly, so no rounding appears in the printed form.
#define FLT(section, element, text, getter)                                                             \
    Row {                                                                                               \
        section, element, text, [](CZk4Config& c) { return QString::number(double(c.getter), 'f', 6); } \
    }
    // Numbers run in a block per section (101 up for PlayParam, 201 up for SoftWareParam), so a
    // wrong value points to where it came from. The exceptions are forced by the settings:
    // GolbalBrightness must stay within 100, and IsUseSendCard is 0 so that GetPlayMode gives back
    // the stored mode. Flags carry values such as 101 on purpose, since a flag reduced to 0 or 1
    // could not be told from its neighbours.
    const Row rows[] = {
        INT("PlayParam", "IsWndTopMost", "101", IsScrnWndTopMost()),
        INT("PlayParam", "IsRecordPlayLog", "102", IsRecordPlayLog()),
        INT("PlayParam", "IsUsbPay", "103", IsUsbPlay()),
        INT("PlayParam", "IsTimePlay", "104", IsTimePlay()),
        INT("PlayParam", "IsShowSizeFrame", "105", IsShowSizingFrame()),
        INT("PlayParam", "IsShowTableCloth", "106", IsShowTableCloth()),
        INT("PlayParam", "IsHideWnd", "107", IsStartHideScrnWnd()),
        INT("PlayParam", "IsAutoPlay", "108", IsStartAutoPlay()),
        INT("PlayParam", "IsShowMouse", "109", IsShowMouse()),
        INT("PlayParam", "IsPermitMoveScrn", "110", IsPermitMoveScrnWnd()),
        INT("PlayParam", "IsPermitMoveOutScrn", "111", IsPermitMoveOutScrn()),
        INT("PlayParam", "PagePreviewFillBlue", "112", IsPagePreviewFillBlue()),
        INT("PlayParam", "IsPlayMode", "113", GetPlayMode(0)),  // no sending card in this file
        INT("PlayParam", "FpsSel", "114", GetFpsSel()),
        INT("PlayParam", "SendPlayAs25FPS", "115", IsSendPlayAs25FPS()),
        INT("SoftWareParam", "IsAllowMultiApp", "201", IsAllowMultiApp()),
        INT("SoftWareParam", "IsAutoHideCursor", "202", IsAutoHideMouse()),
        INT("SoftWareParam", "IsRebooting", "203", IsRebooting()),
        INT("SoftWareParam", "IsDayStudy", "204", IsDayStudy()),
        INT("SoftWareParam", "DayStudyNum", "205", GetDayStudyNum()),
        INT("SoftWareParam", "IsStartMin", "206", IsStartMinimize()),
        INT("SoftWareParam", "IsRebootOnException", "207", IsRebootOnException()),
        INT("SoftWareParam", "IsExitOnException", "208", IsExitOnException()),
        INT("SoftWareParam", "IsWait30s", "209", IsWait30s()),
        INT("SoftWareParam", "IsAutoBackup", "210", IsAutoBackup()),
        INT("SoftWareParam", "BackupInterval", "211", GetBackupInterval()),
        INT("SoftWareParam", "IsMonitorStart", "212", IsMonitorStart()),
        INT("SoftWareParam", "IsMonitorEnd", "213", IsMonitorEnd()),
        INT("SoftWareParam", "IsMonitorReboot", "214", IsMonitorReboot()),
        INT("SoftWareParam", "IsLayoutHLink", "215", IsLayoutHLink()),
        INT("SoftWareParam", "IsLayoutVLink", "216", IsLayoutVLink()),
        INT("SoftWareParam", "bNoSignalCloseTigger", "217", IsNoSignalCloseTigger()),
        INT("SoftWareParam", "IsShowOnSndMonitor", "218", IsShowOnSecondMonitor()),
        INT("SoftWareParam", "IsCanShowHintDlg", "219", IsCanShowHintDialog()),
        INT("SoftWareParam", "RememPrevPos", "220", IsRememberPreviewPos()),
        INT("SoftWareParam", "EnableHotKey", "221", IsEnableHotKey()),
        INT("SoftWareParam", "IsCanControlByQd", "222", IsCanControlByQd()),
        INT("SoftWareParam", "IsRemoteConnect", "223", IsRemoteConnect()),
        TXT("SoftWareParam", "RemoteName", GetRemoteName()),
        TXT("SoftWareParam", "RemotePassWord", GetRemotePsw()),  // a plain value reads as it stands
        INT("SoftWareParam", "RefreshShowStyle", "224", GetShowRefreshStyle()),
        INT("SoftWareParam", "PosLeft", "225", GetPosLeftTop().x),
        INT("SoftWareParam", "PosTop", "226", GetPosLeftTop().y),
        TXT("SoftWareParam", "RelayName1", GetRelayName(0)),
        TXT("SoftWareParam", "RelayName2", GetRelayName(1)),
        TXT("SoftWareParam", "RelayName3", GetRelayName(2)),
        TXT("SoftWareParam", "RelayName4", GetRelayName(3)),
        INT("SoftWareParam/NetWorkSettings", "LivePort", "301", GetLivePort()),
        INT("SoftWareParam/NetWorkSettings", "EnLive", "302", GetEnableLive()),
        TXT("SoftWareParam/NetWorkSettings", "FtpLedName", GetFtpLedName()),
        INT("SoftWareParam/NetWorkSettings", "EnFtpManager", "303", GetEnalbleFtpManager()),
        TXT("SoftWareParam/NetWorkSettings", "FtpServer", GetFtpServer()),
        INT("SoftWareParam/NetWorkSettings", "FtpPort", "304", GetFtpPort()),
        TXT("SoftWareParam/NetWorkSettings", "FtpUserName", GetFtpUserName()),
        TXT("SoftWareParam/NetWorkSettings", "FtpPsw", GetFtpPsw()),
        TXT("SoftWareParam/NetWorkSettings", "VncPsw", GetVncPsw()),
        INT("SoftWareParam/NetWorkSettings", "FtpAnnoymous", "305", GetEnableFtpAnnoymous()),
        TXT("SoftWareParam/NetWorkSettings", "PrgUpdateTime", GetPrgUpdateTime()),
        TXT("SoftWareParam/NetWorkSettings", "CmdUpdateTime", GetCmdUpdateTime()),
        INT("SoftWareParam/NetWorkSettings", "EnQuitService", "306", GetAllowQuitService()),
        TXT("SoftWareParam/NetWorkSettings", "NetStoragePath", GetNetStoragePath()),
        TXT("SoftWareParam/NetWorkSettings", "WeatherUrl0", GetWeatherBaseUrl(0)),
        TXT("SoftWareParam/NetWorkSettings", "WeatherUrl1", GetWeatherBaseUrl(1)),
        TXT("SoftWareParam/NetWorkSettings", "WeatherUrl2", GetWeatherBaseUrl(2)),
        TXT("SoftWareParam/NetWorkSettings", "WeatherAppId", GetWeatherAppId()),
        TXT("SoftWareParam/NetWorkSettings", "WeatherKey", GetWeatherKey()),
        INT("SoftWareParam/NetWorkSettings", "WeatherAnswerLimit", "307", GetWeatherAnswerLimit()),
        TXT("SoftWareParam/NetWorkSettings", "CityListUrl", GetCityListUrl()),
        INT("SoftWareParam/NetWorkSettings", "CityListAnswerLimit", "308", GetCityListAnswerLimit()),
        INT("HardWareParam", "IsTimeCmd", "401", IsTimeCmd()),
        INT("HardWareParam", "BigModuleMode", "402", GetBigModuleMode()),
        INT("HardWareParam", "GolbalBrightness", "43", GetGlobalBrightness()),
        INT("HardWareParam", "ColorTempture", "5400", GetColorTempture()),
        INT("HardWareParam", "UseColorTemp", "404", IsUseColorTempture()),
        INT("HardWareParam", "Brightness5036", "405", Get5036Brightness()),
        INT("HardWareParam", "BrightType", "406", GetBrightType()),
        INT("HardWareParam", "AutoBright", "407", IsAutoBright()),
        INT("HardWareParam", "BrightVal1", "408", GetBrightVal(0)),
        INT("HardWareParam", "BrightVal2", "409", GetBrightVal(1)),
        INT("HardWareParam", "BrightVal3", "410", GetBrightVal(2)),
        INT("HardWareParam", "BrightVal4", "411", GetBrightVal(3)),
        INT("HardWareParam", "BrightVal5", "412", GetBrightVal(4)),
        INT("HardWareParam", "Detect5036R", "413", Get5036R()),
        INT("HardWareParam", "Detect5036G", "414", Get5036G()),
        INT("HardWareParam", "Detect5036B", "415", Get5036B()),
        INT("HardWareParam", "Detect5036VR", "416", Get5036VR()),
        INT("HardWareParam", "IsAirCondition", "417", IsAirCondition()),
        INT("HardWareParam", "AirConditionVal", "418", GetAirConditonVal()),
        INT("HardWareParam", "IsFunc", "419", IsFunc()),
        INT("HardWareParam", "FuncVal", "420", GetFuncVal()),
        TXT("HardWareParam", "GPIOJ16Name", GetGpioJ16Name()),
        INT("HardWareParam", "LineSpace", "421", GetLineSpace()),
        INT("HardWareParam", "IsUseSendCard", "0", IsUseSendCard()),
        INT("HardWareParam", "IsUseRcvParam", "423", IsUseRcvParam()),
        INT("HardWareParam", "IsUserNetCard", "424", IsUseNetCard()),
        INT("HardWareParam", "NicNum", "425", GetNicNum()),
        TXT("HardWareParam", "NicName", GetNicName()),
        TXT("HardWareParam", "NicDesp", GetNicDesp()),
        INT("HardWareParam", "IsFpgVers", "426", IsFpgVers()),
        INT("HardWareParam", "IsTmperature", "427", IsTmperature()),
        INT("HardWareParam", "IsFlashInfo", "428", IsFlashInfo()),
        INT("HardWareParam", "IsCardRegion", "429", IsCardRegion()),
        INT("HardWareParam", "UpdateParamTime", "430", GetUpdateParamTime()),
        INT("HardWareParam", "turnPageTime", "431", GetTurnPageTime()),
        INT("HardWareParam", "IsShowHead", "432", IsShowHead()),
        INT("HueTuneWareParam", "GridWidth", "501", GetCaptureGridWidth()),
        INT("HueTuneWareParam", "GridHeight", "502", GetCaptureGridHeight()),
        INT("HueTuneWareParam", "EdgeTop", "503", GetCaptureGridTopEdge()),
        INT("HueTuneWareParam", "EdgeBottom", "504", GetCaptureGridBottomEdge()),
        INT("HueTuneWareParam", "EdgeLeft", "505", GetCaptureGridLeftEdge()),
        INT("HueTuneWareParam", "EdgeRight", "506", GetCaptureGridRightEdge()),
        INT("HueTuneWareParam", "RedPersent", "507", GetPercentAfterCorrectR()),
        INT("HueTuneWareParam", "GreenPersent", "508", GetPercentAfterCorrectG()),
        INT("HueTuneWareParam", "BluePersent", "509", GetPercentAfterCorrectB()),
        TXT("HueTuneWareParam", "PhotoPath", GetPhotoPath()),
        INT("HueTuneWareParam", "NoDark", "510", IsNoBlack()),
        INT("HueTuneWareParam", "LinkCompose", "511", IsIsLinkCompose()),
        TXT("HueTuneWareParam", "rTimeOfExposure", GetTimeOfExposureR()),
        TXT("HueTuneWareParam", "gTimeOfExposure", GetTimeOfExposureG()),
        TXT("HueTuneWareParam", "bTimeOfExposure", GetTimeOfExposureB()),
        TXT("HueTuneWareParam", "rApertureSize", GetApertureSizeR()),
        TXT("HueTuneWareParam", "gApertureSize", GetApertureSizeG()),
        TXT("HueTuneWareParam", "bApertureSize", GetApertureSizeB()),
        TXT("HueTuneWareParam", "rISO", GetISOR()),
        TXT("HueTuneWareParam", "gISO", GetISOG()),
        TXT("HueTuneWareParam", "bISO", GetISOB()),
        INT("Rename", "delayTime", "601", GetDelayTime()),
        TXT("Rename", "air-conditionName", GetAirName()),
        TXT("Rename", "fan-name", GetFanName()),
        TXT("Rename", "voice-boxname", GetVoiceName()),
        FLT("ledParamRange", "rcvTempLeftBar", "-41.500000", GetRcvTempLeftBar()),
        FLT("ledParamRange", "rcvTempRightBar", "51.500000", GetRcvTempRightBar()),
        FLT("ledParamRange", "humidityLeftBar", "1.500000", GetHumidityLeftBar()),
        FLT("ledParamRange", "humidityRightBar", "91.500000", GetHumidityRightBar()),
        FLT("ledParamRange", "CPUBar", "2.500000", GetCPUBar()),
        FLT("ledParamRange", "rcvVoltageLeftBar", "3.250000", GetRcvVoltageLeftBar()),
        FLT("ledParamRange", "rcvVoltageRightBar", "6.250000", GetRcvVoltageRightBar()),
        FLT("ledParamRange", "firstVoltageLeftBar", "3.500000", GetfirstVoltageLeftBar()),
        FLT("ledParamRange", "firstVoltageRightBar", "6.500000", GetfirstVoltageRightBar()),
        FLT("ledParamRange", "secVoltageLeftBar", "3.750000", GetsecVoltageLeftBar()),
        FLT("ledParamRange", "secVoltageRightBar", "6.750000", GetsecVoltageRightBar()),
        FLT("ledParamRange", "batteryVoltageLeftBar", "1.125000", GetBatteryVoltageLeftBar()),
        FLT("ledParamRange", "batteryVoltageRightBar", "3.875000", GetBatteryVoltageRighttBar()),
        INT("ShowRcvItem", "RcvIndex", "701", GetShowRcvIndex()),
        INT("ShowRcvItem", "RcvTemp", "702", GetShowRcvTemp()),
        INT("ShowRcvItem", "Humidity", "703", GetShowHumidity()),
        INT("ShowRcvItem", "CardRuntime", "704", GetShowCardRuntime()),
        INT("ShowRcvItem", "RcvVoltage", "705", GetShowRcvVoltage()),
        INT("ShowRcvItem", "FirstExVoltage", "706", GetShowFirstExVoltage()),
        INT("ShowRcvItem", "SecondExVoltage", "707", GetShowSecondExVoltage()),
        INT("ShowRcvItem", "SmokeDec", "708", GetShowSmokeDec()),
        INT("ShowRcvItem", "RelayState", "709", GetShowRelayState()),
        INT("ShowRcvItem", "BatteryVoltage", "710", GetShowBatteryVoltage()),
        INT("ShowRcvItem", "NetLine", "711", GetShowNetLine()),
        INT("ShowRcvItem", "ErrorInfo", "712", GetShowErrorInfo()),
        TXT("emailParam", "recvAddr", GetEmailRecvAdder()),
        TXT("emailParam", "recvAddr2", GetEmailRecvAdder2()),
        TXT("emailParam", "recvAddr3", GetEmailRecvAdder3()),
        TXT("emailParam", "sendAddr", GetEmailSendAdder()),
        TXT("emailParam", "sendPassword", GetEmailSendPass()),
        TXT("emailParam", "SendName", GetEMailSendName()),
        TXT("emailParam", "SMTP", GetEmailSMTP()),
        INT("emailParam", "bUseReportStyleReal", "801", GetReportStyleReal()),
        INT("emailParam", "bUseReportStyleTime", "802", GetReportStyleTime()),
        INT("emailParam", "ReportTimeSpace", "803", GetReportTimeSpace()),
    };
#undef INT
#undef TXT
#undef FLT
    // The file: one element per row, grouped under its section.
    QByteArray body;
    // The map orders sections by name, so their order in the file does not follow the table.
    std::map<QString, QByteArray> sections;
    for (const Row& r : rows)
        sections[r.section] += QByteArray("<") + r.element + ">" + r.text + "</" + r.element + ">";
    // The nested block has to be folded into its parent before its own entry is erased. Left in
    // the map, it would be written as a tag with a slash in its name, which is not valid XML.
    sections["SoftWareParam"] +=
        "<NetWorkSettings>" + sections["SoftWareParam/NetWorkSettings"] + "</NetWorkSettings>";
    sections.erase("SoftWareParam/NetWorkSettings");
    for (const auto& [name, children] : sections)
        body += "<" + name.toUtf8() + ">" + children + "</" + name.toUtf8() + ">";
    WriteAll(m_cfg, File(body));

    CZk4Config config;
    config.Init(m_cfg);
    // Checked before Save, so that a fault in reading shows up separately from one in writing.
    for (const Row& r : rows) EXPECT_EQ(r.get(config), r.text) << r.section << "/" << r.element;

    ASSERT_EQ(config.Save(), S_OK);
    // The saved file is read with the XML helper and not with another CZk4Config, so an element
    // written under the wrong name cannot be hidden by a reader that makes the same swap.
    CXMLHelper xml;
    XmlNode root;
    ASSERT_EQ(xml.Load(m_cfg, &root), S_OK);
    for (const Row& r : rows) {
        XmlNode node = root;
        // A section such as "SoftWareParam/NetWorkSettings" takes two steps down from the root; a
        // plain section name takes one.
        for (const QString& part : QString(r.section).split('/'))
            node = node.child(part.toUtf8().constData());
        // As a QByteArray the name is compared by content; comparing the raw pointers with
        // literals would not do that.
        const QByteArray element(r.element);
        if (element == "RemotePassWord" || element == "FtpPsw" || element == "VncPsw" ||
            element == "sendPassword" || element == "WeatherKey")
            continue;  // stored protected: PasswordsAreStoredProtected
        // Declared inside the loop, so an element that is missing cannot pass with the text of the
        // row before it.
        QString text;
        EXPECT_EQ(xml.GetChildValue(node, r.element, &text), S_OK) << r.element;
        EXPECT_EQ(text, r.text) << r.section << "/" << r.element;
    }
}

// Uses Load on an object that already holds values, where the other tests mostly use Init on a
// fresh one. The values set first differ from what a load would give, so each check tells a kept
// value from a replaced one.
TEST_F(Zk4ConfigTest, MissingPartsKeepWhatTheObjectHeld) {
    CZk4Config config;
    config.Init(m_cfg);
    config.SetIsLayoutHLink(0);
    config.SetCPUBar(9.0f);
    // The pointer is handed to the list and the test does not delete it.
    config.AddFtpTransRemoteConfig(new CRemoteConfig);
    ASSERT_EQ(config.GetRemoteCount(), 1);

    // No "SoftWareParam": the three flags become 1, the player lists stay.
    WriteAll(m_cfg, File("<PlayParam><FpsSel>4</FpsSel></PlayParam>"));
    // The file has no section for the lists, so the entries already in memory stay, whereas the
    // layout flag goes from 0 to 1.
    EXPECT_EQ(config.Load(), S_OK);
    EXPECT_EQ(config.IsLayoutHLink(), 1);
    EXPECT_EQ(config.GetFpsSel(), 4);
    EXPECT_EQ(config.GetRemoteCount(), 1);
    EXPECT_EQ(config.GetFtpTransRemoteCount(), 1);

    // No "ScrnParams": what comes before it is read, what comes after is not.
    WriteAll(m_cfg,
             File("<Language>French</Language><ledParamRange><CPUBar>1</CPUBar></ledParamRange>", false));
    // A failed load is not rolled back. Language stands before the point of failure and is already
    // "French", while CPUBar comes after it and keeps 9.0 although the file says 1.
    EXPECT_EQ(config.Load(), E_POINTER);
    EXPECT_EQ(config.GetLanguage(), "French");
    EXPECT_EQ(config.GetCPUBar(), 9.0f);

    WriteAll(m_cfg, "not xml at all");
    // Text that does not parse at all gives the same error code, but here nothing is changed.
    EXPECT_EQ(config.Load(), E_POINTER);
    EXPECT_EQ(config.GetLanguage(), "French");
}

// Entries are left incomplete on purpose, so that the defaults for missing elements show next to
// the values that were given.
TEST_F(Zk4ConfigTest, ListsAsTheFileGivesThem) {
    WriteAll(
        m_cfg,
        File("<SoftWareParam>"
             "<RemoteCLient><CLientName>hall</CLientName><CLientPort>6100abc</CLientPort>"
             "<CLientPassword>typed by hand</CLientPassword><CLientQuality>2</CLientQuality></RemoteCLient>"
             "<RemoteCLient><CLientPort>none</CLientPort></RemoteCLient>"
             "<FtpTransClient><ClientIP>10.0.0.9</ClientIP></FtpTransClient>"
             "</SoftWareParam>"
             "<ScrnParams><ScrnParam><ScreenX>10</ScreenX><ScreenHeight>32</ScreenHeight></ScrnParam>"
             "<ScrnParam><ScreenWidth>64</ScreenWidth><LineDir>2</LineDir><ConfigFile>a.rcvp</ConfigFile>"
             "</ScrnParam></ScrnParams>",
             false));
    CZk4Config config;
    config.Init(m_cfg);
    ASSERT_EQ(config.GetRemoteCount(), 2);
    EXPECT_EQ(config.GetLedName(0), "hall");
    // Ports are read from their leading digits: "6100abc" gives 6100, and "none", which has no
    // digits, gives 0. This differs from NicNum, which keeps its old value when given letters.
    EXPECT_EQ(config.GetRPort(0), 6100);
    // The password contains spaces and was never protected, so it is taken as it stands.
    EXPECT_EQ(config.GetPassword(0), "typed by hand");
    EXPECT_EQ(config.GetRVncQuality(0), 2);
    EXPECT_EQ(config.GetRPort(1), 0);
    EXPECT_EQ(config.GetPassword(1), "");
    EXPECT_EQ(config.GetLedName(1), "ledname");
    ASSERT_EQ(config.GetFtpTransRemoteCount(), 1);
    EXPECT_EQ(config.GetFtpTransIP(0), "10.0.0.9");
    ASSERT_EQ(config.GetScreenCount(), 2);
    // A RECT holds edges, not sizes. With ScreenX 10 and the default width of 256 the right edge
    // is 10 + 256 = 266; the given height of 32 sets the bottom edge.
    EXPECT_EQ(config.GetScreenRect(0), (RECT{10, 0, 266, 32}));
    // Here the width is given and the height is missing, so the default of 256 sets the bottom
    // edge.
    EXPECT_EQ(config.GetScreenRect(1), (RECT{0, 0, 64, 256}));
    // The screen object keeps the 2 read from the file, while the index-based getter on the
    // settings object gives 0.
    EXPECT_EQ(config.GetScrnConfig(1)->GetScreenLineDir(), 2);
    EXPECT_EQ(config.GetScreenLineDir(1), 0);
    EXPECT_EQ(config.GetScreenConfigFile(1), "a.rcvp");

    // The line direction is always written as 0.
    config.SetScreenLineDir(1, 2);
    // There is no call to Save: the setter rewrites the file itself, replacing the 2 that the file
    // was loaded with.
    EXPECT_TRUE(ReadAll(m_cfg).contains("<LineDir>0</LineDir>"));
    EXPECT_FALSE(ReadAll(m_cfg).contains("<LineDir>2</LineDir>"));
}

// The file has neither players nor screens in it, so defaults must be added in memory, and that
// must not trigger a save.
TEST_F(Zk4ConfigTest, LoadingNeverWritesTheFile) {
    WriteAll(m_cfg, File("<SoftWareParam><IsRebooting>1</IsRebooting></SoftWareParam>"));
    // Removing write permission is not enough as a check, because a new file renamed over this one
    // is governed by the folder's permissions. That is why the bytes are compared as well.
    QFile::setPermissions(m_cfg, QFile::ReadOwner | QFile::ReadGroup);
    const QByteArray before = ReadAll(m_cfg);
    CZk4Config config;
    config.Init(m_cfg);
    EXPECT_EQ(config.IsRebooting(), 1);
    EXPECT_EQ(config.GetRemoteCount(), 1) << "a default player in memory";
    EXPECT_EQ(config.GetScreenCount(), 1) << "a default screen in memory";
    EXPECT_EQ(ReadAll(m_cfg), before);
    QFile::setPermissions(m_cfg, QFile::ReadOwner | QFile::WriteOwner);
}

// The file lacks ScrnParams, so loading it fails part of the way through. Init then copies the
// original to a .bak file and writes a complete file in its place. Language was read before the
// failure, so it survives in the object.
TEST_F(Zk4ConfigTest, UnusableFileIsKeptAsideBeforeDefaultsReplaceIt) {
    WriteAll(m_cfg, "<sysConfig><Language>Thai</Language></sysConfig>");
    CZk4Config config;
    config.Init(m_cfg);
    EXPECT_EQ(config.GetLanguage(), "Thai");
    EXPECT_EQ(config.GetScreenCount(), 1);
    EXPECT_EQ(config.GetRemoteCount(), 1);
    EXPECT_EQ(ReadAll(m_cfg + ".bak"), "<sysConfig><Language>Thai</Language></sysConfig>");
    EXPECT_TRUE(ReadAll(m_cfg).contains("<ScrnParam>"));
}

// Lists stop at kMaxListEntries: a file at the bound loads, one entry more
// is a file Init cannot load (kept byte for byte, with a line on standard
// error), and 100,000 empty screens cost neither seconds nor gigabytes.
TEST_F(Zk4ConfigTest, ListsPastTheBoundAreAFileThatCannotBeLoaded) {
    // Builds a file with n empty screen entries and no second ScrnParams element.
    const auto screens = [&](int n) {
        return File("<ScrnParams>" + QByteArray("<ScrnParam/>").repeated(n) + "</ScrnParams>", false);
    };
    WriteAll(m_cfg, screens(CZk4Config::kMaxListEntries));
    {
        // The absence of a .bak file is the proof that a list of exactly kMaxListEntries was
        // accepted and not replaced by defaults.
        CZk4Config config;
        config.Init(m_cfg);
        EXPECT_EQ(config.GetScreenCount(), CZk4Config::kMaxListEntries);
        EXPECT_FALSE(QFile::exists(m_cfg + ".bak"));
        // At the bound, adding an entry leaves the count as it is, and asking for five more than
        // the bound is cut back to it.
        config.AddScrnConfig(new CScrnConfig);
        config.SetScreenCount(CZk4Config::kMaxListEntries + 5);
        EXPECT_EQ(config.GetScreenCount(), CZk4Config::kMaxListEntries);
    }
    // NetWorkSettings is bounded too, although its repeats are merged into one set of values and
    // not kept as a list.
    for (const QByteArray& list :
         {QByteArray("RemoteCLient"), QByteArray("FtpTransClient"), QByteArray("NetWorkSettings")}) {
        SCOPED_TRACE(list.toStdString());
        // Removes the copy left by the previous round, so that finding one below proves this
        // round's file was refused.
        QFile::remove(m_cfg + ".bak");
        const QByteArray entry = "<" + list + "/>";
        WriteAll(m_cfg, File("<SoftWareParam>" + entry.repeated(CZk4Config::kMaxListEntries + 1) +
                             "</SoftWareParam>"));
        CZk4Config config;
        config.Init(m_cfg);
        EXPECT_TRUE(QFile::exists(m_cfg + ".bak"));
        // None of the surplus entries remain after the refusal: there is one default player and no
        // transfer client.
        EXPECT_EQ(config.GetRemoteCount(), 1);
        EXPECT_EQ(config.GetFtpTransRemoteCount(), 0);
    }

    QFile::remove(m_cfg + ".bak");
    const QByteArray huge = screens(100000);
    WriteAll(m_cfg, huge);
    // ru_maxrss is the process's highest memory use so far, in kilobytes on Linux, and it never
    // falls. The difference therefore shows growth beyond any earlier peak, not the memory this
    // load used.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    // Measures the processor time of this process and not the clock on the wall, so a busy machine
    // does not make the test fail.
    timespec cpuStart{}, cpuEnd{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    // Has to be paired with GetCapturedStderr, which ends the capture and returns the text.
    testing::internal::CaptureStderr();
    CZk4Config config;
    config.Init(m_cfg);
    const std::string said = testing::internal::GetCapturedStderr();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(ReadAll(m_cfg + ".bak"), huge);
    EXPECT_EQ(config.GetScreenCount(), 1);
    // The message must name both the element that went over the bound and the file, so that a user
    // can find the cause.
    EXPECT_NE(said.find("ScrnParam"), std::string::npos) << said;
    EXPECT_NE(said.find(m_cfg.toStdString()), std::string::npos) << said;
    // The nanosecond difference may be negative and still add up: from 1.9 s to 3.1 s it is 2 -
    // 0.8 = 1.2 s.
    EXPECT_LT(double(cpuEnd.tv_sec - cpuStart.tv_sec) + 1e-9 * double(cpuEnd.tv_nsec - cpuStart.tv_nsec),
              2.0);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200L * 1024) << "kilobytes more at the peak";
}

// A file past the size bound is kept aside unread: a loadable file padded to
// 100 MB in a comment neither sets its value nor costs its size in memory.
TEST_F(Zk4ConfigTest, AFileLargerThanTheBoundIsRefusedUnparsed) {
    // 100 shifted left by 20 bits is 104857600 bytes.
    constexpr qint64 kSize = 100LL << 20;
    {
        // The inner scope closes the file, so its full size is on disk before it is measured and
        // loaded.
        QFile f(m_cfg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(File("<Language>Thai</Language><ScrnParams/><!--", false));
        // Padding is written from a single block of 1 MiB. Building the whole file in memory would
        // raise the peak that this test goes on to measure.
        const QByteArray pad(1 << 20, ' ');
        while (f.size() < kSize) f.write(pad);
        // Ends the comment and the root element, so the file is well formed and has the parts a
        // load needs; its size alone is the reason for refusing it.
        f.write("--></sysConfig>");
    }
    const qint64 size = QFileInfo(m_cfg).size();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    testing::internal::CaptureStderr();
    CZk4Config config;
    config.Init(m_cfg);
    const std::string said = testing::internal::GetCapturedStderr();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // "Thai" here would mean that the file had been parsed after all.
    EXPECT_NE(config.GetLanguage(), "Thai");
    EXPECT_NE(said.find("larger than"), std::string::npos) << said;
    // Compares sizes and not contents, which would mean reading the large file into memory twice.
    EXPECT_EQ(QFileInfo(m_cfg + ".bak").size(), size);
    // The limit is a fifth of the file's size, so holding the whole file in memory would exceed it
    // unless an earlier peak hides the growth.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 20L * 1024) << "kilobytes more at the peak";
}

TEST_F(Zk4ConfigTest, PasswordsAreStoredProtected) {
    // RunReader needs the application object to find the reader program.
    App();
    CZk4Config config;
    config.Init(m_cfg);
    // Each secret is a different text, so one password stored in another's element shows when they
    // are read back.
    config.SetRemotePsw("s3cret");
    config.SetPassword(0, "pl4yer");
    config.SetFtpPsw("ftp-pass");
    config.SetVncPsw("vnc-pass");
    config.SetEmailSendPass("mail-pass");
    config.SetWeatherKey("a1b2c3_weather_1234567");
    ASSERT_EQ(config.Save(), S_OK);
    const QByteArray file = ReadAll(m_cfg);
    for (const char* secret :
         {"s3cret", "pl4yer", "ftp-pass", "vnc-pass", "mail-pass", "a1b2c3_weather_1234567"}) {
        EXPECT_FALSE(file.contains(secret)) << secret;
        // Base64 is an encoding that anyone can reverse, so a secret that is merely encoded counts
        // as readable too.
        EXPECT_FALSE(file.contains(QString(secret).toUtf8().toBase64())) << secret;
    }

    // The daemon's own copy of the reader, in its own process.
    EXPECT_EQ(RunReader({"remote-password"}), "s3cret");
    EXPECT_EQ(RunReader({"player-password", "0"}), "pl4yer");

    // A second object has to recover the values from the file and the key file, as nothing is
    // shared in memory.
    CZk4Config again;
    again.Init(m_cfg);
    EXPECT_EQ(again.GetFtpPsw(), "ftp-pass");
    EXPECT_EQ(again.GetVncPsw(), "vnc-pass");
    EXPECT_EQ(again.GetEmailSendPass(), "mail-pass");
    EXPECT_EQ(again.GetWeatherKey(), "a1b2c3_weather_1234567");

    // A value written in the clear (an older file, or by hand) reads as it stands.
    QByteArray plain = file;
    // Takes the exact element text from the saved file and swaps it for a clear value, leaving the
    // rest of the file as it was saved.
    plain.replace(QRegularExpression("<RemotePassWord>[^<]*</RemotePassWord>")
                      .match(QString::fromUtf8(file))
                      .captured(0)
                      .toUtf8(),
                  "<RemotePassWord>abcd</RemotePassWord>");
    WriteAll(m_cfg, plain);
    // "abcd" is also valid Base64, so the reader cannot tell clear from protected values by their
    // characters alone.
    EXPECT_EQ(RunReader({"remote-password"}), "abcd");
}

TEST_F(Zk4ConfigTest, NoKeyMeansNoSaveRatherThanAClearPassword) {
    CZk4Config config;
    config.Init(m_cfg);
    const QByteArray before = ReadAll(m_cfg);
    // Ordinary files cannot be created under /proc, so the key can be neither read nor made there.
    // The path is changed after Init, which needs a working key to write the first file; Save has
    // to notice the change.
    qputenv("LUMENTIDE_KEY_FILE", "/proc/no/such/machine.key");
    config.SetRemotePsw("s3cret");
    // Failure codes are negative, so this accepts any error and not one in particular.
    EXPECT_LT(config.Save(), 0);
    // The previous file must be left complete, so a save that fails costs the new change but not
    // the old settings.
    EXPECT_EQ(ReadAll(m_cfg), before);
}

// Setters fall into two groups: some save the file at once, others change memory and wait for a
// call to Save. Callers depend on which group a setter is in, so moving one changes behaviour.
TEST_F(Zk4ConfigTest, WhichSettersRewriteTheFile) {
    CZk4Config config;
    config.Init(m_cfg);
    // Removing the file shows whether a setter wrote it again.
    const auto writes = [&](const std::function<void()>& set) {
        // The file is removed before each call, so every answer stands on its own. Settings held
        // in memory are not affected by the removal.
        QFile::remove(m_cfg);
        set();
        return QFile::exists(m_cfg);
    };
    // Setting the value already held does not write the file; the same setter with a new value
    // does, as the 6500 case shows.
    EXPECT_FALSE(writes([&] { config.SetColorTempture(config.GetColorTempture()); }));
    EXPECT_FALSE(writes([&] { config.SetUseColorTempture(config.IsUseColorTempture()); }));
    EXPECT_FALSE(writes([&] { config.SetIsEnableHotKey(config.IsEnableHotKey()); }));
    EXPECT_FALSE(writes([&] { config.SetIsInfoRunAsAdmin(1); }));
    EXPECT_TRUE(writes([&] { config.SetColorTempture(6500); }));
    EXPECT_TRUE(writes([&] { config.SetIsInfoRunAsAdmin(0); }));
    // The setter wrote the file, yet the value still reads 1: a write does not prove that the new
    // value was taken.
    EXPECT_EQ(config.IsInfoRunAsAdmin(), 1);
    EXPECT_TRUE(writes([&] { config.SetIsUseIntelliMoudlue(1); }));
    EXPECT_EQ(config.IsUseIntelliMoudlue(), 0);
    EXPECT_TRUE(ReadAll(m_cfg).contains("<UseIntelliMoudlue>0</UseIntelliMoudlue>"));
    EXPECT_TRUE(writes([&] { config.SetRelayName(7, "x"); }));
    // Index 7 is outside the relay names: nothing is stored and the getter gives an empty text,
    // although the file was written.
    EXPECT_EQ(config.GetRelayName(7), "");
    EXPECT_TRUE(writes([&] { config.SetCaptureGridLeftEdge(3); }));
    EXPECT_TRUE(writes([&] { config.SetLanguage("English"); }));
    EXPECT_FALSE(writes([&] { config.SetFtpPort(2121); }));
    EXPECT_FALSE(writes([&] { config.SetShowLEDRealDec(0); }));
    EXPECT_FALSE(writes([&] { config.SetPosLeftTop(POINT{5, 6}); }));
    EXPECT_FALSE(writes([&] { config.SetEmailSMTP("smtp.example"); }));
    // There are five brightness values, 0 to 4. Index 5 is ignored without a write, while index 4
    // below is stored and saved.
    EXPECT_FALSE(writes([&] { config.SetBrightVal(5, 1); }));
    EXPECT_FALSE(writes([&] { config.SetScreenRect(3, RECT{}); }));
    EXPECT_TRUE(writes([&] { config.SetBrightVal(4, 50); }));
    EXPECT_EQ(config.GetBrightVal(4), 50);
    // Reading outside the range gives 0.
    EXPECT_EQ(config.GetBrightVal(-1), 0);
    EXPECT_FALSE(writes([&] { config.SetNetStoragePath("/srv/store"); }));
    // The last setter left no file behind, so this call writes everything anew, including the
    // settings whose setters do not save.
    ASSERT_EQ(config.Save(), S_OK);

    CZk4Config reread;
    reread.Init(m_cfg);
    EXPECT_EQ(reread.GetNetStoragePath(), "/srv/store");
    EXPECT_EQ(reread.GetColorTempture(), 6500);
    EXPECT_EQ(reread.GetCaptureGridLeftEdge(), 3);
    EXPECT_EQ(reread.GetPosLeftTop(), (POINT{5, 6}));
    EXPECT_EQ(reread.IsShowLEDRealDec(), 0);
}

TEST_F(Zk4ConfigTest, ComputedSettings) {
    CZk4Config config;
    config.Init(m_cfg);
    // With default settings the rate is 30, and switching SendPlayAs25FPS off raises it to 60. The
    // FpsSel choices come into play further down, once the sending card is off.
    EXPECT_EQ(config.GetFps(), 30.0f);
    config.SetSendPlayAs25FPS(0);
    EXPECT_EQ(config.GetFps(), 60.0f);
    config.SetPlayMode(3);
    // While a sending card is used, the 3 just set is not returned as such: the argument decides
    // whether it reads as 2 or 1. Without the card the same 3 comes back unchanged, as checked
    // further down.
    EXPECT_EQ(config.GetPlayMode(0), 2);
    EXPECT_EQ(config.GetPlayMode(1), 1);

    config.SetIsUseSendCard(0);
    EXPECT_EQ(config.GetPlayMode(0), 1) << "the mode set while a sending card was used is not kept";
    // Pairs of selector and expected rate. Selectors outside the known range, here 10 and -1, give
    // 25, the same as selector 0.
    const std::pair<int, float> fps[] = {{1, 15}, {2, 5}, {9, 20}, {0, 25}, {10, 25}, {-1, 25}};
    for (auto [sel, rate] : fps) {
        config.SetFpsSel(sel);
        EXPECT_EQ(config.GetFps(), rate) << sel;
    }
    config.SetPlayMode(3);
    EXPECT_EQ(config.GetPlayMode(0), 3);

    config.SetIsShowMouse(0);
    EXPECT_EQ(config.IsShowSizingFrame(), 0);
}

TEST_F(Zk4ConfigTest, ListOperations) {
    CZk4Config config;
    config.Init(m_cfg);
    // A count of zero is allowed and leaves an empty list; growing it again fills it with default
    // screens of 256 by 256.
    config.SetScreenCount(0);
    EXPECT_EQ(config.GetScreenCount(), 0);
    config.SetScreenCount(3);
    ASSERT_EQ(config.GetScreenCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(config.GetScreenRect(i), (RECT{0, 0, 256, 256}));
    config.SetScreenRect(1, RECT{256, 0, 512, 128});
    config.DeleteScrnConfig(0);
    // Deleting entry 0 moves the later ones down, so the rectangle set at index 1 is now found at
    // 0. An index held across a deletion points to another screen.
    EXPECT_EQ(config.GetScreenRect(0), (RECT{256, 0, 512, 128}));
    // Two screens are left, so 2 is the first index past the end. Bad indices give a null pointer,
    // which callers have to check.
    EXPECT_EQ(config.GetScrnConfig(2), nullptr);
    EXPECT_EQ(config.GetScrnConfig(-1), nullptr);

    EXPECT_EQ(config.GetRemoteConfig(config.GetRemoteCount()), nullptr);
    EXPECT_EQ(config.GetRemoteConfig(-1), nullptr);
    EXPECT_EQ(config.GetLedName(5), "");
    // Deleting at an index past the end is ignored.
    config.DeleteRemoteConfig(5);
    EXPECT_EQ(config.GetRemoteCount(), 1);

    // No Save is called in this test, so finding two screens here shows that the list operations
    // wrote the file themselves.
    CZk4Config reread;
    reread.Init(m_cfg);
    EXPECT_EQ(reread.GetScreenCount(), 2);
    EXPECT_NE(reread.GetRemoteConfig(0)->GetId(), config.GetRemoteConfig(0)->GetId())
        << "identifiers are made anew by every load";
}

TEST_F(Zk4ConfigTest, StartUpEntriesAndUsbProfile) {
    CZk4Config config;
    config.Init(m_cfg);
    // Lies below the folder that SetUp gave to XDG_CONFIG_DIRS, so the real start-up entries of
    // the machine are not touched.
    const QString entry = m_dir.filePath("xdg/autostart/TideMonitor.desktop");
    config.SetIsMonitorStart(1);
    EXPECT_EQ(config.IsMonitorStart(), 1);
    const QString text = QString::fromUtf8(ReadAll(entry));
    // The line breaks on both sides make this match a whole line, and the quotes keep a program
    // path with spaces in one piece.
    EXPECT_TRUE(text.contains("\nExec=\"" + GetProgramFolder() + "TideMonitor\"\n")) << text.toStdString();
    config.SetIsMonitorStart(0);
    // Switching the setting off deletes the entry; it does not leave a disabled one behind.
    EXPECT_FALSE(QFile::exists(entry));

    EXPECT_EQ(config.IsAppAutoRun(), 0);
    config.SetAppAutoRun(1);
    EXPECT_EQ(config.IsAppAutoRun(), 1);
    QString value;
    // Reads the value directly through the registry layer, to show that the setting lives there
    // under the run key and holds this program's path.
    EXPECT_EQ(
        lt::registry::GetString(lt::registry::Hive::LocalMachine, lt::registry::kRunKey, "LUMENTIDE", value),
        S_OK);
    EXPECT_EQ(value, GetModulePath());
    config.SetAppAutoRun(0);
    EXPECT_EQ(config.IsAppAutoRun(), 0);

    EXPECT_EQ(config.IsCopyFirst(), 0);
    config.SetIsCopyFirst(1);
    EXPECT_EQ(config.IsCopyFirst(), 1);
    // The copy settings go to a profile file of their own under XDG_CONFIG_HOME and not to the
    // settings file at m_cfg.
    EXPECT_TRUE(ReadAll(m_dir.filePath("home/lumentide/UsbConfig")).contains("USBPLAY_COPY=YES"));
    config.SetCopyDest("/media/usb0");
    EXPECT_EQ(config.GetCopyDest(), "/media/usb0");
    config.SetIsCopyFirst(0);
    // Switching off stores "NO" and does not remove the entry; with an empty default, a missing
    // entry would read as empty.
    EXPECT_EQ(lt::profile::GetString("Config", "USBPLAY_COPY", "", 260, "UsbConfig"), "NO");
}

// A process killed by SIGKILL cannot clean up, so whatever is on disk at that moment is what the
// next start finds. The file must be complete at every instant of a save.
TEST_F(Zk4ConfigTest, KilledWhileSavingLeavesAReadableFile) {
    App();
    CZk4Config config;
    // Puts a complete file in place first, so a round killed before its first save still has
    // something valid to read.
    config.Init(m_cfg);
    std::set<QByteArray> seen;  // every save seals the password anew: distinct files prove saves ran
    for (int round = 0; round < 12; ++round) {
        QProcess saver;
        saver.start(QCoreApplication::applicationDirPath() + "/zk4_settings_reader", {m_cfg, "save-loop"});
        ASSERT_TRUE(saver.waitForStarted(10000));
        // The delay grows from 40 ms in round 0 to 40 + 23 * 11 = 293 ms in the last one, so the
        // kills land at different points of the saving cycle.
        QThread::msleep(40 + 23 * round);
        ::kill(pid_t(saver.processId()), SIGKILL);
        // Waits until the killed process is gone, so that nothing changes the file while it is
        // checked.
        saver.waitForFinished(10000);
        CXMLHelper xml;
        XmlNode root;
        ASSERT_EQ(xml.Load(m_cfg, &root), S_OK) << "round " << round;
        XmlNode screens;
        // Load fails without this element, so a file that parses but lacks it would not count as
        // intact.
        EXPECT_EQ(xml.GetChildNode(root, "ScrnParams", &screens), S_OK) << "round " << round;
        seen.insert(ReadAll(m_cfg));
    }
    // One of the distinct contents may be the file from Init. More than two therefore means that
    // the child processes replaced it at least twice, and the test did not pass just because
    // nothing was saved.
    EXPECT_GT(seen.size(), 2u);
}

}  // namespace
