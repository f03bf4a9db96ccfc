#include <QComboBox>
#include <QTimer>
#include <array>

#include "HWSetFixture.h"
#include "ltapp/maintenance/FlashOPTest.h"
#include "ltapp/output/SenderEvents.h"
#include "zk4common/HWParamRcvGeneral.h"
#include "zk4common/MessageBus.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::maintenance::test {
namespace {

using Record = std::array<uint8_t, 114>;

Record CardRecord(uint8_t model) {
    Record r{};
    r[1] = model;
    r[2] = 3;
    r[3] = 7;
    return r;
}

void PutBE32(Record& r, size_t at, uint32_t v) {
    r[at] = uint8_t(v >> 24);
    r[at + 1] = uint8_t(v >> 16);
    r[at + 2] = uint8_t(v >> 8);
    r[at + 3] = uint8_t(v);
}

TEST_F(HWSetTest, DetectionLineNamesTheCardAndItsCounters) {
    Record ext = CardRecord(4);
    ext[10] = 1;
    uint8_t model = 0;
    QString line = DetectionLine(ext.data(), ext.size(), 2, &m_names, &model);
    EXPECT_EQ(model, 0x84);
    EXPECT_TRUE(
        line.startsWith(QStringLiteral("Card 3: ") + m_names.GetProductFullName(0x84, 3, 7, 0, 0, 0, 0, 1)))
        << line.toStdString();

    Record plain = CardRecord(4);
    std::fill(plain.begin() + 10, plain.begin() + 15, 0xFF);
    line = DetectionLine(plain.data(), plain.size(), 0, &m_names, &model);
    EXPECT_EQ(model, 4);
    EXPECT_TRUE(
        line.startsWith(QStringLiteral("Card 1: ") + m_names.GetProductFullName(4, 3, 7, 0, 0, 0, 0, 1)));
    const QString chips = CHWParamRcvGeneral::GetRecordChipNames(plain.data() + 30);
    ASSERT_FALSE(chips.isEmpty());
    EXPECT_TRUE(line.contains(QStringLiteral(" (") + chips + QLatin1Char(')')));

    struct Counters {
        uint32_t packets, errors, ms;
        const char* text;
    };
    const Counters cases[] = {
        {100, 256, 90000000, "25h 0m 0s P=25600 E=256 R=10000"},
        {0, 256, 3723000, "1h 2m 3s P=0 E=256 R=0"},
    };
    for (const auto& c : cases) {
        Record r = CardRecord(5);
        PutBE32(r, 38, c.packets);
        PutBE32(r, 42, c.errors);
        PutBE32(r, 46, c.ms);
        EXPECT_TRUE(DetectionLine(r.data(), r.size(), 0, &m_names).endsWith(QLatin1String(c.text)))
            << DetectionLine(r.data(), r.size(), 0, &m_names).toStdString();
    }
    // Old models get neither chips nor counters; a short record nothing at all.
    Record old = CardRecord(2);
    PutBE32(old, 38, 100);
    EXPECT_FALSE(DetectionLine(old.data(), old.size(), 0, &m_names).contains(QLatin1String("P=")));
    EXPECT_EQ(DetectionLine(plain.data(), 113, 0, &m_names, &model), T("IDS_VezodedOr4_HWSet_DetecteE"));
    EXPECT_EQ(model, 0);
}

TEST_F(HWSetTest, ProgressMessagesWriteTheirLines) {
    CHWSet& dlg = Dialog();
    auto send = [&](uint32_t message, uint32_t value, const void* data = nullptr) {
        MessageBus::Send(&dlg, message, value, reinterpret_cast<intptr_t>(data));
    };
    // A read's first two lines, then 101 ticks.
    dlg.List()->addItem(QStringLiteral("path"));
    dlg.List()->addItem(QStringLiteral("begin"));
    for (int i = 0; i < 101; ++i) send(output::kMsgParamReadProgress, 0);
    ASSERT_EQ(Lines().size(), 4);
    EXPECT_EQ(Lines()[0], u".");
    EXPECT_EQ(Lines()[1], QString(100, QLatin1Char('.')));
    EXPECT_EQ(Lines()[2], u"path");

    struct Case {
        uint32_t message, value;
        QStringList top;  // the new top lines, newest first; none: nothing written
    };
    const Case cases[] = {
        {output::kMsgLogicRead,
         0x01040305,
         {QStringLiteral("ReadOk,Card ") + m_names.GetProductName(4) + " 3. 5"}},
        {output::kMsgParamReadProgress, 0x02000000, {T("IDS_VezodedOr4_HWSet_ReadParE")}},
        {output::kMsgLogicRead, 0x02000000, {T("IDS_VezodedOr4_HWSet_ReadFileE")}},
        {output::kMsgSendingFlashProgress, 0x20000, {T("IDS_ERASE")}},
        {output::kMsgSendingFlashProgress, 0x30000, {T("IDS_WRITE")}},
        {output::kMsgSendingFlashProgress, 0x40000, {T("IDS_READBACK")}},
        {output::kMsgSendingFlashProgress, 0x10000, {}},
        {output::kMsgSendingFlashProgress, 0x1000000, {T("IDS_COMPLETE")}},
        {output::kMsgSendingFlashProgress, 0x2000000, {T("IDS_FAILED")}},
        {output::kMsgLogicUpgrade, 0x10000, {T("IDS_VezodedOr4_HWSet_Upgrade")}},
        {output::kMsgLogicUpgrade, 0x2FFFF, {".", T("IDS_VezodedOr4_HWSet_ClearAll")}},
        {output::kMsgLogicUpgrade, 0x0FFFF, {".."}},
        {output::kMsgLogicUpgrade, 0x30003, {".", "WriteOne 4"}},
        {output::kMsgLogicUpgrade, 0x40000, {".", T("IDS_VezodedOr4_HWSet_ReadFileOne")}},
        {output::kMsgLogicUpgrade, 0x1000000, {}},
        {output::kMsgLogicUpgrade, 0x50000, {}},
        {output::kMsgCardDetection, 0x10000, {"Cards 0"}},
        {output::kMsgCardDetection, 0x10003, {"Cards 3"}},
        {output::kMsgCardDetection, 0x20000, {T("IDS_VezodedOr4_HWSet_DetecteE")}},
    };
    for (const auto& c : cases) {
        const QStringList before = Lines();
        send(c.message, c.value);
        const QStringList after = Lines();
        // Lines replaced at the top count as new: compare what lies below.
        const int added = int(after.size() - before.size());
        QStringList top = after.mid(0, std::max<int>(int(c.top.size()), added));
        EXPECT_EQ(top, c.top) << c.message << " " << std::hex << c.value;
    }
    EXPECT_TRUE(shown.isEmpty());

    // A model-8 card warns through the box and keeps its line.
    const Record jx = CardRecord(8);
    send(output::kMsgCardDetection, 0, jx.data());
    EXPECT_EQ(shown, QStringList{"IDS_CANNOT_SUPPORT_OLD_TYPE_RCV_CARD"});
    EXPECT_EQ(texts, QStringList{"Old " + m_names.GetProductName(8)});
    EXPECT_TRUE(Lines()[0].startsWith(QLatin1String("Card 1: ")));
}

TEST_F(HWSetTest, PortComboFollowsTheSendingCardSetting) {
    EXPECT_TRUE(Dialog().PortCombo()->isHidden());
    EXPECT_EQ(Dialog().Port(), 0);
    for (int id : {int(kProgramSwitch), int(kPortSelfCheck), int(kFlashTest)})
        EXPECT_TRUE(Dialog().Button(id)->isHidden());
    m_dialog.reset();

    auto& state = output::SendingCardState();
    const auto saved = state;
    m_config.SetIsUseSendCard(1);
    for (auto [type, ports] : {std::pair{0, 2}, {1, 4}, {3, 4}}) {
        state.type = uint8_t(type);
        CHWSet dlg(m_config, &m_names);
        EXPECT_FALSE(dlg.PortCombo()->isHidden());
        EXPECT_EQ(dlg.PortCombo()->count(), ports) << type;
        if (ports == 4) {
            dlg.PortCombo()->setCurrentIndex(2);
            EXPECT_EQ(dlg.Port(), 2);
        }
    }
    state = saved;
}

TEST_F(HWSetTest, StoppedEngineRefusesAndEscapeWaitsForTheOperation) {
    Zk4SenderStop();
    struct Case {
        int control;
        BOOL useSendCard;
        const char* key;
    };
    const Case cases[] = {
        {kDetectAll, 0, "IDS_VezodedOr4_Commen_SenderRunFail"},
        {kDetectAll, 1, "IDS_VezodedOr4_Commen_SenderRunFail2"},
        {kUpgradeAll, 0, "IDS_VezodedOr4_Commen_SenderRunFail"},
        {kReadParamsFirst, 0, "IDS_VezodedOr4_HWSet_SenderE"},
        {kReadProgramGiven, 0, "IDS_VezodedOr4_HWSet_SenderE"},
        {kPortSelfCheck, 0, "IDS_VezodedOr4_Commen_SenderRunFail2"},
    };
    for (const auto& c : cases) {
        m_config.SetIsUseSendCard(c.useSendCard);
        shown.clear();
        ASSERT_TRUE(Press(c.control)) << c.control;
        EXPECT_EQ(shown, QStringList{QString::fromLatin1(c.key)}) << c.control;
    }
    EXPECT_TRUE(prompter.Requests().empty()) << "no file was asked for";

    // Busy from the press on: Escape keeps the dialog.
    shown.clear();
    CHWSet& dlg = Dialog();
    dlg.show();
    dlg.Button(kReadParamsFirst)->click();
    EXPECT_FALSE(dlg.IsIdle());
    EXPECT_FALSE(dlg.Button(kDetectAll)->isEnabled());
    dlg.reject();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(shown.value(0), u"IDS_VezodedOr4_HWSet_NoCancle");
    ASSERT_TRUE(lt::test::WaitFor([&] { return dlg.IsIdle(); }));
    EXPECT_TRUE(dlg.Button(kDetectAll)->isEnabled());
    dlg.reject();
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(HWSetTest, FlashTestButtonOpensTheFlashDialogOverIt) {
    QWidget* parent = nullptr;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* flash = dynamic_cast<CFlashOPTest*>(w);
                flash && flash->isModal() && flash->isVisible()) {
                parent = flash->parentWidget();
                flash->reject();
            }
    });
    Dialog().Button(kFlashTest)->click();
    EXPECT_EQ(parent, &Dialog());
}

}  // namespace
}  // namespace lt::maintenance::test
