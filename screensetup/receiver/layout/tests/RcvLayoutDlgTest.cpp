/*
 * Drives the receiver layout page through its commands, its numbered buttons and the
 * layout-changed message, then checks the layout, the saved bytes and what reached the host. The
 * fixture prepares a 3 by 2 simple-style grid of 64 by 64 cards before it builds the page, and a
 * listener on the host dialog records the wParam of each layout-changed message that arrives
 * there. Most edits go straight to the layout, so the page learns of them when a test sends it the
 * message or asks it to refresh its states. The last two tests drop this page and open the whole
 * settings dialog over the same layout.
 */
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <QTabBar>
#include <QTimer>
#include <functional>
#include "Fixture.h"
#include "RcvLayoutDlg.h"
#include "RcvSettingDlg.h"
#include "SmallDialogs.h"
#include "ltplatform/controlkit/ToolBar.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/MessageBus.h"

namespace lt::screensetup::test {
namespace {

// The page inside a page area inside a host dialog, as the settings dialog
// holds it; the host dialog records what reaches it.
class RcvLayoutDlgTest : public DialogTest {
protected:
    // The grid is filled before the page is built, so the page opens on the finished 3 by 2 layout
    // and its history starts there. The listener is in place before the page as well, so a message
    // sent while the page is being built would show up in m_told.
    void SetUp() override {
        DialogTest::SetUp();
        CRcvLayout& layout = Layout();
        layout.SetSimpleStyle(true);
        layout.ChangeColRowCount(3, 2);
        for (int n = 0; n < 6; ++n) layout.InitRcv(n, 64, 64);
        m_area = new QWidget(&m_hostDialog);
        MessageBus::Listen(&m_hostDialog, [this](uint32_t message, uintptr_t wParam, intptr_t) {
            if (message == kMsgLayoutChanged) m_told.push_back(int(wParam));
            return intptr_t(0);
        });
        m_page = std::make_unique<CRcvLayoutDlg>(&layout, false, m_area);
    }
    void TearDown() override { m_page.reset(); }

    CRcvLayout& Layout() { return *m_host.RcvParam().GetRcvLayOut(); }
    QAction* Action(int id) const { return m_page->ToolBar()->ButtonOfCommand(id); }
    // Recomputes the states before it reads one, because a direct edit of the layout does not by
    // itself refresh the page's actions.
    bool Enabled(int id) {
        m_page->UpdateStates();
        return Action(id)->isEnabled();
    }
    // Gives the layout in its saved form, so that two states can be compared whole instead of
    // field by field. The length query and the save must be given the same selector, here 2, or
    // the buffer would not fit what is written.
    QByteArray LayoutBytes() {
        CHWParamReceiver& set = m_host.RcvParam();
        QByteArray out(set.GetFileLength(2), 0);
        EXPECT_GE(set.SaveToBuffer(reinterpret_cast<uint8_t*>(out.data()), uint32_t(out.size()), 2), 0);
        return out;
    }
    // Sends wParam 0, the form that records the change and also passes it on to the host dialog;
    // wParam 1 records it without telling the host.
    void Change() { MessageBus::Send(m_page.get(), kMsgLayoutChanged, 0, 0); }
    void SetWidth(int n, int width) {
        // As the grid panel does: the cells' places follow the sizes.
        Layout().SetRcvRegionWidth(n, width, 0);
        Layout().ReCalSimpleTopLeft();
        Change();
    }

