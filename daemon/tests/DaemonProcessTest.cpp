// The daemon TideMonitor as a process of its own, with a fake main program
// that checks logons and answers commands, against WallLink's clients centre
// and against scripted controllers on loopback.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <mutex>

#include "FileHelpers.h"
#include "ScriptedController.h"
#include "lt/endian.h"
#include "lt/quuid.h"
#include "ltsupport/CentreWatcher.h"
#include "ltsupport/TideMonitorProcess.h"
#include "showmodel/PrjExports.h"
#include "walllink/ClientsCenter.h"

namespace {

using namespace scripted;
using ltsupport::TideMonitorProcess;

// Gives 32 hex digits in the form the fake's log uses, so expected log lines can be built from a
// GUID.
QString Hex(const GUID& g) {
    const auto bytes = lt::GuidToBytes(g);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), 16).toHex());
}

// The callbacks may run on a thread of the centre while the test polls, hence the lock.
struct Watcher : ltsupport::CCentreWatcher {
    std::mutex lock;
    int logons = 0;
    int32_t screenCount = 0;
    std::vector<int32_t> sizes;
    std::vector<std::pair<GUID, uint32_t>> records;

    HRESULT OnLoggedOn(const GUID*, int32_t count, const int32_t* s) override {
        std::lock_guard<std::mutex> l(lock);
        ++logons;
        screenCount = count;
        // Copies 16 values whatever the count says, so the caller must pass at least that many.
        // The first two are the width and height of the first screen.
        sizes.assign(s, s + 16);
        return S_OK;
    }
    HRESULT OnStatusRecord(const GUID*, const GUID* record, uint32_t value) override {
        std::lock_guard<std::mutex> l(lock);
        records.emplace_back(*record, value);
        return S_OK;
    }
};

ltsupport::TideMonitorOptions Options() {
    ltsupport::TideMonitorOptions o;
    // The two names differ only in case: the centre logs on as "Admin", the scripted controllers
    // as "admin", which tells them apart in the fake's log.
    o.users = QStringList{"Admin:secret", "admin:pw"};
    o.commandResult = "7";
    return o;
}

class DaemonProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        // The controller's own folder (its packed programs go to Temp/ there).
        qputenv("LUMENTIDE_HOME", m_home.path().toUtf8());
        // The daemon is a member set up with the fixture, so it must already run here; if not, its
        // own output explains the failure.
        ASSERT_TRUE(m_daemon.Running()) << m_daemon.Failure().toStdString() << "\n"
                                        << m_daemon.Output().toStdString();
    }
    void TearDown() override {
        // The scripted tests create no centre. Where there is one, it goes before m_watcher, whose
        // address it was given: members are destroyed only after TearDown.
        if (m_centre) DestoryClientsCenter();
        qunsetenv("LUMENTIDE_HOME");
    }
    bool Until(const std::function<bool()>& done, int ms = 20000) {
        return TideMonitorProcess::Until(done, ms);
    }
    // Starting from -1, a query that fails cannot pass for a match. The tests expect 3 after an
    // accepted logon and 2 after a refused one.
    bool State(int32_t want) {
        return Until([&] {
            int32_t s = -1;
            return m_centre->GetClientState(&m_player.guid, &s) == S_OK && s == want;
        });
    }
    // Registers the player but does not connect it. Each test calls ConnectClient itself, by which
    // time the watcher is in place and cannot miss the logon.
    void StartCentre() {
        m_centre = CreateClientsCenter();
        ASSERT_TRUE(m_centre);
        m_player.guid = lt::NewRandomGuid();
        m_player.host = "127.0.0.1";
        m_player.port = m_daemon.Port();
        m_player.user = "Admin";
        m_player.password = "secret";
        ASSERT_EQ(m_centre->AddClient(&m_player), S_OK);
        m_centre->AddWatcher(&m_watcher);
    }
    // The body of a 1006 from a scripted controller, checked for its size.
    static int32_t LogonResult(Controller& c) {
        std::vector<uint8_t> reply;
        // The kind is little-endian in the first two bytes: 1006 is 0x03EE, so 0xEE comes first,
        // then 0x03. With the 74 bytes of body that makes 76, and the result fills the last four,
        // from 72 on.
        if (!c.Next(reply, 20000) || reply.size() != 76 || (reply[0] | reply[1] << 8) != 1006) {
            ADD_FAILURE() << "no 1006 of 74 bytes";
            // No test expects 1 (they compare with 0 or -1), so the caller's check fails as well.
            return 1;
        }
        return int32_t(Get32(reply, 72));
    }

    QTemporaryDir m_home;
    TideMonitorProcess m_daemon{Options()};
    IClientsCenter* m_centre = nullptr;
    SLiveClient m_player;
    Watcher m_watcher;
};

