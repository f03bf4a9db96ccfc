/*
 * Exercises the library's entry object and the helpers that classify values and count ports.
 * GetZk4ScreenSetup hands out one object for the whole process, Init ties it to a host, and its
 * Show calls then run the functions registered in the Openers table. The entry, that table, the
 * record list and the range table are all shared between tests. The fixture therefore puts the
 * openers back and empties the records, while a test that changes the ranges restores them itself.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "LibraryState.h"
#include "Openers.h"
#include "Zk4ScreenSetup.h"
#include "ltsupport/ScreenSetupHost.h"
#include "zk4common/MessageBus.h"

using namespace lt::screensetup;

namespace {

// QApplication keeps references to argc and argv, so they must live as long as it does and cannot
// be locals.
int g_argc = 1;
char g_name[] = "screensetup_admin_tests";
char* g_argv[] = {g_name, nullptr};

class EntryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Made once and left alive for the whole run, as Qt allows one application object at a
        // time.
        if (!QApplication::instance()) new QApplication(g_argc, g_argv);
    }
    void SetUp() override {
        // A copy of the whole table, so a test may replace any opener or empty them all.
        m_saved = Openers();
        ASSERT_EQ(GetZk4ScreenSetup(&m_entry), S_OK);
    }
    void TearDown() override {
        Openers() = m_saved;
        RcvStateList.clear();
    }

    IZk4ScreenSetup* m_entry = nullptr;
    SOpeners m_saved;
};

TEST_F(EntryTest, OneObjectWhateverTheCalls) {
    EXPECT_EQ(GetZk4ScreenSetup(nullptr), E_INVALIDARG);
    IZk4ScreenSetup* second = nullptr;
    // Release does not destroy the object: the next request returns the same pointer.
    EXPECT_EQ(m_entry->Release(), S_OK);
    ASSERT_EQ(GetZk4ScreenSetup(&second), S_OK);
    EXPECT_EQ(second, m_entry);
    EXPECT_EQ(second, &Entry());
}

TEST_F(EntryTest, SendingCardParamIsChangedInPlace) {
    EXPECT_EQ(m_entry->GetSendingCardParam(nullptr), lt::E_PARAM);
    CHWParamSendingCard* param = nullptr;
    ASSERT_EQ(m_entry->GetSendingCardParam(&param), S_OK);
    ASSERT_NE(param, nullptr);
    // The pointer leads to the entry's own parameters, so these writes need no call to store them
    // and are still there after Release.
    param->SetRotate(3);
    param->SetFrameRate(120);
    m_entry->Release();

    CHWParamSendingCard* again = nullptr;
    ASSERT_EQ(m_entry->GetSendingCardParam(&again), S_OK);
    EXPECT_EQ(again, param);
    EXPECT_EQ(again->GetRotate(), 3);
    EXPECT_EQ(again->GetFrameRate(), 120);
}

TEST_F(EntryTest, InitAsksParametersSettingsAndLanguageOnceInOrder) {
    EXPECT_EQ(m_entry->Init(nullptr), lt::E_PARAM);
    lt::test::CScreenSetupHost host;
    host.SetLanguageFile(host.Folder() + "/Multi_eng.ini");
    ASSERT_EQ(m_entry->Init(&host), S_OK);
    // The order matters as well as the set: the vectors compare element by element, so an extra,
    // missing or swapped call fails.
    EXPECT_EQ(host.CallNames(), (std::vector<std::string>{"GetRcvParam", "GetConfig", "GetLanguageFile"}));
    EXPECT_EQ(Entry().Callback(), &host);
    EXPECT_EQ(Entry().RcvParam(), &host.RcvParam());
    EXPECT_EQ(Entry().Config(), &host.Config());
    EXPECT_EQ(Entry().Language().File(), host.Folder() + "/Multi_eng.ini");

    // A later Init takes everything from the new host.
    lt::test::CScreenSetupHost other;
    ASSERT_EQ(m_entry->Init(&other), S_OK);
    EXPECT_EQ(Entry().Callback(), &other);
    EXPECT_EQ(Entry().Config(), &other.Config());
    // Still three calls, so the second Init asked nothing of the first host.
    EXPECT_TRUE(host.CallNames().size() == 3);
}

TEST_F(EntryTest, AlarmLevelIsTwoWithoutRecordsElseTheHighest) {
    EXPECT_EQ(m_entry->GetMaxAlarmLevel(nullptr), lt::E_PARAM);
    // Starts at 7, a value neither result uses, so the 2 must have been written by the call.
    uint32_t level = 7;
    ASSERT_EQ(m_entry->GetMaxAlarmLevel(&level), S_OK);
    EXPECT_EQ(level, 2u);

    // The highest level sits in the middle, so taking just the first or the last record would give
    // 0 and fail.
    for (uint32_t l : {0u, 1u, 0u}) {
        auto record = std::make_unique<ScreenRCVStateInfo>();
        record->level = l;
        RcvStateList.push_back(std::move(record));
    }
    ASSERT_EQ(m_entry->GetMaxAlarmLevel(&level), S_OK);
    EXPECT_EQ(level, 1u);
}

TEST_F(EntryTest, ShowSlotsOpenNothingBeforeInit) {
    // The lambdas capture nothing and so need a static counter. It is set to 0 separately because
    // a static is initialised only once, even if the test is repeated.
    static int opened;
    opened = 0;
    Openers().screenManager = [](QWidget*) { ++opened; };
    Openers().rcvSetting = [] { ++opened; };
    Openers().rcvProgramSwitch = [] { ++opened; };
    Openers().intelliModule = [](int32_t) { ++opened; };
    Openers().monitoring = [] { ++opened; };

    // A separate object, since the shared entry may already have been through Init in an earlier
    // test.
    CZk4ScreenSetup fresh;
    EXPECT_EQ(fresh.ShowScreenManager(), S_FALSE);
    EXPECT_EQ(fresh.ShowRcvSetting(), S_FALSE);
    EXPECT_EQ(fresh.ShowRcvProgramSwitch(), S_FALSE);
    EXPECT_EQ(fresh.ShowIntelliModule(1), S_FALSE);
    EXPECT_EQ(fresh.ShowMonitoring(), S_FALSE);
    EXPECT_EQ(opened, 0);
}

TEST_F(EntryTest, SlotsWithoutRowsOpenNothing) {
    // With the table emptied, Show calls still return S_OK after Init; S_FALSE is kept for an
    // entry that has no host yet.
    Openers() = SOpeners{};
    lt::test::CScreenSetupHost host;
    ASSERT_EQ(m_entry->Init(&host), S_OK);
    EXPECT_EQ(m_entry->ShowScreenManager(), S_OK);
    EXPECT_EQ(m_entry->ShowRcvSetting(), S_OK);
    EXPECT_EQ(m_entry->ShowRcvProgramSwitch(), S_OK);
    EXPECT_EQ(m_entry->ShowIntelliModule(2), S_OK);
    EXPECT_EQ(m_entry->ShowMonitoring(), S_OK);

    EXPECT_EQ(m_entry->GetShowSource(nullptr), lt::E_PARAM);
    EXPECT_EQ(m_entry->GetSysInfoDetector(nullptr), lt::E_PARAM);
    // Any non-null value will do, as the pointers are never followed. They show that the call
    // itself sets the result to null when it fails.
    IShowSource* source = reinterpret_cast<IShowSource*>(&host);
    ILedSysInfoDetector* detector = reinterpret_cast<ILedSysInfoDetector*>(&host);
    EXPECT_EQ(m_entry->GetShowSource(&source), lt::E_NOIMPLEMENT);
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(m_entry->GetSysInfoDetector(&detector), lt::E_NOIMPLEMENT);
    EXPECT_EQ(detector, nullptr);
}

TEST_F(EntryTest, RowsRunWithTheirArguments) {
    static QWidget* parentSeen;
    static int portSeen;
    static RANGEPARAM normalSeen;
    // Neither null nor a real window, so both later checks prove that the opener ran and received
    // its argument.
    parentSeen = reinterpret_cast<QWidget*>(1);
    portSeen = -1;
    Openers().screenManager = [](QWidget* parent) { parentSeen = parent; };
    Openers().intelliModule = [](int32_t port) { portSeen = port; };
    // The monitoring window opens over ranges fresh from the settings.
    Openers().monitoring = [] { normalSeen = RangeTable[kChTemperature].levels[0][0]; };

    lt::test::CScreenSetupHost host;
    host.Config().SetRcvTempLeftBar(-0.5f);
    host.Config().SetRcvTempRightBar(60.4f);
    ASSERT_EQ(m_entry->Init(&host), S_OK);

    QWidget mainWindow;
    // The parent is looked up at each call, so a changed main window takes effect without another
    // Init.
    lt::MessageBus::SetMainWindow(&mainWindow);
    EXPECT_EQ(m_entry->ShowScreenManager(), S_OK);
    EXPECT_EQ(parentSeen, &mainWindow);
    // Also keeps the bus from holding a pointer to the local window after the test.
    lt::MessageBus::SetMainWindow(nullptr);
    EXPECT_EQ(m_entry->ShowScreenManager(), S_OK);
    EXPECT_EQ(parentSeen, nullptr);

    EXPECT_EQ(m_entry->ShowIntelliModule(3), S_OK);
    EXPECT_EQ(portSeen, 3);
    EXPECT_EQ(m_entry->ShowMonitoring(), S_OK);
    EXPECT_EQ(normalSeen.low, -1.0f);  // rounded half away from zero
    EXPECT_EQ(normalSeen.high, 60.0f);
    // The neighbouring level 1 ranges move with the normal one and meet it at the same bounds: the
    // lower ends at -1, the upper starts at 60.
    EXPECT_EQ(RangeTable[kChTemperature].levels[1][0].high, -1.0f);
    EXPECT_EQ(RangeTable[kChTemperature].levels[1][1].low, 60.0f);
    // ShowMonitoring replaced the global table, so the defaults are put back for later tests.
    RangeTable = DefaultRangeTable();
}

TEST(LibraryState, ClassifyValueOnTheDefaultRanges) {
    const RangeTableType table = DefaultRangeTable();
    struct Case {
        int channel;
        float value;
        uint32_t level;
        int32_t below, above;
    } cases[] = {
        {kChTemperature, 75, 1, 0, 1},       {kChTemperature, 120, 2, 0, 0},
        {kChTemperature, -45, 0, 0, 0},      {kChTemperature, -40, 0, 0, 0},
        {kChTemperature, 50, 0, 0, 0},       {kChBatteryVoltage, 3.6f, 0, 0, 0},
        {kChBatteryVoltage, 3.61f, 2, 0, 0}, {kChBatteryVoltage, 1.0f, 1, 1, 0},
        {kChRunTime, kOpenEnd, 0, 0, 0},     {kChCardIndex, 2049, 1, 0, 1},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that both outputs are written even when the answer is 0.
        int32_t below = -1, above = -1;
        EXPECT_EQ(ClassifyValue(table[c.channel], 1, c.value, &below, &above), c.level)
            << "channel " << c.channel << " value " << c.value;
        EXPECT_EQ(below, c.below) << "channel " << c.channel << " value " << c.value;
        EXPECT_EQ(above, c.above) << "channel " << c.channel << " value " << c.value;
    }
    // Flag -1 matches nothing.
    EXPECT_EQ(ClassifyValue(table[kChTemperature], -1, 120), 0u);
}

TEST(LibraryState, FourPortsForFamilyThreeVersionsOneAndTwo) {
    SSCDetectBack card = SSCDetectBack::Default();
    EXPECT_EQ(PortsPerSendingCard(card), 2);
    // The family is the character '3', whereas the version in the next byte is a plain number.
    // Versions 0 and 3 fall back to two ports.
    card.bytes[80] = '3';
    for (auto [version, ports] : {std::pair{1, 4}, {2, 4}, {3, 2}, {0, 2}}) {
        card.bytes[81] = uint8_t(version);
        EXPECT_EQ(PortsPerSendingCard(card), ports) << version;
    }
}

}  // namespace
