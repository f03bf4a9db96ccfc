// The TV input page on real TV items with capture devices in memory (the
// ones ItemPaint's TV renderer is given too), and on the kernel's vivid
// devices where that module is loaded.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "MediaPageKit.h"
#include "itempaint/ItemPaint.h"
#include "ltplatform/media/AudioLoop.h"
#include "ltsupport/FakeCaptureDevice.h"
#include "pages/MyCapture.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// Tests the TV page against a fake list of capture devices, so the outcome does not depend on the
// machine's hardware. SetUp gives one fake system to both the page and the TV renderer; TV()
// builds an item from its stored numbers, Open() selects it in a container made on first use, and
// C() fetches the page's lists. What the lists store differs: the source is the list index plus
// one, the channel and the devices are the index itself, and the country is a code kept in the
// entry's data. The last test leaves the fake out and reads the real capture nodes.
class TVPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    // The devices have to be in place before a page is filled. Each setter hands back the system
    // used until then, which TearDown needs to restore the state for later suites.
    void SetUp() override {
        Devices({"Card A", "Card B"});
        m_previousPage = CMyCapture::SetCaptureSystem(&m_fake);
        m_previousRenderer = SetTVCaptureSystem(&m_fake);
    }
    // The pane goes first, so that no page is left using the fake when the previous systems come
    // back.
    void TearDown() override {
        m_pane.reset();
        CMyCapture::SetCaptureSystem(m_previousPage);
        SetTVCaptureSystem(m_previousRenderer);
    }
    // Replaces the whole list, so an empty argument leaves the system without devices.
    void Devices(const std::vector<std::string>& names) {
        std::vector<lt::test::CFakeCaptureSystem::SDevice> devices;
        for (const std::string& name : names) {
            lt::test::CFakeCaptureSystem::SDevice d;
            d.name = name;
            devices.push_back(d);
        }
        m_fake.SetDevices(devices);
    }
    ComPtr<IItem> TV(int32_t source, int32_t channel, int32_t country) {
        ComPtr<IItem> item = test::NewItem(ITEM_TV);
        auto tv = item.As<ITV>();
        tv->SetDeviceSource(source);
        tv->SetChannel(channel);
        tv->SetCountryCode(country);
        return item;
    }
    // The container is made here and not in SetUp, so a test can still change the devices first.
    // Later calls use the same container.
    CMyCapture* Open(IItem* item) {
        if (!m_pane) m_pane = std::make_unique<CPropertiesContainer>();
        return test::OpenPage<CMyCapture>(*m_pane, item);
    }
    // Needs an earlier Open(), as there is no pane before it.
    QComboBox* C(int id) { return Control<QComboBox>(m_pane->CurrentPage(), id); }
    static QStringList Entries(QComboBox* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
        return out;
    }
    static QStringList Names(const std::vector<std::string>& names) {
        QStringList out;
        for (const std::string& n : names) out << QString::fromStdString(n);
        return out;
    }

    // Declared ahead of the pane, so it is destroyed after it.
    lt::test::CFakeCaptureSystem m_fake;
    test::CPreviewMainWindow main;
    std::unique_ptr<CPropertiesContainer> m_pane;
    lt::media::ICaptureSystem* m_previousPage = nullptr;
    lt::media::ICaptureSystem* m_previousRenderer = nullptr;
};