TEST_F(DaemonProcess, TheMainProgramChecksTheLogonAndAnswersTheCommands) {
    // Before its logon a controller's command and remote-desktop messages reach nothing.
    Controller early(m_daemon.Port());
    early.Send(Command({'<', 'a', '>'}, 3));
    early.Send(Typed(1015, {}));
    early.Send(Typed(1025, {1, 2, 3}));
    early.Send(Logon(kController, u"wrong", 402, u""));
    EXPECT_EQ(LogonResult(early), -1);
    // A refused logon must not open the way for commands either; the count of "block 627" lines
    // further down proves it.
    early.Send(Command({'<', 'b', '>'}, 3));
    EXPECT_EQ(m_daemon.MainLog("logon"), QStringList{"logon 274 " + Hex(kController) + " admin -1"});

    // The centre logs on: 274 bytes of kind 7 at the main program, its screens back.
    StartCentre();
    ASSERT_EQ(m_centre->ConnectClient(&m_player.guid), S_OK);
    ASSERT_TRUE(State(3));
    // The refused scripted logon is entry 0, so the centre's is entry 1. If it is missing, value()
    // gives an empty string and the comparison fails without an index error.
    EXPECT_EQ(m_daemon.MainLog("logon").value(1), "logon 274 " + Hex(m_player.guid) + " Admin 0");
    EXPECT_EQ(m_watcher.screenCount, 1);
    EXPECT_EQ(m_watcher.sizes[0], 1920);
    EXPECT_EQ(m_watcher.sizes[1], 1080);

    // A command arrives as kind 2 with the controller GUID; its kind 3 comes back as 1011.
    const GUID command = lt::NewRandomGuid();
    const QString text = "<TdnCommand><Type>TideCmd_Play</Type></TdnCommand>";
    // The length counts bytes of UTF-16: the 50 characters of this text make 100.
    ASSERT_EQ(m_centre->SendCommand(&m_player.guid, &command, reinterpret_cast<const uint8_t*>(text.utf16()),
                                    int32_t(text.size() * 2)),
              S_OK);
    ASSERT_TRUE(Until([&] {
        std::lock_guard<std::mutex> l(m_watcher.lock);
        return !m_watcher.records.empty();
    }));
    EXPECT_EQ(m_watcher.records[0].first, command);
    // The 7 is the commandResult from Options(), carried back through the daemon to the watcher.
    EXPECT_EQ(m_watcher.records[0].second, 7u);
    // Only the centre's command: nothing of the early controller was queued.
    const QStringList commands = m_daemon.MainLog("block 627");
    ASSERT_EQ(commands.size(), 1) << commands.join('\n').toStdString();
    // The block starts with two zero bytes, "0000" in hex, then the controller's GUID at 2 and the
    // command's at 18.
    EXPECT_TRUE(commands[0].contains(' ' + QString("0000") + Hex(m_player.guid) + Hex(command)));
    EXPECT_TRUE(commands[0].endsWith(' ' + text));

    // A refused password: 1006 with -1, connected but not logged on.
    SLiveClient changed = m_player;
    changed.password = "other";
    // The update alone makes the centre log on again. That is the third logon line, after the
    // scripted refusal and the centre's first success.
    ASSERT_EQ(m_centre->UpdateClient(&changed), S_OK);
    ASSERT_TRUE(Until([&] { return m_daemon.MainLog("logon").size() == 3; }));
    EXPECT_EQ(m_daemon.MainLog("logon")[2], "logon 274 " + Hex(m_player.guid) + " Admin -1");
    EXPECT_TRUE(State(2));
}

// All three controllers use the same GUID, so each logon competes for one session. The wrong
// password must leave the first in place, and only the accepted third may push it out.
TEST_F(DaemonProcess, ALogonReplacesAnOlderSessionOnlyWhenTheMainProgramAcceptsIt) {
    Controller first(m_daemon.Port());
    first.Send(Logon(kController, u"pw", 402, u""));
    ASSERT_EQ(LogonResult(first), 0);
    Controller second(m_daemon.Port());
    second.Send(Logon(kController, u"wrong", 402, u""));
    EXPECT_EQ(LogonResult(second), -1);
    // The first still works: its command goes to the main program and its answer comes back.
    first.Send(Command({'a', 0}, 2));
    std::vector<uint8_t> reply;
    ASSERT_TRUE(first.Next(reply, 20000));
    EXPECT_EQ(reply[0] | reply[1] << 8, 1011);
    // One block in all: the refused second logon put nothing in the main program's way.
    EXPECT_EQ(m_daemon.MainLog("block 627").size(), 1);

    Controller third(m_daemon.Port());
    third.Send(Logon(kController, u"pw", 402, u""));
    EXPECT_EQ(LogonResult(third), 0);
    // The close is awaited before the third sends, so the answer below belongs to the session that
    // took over.
    EXPECT_TRUE(first.ClosedByPeer(20000));
    third.Send(Command({'b', 0}, 2));
    ASSERT_TRUE(third.Next(reply, 20000));
    EXPECT_EQ(reply[0] | reply[1] << 8, 1011);
    EXPECT_FALSE(second.Next(reply, 200));  // the refused one is told nothing more
}

