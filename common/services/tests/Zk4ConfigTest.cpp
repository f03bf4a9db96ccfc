#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <set>

#include "lt/profile.h"
#include "lt/registry.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/XMLHelper.h"
#include "zk4common/Zk4Config.h"

namespace {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Every location the settings object touches points into one temporary folder.
class Zk4ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        qputenv("LUMENTIDE_KEY_FILE", m_dir.filePath("key/machine.key").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("home").toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", m_dir.filePath("xdg").toLocal8Bit());
        qputenv("LUMENTIDE_SYSCONFDIR", m_dir.filePath("etc").toLocal8Bit());
        m_cfg = m_dir.filePath("LUMENTIDE.cfg");
    }
    void TearDown() override {
        for (const char* v : {"LUMENTIDE_KEY_FILE", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                              "LUMENTIDE_SYSCONFDIR", "LUMENTIDE_HOME"})
            qunsetenv(v);
    }
    // A file of one section body inside an otherwise minimal settings file.
    QByteArray File(const QByteArray& body, bool withScreens = true) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?><sysConfig>" + body +
               (withScreens ? QByteArray("<ScrnParams/>") : QByteArray()) + "</sysConfig>";
    }
    QString RunReader(const QStringList& args) {
        QProcess p;
        p.start(QCoreApplication::applicationDirPath() + "/zk4_settings_reader", QStringList{m_cfg} + args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QTemporaryDir m_dir;
    QString m_cfg;
};

// gtest's main has no application object; QProcess and applicationDirPath want one.
QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "Zk4Settings_tests";
    static char* argv[] = {name, nullptr};
    static auto* app =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

TEST_F(Zk4ConfigTest, InitWritesTheDefaultsFile) {
    CZk4Config config;
    config.Init(m_cfg);
    ASSERT_TRUE(QFile::exists(m_cfg));
    EXPECT_EQ(config.GetScreenCount(), 1);
    EXPECT_EQ(config.GetRemoteCount(), 1);

    // The protected password differs with every save; everything else is fixed.
    QString written = QString::fromUtf8(ReadAll(m_cfg));
    const QRegularExpression psw("<RemotePassWord>[A-Za-z0-9+/=]+</RemotePassWord>");
    ASSERT_TRUE(psw.match(written).hasMatch()) << written.toStdString();
    written.replace(psw, "<RemotePassWord>PROTECTED</RemotePassWord>");
    const QString golden = QString::fromUtf8(ReadAll(LT_TEST_DATA_DIR "/LUMENTIDE.defaults.cfg"));
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(written.toStdString(), golden.toStdString());

    QProcess lint;
    lint.start("xmllint", {"--noout", m_cfg});
    ASSERT_TRUE(lint.waitForFinished(30000)) << "xmllint (libxml2-utils) is needed";
    EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

    // Writing the same object again gives the same file (but the password).
    const QByteArray first = ReadAll(m_cfg);
    ASSERT_EQ(config.Save(), S_OK);
    EXPECT_EQ(QString::fromUtf8(ReadAll(m_cfg)).replace(psw, "x"),
              QString::fromUtf8(first).replace(psw, "x"));
}

TEST_F(Zk4ConfigTest, DefaultCredentialIsAnInstallationSetting) {
    CZk4Config shipped;
    EXPECT_EQ(shipped.GetRemoteName(), "kov");
    EXPECT_EQ(shipped.GetRemotePsw(), "kov");

    QDir().mkpath(m_dir.filePath("install/data"));
    WriteAll(m_dir.filePath("install/data/defaults.ini"), "[Remote]\r\nDefaultCredential=abc\r\n");
    qputenv("LUMENTIDE_HOME", m_dir.filePath("install").toLocal8Bit());
    CZk4Config other;
    EXPECT_EQ(other.GetRemoteName(), "abc");
    EXPECT_EQ(other.GetRemotePsw(), "abc");
}

TEST_F(Zk4ConfigTest, LoadClampsAndDefaults) {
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
             EXPECT_EQ(c.GetNicNum(), -1);
             EXPECT_EQ(c.GetLineSpace(), 7);
         }},
        {"grid", "<HueTuneWareParam><GridWidth>0</GridWidth><GridHeight>-3</GridHeight></HueTuneWareParam>",
         [](CZk4Config& c) {
             EXPECT_EQ(c.GetCaptureGridWidth(), 64);
             EXPECT_EQ(c.GetCaptureGridHeight(), 64);
         }},
        {"layout links default to 1", "<SoftWareParam><IsLayoutVLink>x</IsLayoutVLink></SoftWareParam>",
         [](CZk4Config& c) {
             EXPECT_EQ(c.IsLayoutHLink(), 1);
             EXPECT_EQ(c.IsLayoutVLink(), 1);
         }},
        {"floats and words",
         "<ledParamRange><CPUBar>12.5</CPUBar></ledParamRange><emailParam><ReportTimeSpace>4000000000"
         "</ReportTimeSpace><SMTP></SMTP></emailParam>",
         [](CZk4Config& c) {
             EXPECT_EQ(c.GetCPUBar(), 12.5f);
             EXPECT_EQ(c.GetReportTimeSpace(), 4000000000u);
             EXPECT_EQ(c.GetEmailSMTP(), "");
         }},
        {"later network settings win",
         "<SoftWareParam><NetWorkSettings><FtpPort>2121</FtpPort><FtpServer>a</FtpServer></NetWorkSettings>"
         "<NetWorkSettings><FtpServer>b</FtpServer></NetWorkSettings></SoftWareParam>",
         [](CZk4Config& c) {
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
        SCOPED_TRACE(c.name);
        WriteAll(m_cfg, File(c.body));
        CZk4Config config;
        config.Init(m_cfg);
        c.check(config);
    }
}

