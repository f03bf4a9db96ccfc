// The function-card dialog's commands over the serial link: the
// sending-card simulator on a pty pair forwards them to a function card
// behind its first output.
#include <QRadioButton>
#include <cstdlib>

#include "RemoteCtrlFixture.h"
#include "SendingCardSimulator.h"
#include "SocatPtyPair.h"

namespace lt::remote::test {
namespace {

using Bytes = std::vector<uint8_t>;
// A data frame carries the packet from byte 4; a power command's block
// follows its 3-byte head.
constexpr size_t kPacketAt = 4;
constexpr size_t kPowerBlockAt = kPacketAt + 3;

class RemoteCtrlSerial : public RemoteCtrlTestOn<::testing::Test> {
protected:
    void SetUp() override {
        RemoteCtrlTestOn<::testing::Test>::SetUp();
        if (HasFatalFailure()) return;
        if (!m_pair.Ok()) GTEST_SKIP() << m_pair.Error();
        ASSERT_TRUE(m_sim.Start(m_pair.CardPath()));
        m_sim.SetFunctionCardOutputs({0});
        setenv("LUMENTIDE_COM_DEVICE", m_pair.HostPattern().c_str(), 1);
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        ASSERT_EQ(Zk4CreateScreen(1, 16, 16, 0, 0, 0), S_OK);
        int com = 1;
        ASSERT_EQ(Zk4SenderStart(ZK4_LINK_SERIAL, &com), S_OK);
        Zk4SetCallBackFun(&output::OnSenderEvent);
    }
    void TearDown() override {
        m_dialog.reset();
        Zk4SetCallBackFun(nullptr);
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        unsetenv("LUMENTIDE_COM_DEVICE");
        m_sim.Stop();
        RemoteCtrlTestOn<::testing::Test>::TearDown();
    }
    std::vector<Bytes> PowerBlocks() {
        std::vector<Bytes> out;
        for (const auto& f : m_sim.Frames(lt::test::SimFrame::kData))
            if (f.bytes.size() >= kPowerBlockAt + 1024 && f.bytes[kPacketAt] == 0xF0)
                out.emplace_back(f.bytes.begin() + long(kPowerBlockAt),
                                 f.bytes.begin() + long(kPowerBlockAt + 1024));
        return out;
    }

    lt::test::CSocatPtyPair m_pair;
    lt::test::CSendingCardSimulator m_sim;
};

TEST_F(RemoteCtrlSerial, CommandsAndTheWriteTravelTheSerialLink) {
    Dialog().Control<QRadioButton>(1033)->setChecked(true);
    Dialog().OnExecute(CRemoteCtrl::kSpeaker);
    ASSERT_TRUE(lt::test::WaitFor([&] { return !PowerBlocks().empty(); }, 5000));
    const Bytes b = PowerBlocks().front();
    // Relay 1 on, big-endian.
    EXPECT_EQ(b[514], 0x80);
    EXPECT_EQ(b[515], 0);
    EXPECT_EQ(b[765], 0x02);
    EXPECT_EQ(b[537], 1);

    Dialog().OnWrite();
    ASSERT_TRUE(lt::test::WaitFor([&] { return !shown.isEmpty(); }, 15000));
    EXPECT_EQ(shown, QStringList{"IDS_VezodedOr4_CRemoteCtrl_SendOk"});
}

}  // namespace
}  // namespace lt::remote::test