TEST_F(DaemonProcess, AProgramArrivesAndIsPlayedAndCalibrationDataLandsInTheProgramFolder) {
    QTemporaryDir media;
    const QString a = media.filePath("a.jpg"), b = media.filePath("b.jpg");
    ASSERT_TRUE(smtest::WriteAll(a, QByteArray(300000, 'a')));
    ASSERT_TRUE(smtest::WriteAll(b, QByteArray(2000, 'b')));
    auto picture = [](const QString& path) {
        smtest::Ptr<IItem> item = smtest::MakeItem(ITEM_PICTURE);
        smtest::SourceOf(item)->SetFilePath(path);
        return item;
    };
    const QString project = media.filePath("show.tdn");
    ASSERT_EQ(SaveProject(smtest::ProjectWith({picture(a), picture(b)}).Get(), project, 0), S_OK);
    const QString calibration = media.filePath("CalibratinData");
    ASSERT_TRUE(smtest::WriteAll(calibration, QByteArray(70000, 'c')));

    StartCentre();
    ASSERT_EQ(m_centre->ConnectClient(&m_player.guid), S_OK);
    ASSERT_TRUE(State(3));
    const GUID task = lt::NewRandomGuid(), calibrate = lt::NewRandomGuid();
    ASSERT_EQ(m_centre->SendProgram(&m_player.guid, &task, project, "sub", 1), S_OK);
    // Both transfers are under way together; neither waits for the other to finish.
    ASSERT_EQ(m_centre->SendCalibrationData(&m_player.guid, &calibrate, calibration), S_OK);
    auto finished = [&](const GUID& g) {
        STranTask t;
        return m_centre->GetTask(&m_player.guid, &g, &t) == S_OK && t.finished == 1;
    };
    ASSERT_TRUE(Until([&] { return finished(task) && finished(calibrate); }, 60000));

    // The packed program and its media, byte for byte, and no partial file left.
    const QString received = m_daemon.ReceiveFolder() + "sub/";
    QStringList names;
    // Hidden files and subfolders are included, so a leftover partial file under any name would
    // spoil the list, and so would calibration data that landed here.
    QDirIterator it(m_daemon.ReceiveFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) names << QFileInfo(it.next()).fileName();
    // QDirIterator promises no order.
    names.sort();
    EXPECT_EQ(names, (QStringList{"a.jpg", "b.jpg", "show.tdn"}));
    QDirIterator files(received, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString name = QFileInfo(path).fileName();
        // The project is packed before it is sent, so it is compared with the packed copy below,
        // not with the file saved above.
        if (name != "show.tdn") {
            EXPECT_EQ(Md5(path), Md5(media.filePath(name))) << name.toStdString();
        }
    }
    // The sender names its packed copy after the task's GUID and puts it below the LUMENTIDE_HOME
    // that SetUp set for this process.
    const QString packed = m_home.filePath("Temp/" + QString::fromStdString(lt::GuidToString(task)) + ".tdn");
    ASSERT_TRUE(QFileInfo::exists(packed)) << packed.toStdString();
    EXPECT_EQ(Md5(received + "show.tdn"), Md5(packed));
    EXPECT_TRUE(QFileInfo(received + "show.tdn").size() > 0);
    // The play flag: the main program is told the path below its receive folder.
    ASSERT_TRUE(Until([&] { return !m_daemon.MainLog("play").isEmpty(); }));
    // Comparing the whole list also shows that play was ordered exactly once up to now.
    EXPECT_EQ(m_daemon.MainLog("play"), QStringList{"play " + received + "show.tdn"});

    EXPECT_EQ(Md5(m_daemon.ProgramFolder() + "CalibratinData"), Md5(calibration));
    // The .tmp name must be gone by the time the task counts as finished.
    EXPECT_FALSE(QFileInfo::exists(m_daemon.ProgramFolder() + "CalibratinData.tmp"));
}

}  // namespace

int main(int argc, char** argv) {
    // Qt's processes and event loop need an application object, so it is created before any test
    // and outlives them all.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