TEST_F(Zk4ConfigTest, MissingPartsKeepWhatTheObjectHeld) {
    CZk4Config config;
    config.Init(m_cfg);
    config.SetIsLayoutHLink(0);
    config.SetCPUBar(9.0f);
    config.AddFtpTransRemoteConfig(new CRemoteConfig);
    ASSERT_EQ(config.GetRemoteCount(), 1);

    // No "SoftWareParam": the three flags become 1, the player lists stay.
    WriteAll(m_cfg, File("<PlayParam><FpsSel>4</FpsSel></PlayParam>"));
    EXPECT_EQ(config.Load(), S_OK);
    EXPECT_EQ(config.IsLayoutHLink(), 1);
    EXPECT_EQ(config.GetFpsSel(), 4);
    EXPECT_EQ(config.GetRemoteCount(), 1);
    EXPECT_EQ(config.GetFtpTransRemoteCount(), 1);

    // No "ScrnParams": what comes before it is read, what comes after is not.
    WriteAll(m_cfg,
             File("<Language>French</Language><ledParamRange><CPUBar>1</CPUBar></ledParamRange>", false));
    EXPECT_EQ(config.Load(), E_POINTER);
    EXPECT_EQ(config.GetLanguage(), "French");
    EXPECT_EQ(config.GetCPUBar(), 9.0f);

    WriteAll(m_cfg, "not xml at all");
    EXPECT_EQ(config.Load(), E_POINTER);
    EXPECT_EQ(config.GetLanguage(), "French");
}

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
    EXPECT_EQ(config.GetRPort(0), 6100);
    EXPECT_EQ(config.GetPassword(0), "typed by hand");
    EXPECT_EQ(config.GetRVncQuality(0), 2);
    EXPECT_EQ(config.GetRPort(1), 0);
    EXPECT_EQ(config.GetPassword(1), "");
    EXPECT_EQ(config.GetLedName(1), "ledname");
    ASSERT_EQ(config.GetFtpTransRemoteCount(), 1);
    EXPECT_EQ(config.GetFtpTransIP(0), "10.0.0.9");
    ASSERT_EQ(config.GetScreenCount(), 2);
    EXPECT_EQ(config.GetScreenRect(0), (RECT{10, 0, 266, 32}));
    EXPECT_EQ(config.GetScreenRect(1), (RECT{0, 0, 64, 256}));
    EXPECT_EQ(config.GetScrnConfig(1)->GetScreenLineDir(), 2);
    EXPECT_EQ(config.GetScreenLineDir(1), 0);
    EXPECT_EQ(config.GetScreenConfigFile(1), "a.rcvp");

    // The line direction is always written as 0.
    config.SetScreenLineDir(1, 2);
    EXPECT_TRUE(ReadAll(m_cfg).contains("<LineDir>0</LineDir>"));
    EXPECT_FALSE(ReadAll(m_cfg).contains("<LineDir>2</LineDir>"));
}

