// Module detection and per-module writes of the two tools against the real
// sending engine on a veth pair, with a fake chain of cards that answers
// their areas, presence maps and module flash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <set>
#include <thread>

#include "DialogHost.h"
#include "Library.h"
#include "TestCallbacker.h"
#include "dialogs/ChroamCalibration.h"
#include "dialogs/DlgManualCorrection.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/ScriptedPrompter.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::huetune::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Dlg = CCalibrationDlg;
// Cards of 64 x 16 side by side, modules of 32 x 16: two a card.
constexpr int kCardWidth = 64, kCardHeight = 16, kWidth = 3 * kCardWidth;

uint16_t BE16(const Bytes& b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
}
uint16_t Engine16(float v) {
    return uint16_t(std::lround(double(v) * 65535.0));
}

class ModuleNet : public lt::test::CardLinkTest, protected CDialogHost {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        StartHost();
        if (HasFatalFailure()) return;
        cb.chroma.ChangeWidthHeight(kWidth, kCardHeight);
        cb.coef.ChangeWidthHeight(kWidth, kCardHeight);
        for (int y = 0; y < kCardHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                cb.chroma.SetParamComponent(8, x, y, float(x) / float(kWidth));
                cb.coef.SetParam(x, y, S3FloatCoef{0.25f, float(y) / 16.0f, float(x) / float(kWidth)});
            }
        cb.screen.SetPortIndex(0);
        CHWParamRcvGeneral& general = *cb.screen.GetHwParamReceiver()->GetParamGeneral();
        SModuleInfo module;
        module.width = 32;
        module.height = 16;
        general.SetModuleInfo(module);
        general.SetRealMoudleHeight(16);
        general.SetLineDir(0);
        general.SetSplitMethod(0);
        // The card list: three cards, whatever the chain answers.
        for (int i = 0; i < 3; ++i) {
            auto* card = new CRcvCardInfo;
            card->SetIndex(i);
            card->SetX(kCardWidth * i);
            card->SetWidth(kCardWidth);
            card->SetHeight(kCardHeight);
            cb.screen.AddRcvCardInfo(card);
        }
        ASSERT_EQ(Zk4CreateScreen(1, kWidth, kCardHeight, 0, 0, 0), S_OK);
        StartEngine();
    }
    void TearDown() override {
        Zk4ClearCCCoefData();
        Zk4ClearChromaCCoefData();
        CardLinkTest::TearDown();
    }
    // A chain of n cards side by side; card i's presence map starts with
    // the byte given.
    void Chain(const std::vector<uint8_t>& maps) {
        m_flash.SetKinds(std::vector<uint8_t>(maps.size(), 4));
        for (size_t i = 0; i < maps.size(); ++i) {
            m_flash.SetArea(int(i), kCardWidth * int(i), 0, kCardWidth, kCardHeight);
            Bytes state(256, 0);
            state[0] = maps[i];
            m_flash.SetModuleState(int(i), state);
        }
    }
    // The host writes what the dialog collected into the modules.
    void HostWrites(bool chroma) {
        cb.whileWriting = [chroma](QWidget*) -> HRESULT {
            HRESULT hr = E_FAIL;
            std::thread writer([&] {
                hr = chroma ? Zk4WriteChromaCCoefToRcvCardMoudle(0) : Zk4WriteCCCoefToRcvCardMoudle(0);
            });
            writer.join();
            return hr;
        };
    }
    static void Choose(Dlg& d, int entry) {
        static_cast<QComboBox*>(d.Control(Dlg::kCardList))->setCurrentIndex(entry);
    }

    lt::test::CFakeCardFlash m_flash{m_card};
};

TEST_F(ModuleNet, DetectionReadsEveryCardAndItsPresenceMap) {
    lt::test::CScriptedPrompter prompter;
    struct Case {
        const char* what;
        std::vector<uint8_t> maps;
        int zeroWidthCard;  // -1: none
        int silentCard;     // -1: none
        size_t cards;
        bool detected;
    } cases[] = {
        {"three good cards", {0x03, 0x02, 0x01}, -1, -1, 3, true},
        {"the third of no width", {0x03, 0x03, 0x03}, 2, -1, 2, false},
        {"a card without a presence answer", {0x03, 0x03, 0x03}, -1, 1, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chain(c.maps);
        if (c.zeroWidthCard >= 0) m_flash.SetArea(c.zeroWidthCard, 10, 0, 0, kCardHeight);
        for (int i = 0; i < 3; ++i) m_flash.SetModuleStateSilent(i, i == c.silentCard);
        const size_t requestsBefore = m_flash.DetectRequests().size();
        CChroamCalibration d(&cb);
        ASSERT_TRUE(d.Create());
        d.show();
        EXPECT_EQ(d.DetectCardsAndModules(), c.detected);
        EXPECT_EQ(d.ModulesDetected(), c.detected);
        const MoudleTable& table = d.ModuleTable();
        ASSERT_EQ(table.size(), c.cards);
        // Detection stops at the first card that does not answer, or at the empty one.
        const std::vector<int> all = m_flash.DetectRequests();
        const std::set<int> asked(all.begin() + std::ptrdiff_t(requestsBefore), all.end());
        EXPECT_EQ(asked.size(), c.cards + 1);
        EXPECT_EQ(*asked.rbegin(), int(c.cards));
        for (size_t i = 0; i < table.size(); ++i) {
            const RcvMoudleIndexInfo& card = *table[i];
            EXPECT_EQ(card.x, kCardWidth * int(i));
            EXPECT_EQ(card.modules.size(), 2u);
            if (!c.detected) {
                EXPECT_EQ(card.presence[0], 0xFF) << "maps are read only after a whole detection";
                continue;
            }
            const uint8_t map = int(i) == c.silentCard ? 0 : c.maps[i];
            EXPECT_EQ(card.presence[0], map) << i;
            // Line direction 0, no split: column k is position 1 - k.
            for (int k = 0; k < 2; ++k) {
                const bool present = (map >> (1 - k)) & 1;
                EXPECT_EQ(card.modules[size_t(k)].position, present ? 1 - k : 255) << i << "," << k;
            }
        }
        // The progress windows are gone.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &d) {
                EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
            }
        // Detected once: a module write asks the chain nothing again.
        if (c.detected) {
            const size_t requests = m_flash.DetectRequests().size();
            cb.whileWriting = [](QWidget*) { return S_OK; };
            Click(d, Dlg::kModulesAll);
            Click(d, Dlg::kModulesAll);
            EXPECT_EQ(m_flash.DetectRequests().size(), requests);
            EXPECT_EQ(cb.Count("WriteChromaCoefToModules"), 2);
            cb.calls.clear();
            cb.whileWriting = nullptr;
        }
    }
}

