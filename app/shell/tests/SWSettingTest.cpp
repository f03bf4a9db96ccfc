#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "DaemonLink.h"
#include "HotKeys.h"
#include "SWSettingProperty.h"
#include "ShellTestEnv.h"
#include "ltapp/screentools/AutoBackup.h"
#include "ltplatform/copydata/copydata.h"
#include "ltsupport/ScriptedPrompter.h"
#include "zk4common/MessageBus.h"
#include "zk4common/ModuleFolder.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {
namespace {

class SWSetting : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(m_xdg.isValid());
        m_oldDirs = qgetenv("XDG_CONFIG_DIRS");
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_xdg.filePath(QStringLiteral("etc"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_xdg.path()));
        m_path = Home(QStringLiteral("LUMENTIDE.cfg"));
        m_config.Init(m_path);
        lt::MessageBus::Listen(&m_main, [this](uint32_t m, uintptr_t w, intptr_t) {
            m_sent.push_back({m, w});
            return m == 1265 ? m_playModeAnswer : intptr_t(0);
        });
    }
    void TearDown() override {
        m_sheet.reset();
        lt::MessageBus::Forget(&m_main);
        qputenv("XDG_CONFIG_DIRS", m_oldDirs);
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        ShellTest::TearDown();
    }
    void Open() {
        SSettingsHost host;
        host.config = &m_config;
        host.mainWindow = &m_main;
        m_sheet = std::make_unique<CSWSettingProperty>(host);
        m_sheet->InitDialog();
        m_sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_sheet.get()));
    }
    template <class W>
    W* At(CSettingsPage* page, int id) {
        auto* w = qobject_cast<W*>(page->Control(id));
        EXPECT_TRUE(w) << id;
        return w;
    }
    // What a fresh settings object reads from the file.
    std::unique_ptr<CZk4Config> Stored() {
        auto c = std::make_unique<CZk4Config>();
        c->Init(m_path);
        return c;
    }
    std::vector<uint32_t> Messages() const {
        std::vector<uint32_t> out;
        for (const auto& s : m_sent) out.push_back(s.first);
        return out;
    }
    // The daemon's endpoint in the test's runtime folder, keeping what reaches it.
    HRESULT OpenDaemon() {
        return m_daemon.Open(lt::copydata::kDaemonEndpoint, [this](const lt::copydata::SIncoming& in) {
            m_atDaemon.push_back({in.kind, in.size, lt::copydata::TextFromBlock(in.data, in.size)});
            return int64_t(1);
        });
    }
    void Type(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // What reached the daemon's endpoint: the kind, the byte count, the text.
    struct SAtDaemon {
        uint32_t kind;
        uint32_t size;
        QString text;
    };
    std::vector<SAtDaemon> m_atDaemon;
    QTemporaryDir m_xdg;
    lt::copydata::CEndpoint m_daemon;
    QByteArray m_oldDirs, m_oldRuntime;
    QString m_path;
    CZk4Config m_config;
    QObject m_main;
    std::vector<std::pair<uint32_t, uintptr_t>> m_sent;
    intptr_t m_playModeAnswer = 0;
    std::unique_ptr<CSWSettingProperty> m_sheet;
};

TEST_F(SWSetting, SheetShowsOnePageBelowTheTabsAndKeepsChangesOnClose) {
    Open();
    QTabWidget* tabs = m_sheet->Tabs();
    ASSERT_EQ(tabs->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabs->tabText(i), LoadLangString(QStringLiteral("IDD25%1_Title").arg(i)));
    QWidget* pages[] = {m_sheet->General(), m_sheet->Network(), m_sheet->Operation()};
    const int tabBottom = tabs->tabBar()->mapTo(m_sheet.get(), tabs->tabBar()->tabRect(0).bottomLeft()).y();
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(pages[j]->isVisible(), i == j) << i << j;
        EXPECT_GT(pages[i]->mapTo(m_sheet.get(), QPoint(0, 0)).y(), tabBottom);
    }
    tabs->setCurrentIndex(2);
    QCheckBox* wait = At<QCheckBox>(m_sheet->Operation(), 1407);
    wait->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QTest::keyClick(wait, key);
        EXPECT_TRUE(m_sheet->isVisible()) << key;
    }
    wait->click();
    m_sheet->close();
    EXPECT_FALSE(m_sheet->isVisible());
    EXPECT_EQ(Stored()->IsWait30s(), 1);
}

