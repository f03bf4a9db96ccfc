#include "FlashTestFixture.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::maintenance::test {
namespace {

TEST(FlashText, PairsAreReadUntilOneDoesNotRead) {
    struct Case {
        const char* text;
        Bytes bytes;
    };
    QString many;
    for (int i = 0; i < 300; ++i) many += QStringLiteral("%1 ").arg(i & 0xFF, 2, 16, QLatin1Char('0'));
    Bytes first256(256);
    for (int i = 0; i < 256; ++i) first256[size_t(i)] = uint8_t(i);
    const Case cases[] = {
        {"AB CD", Page({0xAB, 0xCD})},
        {"zz12", Page({})},
        {"   01 02   03", Page({0x01, 0x02, 0x03})},
        {"0102", Page({0x01, 0x02})},
        {"12 zz 34", Page({0x12})},
        {"7", Page({})},
        {"", Page({})},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseFlashText(QString::fromLatin1(c.text));
        EXPECT_EQ(Bytes(parsed.begin(), parsed.end()), c.bytes) << c.text;
    }
    const auto parsed = ParseFlashText(many);
    EXPECT_EQ(Bytes(parsed.begin(), parsed.end()), first256);
    const uint8_t shown[] = {0xAB, 0x01, 0x00};
    EXPECT_EQ(FlashBytesText(shown, 3), u"ab 01 00 ");
}

// No engine runs: a rule that lets the operation through reaches the engine,
// which fails it.
TEST_F(FlashTest, AddressRulesRefuseBeforeTheEngine) {
    ASSERT_NE(Zk4IsSenderRunning(255), 0);
    struct Case {
        int control;
        int low;
        bool sending, module;
        const char* shown;
    };
    const Case cases[] = {
        {kFlashErase64k, 0x10, false, false, "IDS_LOW_ADDRESS"},
        {kFlashEraseAndWrite, 0x10, false, false, "IDS_LOW_ADDRESS"},
        {kFlashErase4k, 0x10, false, false, "IDS_FAIL"},
        {kFlashErase4k, 0x08, false, false, "IDS_Address%16"},
        {kFlashErase4k, 0x08, true, false, "IDS_Address%16"},
        {kFlashRead, 2, false, false, "IDS_Address%4"},
        {kFlashRead, 2, false, true, "IDS_Address%4"},
        {kFlashRead, 2, true, false, "IDS_FAIL"},
        {kFlashRead, 4, false, false, "IDS_FAIL"},
        {kFlashReadFile, 2, false, false, "IDS_Address%4"},
        {kFlashWrite256, 3, false, true, "IDS_FAIL"},
        {kFlashWrite256, 3, true, false, "IDS_FAIL"},
    };
    Tick(kFlashFileOps);
    for (const Case& c : cases) {
        Tick(kFlashSending, c.sending);
        Tick(kFlashModule, c.module);
        Set(kFlashLow, c.low);
        ASSERT_TRUE(Dialog().Button(c.control)->isEnabled()) << c.control;
        ASSERT_TRUE(Press(c.control));
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.shown)}) << c.control << " low " << c.low;
    }
    // The erase-and-write button does nothing on the sending card.
    Tick(kFlashSending);
    Set(kFlashLow, 0);
    Dialog().Button(kFlashEraseAndWrite)->setEnabled(true);
    ASSERT_TRUE(Press(kFlashEraseAndWrite));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();
}

TEST_F(FlashTest, ValuesOutOfRangeAreRefusedNotCut) {
    struct Case {
        int control;
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {kFlashCard, "65536", "Please enter an integer between 0 and 65535."},
        {kFlashCard, "-1", "Please enter an integer between 0 and 65535."},
        {kFlashHigh, "256", "Please enter an integer between 0 and 255."},
        {kFlashLow, "x", "Please enter an integer between 0 and 255."},
    };
    for (const Case& c : cases) {
        Set(kFlashHigh, 7);
        Set(kFlashLow, 0);
        Set(kFlashCard, 0);
        Set(c.control, QString::fromLatin1(c.text));
        ASSERT_TRUE(Press(kFlashRead));
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.shown)}) << c.text;
    }
    EXPECT_TRUE(prompter.Requests().empty());
}

TEST_F(FlashTest, KilobyteCountStaysWithinItsRange) {
    Tick(kFlashFileOps);
    QLineEdit* kb = Dialog().Edit(kFlashKilobytes);
    EXPECT_EQ(kb->text(), u"1");
    kb->setText(QStringLiteral("256"));
    EXPECT_EQ(kb->text(), u"256");
    kb->setText(QStringLiteral("257"));
    EXPECT_EQ(kb->text(), u"256");
    kb->setText(QStringLiteral("12"));
    kb->setText(QStringLiteral("-3"));
    EXPECT_EQ(kb->text(), u"12");
    // Reading nothing asks for no file.
    kb->setText(QStringLiteral("0"));
    ASSERT_TRUE(Press(kFlashReadFile));
    EXPECT_TRUE(prompter.Requests().empty());
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(FlashTest, ChecksEnableTheirControls) {
    CFlashOPTest& d = Dialog();
    // No serial link: no sending card to reach.
    EXPECT_FALSE(d.Check(kFlashSending)->isEnabled());
    EXPECT_FALSE(d.Check(kFlashSecond)->isEnabled());
    EXPECT_FALSE(d.Edit(kFlashGroup)->isEnabled());
    EXPECT_FALSE(d.Edit(kFlashModuleIndex)->isEnabled());
    EXPECT_FALSE(d.Button(kFlashWriteFile)->isEnabled());

    Tick(kFlashSending);
    EXPECT_EQ(d.Button(kFlashRead)->text(), u"Read256B");
    EXPECT_FALSE(d.Button(kFlashEraseAndWrite)->isEnabled());
    EXPECT_TRUE(d.Check(kFlashSecond)->isEnabled());
    Tick(kFlashSending, false);
    EXPECT_EQ(d.Button(kFlashRead)->text(), u"Read1kB");
    EXPECT_TRUE(d.Button(kFlashEraseAndWrite)->isEnabled());
    EXPECT_FALSE(d.Check(kFlashSecond)->isEnabled());

    Tick(kFlashModule);
    EXPECT_TRUE(d.Edit(kFlashGroup)->isEnabled());
    EXPECT_TRUE(d.Edit(kFlashModuleIndex)->isEnabled());
    Tick(kFlashFileOps);
    for (int id : {int(kFlashWriteFile), int(kFlashReadFile)}) EXPECT_TRUE(d.Button(id)->isEnabled()) << id;
    for (int id : {int(kFlashAllCards), int(kFlashVerify)}) EXPECT_TRUE(d.Check(id)->isEnabled()) << id;
    EXPECT_TRUE(d.Edit(kFlashKilobytes)->isEnabled());
    // An operation gives the buttons back under the same rules.
    Tick(kFlashSending);
    Set(kFlashLow, 2);
    ASSERT_TRUE(Press(kFlashErase4k));
    EXPECT_FALSE(d.Button(kFlashEraseAndWrite)->isEnabled());
    EXPECT_TRUE(d.Button(kFlashReadFile)->isEnabled());
}

}  // namespace
}  // namespace lt::maintenance::test
