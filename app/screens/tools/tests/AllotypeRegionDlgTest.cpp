/*
 * Drives the region editor through its public methods and one key press, then compares the region,
 * the widgets and the messages sent. A fixture gives each test a new dialog for screen 2, 64 by 32
 * pixels, over an empty region that the fixture owns. A listener on m_owner collects the parameter
 * of each 1293 message. InitDialog takes the process's single editing window, so TearDown has to
 * destroy the dialog before the next test can open its own.
 */
#include "ltapp/screentools/AllotypeRegionDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "ltapp/screentools/AllotypeRegionWnd.h"
#include "zk4common/Allotype.h"
#include "zk4common/MessageBus.h"

namespace lt::screentools {
namespace {

class AllotypeRegionDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "AllotypeRegionDlgTest";
        static char* argv[] = {name, nullptr};
        // QApplication keeps references to argc and argv, hence the statics; the object is left
        // alive for the later tests of the process.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        m_dlg = std::make_unique<CAllotypeRegionDlg>(2, 64, 32, &m_region, nullptr, &m_owner);
        ASSERT_TRUE(m_dlg->InitDialog());
        lt::MessageBus::Listen(&m_owner, [this](uint32_t m, uintptr_t w, intptr_t) {
            if (m == 1293) m_hollow.push_back(w);
            return intptr_t(0);
        });
    }
    void TearDown() override {
        lt::MessageBus::Forget(&m_owner);
        m_dlg.reset();
    }
    CAllotypeRegion m_region;
    QObject m_owner;
    std::vector<uintptr_t> m_hollow;
    // Declared last, so it is destroyed before the region and the owner it points to.
    std::unique_ptr<CAllotypeRegionDlg> m_dlg;
};

TEST_F(AllotypeRegionDlgTest, ZoomStepsSliderAndText) {
    // The slider position lies 10 below the percentage: 90 means 100%, or zoom 1.0.
    EXPECT_EQ(m_dlg->Slider()->value(), 90);
    EXPECT_EQ(m_dlg->ZoomText()->text(), "100%");
    for (int i = 0; i < 4; ++i) m_dlg->ZoomIn();
    EXPECT_EQ(m_dlg->Slider()->value(), 130);
    EXPECT_EQ(m_dlg->ZoomText()->text(), "140%");
    // From 130, twenty steps of 10 would reach -70; the slider stops at 0, which is 10%.
    for (int i = 0; i < 20; ++i) m_dlg->ZoomOut();
    EXPECT_EQ(m_dlg->Slider()->value(), 0);
    EXPECT_EQ(m_dlg->ZoomText()->text(), "10%");
    EXPECT_FLOAT_EQ(m_dlg->EditWnd()->Zoom(), 0.1f);
    m_dlg->OnSlider(190);
    EXPECT_FLOAT_EQ(m_dlg->EditWnd()->Zoom(), 2.0f);
    EXPECT_EQ(m_dlg->ZoomText()->text(), "200%");
}

TEST_F(AllotypeRegionDlgTest, AddEditAndDeleteTellTheMainWindow) {
    EXPECT_FALSE(m_dlg->DeleteButton()->isEnabled());
    m_dlg->EditWnd()->AddSubRect();
    EXPECT_EQ(m_hollow, std::vector<uintptr_t>{2});
    EXPECT_TRUE(m_dlg->DeleteButton()->isEnabled());
    EXPECT_EQ(m_dlg->Edit(2)->text(), "50");
    EXPECT_EQ(m_dlg->Edit(3)->text(), "30");

    m_dlg->Edit(0)->setText("5");
    m_dlg->OnEdits();
    // The edits hold left, top, width and height: left 5 with the width kept at 50 gives right 55.
    EXPECT_EQ(*m_region.GetSubRect(0), (RECT{5, 0, 55, 30}));

    QTest::keyClick(m_dlg.get(), Qt::Key_Delete);
    EXPECT_EQ(m_region.GetSubRectCount(), 0);
    EXPECT_FALSE(m_dlg->Edit(0)->isEnabled());
    // One message each for the add, the edit and the delete.
    EXPECT_EQ(m_hollow.size(), 3u);
}

TEST_F(AllotypeRegionDlgTest, ImportDropsTheSelectionAndExportRoundTrips) {
    QTemporaryDir dir;
    m_region.AddSubRect(new RECT{1, 2, 11, 12});
    m_region.SetRectsValid(1);
    const QString one = dir.filePath(QStringLiteral("one.Allotype"));
    ASSERT_EQ(m_dlg->Export(one), S_OK);

    m_dlg->EditWnd()->AddSubRect();
    m_dlg->EditWnd()->AddSubRect();
    // Index 2 is the newest of three: the exported rectangle and the two added after it.
    ASSERT_EQ(m_dlg->EditWnd()->Selection(), 2);
    // Cleared after the export, so a flag of 1 below can have come from the file alone.
    m_region.SetRectsValid(0);
    ASSERT_EQ(m_dlg->Import(one), S_OK);
    ASSERT_EQ(m_region.GetSubRectCount(), 1);
    EXPECT_EQ(*m_region.GetSubRect(0), (RECT{1, 2, 11, 12}));
    EXPECT_EQ(m_region.GetRectsValid(), 1);
    EXPECT_TRUE(m_dlg->ValidBox()->isChecked());
    EXPECT_EQ(m_dlg->EditWnd()->Selection(), -1);
    EXPECT_FALSE(m_dlg->Edit(0)->isEnabled());
    // An edit now changes nothing.
    m_dlg->Edit(0)->setText("30");
    m_dlg->OnEdits();
    EXPECT_EQ(*m_region.GetSubRect(0), (RECT{1, 2, 11, 12}));
}

TEST_F(AllotypeRegionDlgTest, ASecondEditorDoesNotOpen) {
    CAllotypeRegion other;
    // The fixture's dialog already holds the one editing window, so exec returns Rejected without
    // blocking the test.
    CAllotypeRegionDlg second(0, 10, 10, &other, nullptr, &m_owner);
    EXPECT_EQ(second.exec(), QDialog::Rejected);
    EXPECT_FALSE(second.isVisible());
}

}  // namespace
}  // namespace lt::screentools