TEST_F(SWSetting, GeneralPageWritesThroughAndTellsTheMainWindow) {
    m_config.SetIsUseSendCard(0);
    m_config.SetPlayMode(1);
    Open();
    CSettingsPage* page = m_sheet->General();
    EXPECT_FALSE(page->Control(1755)->isHidden());
    EXPECT_FALSE(page->Control(1756)->isHidden());
    EXPECT_TRUE(page->Control(2137)->isHidden());

    auto* mode = At<QComboBox>(page, 1755);
    mode->setCurrentIndex(0);
    EXPECT_TRUE(m_sent.empty()) << "the current mode sends nothing";
    m_playModeAnswer = -1;
    mode->setCurrentIndex(2);
    EXPECT_EQ(Messages(), std::vector<uint32_t>{1265});
    EXPECT_EQ(m_sent[0].second, 3u);
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_EQ(Stored()->GetPlayMode(1), 1);
    m_sent.clear();
    m_playModeAnswer = 0;
    mode->setCurrentIndex(2);
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{1265, 1264}));
    EXPECT_EQ(Stored()->GetPlayMode(1), 3);

    // USB play enables what goes with it; the destination gets its separator.
    auto* usb = At<QCheckBox>(page, 1374);
    ASSERT_FALSE(usb->isChecked());
    EXPECT_FALSE(page->Control(1867)->isEnabled());
    usb->click();
    for (int id : {1866, 1864, 1867}) EXPECT_TRUE(page->Control(id)->isEnabled()) << id;
    lt::test::CScriptedPrompter prompter;
    prompter.ScriptFolder(QStringLiteral("/mnt/x"));
    At<QPushButton>(page, 1867)->click();
    EXPECT_EQ(At<QLineEdit>(page, 1864)->text(), u"/mnt/x/");
    EXPECT_EQ(Stored()->GetCopyDest(), u"/mnt/x/");
    EXPECT_EQ(Stored()->IsUsbPlay(), 1);

    const QString entry = m_xdg.filePath(QStringLiteral("etc/autostart/LUMENTIDE.desktop"));
    At<QCheckBox>(page, 1009)->click();
    EXPECT_TRUE(QFile::exists(entry));
    At<QCheckBox>(page, 1009)->click();
    EXPECT_FALSE(QFile::exists(entry));

    m_sent.clear();
    At<QCheckBox>(page, 1012)->click();
    At<QCheckBox>(page, 1014)->click();
    At<QCheckBox>(page, 1373)->click();
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{1260, 1259, 1261}));
    const auto stored = Stored();
    EXPECT_EQ(stored->IsShowMouse(), 0);
    EXPECT_EQ(stored->IsScrnWndTopMost(), 1);
    EXPECT_EQ(stored->IsShowTableCloth(), 0);
}

TEST_F(SWSetting, SendingCardShowsSmoothScrollingInsteadOfThePlayMode) {
    m_config.SetIsUseSendCard(1);
    Open();
    CSettingsPage* page = m_sheet->General();
    EXPECT_TRUE(page->Control(1755)->isHidden());
    EXPECT_TRUE(page->Control(1756)->isHidden());
    EXPECT_FALSE(page->Control(2137)->isHidden());
    auto* smooth = At<QCheckBox>(page, 2137);
    EXPECT_FALSE(smooth->isChecked());
    smooth->click();
    EXPECT_EQ(Stored()->IsSendPlayAs25FPS(), 0);
    EXPECT_TRUE(m_sent.empty()) << "posted, not sent";
    QApplication::processEvents();
    EXPECT_EQ(Messages(), std::vector<uint32_t>{1301});
}

TEST_F(SWSetting, OperationPageDrivesTheBackupAndTheDaemon) {
    ASSERT_EQ(OpenDaemon(), S_OK);
    m_config.SetBackupInterval(7);
    lt::screentools::InitAutoBackup(7);
    lt::screentools::BackupOnSetting(false, 7);
    Open();
    CSettingsPage* page = m_sheet->Operation();
    auto* backup = At<QCheckBox>(page, 1012);
    auto* interval = At<QLineEdit>(page, 1003);
    EXPECT_FALSE(interval->isEnabled());
    backup->click();
    EXPECT_TRUE(lt::screentools::AutoBackupPending());
    EXPECT_EQ(lt::screentools::AutoBackupCountdown(), 7);
    EXPECT_TRUE(interval->isEnabled());
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_BACKUP_NOTIFY")});
    Type(interval, QStringLiteral("3"));
    EXPECT_EQ(lt::screentools::AutoBackupCountdown(), 3) << "a smaller interval brings the backup forward";
    EXPECT_EQ(Stored()->GetBackupInterval(), 3);
    Type(interval, QStringLiteral("9"));
    EXPECT_EQ(lt::screentools::AutoBackupCountdown(), 3);
    backup->click();
    EXPECT_EQ(lt::screentools::AutoBackupCountdown(), lt::screentools::kBackupIdle);
    EXPECT_FALSE(lt::screentools::AutoBackupPending());

    shown.clear();
    auto* end = At<QCheckBox>(page, 1016);
    end->click();
    EXPECT_TRUE(page->Control(1057)->isEnabled());
    end->click();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("IDD252_END_ONTIME_SET"),
                                  QStringLiteral("IDD252_END_ONTIME_CANCLE")}));

    At<QCheckBox>(page, 1011)->click();
    EXPECT_TRUE(QFile::exists(m_xdg.filePath(QStringLiteral("etc/autostart/TideMonitor.desktop"))));

    At<QPushButton>(page, 1943)->click();
    ASSERT_EQ(m_atDaemon.size(), 1u);
    EXPECT_EQ(m_atDaemon[0].kind, 1u);
    EXPECT_EQ(m_atDaemon[0].size, 38u);
    EXPECT_EQ(m_atDaemon[0].text, u"reload_config=TRUE");

    auto* monitor = At<QCheckBox>(page, 1857);
    EXPECT_FALSE(monitor->isChecked());
    monitor->click();
    ASSERT_FALSE(m_sent.empty());
    EXPECT_EQ(m_sent.back(), (std::pair<uint32_t, uintptr_t>{1831, 1}));

    auto* space = At<QSlider>(page, 1734);
    space->setValue(400);
    EXPECT_EQ(Stored()->GetLineSpace(), 342);

    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* keys = dynamic_cast<CHotKeys*>(QApplication::activeModalWidget());
        opened = keys != nullptr;
        if (keys) keys->reject();
    });
    At<QPushButton>(page, 2163)->click();
    EXPECT_TRUE(opened);
}

