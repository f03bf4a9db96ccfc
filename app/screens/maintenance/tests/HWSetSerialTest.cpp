#include "HWSetFixture.h"
#include "SerialCardLink.h"
#include "ltapp/maintenance/AccessCodes.h"
#include "ltapp/output/SenderEvents.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::maintenance::test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kImage = 0x30000;

Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + seed + (i >> 10));
    b[0] = 0xFF;
    return b;
}

bool IsFlashRead(const lt::test::SimFrame& f) {
    return f.kind == lt::test::SimFrame::kFlash && f.bytes.size() > 1 &&
           (f.bytes[1] == 0x55 || f.bytes[1] == 0x96);
}

// The sending card on the far end of a pty pair, the engine on its serial link.
class HWSetSerial : public HWSetTest {
protected:
    void SetUp() override {
        HWSetTest::SetUp();
        if (HasFatalFailure()) return;
        if (!m_link.pair.Ok()) GTEST_SKIP() << m_link.pair.Error();
        ASSERT_TRUE(m_link.Start());
        m_saved = output::SendingCardState();
        code = QStringLiteral("card code");
        ASSERT_EQ(AccessCodes::Set(m_config, CZk4Config::AccessCode::ServiceCode, QString(code)), S_OK);
    }
    void TearDown() override {
        m_dialog.reset();
        m_link.Stop();
        output::SendingCardState() = m_saved;
        HWSetTest::TearDown();
    }
    void Card(uint8_t type, uint16_t version) {
        output::SendingCardState().type = type;
        output::SendingCardState().version = version;
    }
    bool WriteBytes(const QString& path, const Bytes& bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(reinterpret_cast<const char*>(bytes.data()),
                                                       qint64(bytes.size())) == qint64(bytes.size());
    }

    SSerialCardLink m_link;
    lt::test::CSendingCardSimulator& m_sim = m_link.sim;
    output::SSendingCardState m_saved;
};

TEST_F(HWSetSerial, PortSelfCheckJudgesTheEcho) {
    struct Case {
        Bytes reply;
        const char* key;
    };
    const Case cases[] = {
        {{0x11, 0x01, 0x01, 0x01}, "IDS_PROVED_SUC"},
        {{0x11, 0x01, 0x01, 0x02}, "IDS_PROVED_FAILED"},
        {{0x11, 0x01}, "IDS_PROVED_FAILED"},
        {{}, "IDS_NO_RECBACK"},
    };
    for (const Case& c : cases) {
        m_sim.SetRawReply(c.reply);
        shown.clear();
        ASSERT_TRUE(Press(kPortSelfCheck));
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.key)}) << c.reply.size();
    }
}

TEST_F(HWSetSerial, CapabilityAndImageSizeGuardTheProgramOperations) {
    Card(0, 0x0A3B);  // 10.59
    for (int control : {int(kSendingReadBack), int(kSendingUpgrade)}) {
        shown.clear();
        ASSERT_TRUE(Press(control));
        EXPECT_EQ(shown, QStringList{"IDS_SENDING_CARD_NOT_SUPPORT_THIS_FUNCTION"}) << control;
    }
    EXPECT_TRUE(prompter.Requests().empty());

    // Type 1 takes the second flash's 1,310,720 bytes only.
    Card(1, 0x011A);
    const QString path = Home(QStringLiteral("sending.hex"));
    ASSERT_TRUE(WriteBytes(path, Pattern(kImage, 1)));
    prompter.ScriptFiles({path});
    m_sim.ClearFrames();
    ASSERT_TRUE(Press(kSendingUpgrade));
    EXPECT_EQ(Lines(),
              (QStringList{T("IDS_VezodedOr4_HWSet_InvalidFile"), T("Lumentide_HwSet_CutPower"), path}));
    EXPECT_TRUE(m_sim.Frames(lt::test::SimFrame::kFlash).empty());
    EXPECT_EQ(prompter.Requests().at(0).file.mode, FileRequest::kOpen);
    EXPECT_EQ(prompter.Requests().at(0).file.name, u"sending");

    // A wrong code goes no further.
    code = QStringLiteral("Card code");
    shown.clear();
    const size_t asked = prompter.Requests().size();
    ASSERT_TRUE(Press(kSendingUpgrade));
    EXPECT_EQ(shown, QStringList{"IDS_KEYERROR"});
    EXPECT_EQ(prompter.Requests().size(), asked);
}

TEST_F(HWSetSerial, UpgradeWritesTheProgramAndVerifiesIt) {
    Card(0, 0x0A3C);  // 10.60
    const QString path = Home(QStringLiteral("sending.hex"));
    const Bytes image = Pattern(kImage, 5);
    ASSERT_TRUE(WriteBytes(path, image));
    prompter.ScriptFiles({path});
    ASSERT_TRUE(Press(kSendingUpgrade, 240000));
    EXPECT_EQ(m_sim.ReadFlash(0, 0, kImage), image);
    EXPECT_TRUE(Lines().contains(T("IDS_VezodedOr4_HWSet_VerifyOneOk"))) << Lines().join('\n').toStdString();
    EXPECT_TRUE(Lines().contains(T("IDS_VezodedOr4_HWSet_UpgradeOk")));

    // One byte read back wrong fails the verification.
    const Bytes second = Pattern(kImage, 9);
    ASSERT_TRUE(WriteBytes(path, second));
    prompter.ScriptFiles({path});
    m_sim.AddFault(IsFlashRead, lt::test::SimFault::kFlipReadByte, 1);
    ASSERT_TRUE(Press(kSendingUpgrade, 240000));
    EXPECT_EQ(m_sim.ReadFlash(0, 0, kImage), second);
    EXPECT_TRUE(Lines().contains(T("IDS_VezodedOr4_HWSet_VerifyOneFailed")))
        << Lines().join('\n').toStdString();
    EXPECT_FALSE(Lines().contains(T("IDS_VezodedOr4_HWSet_VerifyOneOk")));
}

TEST_F(HWSetSerial, ReadBackWritesTheFileOnlyAfterAWholeRead) {
    Card(3, 0x0100);
    const Bytes program = Pattern(kImage, 3);
    m_sim.ProgramFlash(0, 0, program);
    const QString path = Home(QStringLiteral("send.hex"));
    prompter.ScriptFiles({path});
    ASSERT_TRUE(Press(kSendingReadBack, 240000));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray got = file.readAll();
    file.close();
    EXPECT_EQ(Bytes(got.begin(), got.end()), program);
    EXPECT_EQ(prompter.Requests().at(0).file.name, u"send");

    const QString second = Home(QStringLiteral("again.hex"));
    prompter.ScriptFiles({second});
    m_sim.AddFault(IsFlashRead, lt::test::SimFault::kWithhold, -1);
    ASSERT_TRUE(Press(kSendingReadBack, 240000));
    EXPECT_EQ(Lines().value(0), T("IDS_VezodedOr4_HWSet_ReadBackError"));
    EXPECT_FALSE(QFile::exists(second));
}

}  // namespace
}  // namespace lt::maintenance::test