TEST_F(TVPage, CountriesByTheirTunerCodes) {
    ComPtr<IItem> item = TV(1, 5, 852);
    ASSERT_TRUE(Open(item.Get()));
    QComboBox* countries = C(CMyCapture::kCountry);
    // The order counts as well as the codes: index 13 is 852, the item's own code, and index 7 is
    // 81, which is chosen further down.
    const int codes[] = {1, 2, 33, 39, 49, 61, 7, 81, 82, 850, 86, 886, 91, 852, 853};
    ASSERT_EQ(countries->count(), int(std::size(codes)));
    for (int i = 0; i < countries->count(); ++i) {
        EXPECT_EQ(countries->itemData(i).toInt(), codes[i]) << i;
        EXPECT_NE(countries->itemText(i), u"Not found") << i;
    }
    EXPECT_EQ(countries->currentText(), lt::ui::LoadLangString(QStringLiteral("IDS_HongKong")));
    EXPECT_EQ(C(CMyCapture::kChannel)->currentIndex(), 5);

    // 999 is not in the list, so nothing is selected, and opening the item must not store a
    // replacement or send anything.
    ComPtr<IItem> unknown = TV(1, 0, 999);
    ASSERT_TRUE(Open(unknown.Get()));
    EXPECT_EQ(C(CMyCapture::kCountry)->currentIndex(), -1);
    EXPECT_TRUE(main.commits.empty());
    EXPECT_EQ(main.projectChanges, 0);

    // A country is stored only for the tuner, and re-renders nothing.
    test::Choose(C(CMyCapture::kCountry), 7);
    EXPECT_EQ(unknown.As<ITV>()->GetCountryCode(), 81);
    EXPECT_EQ(main.projectChanges, 1);
    EXPECT_TRUE(main.commits.empty());
    // Source index 1 is stored as 2, which is not the tuner, so the choice of country index 0
    // (code 1) leaves 81 in the item. The source change goes out as a commit, which is why the
    // project count stays at 1.
    test::Choose(C(CMyCapture::kSource), 1);
    test::Choose(C(CMyCapture::kCountry), 0);
    EXPECT_EQ(unknown.As<ITV>()->GetCountryCode(), 81);
    EXPECT_EQ(main.projectChanges, 1);
}

TEST_F(TVPage, SourcesAndChannels) {
    ComPtr<IItem> item = TV(3, 0, 86);
    ASSERT_TRUE(Open(item.Get()));
    // These two pointers are used again after the later calls of Open(), so the container has to
    // keep one page for successive TV items.
    QComboBox* source = C(CMyCapture::kSource);
    QComboBox* channel = C(CMyCapture::kChannel);
    EXPECT_EQ(Entries(source),
              (QStringList{"TV-Video", "Composite", "S-Video", "RGB", "YRYBY", "Serial Digital"}));
    // Stored source 3 is index 2, as the list starts at source 1.
    EXPECT_EQ(source->currentIndex(), 2);
    EXPECT_FALSE(channel->isEnabled());
    // Channels 0 to 200 make 201 entries, so index and channel are the same number and choosing
    // entry 42 stores 42.
    ASSERT_EQ(channel->count(), 201);
    EXPECT_EQ(channel->itemText(0), u"0");
    EXPECT_EQ(channel->itemText(200), u"200");

    // A stored value outside the list leaves the list as it was.
    ComPtr<IItem> odd = TV(7, 0, 86);
    ASSERT_TRUE(Open(odd.Get()));
    EXPECT_EQ(source->currentIndex(), 2);

    ComPtr<IItem> tuner = TV(1, 0, 86);
    ASSERT_TRUE(Open(tuner.Get()));
    EXPECT_EQ(source->currentIndex(), 0);
    EXPECT_TRUE(channel->isEnabled());
    test::Choose(source, 1);
    EXPECT_EQ(tuner.As<ITV>()->GetDeviceSource(), 2);
    EXPECT_FALSE(channel->isEnabled());
    EXPECT_FALSE(C(CMyCapture::kCountry)->isEnabled());
    test::Choose(source, 0);
    EXPECT_EQ(tuner.As<ITV>()->GetDeviceSource(), 1);
    EXPECT_TRUE(C(CMyCapture::kCountry)->isEnabled());
    test::Choose(channel, 42);
    EXPECT_EQ(tuner.As<ITV>()->GetChannel(), 42);
    // Two source choices and one channel choice give three commits; opening the three items added
    // none.
    EXPECT_EQ(main.Names(),
              (std::vector<QString>{QStringLiteral("DeviceSource"), QStringLiteral("DeviceSource"),
                                    QStringLiteral("Channel")}));
}

