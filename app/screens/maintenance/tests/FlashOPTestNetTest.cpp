#include <QElapsedTimer>
#include <QProcess>

#include "FlashTestFixture.h"
#include "ltapp/output/SenderEvents.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"

namespace lt::maintenance::test {
namespace {

const QString kVerifyTitle = QStringLiteral("开始校验，请稍等...");

Bytes Slice(const Bytes& b, size_t from, size_t n) {
    return Bytes(b.begin() + ptrdiff_t(from), b.begin() + ptrdiff_t(from + n));
}

// The fake receiving cards on a veth pair, the engine on the other end.
class FlashNet : public FlashTestOn<lt::test::CardLinkTest> {
protected:
    void SetUp() override {
        FlashTestOn<lt::test::CardLinkTest>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        m_flash = std::make_unique<lt::test::CFakeCardFlash>(m_card);
        SetProtocolWaitPercent(10);
        ASSERT_EQ(Zk4CreateScreen(1, 16, 1, 0, 0, 0), S_OK);
        Zk4SetCallBackFun(&output::OnSenderEvent);
        StartEngine();
    }
    void TearDown() override {
        m_dialog.reset();
        Zk4SetCallBackFun(nullptr);
        m_flash.reset();
        FlashTestOn<lt::test::CardLinkTest>::TearDown();
    }
    // Chooses the file and writes it from the page (high, low) on.
    bool WriteFile(const Bytes& bytes, int high, int low, bool verify) {
        const QString path = Home(QStringLiteral("image.rbf"));
        if (!WriteBytes(path, bytes)) return false;
        Tick(kFlashFileOps);
        Tick(kFlashVerify, verify);
        Set(kFlashHigh, high);
        Set(kFlashLow, low);
        prompter.ScriptFiles({path});
        return Press(kFlashWriteFile, 120000);
    }
    std::unique_ptr<lt::test::CFakeCardFlash> m_flash;
};

TEST_F(FlashNet, PageWritesReadsAndErasesReachTheCard) {
    Bytes counting(256);
    for (int i = 0; i < 256; ++i) counting[size_t(i)] = uint8_t(i);
    struct Case {
        QString text;
        Bytes page;
    };
    const Case cases[] = {
        {FlashBytesText(counting.data(), 256), counting},
        {QStringLiteral("AB CD"), Page({0xAB, 0xCD})},
        {QStringLiteral("zz12"), Bytes(256, 0xFF)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Press(kFlashErase64k));
        EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
        SetData(c.text);
        ASSERT_TRUE(Press(kFlashWrite256));
        EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
        ASSERT_TRUE(lt::test::WaitFor([&] { return m_flash->Read(0, 0x0700, 256) == c.page; }))
            << c.text.toStdString();
    }
    // The first case's page, read back as text with the erased pages after it.
    SetData(FlashBytesText(counting.data(), 256));
    ASSERT_TRUE(Press(kFlashErase64k));
    ASSERT_TRUE(Press(kFlashWrite256));
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_flash->Read(0, 0x0700, 256) == counting; }));
    SetData(QString());
    ASSERT_TRUE(Press(kFlashRead));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    const Bytes erased(768, 0xFF);
    EXPECT_EQ(Data(), FlashBytesText(counting.data(), 256) + FlashBytesText(erased.data(), 768));
    // Blocked sending is given back after each call.
    int flags = -1;
    ASSERT_EQ(Zk4GetBlockFlags(&flags), S_OK);
    EXPECT_EQ(flags, 0);
    // A 4 KB erase clears its 16 pages only.
    m_flash->WriteFlash(0, 0x071000, Bytes(0x1100, 0x00));
    Set(kFlashLow, 0x10);
    ASSERT_TRUE(Press(kFlashErase4k));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_flash->Read(0, 0x0710, 0x1000) == Bytes(0x1000, 0xFF); }));
    EXPECT_EQ(m_flash->Read(0, 0x0720, 0x100), Bytes(0x100, 0x00));
    // The 64 KB erase clears the written page.
    Set(kFlashLow, 0);
    ASSERT_TRUE(Press(kFlashErase64k));
    ASSERT_TRUE(lt::test::WaitFor([&] { return m_flash->Read(0, 0x0700, 256) == Bytes(256, 0xFF); }));
}

