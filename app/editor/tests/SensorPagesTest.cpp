// The five sensor pages on real items inside the property container, with a
// spy as the main window; the noise page's port list over pseudo-terminals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "PageTestKit.h"
#include "SocatPtyPair.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltplatform/controlkit/Buttons.h"
#include "pages/SensorPages.h"
#include "showmodel/ShowModel.h"
#include "zk4controls/CustomFont.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// Items are created bare, without a program or region, and opened through a new container for each
// test. The spy is the main window throughout and counts commits and project changes separately.
class SensorPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    void SetUp() override {
        m_pane = std::make_unique<CPropertiesContainer>();
        m_pane->resize(400, 700);
    }
    void TearDown() override { m_pane.reset(); }
    ComPtr<IItem> Item(int32_t kind) {
        ComPtr<IItem> item;
        EXPECT_EQ(Prj_CreateItem(item.Put(), kind), S_OK);
        return item;
    }
    template <class Page>
    Page* Open(IItem* item) {
        // The cast to IPrjNode comes first because the receiver gets only a number and reads it
        // back as that type. The address of another interface of the same object may differ.
        MessageBus::Send(m_pane.get(), kMsgSelectNode,
                         reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item)), 0);
        auto* page = dynamic_cast<Page*>(m_pane->CurrentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Plays one edit by the user. QLineEdit::setText does not emit textEdited, so the signal is
    // sent by hand. A whole text counts as a single edit, which keeps the commit counts below
    // simple.
    static void Type(QWidget* page, int id, const QString& text) {
        auto* edit = Control<QLineEdit>(page, id);
        edit->setText(text);
        emit edit->textEdited(text);
    }
    std::vector<QString> Names() const {
        std::vector<QString> out;
        for (const auto& c : m_main.commits) out.push_back(c.name);
        return out;
    }

    test::CMainWindowSpy m_main;
    std::unique_ptr<CPropertiesContainer> m_pane;
};

TEST_F(SensorPage, DurationAlignmentTextsAndFont) {
    ComPtr<IItem> item = Item(ITEM_HUMIDITY);
    auto humidity = item.As<IHumidity>();
    // One millisecond short of a minute: the edit shows whole seconds, and writing it back gives
    // 59 * 1000 = 59000.
    item->SetDuration(59999);
    LOGFONTW font;
    humidity->GetFont(&font);
    font.lfHeight = -16;
    humidity->SetFont(font);
    auto* page = Open<CShowHumidity>(item.Get());
    EXPECT_EQ(page->DurationEdit()->text(), " 0:00:59");

    // The time edit tells the page only of a change: it writes and tells the project.
    MessageBus::Send(page, CSensorPage::kMsgDuration, CSensorPage::kDuration, 0);
    EXPECT_EQ(item->GetDuration(), 59000);
    EXPECT_EQ(m_main.projectChanges, 1);
    EXPECT_TRUE(m_main.commits.empty()) << "nothing is drawn again";

    Control<CButtonST>(page, CSensorPage::kRight)->click();
    // The second click must leave the button checked, as one of a group and not a toggle.
    Control<CButtonST>(page, CSensorPage::kRight)->click();
    EXPECT_EQ(humidity->GetAlignment(), 1);
    EXPECT_TRUE(Control<CButtonST>(page, CSensorPage::kRight)->isChecked());
    EXPECT_FALSE(Control<CButtonST>(page, CSensorPage::kLeft)->isChecked());
    EXPECT_EQ(Names(), (std::vector<QString>{"AnyParam", "AnyParam"}))
        << "the same choice again commits again";

    Type(page, CSensorPage::kPrefix, QStringLiteral("Humidity: "));
    Type(page, CSensorPage::kSuffix, QStringLiteral(" %"));
    // The start value is noted because the click only flips it.
    const int32_t transparent = humidity->GetBTransparent();
    Control<QCheckBox>(page, CSensorPage::kTransparent)->click();
    EXPECT_EQ(humidity->GetPrevfix(), "Humidity: ");
    EXPECT_EQ(humidity->GetSuffix(), " %");
    EXPECT_EQ(humidity->GetBTransparent(), transparent ? 0 : 1);

    EXPECT_EQ(page->FontPanel()->m_nFontSize, 120) << "16 pixels at 96 dpi";
    // The panel keeps red in the lowest byte. The item stores alpha first and red next, so the
    // same colour arrives there as 0xFFFF0000.
    page->FontPanel()->m_clrText = 0x0000FF;  // red as the panel keeps it
    page->FontPanel()->m_nFontSize = 240;
    // The message names only the colour, yet the new size is written as well: 240 tenths of a
    // point * 96 / 720 = 32 pixels.
    MessageBus::Send(page, CSensorPage::kMsgFontChanged, CCustomFont::kTextColor, 0);
    humidity->GetFont(&font);
    EXPECT_EQ(font.lfHeight, 32);
    EXPECT_EQ(humidity->GetTextColor(), 0xFFFF0000u);
    // Two alignment clicks, prefix, suffix, transparency and font make six. The duration adds
    // none.
    EXPECT_EQ(m_main.commits.size(), 6u);
}