TEST_F(ModuleNet, ChromaModuleWritesReachExactlyThePresentModules) {
    lt::test::CScriptedPrompter prompter;
    // Card 0: both modules; card 1: position 0 only (column 1).
    Chain({0x03, 0x01});
    HostWrites(true);
    CChroamCalibration d(&cb);
    ASSERT_TRUE(d.Create());
    d.show();
    // The first entry (all cards) writes nothing for "the chosen card".
    Choose(d, 0);
    Click(d, Dlg::kModulesSelected);
    EXPECT_EQ(cb.Count("WriteChromaCoefToModules"), 0);
    EXPECT_TRUE(d.ModulesDetected());

    Click(d, Dlg::kModulesAll);
    EXPECT_EQ(cb.Count("WriteChromaCoefToModules"), 1);
    EXPECT_EQ(m_flash.ModuleErases(0, 0, 1), 1);
    EXPECT_EQ(m_flash.ModuleErases(0, 0, 0), 1);
    EXPECT_EQ(m_flash.ModuleErases(1, 0, 0), 1);
    EXPECT_EQ(m_flash.ModuleErases(1, 0, 1), 0);
    // Module (0, 1) of card 0 is its column 0: the set's pixels from (0, 0);
    // each pixel starts with its Bb entry.
    const Bytes record = m_flash.ReadModule(0, 0, 1, 0x0100, 32 * 20 + 4);
    for (int x : {0, 1, 31})
        EXPECT_EQ(BE16(record, size_t(x) * 20), Engine16(cb.chroma.GetParamComponent(8, x, 0))) << x;
    const Bytes second = m_flash.ReadModule(1, 0, 0, 0x0100, 20);
    EXPECT_EQ(BE16(second, 0), Engine16(cb.chroma.GetParamComponent(8, kCardWidth + 32, 0)));

    // The chosen card only.
    Choose(d, 2);
    Click(d, Dlg::kModulesSelected);
    EXPECT_EQ(cb.Count("WriteChromaCoefToModules"), 2);
    EXPECT_EQ(m_flash.ModuleErases(1, 0, 0), 2);
    EXPECT_EQ(m_flash.ModuleErases(0, 0, 1), 1);
    // A listed card the chain did not answer for: nothing, buttons back.
    Choose(d, 3);
    Click(d, Dlg::kModulesSelected);
    EXPECT_EQ(cb.Count("WriteChromaCoefToModules"), 2);
    EXPECT_TRUE(d.Control(Dlg::kModulesAll)->isEnabled());
    EXPECT_TRUE(d.Control(Dlg::kWriteAll)->isEnabled());
    EXPECT_FALSE(d.Sending());
}

TEST_F(ModuleNet, TheColourToolDetectsThenWritesTheReorderedSet) {
    lt::test::CScriptedPrompter prompter;
    Chain({0x02});  // position 1: column 0
    cb.screen.SetLineDirection(1);
    HostWrites(false);
    CDlgManualCorrection d(&cb);
    ASSERT_TRUE(d.Create());
    d.show();
    Click(d, Dlg::kModulesAll);
    EXPECT_TRUE(d.ModulesDetected());
    EXPECT_EQ(cb.Count("WriteCoefToModules"), 1);
    EXPECT_EQ(m_flash.ModuleErases(0, 0, 1), 1);
    EXPECT_EQ(m_flash.ModuleErases(0, 0, 0), 0);
    CHueTuneCoef arranged(cb.coef);
    arranged.ProcessForLineArrange(1);
    const Bytes record = m_flash.ReadModule(0, 0, 1, 0x0100, 32 * 8);
    for (int x : {0, 5, 31}) {
        const S3FloatCoef p = arranged.GetParam(x, 0);
        SCOPED_TRACE(x);
        EXPECT_EQ(BE16(record, size_t(x) * 8), Engine16(p.blue));
        EXPECT_EQ(BE16(record, size_t(x) * 8 + 2), Engine16(p.green));
        EXPECT_EQ(BE16(record, size_t(x) * 8 + 4), Engine16(p.red));
        EXPECT_EQ(BE16(record, size_t(x) * 8 + 6), 0xFFFF);
    }
    // The reordering is the copy's: the host's set is as it was.
    EXPECT_FLOAT_EQ(cb.coef.GetParam(0, 0).blue, 0.0f);
}

}  // namespace
}  // namespace lt::huetune::test
