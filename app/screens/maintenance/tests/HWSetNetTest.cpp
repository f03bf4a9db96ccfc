#include <QCryptographicHash>
#include <atomic>
#include <thread>

#include "HWSetFixture.h"
#include "ltapp/maintenance/AccessCodes.h"
#include "ltapp/output/SenderEvents.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "zk4common/MessageBus.h"

namespace lt::maintenance::test {
namespace {

using Frame = lt::test::CFakeReceivingCard::SFrame;
using Bytes = std::vector<uint8_t>;
constexpr size_t kCmd = 12;  // command bytes behind the addresses
constexpr int kImage = 0x30000;

Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 31 + seed + (i >> 9));
    return b;
}

Bytes Record(uint8_t seed) {
    Bytes r(32);
    for (size_t i = 0; i < 32; ++i) r[i] = uint8_t(seed + i);
    return r;
}

class HWSetNet : public HWSetTestOn<lt::test::CardLinkTest> {
protected:
    void SetUp() override {
        HWSetTestOn<lt::test::CardLinkTest>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_flash = std::make_unique<lt::test::CFakeCardFlash>(m_card);
        SetProtocolWaitPercent(10);
        // The engine starts only with a screen to send to.
        ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
        Zk4SetCallBackFun(&output::OnSenderEvent);
    }
    void TearDown() override {
        m_dialog.reset();
        Zk4SetCallBackFun(nullptr);
        m_flash.reset();
        HWSetTestOn<lt::test::CardLinkTest>::TearDown();
    }
    bool WriteBytes(const QString& path, const Bytes& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(bytes.data()),
                                                       qint64(bytes.size())) == qint64(bytes.size());
    }
    Bytes ReadFile(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QByteArray a = f.readAll();
        return Bytes(a.begin(), a.end());
    }
    // Waits until the dialog's list shows line (the engine's events trail the operation).
    bool WaitLine(const QString& line, int ms = 5000) {
        return lt::test::WaitFor([&] { return Lines().contains(line); }, ms);
    }
    std::unique_ptr<lt::test::CFakeCardFlash> m_flash;
};

TEST_F(HWSetNet, DetectsTheChainNewestFirstAndClearsItsCounters) {
    QObject mainWindow;
    MessageBus::SetMainWindow(&mainWindow);
    m_flash->SetKinds({4, 4, 4});
    m_flash->SetRecordBytes(1, 38, {0, 0, 0, 100, 0, 0, 1, 0, 0, 0, 0x0E, 0x8B});
    StartEngine();

    ASSERT_TRUE(Press(kDetectAll));
    ASSERT_TRUE(WaitLine(QStringLiteral("Cards 3")));
    QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0], u"Cards 3");
    EXPECT_TRUE(lines[1].startsWith(QLatin1String("Card 3: ")));
    EXPECT_TRUE(lines[2].startsWith(QLatin1String("Card 2: ")));
    EXPECT_TRUE(lines[2].endsWith(QLatin1String("0h 0m 3s P=25600 E=256 R=10000"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QLatin1String("Card 1: ")));
    EXPECT_EQ(output::SenderNotifyWindow(), &Dialog());

    // One packet clears every card; the next detection reads zeros.
    m_card.ClearFrames();
    ASSERT_TRUE(Press(kClearCounters));
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_flash->CounterClears() == 1; }));
    const auto clears = m_card.FramesOfType(0x09);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].bytes[kCmd + 3], 0xFF);
    EXPECT_EQ(clears[0].bytes[kCmd + 4], 0xFF);
    ASSERT_TRUE(Press(kDetectAll));
    ASSERT_TRUE(WaitLine(QStringLiteral("Cards 3")));
    EXPECT_TRUE(Lines()[2].endsWith(QLatin1String("0h 0m 0s P=0 E=0 R=0"))) << Lines()[2].toStdString();

    // One card, number 2: only index 1 is asked.
    const size_t before = m_flash->DetectRequests().size();
    cardNumber = 2;
    ASSERT_TRUE(Press(kDetectOne));
    ASSERT_TRUE(WaitLine(QStringLiteral("Cards 1")));
    const std::vector<int> asked = m_flash->DetectRequests();
    EXPECT_EQ(std::vector<int>(asked.begin() + long(before), asked.end()), std::vector<int>{1});
    EXPECT_TRUE(Lines()[1].startsWith(QLatin1String("Card 2: ")));

    // The engine stopped: nothing is sent.
    Zk4SenderStop();
    m_card.ClearFrames();
    shown.clear();
    ASSERT_TRUE(Press(kDetectAll));
    EXPECT_EQ(shown, QStringList{"IDS_VezodedOr4_Commen_SenderRunFail"});
    lt::test::Pump(100);
    EXPECT_TRUE(m_card.HostFrames().empty());

    m_dialog.reset();
    EXPECT_EQ(output::SenderNotifyWindow(), &mainWindow);
    MessageBus::SetMainWindow(nullptr);
    output::SetSenderNotifyWindow(nullptr);
}