TEST_F(FlashNet, ModuleFlagReachesThatModule) {
    Tick(kFlashModule);
    Set(kFlashGroup, 2);
    Set(kFlashModuleIndex, 3);
    SetData(QStringLiteral("5A A5"));
    ASSERT_TRUE(Press(kFlashErase64k));
    ASSERT_TRUE(Press(kFlashWrite256));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    ASSERT_TRUE(lt::test::WaitFor([&] {
        return m_flash->ReadModule(0, 2, 3, 0x0700, 256) == Page({0x5A, 0xA5});
    }));
    EXPECT_EQ(m_flash->ReadModule(0, 2, 4, 0x0700, 2), Bytes(2, 0xFF));
    EXPECT_EQ(m_flash->Read(0, 0x0700, 2), Bytes(2, 0xFF));
    SetData(QString());
    ASSERT_TRUE(Press(kFlashRead));
    EXPECT_TRUE(Data().startsWith(QLatin1String("5a a5 ff "))) << Data().left(30).toStdString();
    // A module file write, checked against the module's flash.
    const Bytes image = Pattern(600, 9);
    ASSERT_TRUE(WriteFile(image, 7, 0, true));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    EXPECT_EQ(m_flash->ReadModule(0, 2, 3, 0x0700, image.size()), image);
    EXPECT_TRUE(watch.titles.contains(QStringLiteral("Progres..."))) << watch.titles.join('|').toStdString();
    EXPECT_TRUE(watch.titles.contains(QStringLiteral("第0张卡校验成功...")));
}

TEST_F(FlashNet, FileWritesEraseEverySectorTheirPagesTouch) {
    const Bytes image = Pattern(70000, 3);
    ASSERT_TRUE(WriteFile(image, 7, 0x80, true));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    EXPECT_EQ(m_flash->Erases(0), 2);
    EXPECT_EQ(m_flash->Read(0, 0x0780, image.size()), image);
    // The 129th page lands on the next sector's first.
    EXPECT_EQ(m_flash->Read(0, 0x0800, 256), Slice(image, 128 * 256, 256));
    // The last page's tail is zero-filled.
    EXPECT_EQ(m_flash->Read(0, 0x0780 + 273, 256), [&] {
        Bytes last = Slice(image, 273 * 256, image.size() - 273 * 256);
        last.resize(256, 0x00);
        return last;
    }());
    EXPECT_EQ(watch.titles.value(0), u"共1张卡:Progres...");
    EXPECT_TRUE(watch.titles.contains(QStringLiteral("共1张卡:") + kVerifyTitle));
    EXPECT_TRUE(watch.titles.contains(QStringLiteral("共1张卡:第0张卡校验成功...")));

    // A whole sector's worth from inside one still erases both it touches.
    const Bytes second = Pattern(65536, 77);
    ASSERT_TRUE(WriteFile(second, 7, 0x80, true));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    EXPECT_EQ(m_flash->Erases(0), 4);
    EXPECT_EQ(m_flash->Read(0, 0x0780, second.size()), second);

    // One that would pass the last page is refused before any erase.
    ASSERT_TRUE(WriteFile(Pattern(4097, 1), 0xFF, 0xF0, false));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_FAIL")});
    EXPECT_EQ(m_flash->Erases(0), 4);
}