TEST_F(SensorPage, TemperatureSource) {
    ComPtr<IItem> item = Item(ITEM_TEMPERATURE);
    auto temperature = item.As<ITemperature>();
    // Set before the page opens, because the page fills its controls when it is given the item.
    temperature->SetSourceType(1);
    temperature->SetSourceIndex(3);
    auto* page = Open<CShowTemperature>(item.Get());
    EXPECT_TRUE(Control<QRadioButton>(page, CShowTemperature::kFromReceivingCard)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(page, CShowTemperature::kFromFunctionCard)->isChecked());
    EXPECT_EQ(Control<QLineEdit>(page, CShowTemperature::kSourceIndex)->text(), "3");

    Control<QCheckBox>(page, CShowTemperature::kFahrenheit)->click();
    EXPECT_EQ(temperature->GetBShowAsFahrenheit(), 1);
    Control<QRadioButton>(page, CShowTemperature::kFromFunctionCard)->click();
    EXPECT_EQ(temperature->GetSourceType(), 0);
    Type(page, CShowTemperature::kSourceIndex, QStringLiteral("12"));
    EXPECT_EQ(temperature->GetSourceIndex(), 12);
    Type(page, CShowTemperature::kSourceIndex, QString());
    EXPECT_EQ(temperature->GetSourceIndex(), 12) << "no number keeps the last one";
    // One for each action: the check box, the radio button, the typed index and the emptied index.
    // The last keeps the old number but is still committed.
    EXPECT_EQ(m_main.commits.size(), 4u);
}

TEST_F(SensorPage, NoisePortsAndCoordinates) {
    // COM1 and COM3 lead to pseudo-terminals, COM2 is a plain file.
    lt::test::CSocatPtyPair pty;
    ASSERT_TRUE(pty.Ok()) << pty.Error();
    QTemporaryDir dir;
    // The number in the device name is one below the port's, so tty0 is COM1 and tty2 is COM3. The
    // plain file tty1 can be opened but is no terminal, so COM2 must drop out of the list.
    ASSERT_EQ(::symlink(pty.HostPath().c_str(), QFile::encodeName(dir.filePath("tty0")).constData()), 0);
    ASSERT_EQ(::symlink(pty.CardPath().c_str(), QFile::encodeName(dir.filePath("tty2")).constData()), 0);
    QFile plain(dir.filePath("tty1"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    qputenv("LUMENTIDE_COM_DEVICE", (dir.path() + "/tty%d").toLocal8Bit());
    EXPECT_EQ(CShowNoise::AvailablePorts(), (QStringList{"COM1", "COM3"}));

    ComPtr<IItem> item = Item(ITEM_NOISE);
    auto noise = item.As<INoise>();
    noise->SetComNumt(QStringLiteral("COM9"));
    auto* page = Open<CShowNoise>(item.Get());
    // The variable has to last until the page has opened, since the page builds its own port list.
    // After that the list is filled and the variable can go.
    qunsetenv("LUMENTIDE_COM_DEVICE");
    auto* ports = Control<QComboBox>(page, CShowNoise::kPort);
    ASSERT_EQ(ports->count(), 2);
    // No entry is chosen, instead of falling back to the first, so merely opening the page does
    // not change the item's port.
    EXPECT_EQ(ports->currentIndex(), -1) << "COM9 is not offered";
    EXPECT_EQ(noise->GetComNumt(), "COM9") << "and stays the item's";
    // The noise page hides this alignment button, which the humidity page uses.
    EXPECT_TRUE(Control<CButtonST>(page, CSensorPage::kLeft)->isHidden());
    EXPECT_EQ(Control<QLineEdit>(page, CShowNoise::kLongitude)->text(), "0");

    test::Choose(ports, 1);
    EXPECT_EQ(noise->GetComNumt(), "COM3");
    ASSERT_EQ(m_main.commits.size(), 1u);
    EXPECT_TRUE(m_main.commits[0].name.isEmpty()) << "the port commits the whole item";
    test::Choose(ports, 1);
    EXPECT_EQ(m_main.commits.size(), 1u) << "the same port again writes nothing";

    noise->SetLongitude(116.5f);
    // Selecting the item again refills the controls. The result is not needed because the
    // container keeps the page for a second item of the same kind, so page still points to it. A
    // set value shows six decimals, while zero above shows as a bare 0.
    Open<CShowNoise>(item.Get());
    EXPECT_EQ(Control<QLineEdit>(page, CShowNoise::kLongitude)->text(), "116.500000");
    Control<QCheckBox>(page, CShowNoise::kShowDial)->click();
    Type(page, CShowNoise::kTextX, QStringLiteral("40"));
    // Compared with the box and not with a fixed value, because the test does not set the item's
    // start state.
    EXPECT_EQ(noise->GetBShowPic() != 0, Control<QCheckBox>(page, CShowNoise::kShowDial)->isChecked());
    EXPECT_EQ(noise->GetTextX(), 40);
}

TEST_F(SensorPage, AirQualityNameKeepsTheOldOneWhenEmptied) {
    ComPtr<IItem> item = Item(ITEM_AIRPOLLUTION);
    item->SetName(QStringLiteral("Air"));
    std::vector<std::pair<uintptr_t, intptr_t>> renamed;
    // Collects the rename messages with both parameters, which the spy's list of commits does not
    // show.
    MessageBus::Listen(MessageBus::MainWindow(), [&](uint32_t m, uintptr_t w, intptr_t l) -> intptr_t {
        if (m == kMsgNodeRenamed) renamed.push_back({w, l});
        return 0;
    });
    auto* page = Open<CShowAirQuality>(item.Get());
    EXPECT_EQ(Control<QLineEdit>(page, CShowAirQuality::kName)->text(), "Air");
    Type(page, CShowAirQuality::kName, QStringLiteral("Outside air"));
    Type(page, CShowAirQuality::kName, QString());
    EXPECT_EQ(item->GetName(), "Outside air");
    const auto node = reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item.Get()));
    // Both edits are announced, the emptied one too, although it leaves the name as it was. The
    // node is compared by its IPrjNode address, the form in which it is sent.
    EXPECT_EQ(renamed, (std::vector<std::pair<uintptr_t, intptr_t>>{{node, 1}, {node, 1}}));
}

}  // namespace
}  // namespace lt::editor