TEST_F(HWSetNet, ReadsProgramsAndParametersIntoFiles) {
    m_flash->SetKinds({4, 4});
    const Bytes program = Pattern(kImage, 3);
    m_flash->WriteFlash(0, 0, program);
    const Bytes image = Pattern(1500, 9);
    m_flash->StoreImage(1, image);
    StartEngine();

    // A folder name beyond ASCII reaches the engine whole.
    ASSERT_TRUE(QDir(Home({})).mkpath(QStringLiteral("Prüfung")));
    const QString programPath = Home(QStringLiteral("Prüfung/rcv.hex"));
    prompter.ScriptFiles({programPath});
    ASSERT_TRUE(Press(kReadProgramFirst, 120000));
    EXPECT_EQ(ReadFile(programPath), program);
    const auto request = prompter.Requests().at(0).file;
    EXPECT_EQ(request.mode, FileRequest::kSave);
    EXPECT_EQ(request.name, u"rcv");
    EXPECT_EQ(request.filter, u"(*.hex)|*.hex|All Files (*.*)|*.*||");
    ASSERT_TRUE(lt::test::WaitFor([&] { return Lines().size() >= 3; }));
    EXPECT_EQ(Lines().mid(Lines().size() - 2), (QStringList{programPath, T("IDS_BEGIN_READ")}));
    EXPECT_TRUE(
        WaitLine(QStringLiteral("ReadOk,Card ") + m_names.GetProductName(4) + QStringLiteral(" 0. 0")));

    const QString paramPath = Home(QStringLiteral("new.rcvp"));
    prompter.ScriptFiles({paramPath});
    cardNumber = 2;
    // Escape during the read leaves the dialog open.
    Dialog().show();
    Dialog().Button(kReadParamsGiven)->click();
    Dialog().reject();
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_EQ(shown.value(0), u"IDS_VezodedOr4_HWSet_NoCancle");
    ASSERT_TRUE(lt::test::WaitFor([&] { return Dialog().IsIdle(); }, 60000));
    EXPECT_EQ(ReadFile(paramPath), image);

    // Card 256 has no one-byte index: nothing is asked or sent.
    m_card.ClearFrames();
    cardNumber = 256;
    const size_t asked = prompter.Requests().size();
    ASSERT_TRUE(Press(kReadParamsGiven));
    lt::test::Pump(100);
    EXPECT_EQ(prompter.Requests().size(), asked);
    EXPECT_TRUE(m_card.HostFrames().empty());
}

// The receiving-card upgrades.
class HWSetUpgrade : public HWSetNet {
protected:
    void SetUp() override {
        HWSetNet::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        code = QStringLiteral("tech code");
        ASSERT_EQ(AccessCodes::Set(m_config, CZk4Config::AccessCode::ServiceCode, QString(code)), S_OK);
        m_imagePath = Home(QStringLiteral("new.hex"));
        m_image = Pattern(kImage, 0x41);
        m_image[0] = 0xFF;
        ASSERT_TRUE(WriteBytes(m_imagePath, m_image));
    }
    // The image as card n must hold it after the upgrade.
    Bytes Expected(const Bytes& record) const {
        Bytes b = m_image;
        std::copy(record.begin(), record.end(), b.end() - 32);
        return b;
    }
    static bool IsMode(const Frame& f, uint8_t fifth) {
        return (f.Type() == 0x20 || f.Type() == 0x23) && f.bytes.size() > kCmd + 5 &&
               f.bytes[kCmd + 3] == 0xFF && f.bytes[kCmd + 4] == 0xFF && f.bytes[kCmd + 5] == fifth;
    }
    // The write-back: its begin packet, its record packets and its end packet.
    struct SWriteBack {
        std::vector<Frame> begin, records, end;
    };
    SWriteBack WriteBack() {
        SWriteBack w;
        const std::vector<Frame> frames = m_card.HostFrames();
        size_t last = frames.size();
        for (size_t i = frames.size(); i-- > 0;)
            if (IsMode(frames[i], 0x00)) {
                last = i;
                break;
            }
        if (last == frames.size()) return w;
        w.end.push_back(frames[last]);
        size_t i = last;
        while (i-- > 0 && frames[i].Type() == 6) w.records.insert(w.records.begin(), frames[i]);
        if (i < frames.size() && IsMode(frames[i], 0xFF)) w.begin.push_back(frames[i]);
        return w;
    }

    QString m_imagePath;
    Bytes m_image;
};