TEST_F(FlashNet, AllCardsOfTheChainAreWrittenAndEachChecked) {
    m_flash->SetKinds({4, 4, 4});
    const Bytes image = Pattern(3000, 5);
    Tick(kFlashAllCards);
    ASSERT_TRUE(WriteFile(image, 7, 0, true));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    for (int card = 0; card < 3; ++card) EXPECT_EQ(m_flash->Read(card, 0x0700, image.size()), image) << card;
    EXPECT_EQ(watch.titles.value(0), u"共3张卡:Progres...");
    for (int card = 0; card < 3; ++card)
        EXPECT_TRUE(watch.titles.contains(QStringLiteral("共3张卡:第%1张卡校验成功...").arg(card)))
            << watch.titles.join('|').toStdString();

    // A card that differs asks whether to go on; Cancel ends the check.
    watch.titles.clear();
    watch.onTitle = [&](const QString& title) {
        if (title.endsWith(kVerifyTitle)) m_flash->WriteFlash(1, 0x070010, {uint8_t(~image[0x10])});
    };
    answer = QMessageBox::Cancel;
    ASSERT_TRUE(WriteFile(image, 7, 0, true));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("共3张卡:第1张卡校验失败, 是否继续？"),
                                  QStringLiteral("IDS_FAIL")}));
    EXPECT_TRUE(watch.titles.contains(QStringLiteral("共3张卡:第0张卡校验成功...")));
    EXPECT_FALSE(watch.titles.contains(QStringLiteral("共3张卡:第2张卡校验成功...")));
    // OK goes on to the next card; the write still failed.
    answer = QMessageBox::Ok;
    watch.titles.clear();
    ASSERT_TRUE(WriteFile(image, 7, 0, true));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("共3张卡:第1张卡校验失败, 是否继续？"),
                                  QStringLiteral("IDS_FAIL")}));
    EXPECT_TRUE(watch.titles.contains(QStringLiteral("共3张卡:第2张卡校验成功...")));
}

TEST_F(FlashNet, ReadToFileReplacesTheTargetOnlyWhenFree) {
    const Bytes flash = Pattern(2048, 11);
    m_flash->WriteFlash(0, 0x070400, flash);
    Tick(kFlashFileOps);
    Set(kFlashLow, 4);
    Set(kFlashKilobytes, 2);
    const QString target = Home(QStringLiteral("read.bin"));
    prompter.ScriptFiles({target});
    ASSERT_TRUE(Press(kFlashReadFile));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    EXPECT_EQ(ReadBytes(target), flash);
    ASSERT_EQ(prompter.Requests().size(), 1u);
    EXPECT_EQ(prompter.Requests()[0].file.filter, u"(*.bin)|*.bin|All Files (*.*)|*.*||");
    EXPECT_EQ(prompter.Requests()[0].file.name, u"read");

    // Another program holds the target: nothing is read and it stays as it was.
    const Bytes before = Pattern(10, 1);
    ASSERT_TRUE(WriteBytes(target, before));
    QProcess holder;
    // The shell becomes the sleep holding the lock, so killing it frees the file.
    holder.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("exec 9<\"$0\" && flock -x 9 && echo held && exec sleep 60"), target});
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << "flock(1) is needed";
    prompter.ScriptFiles({target});
    ASSERT_TRUE(Press(kFlashReadFile));
    EXPECT_EQ(shown, QStringList{QStringLiteral("请关闭打开文件！")});
    EXPECT_EQ(ReadBytes(target), before);
    holder.kill();
    holder.waitForFinished();

    // A read that fails leaves it as it was too.
    m_flash->SetReadSilent(0, true);
    prompter.ScriptFiles({target});
    ASSERT_TRUE(Press(kFlashReadFile));
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_FAIL")});
    EXPECT_EQ(ReadBytes(target), before);
}

// The one run with the cards' full pauses: one sector's erase and two pages.
TEST_F(FlashNet, FullPausesPaceTheProgress) {
    SetProtocolWaitPercent(100);
    const Bytes image = Pattern(300, 2);
    QElapsedTimer took;
    took.start();
    ASSERT_TRUE(WriteFile(image, 7, 0, false));
    EXPECT_GE(took.elapsed(), 20 * 300 + 2 * 150);
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_SUCCESS")});
    EXPECT_EQ(m_flash->Read(0, 0x0700, image.size()), image);
    EXPECT_GE(watch.highest, 99);
}

}  // namespace
}  // namespace lt::maintenance::test