TEST_F(Zk4ConfigTest, LoadingNeverWritesTheFile) {
    WriteAll(m_cfg, File("<SoftWareParam><IsRebooting>1</IsRebooting></SoftWareParam>"));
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

TEST_F(Zk4ConfigTest, PasswordsAreStoredProtected) {
    App();
    CZk4Config config;
    config.Init(m_cfg);
    config.SetRemotePsw("s3cret");
    config.SetPassword(0, "pl4yer");
    config.SetFtpPsw("ftp-pass");
    config.SetEmailSendPass("mail-pass");
    ASSERT_EQ(config.Save(), S_OK);
    const QByteArray file = ReadAll(m_cfg);
    for (const char* secret : {"s3cret", "pl4yer", "ftp-pass", "mail-pass"}) {
        EXPECT_FALSE(file.contains(secret)) << secret;
        EXPECT_FALSE(file.contains(QString(secret).toUtf8().toBase64())) << secret;
    }

    // The daemon's own copy of the reader, in its own process.
    EXPECT_EQ(RunReader({"remote-password"}), "s3cret");
    EXPECT_EQ(RunReader({"player-password", "0"}), "pl4yer");

    CZk4Config again;
    again.Init(m_cfg);
    EXPECT_EQ(again.GetFtpPsw(), "ftp-pass");
    EXPECT_EQ(again.GetEmailSendPass(), "mail-pass");

    // A value written in the clear (an older file, or by hand) reads as it stands.
    QByteArray plain = file;
    plain.replace(QRegularExpression("<RemotePassWord>[^<]*</RemotePassWord>")
                      .match(QString::fromUtf8(file))
                      .captured(0)
                      .toUtf8(),
                  "<RemotePassWord>abcd</RemotePassWord>");
    WriteAll(m_cfg, plain);
    EXPECT_EQ(RunReader({"remote-password"}), "abcd");
}

TEST_F(Zk4ConfigTest, NoKeyMeansNoSaveRatherThanAClearPassword) {
    CZk4Config config;
    config.Init(m_cfg);
    const QByteArray before = ReadAll(m_cfg);
    qputenv("LUMENTIDE_KEY_FILE", "/proc/no/such/machine.key");
    config.SetRemotePsw("s3cret");
    EXPECT_LT(config.Save(), 0);
    EXPECT_EQ(ReadAll(m_cfg), before);
}

TEST_F(Zk4ConfigTest, WhichSettersRewriteTheFile) {
    CZk4Config config;
    config.Init(m_cfg);
    // Removing the file shows whether a setter wrote it again.
    const auto writes = [&](const std::function<void()>& set) {
        QFile::remove(m_cfg);
        set();
        return QFile::exists(m_cfg);
    };
    EXPECT_FALSE(writes([&] { config.SetColorTempture(config.GetColorTempture()); }));
    EXPECT_FALSE(writes([&] { config.SetUseColorTempture(config.IsUseColorTempture()); }));
    EXPECT_FALSE(writes([&] { config.SetIsEnableHotKey(config.IsEnableHotKey()); }));
    EXPECT_FALSE(writes([&] { config.SetIsInfoRunAsAdmin(1); }));
    EXPECT_TRUE(writes([&] { config.SetColorTempture(6500); }));
    EXPECT_TRUE(writes([&] { config.SetIsInfoRunAsAdmin(0); }));
    EXPECT_EQ(config.IsInfoRunAsAdmin(), 1);
    EXPECT_TRUE(writes([&] { config.SetIsUseIntelliMoudlue(1); }));
    EXPECT_EQ(config.IsUseIntelliMoudlue(), 0);
    EXPECT_TRUE(ReadAll(m_cfg).contains("<UseIntelliMoudlue>0</UseIntelliMoudlue>"));
    EXPECT_TRUE(writes([&] { config.SetRelayName(7, "x"); }));
    EXPECT_EQ(config.GetRelayName(7), "");
    EXPECT_TRUE(writes([&] { config.SetCaptureGridLeftEdge(3); }));
    EXPECT_TRUE(writes([&] { config.SetLanguage("English"); }));
    EXPECT_FALSE(writes([&] { config.SetFtpPort(2121); }));
    EXPECT_FALSE(writes([&] { config.SetShowLEDRealDec(0); }));
    EXPECT_FALSE(writes([&] { config.SetPosLeftTop(POINT{5, 6}); }));
    EXPECT_FALSE(writes([&] { config.SetEmailSMTP("smtp.example"); }));
    EXPECT_FALSE(writes([&] { config.SetBrightVal(5, 1); }));
    EXPECT_FALSE(writes([&] { config.SetScreenRect(3, RECT{}); }));
    EXPECT_TRUE(writes([&] { config.SetBrightVal(4, 50); }));
    EXPECT_EQ(config.GetBrightVal(4), 50);
    EXPECT_EQ(config.GetBrightVal(-1), 0);
    EXPECT_FALSE(writes([&] { config.SetNetStoragePath("/srv/store"); }));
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
    EXPECT_EQ(config.GetFps(), 30.0f);
    config.SetSendPlayAs25FPS(0);
    EXPECT_EQ(config.GetFps(), 60.0f);
    config.SetPlayMode(3);
    EXPECT_EQ(config.GetPlayMode(0), 2);
    EXPECT_EQ(config.GetPlayMode(1), 1);

    config.SetIsUseSendCard(0);
    EXPECT_EQ(config.GetPlayMode(0), 1) << "the mode set while a sending card was used is not kept";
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
    config.SetScreenCount(0);
    EXPECT_EQ(config.GetScreenCount(), 0);
    config.SetScreenCount(3);
    ASSERT_EQ(config.GetScreenCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(config.GetScreenRect(i), (RECT{0, 0, 256, 256}));
    config.SetScreenRect(1, RECT{256, 0, 512, 128});
    config.DeleteScrnConfig(0);
    EXPECT_EQ(config.GetScreenRect(0), (RECT{256, 0, 512, 128}));
    EXPECT_EQ(config.GetScrnConfig(2), nullptr);
    EXPECT_EQ(config.GetScrnConfig(-1), nullptr);

    EXPECT_EQ(config.GetRemoteConfig(config.GetRemoteCount()), nullptr);
    EXPECT_EQ(config.GetRemoteConfig(-1), nullptr);
    EXPECT_EQ(config.GetLedName(5), "");
    config.DeleteRemoteConfig(5);
    EXPECT_EQ(config.GetRemoteCount(), 1);

    CZk4Config reread;
    reread.Init(m_cfg);
    EXPECT_EQ(reread.GetScreenCount(), 2);
    EXPECT_NE(reread.GetRemoteConfig(0)->GetId(), config.GetRemoteConfig(0)->GetId())
        << "identifiers are made anew by every load";
}

TEST_F(Zk4ConfigTest, StartUpEntriesAndUsbProfile) {
    CZk4Config config;
    config.Init(m_cfg);
    const QString entry = m_dir.filePath("xdg/autostart/TideMonitor.desktop");
    config.SetIsMonitorStart(1);
    EXPECT_EQ(config.IsMonitorStart(), 1);
    const QString text = QString::fromUtf8(ReadAll(entry));
    EXPECT_TRUE(text.contains("\nExec=\"" + GetProgramFolder() + "TideMonitor\"\n")) << text.toStdString();
    config.SetIsMonitorStart(0);
    EXPECT_FALSE(QFile::exists(entry));

    EXPECT_EQ(config.IsAppAutoRun(), 0);
    config.SetAppAutoRun(1);
    EXPECT_EQ(config.IsAppAutoRun(), 1);
    QString value;
    EXPECT_EQ(
        lt::registry::GetString(lt::registry::Hive::LocalMachine, lt::registry::kRunKey, "LUMENTIDE", value),
        S_OK);
    EXPECT_EQ(value, GetModulePath());
    config.SetAppAutoRun(0);
    EXPECT_EQ(config.IsAppAutoRun(), 0);

    EXPECT_EQ(config.IsCopyFirst(), 0);
    config.SetIsCopyFirst(1);
    EXPECT_EQ(config.IsCopyFirst(), 1);
    EXPECT_TRUE(ReadAll(m_dir.filePath("home/lumentide/UsbConfig")).contains("USBPLAY_COPY=YES"));
    config.SetCopyDest("/media/usb0");
    EXPECT_EQ(config.GetCopyDest(), "/media/usb0");
    config.SetIsCopyFirst(0);
    EXPECT_EQ(lt::profile::GetString("Config", "USBPLAY_COPY", "", 260, "UsbConfig"), "NO");
}

TEST_F(Zk4ConfigTest, KilledWhileSavingLeavesAReadableFile) {
    App();
    CZk4Config config;
    config.Init(m_cfg);
    std::set<QByteArray> seen;  // every save seals the password anew: distinct files prove saves ran
    for (int round = 0; round < 12; ++round) {
        QProcess saver;
        saver.start(QCoreApplication::applicationDirPath() + "/zk4_settings_reader", {m_cfg, "save-loop"});
        ASSERT_TRUE(saver.waitForStarted(10000));
        QThread::msleep(40 + 23 * round);
        ::kill(pid_t(saver.processId()), SIGKILL);
        saver.waitForFinished(10000);
        CXMLHelper xml;
        XmlNode root;
        ASSERT_EQ(xml.Load(m_cfg, &root), S_OK) << "round " << round;
        XmlNode screens;
        EXPECT_EQ(xml.GetChildNode(root, "ScrnParams", &screens), S_OK) << "round " << round;
        seen.insert(ReadAll(m_cfg));
    }
    EXPECT_GT(seen.size(), 2u);
}

}  // namespace
