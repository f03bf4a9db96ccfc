#include "FlashTestFixture.h"
#include "SerialCardLink.h"

namespace lt::maintenance::test {
namespace {

// The sending card's simulator on a pty pair, the engine on its serial link.
class FlashSerial : public FlashTest {
protected:
    void SetUp() override {
        FlashTest::SetUp();
        if (HasFatalFailure()) return;
        if (!m_link.pair.Ok()) GTEST_SKIP() << m_link.pair.Error();
        ASSERT_TRUE(m_link.Start());
    }
    void TearDown() override {
        m_dialog.reset();
        m_link.Stop();
        FlashTest::TearDown();
    }
    // Flash frames of the card's second chip seen since the last clear.
    size_t SecondChipFrames() {
        size_t n = 0;
        for (const lt::test::SimFrame& f : m_sim.Frames(lt::test::SimFrame::kFlash))
            if (f.bytes.size() > 1 &&
                (f.bytes[1] == 0x67 || f.bytes[1] == 0x66 || f.bytes[1] == 0x77 || f.bytes[1] == 0x96))
                ++n;
        return n;
    }

    SSerialCardLink m_link;
    lt::test::CSendingCardSimulator& m_sim = m_link.sim;
};

TEST_F(FlashSerial, PageOperationsAddressTheSendingCardByBytes) {
    ASSERT_TRUE(Dialog().Check(kFlashSending)->isEnabled());
    Tick(kFlashSending);
    // A 4 KB erase at (0, 0x10) clears 0x1000-0x1FFF only.
    m_sim.ProgramFlash(0, 0, Bytes(0x3000, 0x00));
    Set(kFlashHigh, 0);
    Set(kFlashLow, 0x10);
    ASSERT_TRUE(Press(kFlashErase4k));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    EXPECT_EQ(m_sim.ReadFlash(0, 0x1000, 0x1000), Bytes(0x1000, 0xFF));
    EXPECT_EQ(m_sim.ReadFlash(0, 0x0F00, 0x100), Bytes(0x100, 0x00));
    EXPECT_EQ(m_sim.ReadFlash(0, 0x2000, 0x100), Bytes(0x100, 0x00));

    // A read at (3, 0) reads byte address 0x30000, 256 bytes, at any low.
    const Bytes page = Pattern(512, 4);
    m_sim.ProgramFlash(0, 0x30000, page);
    for (int low : {0, 1}) {
        Set(kFlashHigh, 3);
        Set(kFlashLow, low);
        ASSERT_TRUE(Press(kFlashRead));
        EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")}) << low;
        EXPECT_EQ(Data(), FlashBytesText(page.data() + low * 256, 256)) << low;
    }

    // The 256-byte write, on the first chip and then on the second.
    Set(kFlashHigh, 0);
    Set(kFlashLow, 0x40);
    SetData(QStringLiteral("12 34"));
    m_sim.ClearFrames();
    ASSERT_TRUE(Press(kFlashWrite256));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    EXPECT_EQ(m_sim.ReadFlash(0, 0x4000, 256), Page({0x12, 0x34}));
    EXPECT_EQ(SecondChipFrames(), 0u);
    Tick(kFlashSecond);
    Set(kFlashLow, 0);
    ASSERT_TRUE(Press(kFlashErase64k));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    EXPECT_EQ(SecondChipFrames(), 1u);
    ASSERT_TRUE(Press(kFlashWrite256));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    EXPECT_EQ(SecondChipFrames(), 2u);
}

TEST_F(FlashSerial, FileWriteReportsProgressAndVerifies) {
    Tick(kFlashSending);
    const Bytes image = Pattern(3000, 8);
    const QString path = Home(QStringLiteral("sending.hex"));
    ASSERT_TRUE(WriteBytes(path, image));
    Tick(kFlashFileOps);
    Tick(kFlashVerify);
    Set(kFlashHigh, 1);
    Set(kFlashLow, 0);
    prompter.ScriptFiles({path});
    ASSERT_TRUE(Press(kFlashWriteFile, 120000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    EXPECT_EQ(m_sim.ReadFlash(0, 0x10000, image.size()), image);
    ASSERT_EQ(prompter.Requests().size(), 1u);
    EXPECT_EQ(prompter.Requests()[0].file.filter, u"(*.rbf)|*.rbf|(*.hex)|*.hex|All Files (*.*)|*.*||");
    EXPECT_EQ(watch.titles.value(0), u"Sending progress");
    EXPECT_TRUE(watch.titles.contains(QStringLiteral("第0张卡校验成功...")))
        << watch.titles.join('|').toStdString();
    EXPECT_GT(watch.highest, 0);

    // A byte flipped in the check's read-back (not the write's own) fails it.
    watch.onTitle = [&](const QString& title) {
        if (title != u"开始校验，请稍等...") return;
        m_sim.AddFault([](const lt::test::SimFrame& f) { return f.kind == lt::test::SimFrame::kFlash; },
                       lt::test::SimFault::kFlipReadByte);
    };
    answer = QMessageBox::Cancel;
    prompter.ScriptFiles({path});
    ASSERT_TRUE(Press(kFlashWriteFile, 120000));
    EXPECT_EQ(shown,
              (QStringList{QStringLiteral("第0张卡校验失败, 是否继续？"), QStringLiteral("IDS_FAIL")}));
}

}  // namespace
}  // namespace lt::maintenance::test