TEST_F(HWSetUpgrade, RefusalsTouchNoCardProgram) {
    m_flash->SetKinds({4, 4});
    StartEngine();
    auto upgradePackets = [&] {
        size_t n = 0;
        for (const Frame& f : m_card.HostFrames())
            // Flash reads (0x44) only ask; erases, writes and mode switches change a card.
            if (((f.Type() == 6 || f.Type() == 0x26) && f.bytes.size() > kCmd + 5 &&
                 f.bytes[kCmd + 5] != 0x44) ||
                f.Type() == 0x20 || f.Type() == 0x23)
                ++n;
        return n;
    };
    struct Bad {
        size_t size;
        uint8_t first;
    };
    for (const Bad& bad : {Bad{kImage - 1, 0xFF}, Bad{kImage + 1, 0xFF}, Bad{kImage, 0x00}}) {
        Bytes b = Pattern(bad.size, 1);
        b[0] = bad.first;
        ASSERT_TRUE(WriteBytes(m_imagePath, b));
        prompter.ScriptFiles({m_imagePath});
        m_card.ClearFrames();
        const size_t detections = m_flash->DetectRequests().size();
        ASSERT_TRUE(Press(kUpgradeAll));
        ASSERT_TRUE(WaitLine(T("IDS_VezodedOr4_HWSet_InvalidFile"))) << bad.size;
        EXPECT_EQ(Lines(), (QStringList{T("IDS_VezodedOr4_HWSet_InvalidFile"), T("Lumentide_HwSet_CutPower"),
                                        m_imagePath}));
        const std::vector<int> asked = m_flash->DetectRequests();
        EXPECT_EQ(std::vector<int>(asked.begin() + long(detections), asked.end()), std::vector<int>{0});
        EXPECT_EQ(upgradePackets(), 0u);
    }
    ASSERT_TRUE(WriteBytes(m_imagePath, m_image));

    // A wrong code: nothing sent, no file asked.
    code = QStringLiteral("Tech code");
    m_card.ClearFrames();
    shown.clear();
    const size_t files = prompter.Requests().size();
    ASSERT_TRUE(Press(kUpgradeAll));
    EXPECT_EQ(shown, QStringList{"IDS_KEYERROR"});
    EXPECT_EQ(prompter.Requests().size(), files);
    lt::test::Pump(50);
    EXPECT_TRUE(m_card.HostFrames().empty());
    code = QStringLiteral("tech code");

    // A first card of model 0x88 refuses both buttons; 5 and 16 on one chain refuse all cards.
    struct Chain {
        std::vector<uint8_t> kinds;
        int control;
        const char* key;
    };
    const Chain chains[] = {
        {{0x88, 4}, kUpgradeAll, "IDS_NOT_SUPPORT_IJx6"},
        {{0x88, 4}, kUpgradeOne, "IDS_NOT_SUPPORT_IJx6"},
        {{0x90, 4}, kUpgradeAll, "IDS_NOT_SUPPORT_Kv2"},
        {{5, 16}, kUpgradeAll, "IDS_NOT_SUPPORT_UPGRADE"},
    };
    for (const Chain& c : chains) {
        m_flash->SetKinds(c.kinds);
        prompter.ScriptFiles({m_imagePath});
        m_card.ClearFrames();
        shown.clear();
        ASSERT_TRUE(Press(c.control, 60000));
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.key)}) << int(c.kinds[0]) << " " << c.control;
        EXPECT_EQ(upgradePackets(), 0u) << c.key;
    }
}

TEST_F(HWSetUpgrade, AllCardsKeepTheirRecordsUpToTheFirstUnreadableOne) {
    m_flash->SetKinds({4, 4, 4, 4});
    for (int n = 0; n < 4; ++n) m_flash->WriteFlash(n, kImage - 32, Record(uint8_t(0x10 * (n + 1))));
    m_flash->SetReadSilent(3, true);
    SetProtocolWaitPercent(100);
    StartEngine();
    prompter.ScriptFiles({m_imagePath});
    ASSERT_TRUE(Press(kUpgradeAll, 240000));

    EXPECT_EQ(texts, QStringList{"QUERY_UPDATE 3"});
    ASSERT_EQ(Dialog().CardRecords().size(), 3u);
    const SWriteBack w = WriteBack();
    ASSERT_EQ(w.begin.size(), 1u);
    ASSERT_EQ(w.records.size(), 3u);
    EXPECT_EQ(w.begin[0].Type(), 0x23) << "the first record is not blank";
    EXPECT_EQ(w.end[0].Type(), 0x23);
    for (size_t i = 0; i < 3; ++i) {
        const Bytes& f = w.records[i].bytes;
        ASSERT_GE(f.size(), kCmd + 266);
        EXPECT_EQ(f[kCmd + 3], 0);
        EXPECT_EQ(f[kCmd + 4], i);
        EXPECT_EQ(Bytes(f.begin() + kCmd + 5, f.begin() + kCmd + 10), (Bytes{0x85, 0x00, 0x02, 0xFF, 0x00}));
        EXPECT_TRUE(
            std::all_of(f.begin() + kCmd + 10, f.begin() + kCmd + 234, [](uint8_t b) { return b == 0xFF; }));
        EXPECT_EQ(Bytes(f.begin() + kCmd + 234, f.begin() + kCmd + 266), Record(uint8_t(0x10 * (i + 1))));
        if (i > 0) {
            EXPECT_GE(w.records[i].timeNs - w.records[i - 1].timeNs, 15000000) << i;
        }
    }
    EXPECT_GE(w.end[0].timeNs - w.records[2].timeNs, 100000000);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(m_flash->Read(n, 0, kImage), Expected(Record(uint8_t(0x10 * (n + 1))))) << n;
    ASSERT_TRUE(WaitLine(QStringLiteral("VerifyTotal 3")));
    EXPECT_EQ(Lines().filter(QStringLiteral("VerifyOneOk_1")).size(), 3);
    EXPECT_TRUE(Lines().contains(QStringLiteral("READCARD_FAILED 4")));
}