    QWidget m_hostDialog;
    QWidget* m_area = nullptr;
    // Owned here although it also sits in the host dialog's widget tree. It must be destroyed
    // before m_hostDialog, which would otherwise delete it as a child and leave this pointer to
    // delete it again.
    std::unique_ptr<CRcvLayoutDlg> m_page;
    std::vector<int> m_told;
};

// Follows cell widths through the history: cell 0 goes from 64 to 100, back by undo and to 100
// again by redo. Cell 1 is then set to 110 and undone, and setting cell 2 to 120 discards that
// redo step. The last undo therefore returns to cell 0 at 100 with cell 1 still at 64.
TEST_F(RcvLayoutDlgTest, HistoryUndoesAndRedoesWholeLayouts) {
    const QByteArray opening = LayoutBytes();
    EXPECT_FALSE(Enabled(CRcvLayoutDlg::kUndo)) << "nothing to undo after opening";
    SetWidth(0, 100);
    EXPECT_TRUE(Enabled(CRcvLayoutDlg::kUndo));
    // Selected after the snapshot was taken, so the count of 0 further down shows that an undo
    // drops the selection too.
    Layout().SelectRcvRegion(2, 1);
    m_page->OnCommand(CRcvLayoutDlg::kUndo);
    EXPECT_EQ(LayoutBytes(), opening);
    EXPECT_TRUE(Enabled(CRcvLayoutDlg::kRedo));
    EXPECT_EQ(Layout().GetSelectedCount(), 0);
    EXPECT_EQ(Layout().GetHWParamReceiver(), &m_host.RcvParam()) << "the live layout keeps its owner";
    m_page->OnCommand(CRcvLayoutDlg::kRedo);
    EXPECT_EQ(Layout().GetRcvRegion(0)->width, 100);

    SetWidth(1, 110);
    m_page->OnCommand(CRcvLayoutDlg::kUndo);
    SetWidth(2, 120);
    EXPECT_FALSE(Enabled(CRcvLayoutDlg::kRedo)) << "a change after undo drops the redo branch";
    m_page->OnCommand(CRcvLayoutDlg::kUndo);
    EXPECT_EQ(Layout().GetRcvRegion(1)->width, 64);
    EXPECT_EQ(Layout().GetRcvRegion(0)->width, 100);

    // One entry for each of the three SetWidth calls; the undo and redo commands in between told
    // the host nothing.
    EXPECT_EQ(m_told, (std::vector<int>{0, 0, 0}));
    MessageBus::Send(m_page.get(), kMsgLayoutChanged, 1, 0);
    EXPECT_EQ(m_told.size(), 3u) << "wParam 1 is recorded without telling the host";
    EXPECT_EQ(Layout().IsModified(), 1);
}

TEST_F(RcvLayoutDlgTest, StyleSwitchMarkAndRearrange) {
    // The answer tells which panel is in place: 1 from the grid panel, 0 from the card list that
    // replaces it after the click.
    EXPECT_EQ(MessageBus::Send(m_page->Panel(), kMsgLayoutQuery, 0, 0), 1);
    EXPECT_FALSE(Enabled(CRcvLayoutDlg::kRearrange)) << "grid style";
    FindControl<QAbstractButton>(m_page.get(), 1631)->click();
    EXPECT_FALSE(Layout().IsSimpleStyle());
    EXPECT_EQ(MessageBus::Send(m_page->Panel(), kMsgLayoutQuery, 0, 0), 0) << "the card-list panel";
    EXPECT_TRUE(Enabled(CRcvLayoutDlg::kZoomIn));
    Layout().ChangeTotalCount(5);
    Layout().ResetIndex();
    EXPECT_FALSE(Enabled(CRcvLayoutDlg::kRearrange)) << "no used card initialised";
    Layout().SetIsInited(0, 1);
    EXPECT_TRUE(Enabled(CRcvLayoutDlg::kRearrange));

    FindControl<QAbstractButton>(m_page.get(), 1623)->click();
    EXPECT_EQ(Layout().GetColCount(), 1);
    EXPECT_EQ(Layout().GetRowCount(), 1) << "5 cards make no grid";
    // The two style clicks each told the host once. The direct edits between them sent no message,
    // so they add nothing here.
    EXPECT_EQ(m_told, (std::vector<int>{0, 0}));

    // Builds a mixed selection: cell 0 is marked while it alone is selected, then cell 1 joins it
    // unmarked. The first command clears the mark from both cells and the second sets it on both,
    // so a mixed selection never ends up swapped.
    Layout().ChangeColRowCount(2, 1);
    Layout().SelectRcvRegion(0, 1);
    SRcvRegionEx marked;
    marked.region.flags = SRcvRegionData::kMarked;
    marked.mask = SRcvRegionEx::kMaskMarked;
    Layout().SetSelectedRcvRegionInfo(marked, 0);
    Layout().SelectRcvRegion(1, 1);
    m_page->OnCommand(CRcvLayoutDlg::kMark);
    EXPECT_FALSE(Layout().GetRcvRegion(0)->flags & SRcvRegionData::kMarked);
    EXPECT_FALSE(Layout().GetRcvRegion(1)->flags & SRcvRegionData::kMarked);
    m_page->OnCommand(CRcvLayoutDlg::kMark);
    EXPECT_TRUE(Layout().GetRcvRegion(0)->flags & SRcvRegionData::kMarked);
    EXPECT_TRUE(Layout().GetRcvRegion(1)->flags & SRcvRegionData::kMarked);
}

TEST_F(RcvLayoutDlgTest, CardMapButtonFollowsItsOwnState) {
    m_host.ClearCalls();
    m_page->OnCommand(CRcvLayoutDlg::kCardMap);
    m_page->OnCommand(CRcvLayoutDlg::kCardMap);  // the host may have ended the show meanwhile
    m_page->OnCommand(CRcvLayoutDlg::kCardMap);
    m_page->OnCommand(CRcvLayoutDlg::kCardMap);
    std::vector<std::string> shows;
    // State queries are left out because their number does not matter; the order of starts and
    // stops does.
    for (const std::string& name : m_host.CallNames())
        if (name != "IsCardMapShowing") shows.push_back(name);
    EXPECT_EQ(shows, (std::vector<std::string>{"StartCardMapShow", "StopCardMapShow", "StartCardMapShow",
                                               "StopCardMapShow"}));
}

TEST_F(RcvLayoutDlgTest, ExportAndImportCarryTheLayout) {
    SetWidth(0, 96);
    const QByteArray saved = LayoutBytes();
    const QString file = m_dir.filePath("wall.rcvcp");
    m_prompter.ScriptFiles({file});
    FindControl<QPushButton>(m_page.get(), 8127)->click();
    ASSERT_TRUE(QFile::exists(file));

    // Moves the width away from the exported 96, so that equal bytes after the import can only
    // come from the file.
    SetWidth(0, 64);
    m_prompter.ScriptFiles({file});
    FindControl<QPushButton>(m_page.get(), 8126)->click();
    EXPECT_EQ(LayoutBytes(), saved);
    EXPECT_TRUE(m_prompter.Messages().isEmpty());

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.resize(f.size() / 2);
    f.close();
    // 70 differs from the 96 in the damaged file, so even a partial load would show in the
    // comparison.
    SetWidth(0, 70);
    const QByteArray before = LayoutBytes();
    m_prompter.ScriptFiles({file});
    FindControl<QPushButton>(m_page.get(), 8126)->click();
    EXPECT_EQ(LayoutBytes(), before) << "a truncated file changes nothing";
    EXPECT_EQ(m_prompter.Messages().size(), 1);
}

// Accepts the offsets dialog twice, first untouched and then with 7 typed. Only the second pass
// may set the modified flag, which is why the flag is reset at the start of each pass.
TEST_F(RcvLayoutDlgTest, OutputOffsetsMarkModifiedWithoutSnapshot) {
    for (const char* typed : {"", "7"}) {
        Layout().SetModified(0);
        Layout().SelectNone();
        Layout().SelectRcvRegion(0, 1);
        m_page->UpdateStates();
        auto* button = FindControl<QPushButton>(m_page.get(), 8131);
        ASSERT_TRUE(button->isEnabled());
        // The click below does not return until the modal dialog closes, so the answer has to be
        // queued beforehand. It tries again every 10 ms until the dialog is the active modal
        // widget, and its captures by reference hold because the click outlasts it.
        std::function<void()> answer = [&] {
            auto* dlg = qobject_cast<COutputOffset*>(QApplication::activeModalWidget());
            if (!dlg) return QTimer::singleShot(10, answer);
            if (*typed) {
                auto* edit = FindControl<QLineEdit>(dlg, 8065);
                edit->setText(QString::fromLatin1(typed));
                // QLineEdit sends textEdited for typing but not for setText, so the signal is
                // raised by hand.
                emit edit->textEdited(edit->text());
            }
            dlg->accept();
        };
        QTimer::singleShot(0, answer);
        button->click();
        EXPECT_EQ(Layout().IsModified(), *typed ? 1 : 0) << typed;
    }
    EXPECT_EQ(Layout().GetRcvRegion(0)->outputOffsets[0], 7);
    EXPECT_FALSE(Enabled(CRcvLayoutDlg::kUndo)) << "the offsets edit records no snapshot";
    EXPECT_TRUE(m_told.empty());
}

TEST_F(RcvLayoutDlgTest, SettingsDialogHostsThePage) {
    // The settings dialog builds a page of its own over the same layout, so the fixture's page
    // goes first.
    m_page.reset();
    for (auto mode : {CRcvSettingDlg::kFull, CRcvSettingDlg::kLayoutOnly}) {
        CRcvSettingDlg dlg(mode);
        dlg.Initialise();
        CRcvLayoutDlg* page = dlg.findChild<CRcvLayoutDlg*>();
        ASSERT_NE(page, nullptr);
        if (mode == CRcvSettingDlg::kFull) {
            auto* tabs = FindControl<QTabBar>(&dlg, 1010);
            ASSERT_EQ(tabs->count(), 2);
            EXPECT_TRUE(page->isHidden()) << "the parameters page comes first";
            tabs->setCurrentIndex(1);
        }
        EXPECT_FALSE(page->isHidden()) << mode;
        EXPECT_EQ(Layout().IsNeedCheckWidthHeight(), mode == CRcvSettingDlg::kFull ? 1 : 0);
    }
}

// Uses the gamma box as a probe: the stored value becomes 2.5 while the box still shows 2.0, so
// the new text appears only once the parameters page is refreshed. That takes both a changed line
// length and a message with wParam 0.
TEST_F(RcvLayoutDlgTest, LayoutChangesReachTheParametersPageOfTheFullDialog) {
    m_page.reset();
    G().SetChipType(0);
    G().SetScanMethod(1);  // high refresh: the parameters page follows the line length
    G().SetLineDir(0);
    G().SetGamma(2.0f);
    CRcvSettingDlg dlg(CRcvSettingDlg::kFull);
    dlg.Initialise();
    CRcvLayoutDlg* page = dlg.findChild<CRcvLayoutDlg*>();
    ASSERT_NE(page, nullptr);
    FindControl<QTabBar>(&dlg, 1010)->setCurrentIndex(1);
    const auto gammaShown = [&] { return FindControl<QLineEdit>(&dlg, 1048)->text(); };
    ASSERT_EQ(gammaShown(), "2.0");
    G().SetGamma(2.5f);  // behind the page's back: only a refresh shows it

    MessageBus::Send(page, kMsgLayoutChanged, 0, 0);
    EXPECT_EQ(gammaShown(), "2.0") << "the line length did not change";
    // The first row now adds up to 128 + 64 + 64 = 256 instead of 192. The call alone tells
    // nobody; the messages that follow do.
    Layout().SetRcvRegionWidth(0, 128, 0);
    MessageBus::Send(page, kMsgLayoutChanged, 1, 0);
    EXPECT_EQ(gammaShown(), "2.0") << "wParam 1 stays on the page";
    MessageBus::Send(page, kMsgLayoutChanged, 0, 0);
    EXPECT_EQ(gammaShown(), "2.5") << "a longer line refreshes the parameters page";
}

}  // namespace
}  // namespace lt::screensetup::test