TEST_F(TVPage, DeviceListsAreTheRenderersIndexes) {
    ComPtr<IItem> item = TV(1, 0, 86);
    item.As<ITV>()->SetVideoDeviceIndex(1);
    ASSERT_TRUE(Open(item.Get()));
    QComboBox* video = C(CMyCapture::kVideoDevice);
    // The item stores a bare index, so the list has to keep the order of the device system;
    // sorting it would select another card.
    EXPECT_EQ(Entries(video), Names(m_fake.Devices()));
    EXPECT_EQ(video->currentText(), u"Card B");
    EXPECT_EQ(Entries(C(CMyCapture::kAudioDevice)), Names(lt::media::AudioInputNames()));
    test::Choose(video, 0);
    EXPECT_EQ(item.As<ITV>()->GetVideoDeviceIndex(), 0);
    // Opens the stored index in the system the renderer was given too, and finds the device whose
    // name the list shows.
    auto opened = m_fake.Open(item.As<ITV>()->GetVideoDeviceIndex());
    ASSERT_TRUE(opened);
    EXPECT_EQ(QString::fromStdString(opened->Name()), video->itemText(0));
    ASSERT_EQ(main.commits.size(), 1u);
    // A device change is committed without a property name.
    EXPECT_TRUE(main.commits[0].name.isNull());
}

TEST_F(TVPage, WithoutDevicesTheItemIsStillShown) {
    // Must come before Open(), which fills the device list.
    Devices({});
    ComPtr<IItem> item = TV(4, 12, 33);
    item->SetDuration(90000);
    ASSERT_TRUE(Open(item.Get()));
    EXPECT_EQ(C(CMyCapture::kVideoDevice)->count(), 0);
    EXPECT_EQ(Entries(C(CMyCapture::kAudioDevice)), Names(lt::media::AudioInputNames()));
    // Source 4 is index 3; the other lists are filled and selected even though there is no device.
    EXPECT_EQ(C(CMyCapture::kSource)->currentIndex(), 3);
    EXPECT_EQ(C(CMyCapture::kChannel)->currentIndex(), 12);
    EXPECT_EQ(C(CMyCapture::kCountry)->currentText(), lt::ui::LoadLangString(QStringLiteral("IDS_France")));
    auto* duration = Control<CTimeEdit>(m_pane->CurrentPage(), CMyCapture::kDuration);
    EXPECT_EQ(duration->text(), u" 0:01:30");

    // The duration is stored at once and only marks the project.
    duration->SelH();
    QTest::keyClick(duration, Qt::Key_1);
    // The key sets the hours to 1 and leaves the rest: 3600000 + 90000 = 3690000 ms.
    EXPECT_EQ(item->GetDuration(), 3690000);
    EXPECT_EQ(main.projectChanges, 1);
    EXPECT_TRUE(main.commits.empty());
}

// Uses no fixture, so it starts the suite itself and the page keeps the capture system it has by
// default.
TEST(TVPageVivid, ListsTheMachinesCaptureNodes) {
    test::StartPageSuite();
    const std::vector<std::string> nodes = lt::media::V4l2CaptureSystem().Devices();
    if (std::none_of(nodes.begin(), nodes.end(),
                     [](const std::string& n) { return n.find("vivid") != n.npos; }))
        GTEST_SKIP() << "no vivid capture node: the kernel's vivid module is not loaded (modprobe vivid)";
    CPropertiesContainer pane;
    ComPtr<IItem> item = test::NewItem(ITEM_TV);
    auto* page = test::OpenPage<CMyCapture>(pane, item.Get());
    ASSERT_TRUE(page);
    QComboBox* video = Control<QComboBox>(page, CMyCapture::kVideoDevice);
    QStringList entries;
    for (int i = 0; i < video->count(); ++i) entries << video->itemText(i);
    QStringList names;
    for (const std::string& n : nodes) names << QString::fromStdString(n);
    EXPECT_EQ(entries, names);
}

}  // namespace
}  // namespace lt::editor