TEST_F(HWSetUpgrade, OneCardGoesOnWhereAllCardsAreRefused) {
    // Models 5 and 16 on one chain; card 1's record blank.
    m_flash->SetKinds({5, 16});
    cardNumber = 1;
    StartEngine();
    prompter.ScriptFiles({m_imagePath});
    ASSERT_TRUE(Press(kUpgradeOne, 240000));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();
    const SWriteBack w = WriteBack();
    ASSERT_EQ(w.begin.size(), 1u);
    ASSERT_EQ(w.records.size(), 1u);
    EXPECT_EQ(w.begin[0].Type(), 0x20) << "a blank first record";
    EXPECT_EQ(w.end[0].Type(), 0x20);
    EXPECT_EQ(m_flash->Read(0, 0, kImage), Expected(Bytes(32, 0xFF)));
    EXPECT_TRUE(WaitLine(T("IDS_VezodedOr4_HWSet_VerifyOneOk")));
    EXPECT_TRUE(Lines().contains(QStringLiteral("StartVerifyOne 1")));
}

TEST_F(HWSetUpgrade, StopDuringVerificationWritesNoSummary) {
    m_flash->SetKinds({4, 4, 4});
    StartEngine();
    prompter.ScriptFiles({m_imagePath});
    Dialog().Button(kUpgradeAll)->click();
    ASSERT_TRUE(lt::test::WaitFor(
        [&] { return Lines().contains(T("IDS_VezodedOr4_HWSet_StartVerify")) || Dialog().IsIdle(); },
        240000));
    ASSERT_FALSE(Dialog().IsIdle());
    Dialog().Button(kStop)->click();
    ASSERT_TRUE(lt::test::WaitFor([&] { return Dialog().IsIdle(); }, 60000));
    EXPECT_TRUE(Lines().filter(QStringLiteral("VerifyTotal")).isEmpty());
    EXPECT_LT(Lines().filter(QStringLiteral("VerifyOneOk_1")).size(), 3);
}

TEST_F(HWSetUpgrade, ALostRecordPacketEndsWithoutVerification) {
    m_flash->SetKinds({4, 4, 4});
    for (int n = 0; n < 3; ++n) m_flash->WriteFlash(n, kImage - 32, Record(uint8_t(n + 1)));
    SetProtocolWaitPercent(100);
    StartEngine();
    prompter.ScriptFiles({m_imagePath});
    // The link goes down once the first record packet arrives.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done) {
            int pageWrites = 0;
            for (const Frame& f : m_card.FramesOfType(6))
                if (f.bytes.size() > kCmd + 9 && f.bytes[kCmd + 5] == 0x85 && f.bytes[kCmd + 7] == 0x02 &&
                    f.bytes[kCmd + 8] == 0xFF)
                    ++pageWrites;
            if (pageWrites >= 2) {
                m_netns->Ip("link set " + m_netns->EngineEnd() + " down");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const bool idle = Press(kUpgradeAll, 240000);
    done = true;
    watcher.join();
    ASSERT_TRUE(idle);
    EXPECT_TRUE(Lines().contains(T("IDS_VezodedOr4_HWSet_UpgradeFileE"))) << Lines().join('\n').toStdString();
    EXPECT_FALSE(Lines().contains(T("IDS_VezodedOr4_HWSet_UpgradeOk")));
    EXPECT_FALSE(Lines().contains(T("IDS_VezodedOr4_HWSet_StartVerify")));
}

}  // namespace
}  // namespace lt::maintenance::test