TEST_F(SWSetting, NetworkPageStoresOnlyOnSave) {
    ASSERT_EQ(OpenDaemon(), S_OK);
    m_config.SetEnableFtpAnnoymous(0);
    m_config.Save();
    Open();
    CSettingsPage* page = m_sheet->Network();
    const QByteArray before = ReadFile(QStringLiteral("LUMENTIDE.cfg"));
    auto* name = At<QLineEdit>(page, 1967);
    const QString oldName = name->text();
    Type(name, QStringLiteral("Hall?"));
    EXPECT_EQ(name->text(), u"Hall");
    EXPECT_EQ(shown.value(0), u"IDS_FILENAME_FORMAT");
    shown.clear();
    Type(name, QString(64, u'n'));
    EXPECT_EQ(name->text(), QString(63, u'n'));
    EXPECT_EQ(shown.value(0), u"IDS_FILENAME_LENGTH");
    Type(name, QStringLiteral("Hall"));

    auto* interval = At<QLineEdit>(page, 1018);
    Type(interval, QStringLiteral("0"));
    EXPECT_EQ(interval->text(), u"60") << "0 is refused";
    Type(interval, QStringLiteral("45"));
    auto* port = At<QLineEdit>(page, 1973);
    Type(port, QStringLiteral("70000"));
    EXPECT_EQ(port->text(), u"7000") << "the last digit goes beyond a port";
    Type(port, QStringLiteral("2121"));
    auto* password = At<QLineEdit>(page, 1977);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    Type(password, QStringLiteral("s3cret-pw"));
    auto* path = At<QLineEdit>(page, 2005);
    EXPECT_EQ(path->text(), CSparkmailSetting::DefaultStoragePath());

    // Anonymous throws away the unsaved name and password.
    At<QCheckBox>(page, 1978)->click();
    EXPECT_EQ(name->text(), oldName);
    EXPECT_TRUE(password->text().isEmpty());
    EXPECT_FALSE(password->isEnabled());
    EXPECT_FALSE(At<QLineEdit>(page, 1975)->isEnabled());
    At<QCheckBox>(page, 1978)->click();
    EXPECT_TRUE(password->isEnabled());
    Type(name, QStringLiteral("Hall"));
    Type(password, QStringLiteral("s3cret-pw"));

    EXPECT_EQ(ReadFile(QStringLiteral("LUMENTIDE.cfg")), before) << "nothing stored before Save";
    EXPECT_TRUE(m_atDaemon.empty());
    At<QPushButton>(page, 1983)->click();
    ASSERT_EQ(m_atDaemon.size(), 1u);
    EXPECT_EQ(m_atDaemon[0].kind, 4u);
    EXPECT_EQ(m_atDaemon[0].size, 0u);
    const auto stored = Stored();
    EXPECT_EQ(stored->GetFtpLedName(), u"Hall");
    EXPECT_EQ(stored->GetPrgUpdateTime(), u"45");
    EXPECT_EQ(stored->GetFtpPort(), 2121);
    EXPECT_EQ(stored->GetFtpPsw(), u"s3cret-pw");
    EXPECT_EQ(stored->GetEnableFtpAnnoymous(), 0);
    EXPECT_TRUE(stored->GetNetStoragePath().isEmpty()) << "the default folder is stored empty";
    EXPECT_FALSE(ReadFile(QStringLiteral("LUMENTIDE.cfg")).contains("s3cret-pw"));

    m_sheet->Network()->InitDialog();
    EXPECT_EQ(path->text(), CSparkmailSetting::DefaultStoragePath());
}

}  // namespace
}  // namespace lt::shell::test
