/*
 * Drives the preview dialog through its controls and handlers and compares the list, the stored
 * table and the messages that reach the owner. The owner is a plain QObject whose bus listener
 * appends the message number and its first parameter to m_sent. The dialog and the tests share the
 * process-wide preview table and its file.
 */
#include "ltapp/screentools/PreviewManDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

#include "ltapp/screentools/PreviewConfig.h"
#include "zk4common/MessageBus.h"

namespace lt::screentools {
namespace {

class PreviewManDlgTest : public ::testing::Test {
protected:
    // QApplication keeps references to argc and argv, so they are static and last as long as it
    // does. A process may hold just one instance, hence the check.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "PreviewManDlgTest";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        SetPreviewCount(0);
        lt::MessageBus::Listen(&m_owner, [this](uint32_t m, uintptr_t w, intptr_t) {
            m_sent.push_back({m, w});
            return intptr_t(0);
        });
    }
    // The listener captures the fixture, so it is removed before m_sent goes. The count is reset
    // while the variable still names the temporary folder, as that call writes the file.
    void TearDown() override {
        lt::MessageBus::Forget(&m_owner);
        SetPreviewCount(0);
        qunsetenv("LUMENTIDE_HOME");
    }
    using Sent = std::vector<std::pair<uint32_t, uintptr_t>>;

    QTemporaryDir m_home;
    QObject m_owner;
    Sent m_sent;
};

TEST_F(PreviewManDlgTest, SevenCentredColumnsAndTheCountMakesEntries) {
    CPreviewManDlg dlg(nullptr, &m_owner);
    dlg.InitDialog();
    QTableWidget* list = dlg.List();
    ASSERT_EQ(list->columnCount(), 7);
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(list->columnWidth(c), c < 5 ? 80 : 100) << c;
        EXPECT_EQ(list->horizontalHeaderItem(c)->textAlignment(), int(Qt::AlignCenter)) << c;
    }
    EXPECT_EQ(dlg.CountCombo()->count(), 5);
    EXPECT_EQ(dlg.RotationCombo()->count(), 4);
    EXPECT_EQ(list->rowCount(), 0);

    // Item 2 stands for a count of 2. Both rows come from the default entries, so row 1 shows x
    // 320.
    dlg.CountCombo()->setCurrentIndex(2);
    dlg.OnCountChosen();
    EXPECT_EQ(GetPreviewCount(), 2);
    EXPECT_EQ(m_sent, (Sent{{kMsgPreviewCountChanged, 0}}));
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(1, 0)->text(), "2");
    EXPECT_EQ(list->item(1, 1)->text(), "320");
    EXPECT_EQ(list->item(1, 5)->text(), "2") << "the source 1-based";
    EXPECT_EQ(list->item(1, 6)->text(), dlg.RotationCombo()->itemText(0));
    EXPECT_EQ(list->item(1, 3)->textAlignment(), int(Qt::AlignCenter));

    m_sent.clear();
    dlg.OnCountChosen();  // the same count again
    EXPECT_TRUE(m_sent.empty());
}

TEST_F(PreviewManDlgTest, SetSendsWhatChanged) {
    SetPreviewCount(2);
    CPreviewManDlg dlg(nullptr, &m_owner);
    dlg.InitDialog();
    dlg.OnSet();  // no row selected: only the list refreshed
    EXPECT_TRUE(m_sent.empty());

    dlg.List()->selectRow(1);
    dlg.OnRowClicked(1);
    const char* shown[] = {"320", "64", "256", "256", "2"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dlg.Edit(i)->text(), shown[i]) << i;

    struct Case {
        int edit;  // -1: the rotation combo
        QString value;
        Sent sent;
    };
    // The cases build on each other, as one dialog and one row serve them all. Source "1" is
    // stored as 0, and its message carries 0 although the row is 1. A changed height counts as
    // moved too. The last case repeats the 330 stored by the first, hence no message.
    const Case cases[] = {
        {0, "330", {{kMsgPreviewMoved, 1}}},
        {4, "1", {{kMsgPreviewSourceChanged, 0}}},
        {-1, "2", {{kMsgPreviewRotated, 1}}},
        {3, "300", {{kMsgPreviewMoved, 1}}},
        {0, "330", {}},  // no change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        m_sent.clear();
        if (c.edit < 0)
            dlg.RotationCombo()->setCurrentIndex(c.value.toInt());
        else
            dlg.Edit(c.edit)->setText(c.value);
        dlg.OnSet();
        EXPECT_EQ(m_sent, c.sent);
    }
    SPreviewWnd e;
    ASSERT_TRUE(GetPreviewWndInfo(1, &e));
    EXPECT_EQ(e, (SPreviewWnd{330, 64, 256, 300, 0, 2}));
    EXPECT_EQ(dlg.List()->item(1, 6)->text(), dlg.RotationCombo()->itemText(2));

    // Not an integer: refused, nothing stored.
    m_sent.clear();
    dlg.Edit(1)->setText("");
    dlg.OnSet();
    EXPECT_TRUE(m_sent.empty());
    ASSERT_TRUE(GetPreviewWndInfo(1, &e));
    EXPECT_EQ(e.y, 64);
}

}  // namespace
}  // namespace lt::screentools
