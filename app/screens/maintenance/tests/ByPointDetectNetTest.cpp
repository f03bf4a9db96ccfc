// Point detection against a fake chain on a veth pair whose cards keep their
// parameter images in flash and report fault patterns.
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "HWSetFixture.h"
#include "ltapp/maintenance/ByPointDetect.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/FakePixelDetect.h"
#include "zk4common/HWParamReceiver.h"

namespace lt::maintenance::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A w x h card of 32 x 16 modules at scan 8, pixel i of a module on scan
// line i mod 8 at offset i / 8; oneToOne false exchanges two data outputs.
Bytes CardImage(int w, int h, bool oneToOne = true) {
    CHWParamReceiver set;
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    SModuleInfo m = g.GetModuleInfo();
    m.width = 32;
    m.height = 16;
    g.SetModuleInfo(m);
    g.SetScanMode(8);
    g.SetSplitMethod(0);
    for (int i = 0; i < 16; ++i) g.GetDataSwap()[i] = uint8_t(i);
    if (!oneToOne) g.GetDataSwap()[1] = 0;
    for (int i = 0; i < 512; ++i) g.SetPixelSequence(i, SPixelSequence{uint8_t(i % 8), uint16_t(i / 8)});
    CRcvLayout& l = *set.GetRcvLayOut();
    SRcvRegionData r;
    l.GetRcvRegion(0, r);
    r.width = int16_t(w);
    r.height = int16_t(h);
    l.SetRcvRegion(0, r);
    Bytes image(size_t(set.GetFileLength()));
    EXPECT_EQ(set.SaveToBuffer(image.data(), uint32_t(image.size())), S_OK);
    return image;
}

// A set report bit is a good LED. Output 0, scan line 2, the green pass: a
// fault at every eleventh bit.
bool Good(int output, int scanLine, int selector, int bit) {
    return !(output == 0 && scanLine == 2 && (selector & 3) == 1 && bit % 11 == 0);
}

class ByPointNet : public HWSetTestOn<lt::test::CardLinkTest> {
protected:
    void SetUp() override {
        HWSetTestOn<lt::test::CardLinkTest>::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        QFile lang(Home(QStringLiteral("Language/Multi_eng.ini")));
        ASSERT_TRUE(lang.open(QIODevice::Append));
        lang.write("IDS_RCVCARD_INPUTPORT_EXCHAGNGE=Exchanged %d\n");
        lang.close();
        m_flash = std::make_unique<lt::test::CFakeCardFlash>(m_card);
        m_pixels = std::make_unique<lt::test::CFakePixelDetect>(m_card);
        ASSERT_EQ(Zk4CreateScreen(1, 16, 2, 0, 0, 0), S_OK);
        StartEngine();
        m_flash->SetKinds({4, 4});
        // Two cards side by side over a 128 x 32 screen, its lower half bare.
        m_flash->SetArea(0, 0, 0, 64, 16);
        m_flash->SetArea(1, 64, 16, 64, 16);
        m_flash->StoreImage(0, CardImage(64, 16));
        m_flash->StoreImage(1, CardImage(64, 16));
        m_pixels->SetPattern(0, Good);
        m_pixels->SetPattern(1, [](int, int, int, int) { return true; });
    }
    void TearDown() override {
        m_detect.reset();
        m_pixels.reset();
        m_flash.reset();
        HWSetTestOn<lt::test::CardLinkTest>::TearDown();
    }
    CByPointDetectDlg& Detect() {
        if (!m_detect) m_detect = std::make_unique<CByPointDetectDlg>();
        return *m_detect;
    }
    bool RunDetection() {
        QPushButton* b = Detect().Button(2127);
        b->click();
        EXPECT_FALSE(b->isEnabled());
        return lt::test::WaitFor([&] { return Detect().IsIdle() && b->isEnabled(); }, 30000);
    }

    std::unique_ptr<lt::test::CFakeCardFlash> m_flash;
    std::unique_ptr<lt::test::CFakePixelDetect> m_pixels;
    std::unique_ptr<CByPointDetectDlg> m_detect;
};

TEST_F(ByPointNet, TheCardsFaultsShowWhereTheMapPutsThem) {
    // The engine's own map, asked directly, is what the view must hold.
    int w = 0, h = 0;
    short stop = -1;
    uint8_t* direct = nullptr;
    ASSERT_EQ(Zk4GetAllPixelDetectInfo(0, 0, &w, &h, &stop, &direct, nullptr), S_OK);
    const Bytes expected(direct, direct + size_t(w) * size_t(h));
    Zk4ReleaseBuffer(direct);
    ASSERT_EQ(w, 128);
    ASSERT_EQ(h, 32);
    ASSERT_GT(std::count(expected.begin(), expected.end(), uint8_t(5)), 0);

    Detect().View()->resize(410, 300);
    ASSERT_TRUE(RunDetection());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(',').toStdString();
    EXPECT_EQ(Detect().View()->MapWidth(), 128);
    EXPECT_EQ(Detect().View()->MapHeight(), 32);
    EXPECT_TRUE(Detect().View()->Map() == expected);
    EXPECT_FLOAT_EQ(Detect().View()->Scale(), 400.0f / 128.0f);
    EXPECT_EQ(Detect().ProgressBar()->value(), 100);
    // Red is chosen at start and has no faults; green lists the pattern's.
    EXPECT_EQ(Detect().List()->count(), 0);
    Detect().Radio(2135)->click();
    QStringList want = FaultLines(expected, 128, 32, 1);
    ASSERT_FALSE(want.isEmpty());
    QStringList got;
    for (int i = 0; i < Detect().List()->count(); ++i) got << Detect().List()->item(i)->text();
    EXPECT_EQ(got, want);
}

TEST_F(ByPointNet, FailuresAreNamedAndKeepThePreviousMap) {
    ASSERT_TRUE(RunDetection());
    const Bytes before = Detect().View()->Map();
    ASSERT_EQ(Detect().View()->MapWidth(), 128);

    // The second card's outputs are exchanged: named with its number.
    m_flash->StoreImage(1, CardImage(64, 16, false));
    ASSERT_TRUE(RunDetection());
    ASSERT_EQ(shown, QStringList{QStringLiteral("IDS_RCVCARD_INPUTPORT_EXCHAGNGE")});
    EXPECT_EQ(texts.back(), QStringLiteral("Exchanged 2"));
    EXPECT_TRUE(Detect().View()->Map() == before);

    // No card answers: the failure's own text, the map kept.
    m_flash->SetKinds({});
    shown.clear();
    ASSERT_TRUE(RunDetection());
    EXPECT_EQ(shown, QStringList{QStringLiteral("IDS_ERROR_UNKNOWN")});
    EXPECT_TRUE(Detect().View()->Map() == before);
    EXPECT_EQ(Detect().View()->MapWidth(), 128);
}

}  // namespace
}  // namespace lt::maintenance::test
