// The single-line and multi-line text pages on real items in a region of a
// program's page, shown through the property container, with the scripted
// prompter, message boxes answered and a main window that records each
// commit together with what the page showed at that moment.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "PageTestKit.h"
#include "RegionPageKit.h"
#include "itempaint/ItemPaint.h"
#include "ltapp/editor/pages/FontSize.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltapp/output/FrameReceiver.h"
#include "ltplatform/controlkit/Buttons.h"
#include "ltsupport/ScriptedPrompter.h"
#include "pages/MultiLineTextProperty.h"
#include "pages/SingleTxtDlg.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"
#include "zk4controls/CustomFont.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// Checks two text pages for what they store, what they show and when the main window hears of it.
// Helpers build an item, the property container shows it, and real key presses and mouse clicks
// drive the controls. Edits reach the item at once, while commits carry the node and a snapshot of
// the page. Typed single-line text is held back until a timer tick, a change of selection or the
// end of the page. Selecting an item of the same kind reuses the page, so control pointers stay
// good across items.
class TextPages : public test::RegionPages {
protected:
    TextPages() : RegionPages(64, 32) {}
    void TearDown() override {
        RegionPages::TearDown();
        // The frame period is shared by the whole process and one test changes it, so it is put
        // back after each test.
        lt::output::PlaybackValues().framePeriodMs = 40.f;
    }
    ComPtr<IItem> SingleLine(const QString& text) {
        ComPtr<IItem> item = Add(ITEM_SINGLELINETEXT);
        item.As<ISingleLineText>()->SetText(text);
        return item;
    }
    // Source type 2 is typed text. The tests below also use 0 for a plain text file and 1 for rich
    // text.
    ComPtr<IItem> MultiLine(const QString& text) {
        ComPtr<IItem> item = Add(ITEM_MULTILINETEXT);
        item.As<IMultiLineText>()->SetSourceType(2);
        item.As<IMultiLineText>()->SetText(text);
        return item;
    }
    // Serves both kinds of text item, since each offers its file source through IFileItem. The
    // changed source has to be handed back to the item.
    void SetFile(IItem* item, const QString& path) {
        ComPtr<IFileSource> source;
        auto file = ComPtr<IItem>(item).As<IFileItem>();
        file->GetFileSource(source.Put());
        source->SetFilePath(path);
        file->SetFileSource(source.Get());
    }
    // Sends single key presses, so the page reacts to each character in turn. Selecting everything
    // first lets the first key replace the old value.
    static void TypeInto(QLineEdit* edit, const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Gives back the full path. The bytes are flushed when f is destroyed on return, before a page
    // opens the file.
    QString Write(const QString& name, const QByteArray& bytes) {
        QFile f(m_dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Makes the same number a commit records for its node. The cast goes through IPrjNode because
    // the item's own address may differ from it.
    static uintptr_t NodeOf(IItem* item) { return reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(item)); }

    // The prompter answers colour choices with scripted values and m_boxes collects message keys,
    // so no test waits for a user.
    lt::test::CScriptedPrompter m_prompter;
    test::CMessageKeys m_boxes;
};

// ---------------------------------------------------------------------------
// Single-line text page

TEST_F(TextPages, TypedTextReachesTheMainWindowOnceAtTheNextTick) {
    ComPtr<IItem> item = SingleLine(QStringLiteral("start"));
    auto* page = Open<CSingleTxtDlg>(item.Get());
    ASSERT_TRUE(page);
    ASSERT_TRUE(commits.empty()) << "showing an item changes nothing";
    auto* edit = Control<QPlainTextEdit>(page, CSingleTxtDlg::kText);
    // Moves behind the existing text, so the typed letters are appended and give "startabcde".
    edit->moveCursor(QTextCursor::End);
    QElapsedTimer typing;
    typing.start();
    QTest::keyClicks(edit, QStringLiteral("abcde"));
    // Slow typing could let a tick fall between two keys, and the checks for no commit and one
    // commit would then mean nothing.
    ASSERT_LT(typing.elapsed(), 500);
    EXPECT_EQ(item.As<ISingleLineText>()->GetText(), u"startabcde") << "stored at once";
    EXPECT_TRUE(commits.empty()) << "none before the tick";
    EXPECT_TRUE(page->ChangePending());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !commits.empty(); }, 2000));
    // Waits for more than one further period, which would reveal a second commit for the same
    // typing.
    QTest::qWait(CSingleTxtDlg::kTimerPeriodMs + 200);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].node, NodeOf(item.Get()));
    EXPECT_TRUE(commits[0].name.isEmpty());

    // Typed, then the page goes away before any tick.
    QTest::keyClicks(edit, QStringLiteral("f"));
    // Destroying the container has to deliver the pending change at once, under the node of the
    // item that was typed into.
    m_pane.reset();
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_EQ(commits[1].node, NodeOf(item.Get()));
}

TEST_F(TextPages, TypingIntoOneItemThenSelectingAnotherCommitsTheFirst) {
    ComPtr<IItem> first = SingleLine(QStringLiteral("one"));
    ComPtr<IItem> second = SingleLine(QStringLiteral("two"));
    auto* page = Open<CSingleTxtDlg>(first.Get());
    ASSERT_TRUE(page);
    QTest::keyClicks(Control<QPlainTextEdit>(page, CSingleTxtDlg::kText), QStringLiteral("!"));
    // The pending change must be committed before the page takes over the second item; otherwise
    // it would go out under the wrong node.
    EXPECT_EQ(Open<CSingleTxtDlg>(second.Get()), page);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].node, NodeOf(first.Get()));
    EXPECT_FALSE(page->ChangePending());
    EXPECT_EQ(second.As<ISingleLineText>()->GetText(), u"two");
    // A tick after the switch must find nothing left to send.
    QTest::qWait(CSingleTxtDlg::kTimerPeriodMs + 200);
    EXPECT_EQ(commits.size(), 1u);
}

// Typed numbers: out of range is clamped after the range message, text that
// is no number keeps the value.
TEST_F(TextPages, TypedNumbersAreClampedOrKept) {
    ComPtr<IItem> item = SingleLine(QStringLiteral("abc"));
    auto text = item.As<ISingleLineText>();
    // Scrolling with the speed by frame is set before the page opens, so that the frame speed
    // field is enabled for its rows in the table.
    text->SetIsScroll(1);
    text->SetIfSpeedByFrame(1);
    text->SetSpeedByFrame(2.0f);
    text->SetWordSpacing(3);
    auto* page = Open<CSingleTxtDlg>(item.Get());
    ASSERT_TRUE(page);
    // The speed by time is edited with the mode switched to it.
    const struct {
        int control;
        const char* typed;
        const char* shown;
        // A function per row, because the getters differ in type and the value must be read after
        // the typing.
        std::function<double()> model;
        double stored;
        bool message;
    } cases[] = {
        {CSingleTxtDlg::kLetterSpacing, "1500", "1000", [&] { return text->GetWordSpacing(); }, 1000, true},
        {CSingleTxtDlg::kLetterSpacing, "x", "x", [&] { return text->GetWordSpacing(); }, 1000, false},
        {CSingleTxtDlg::kFrameSpeed, "8.5", "8", [&] { return text->GetSpeedByFrame(); }, 8, true},
        {CSingleTxtDlg::kFrameSpeed, "7.5", "7.5", [&] { return text->GetSpeedByFrame(); }, 7.5, false},
        {CSingleTxtDlg::kSpeed, "250", "200", [&] { return text->GetSpeed(); }, 200, true},
    };
    for (const auto& c : cases) {
        if (c.control == CSingleTxtDlg::kSpeed)
            QTest::mouseClick(Control<QRadioButton>(page, CSingleTxtDlg::kSpeedByTime), Qt::LeftButton);
        // Emptied for each row, so a message seen below belongs to this row's typing.
        m_boxes.keys.clear();
        auto* edit = Control<QLineEdit>(page, c.control);
        ASSERT_TRUE(edit->isEnabled()) << c.typed;
        TypeInto(edit, c.typed);
        EXPECT_EQ(edit->text(), c.shown) << c.typed;
        EXPECT_DOUBLE_EQ(c.model(), c.stored) << c.typed;
        EXPECT_EQ(m_boxes.keys.contains("IDS_VezodedOr4_TextPage_Range"), c.message) << c.typed;
    }
}

TEST_F(TextPages, DotMatrixFontsAndTheSystemFont) {
    ComPtr<IItem> item = SingleLine(QStringLiteral("dots"));
    auto text = item.As<ISingleLineText>();
    // The word type picks the font: -1 and 0 are the system font, 2 is the 16-dot font and 3 the
    // 24-dot font.
    text->SetWordType(-1);
    text->SetTextColor(0xFF102030);
    item->SetBackColor(0xFF405060);
    auto* page = Open<CSingleTxtDlg>(item.Get());
    ASSERT_TRUE(page);
    auto* dots = Control<QCheckBox>(page, CSingleTxtDlg::kDotMatrix);
    auto* textButton = Control<CButtonColor>(page, CSingleTxtDlg::kDotText);
    EXPECT_FALSE(dots->isChecked()) << "a stored -1 is the system font";
    EXPECT_TRUE(page->Pane()->isVisible());
    EXPECT_FALSE(textButton->isVisible());

    QTest::mouseClick(dots, Qt::LeftButton);
    // Ticking the box starts with the 16-dot font and swaps the font pane for the dot controls.
    EXPECT_EQ(text->GetWordType(), 2);
    EXPECT_FALSE(page->Pane()->isVisible());
    EXPECT_TRUE(Control<QRadioButton>(page, CSingleTxtDlg::kDot16)->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(page, CSingleTxtDlg::kDot24)->isVisible());
    EXPECT_TRUE(textButton->isVisible());
    // The item stores 0xFF102030 with alpha on top, while the button holds the three colour parts
    // alone.
    EXPECT_EQ(textButton->GetColor(), LtRgb(0x10, 0x20, 0x30)) << "the pane's colours";
    ASSERT_FALSE(commits.empty());

    // The colour must be scripted before the click, since the click asks for it. It is stored as
    // 0xFFAABBCC, with full alpha added.
    m_prompter.ScriptColor(LtRgb(0xAA, 0xBB, 0xCC));
    QTest::mouseClick(textButton, Qt::LeftButton);
    EXPECT_EQ(text->GetTextColor(), 0xFFAABBCCu);
    // A radio answers a click on its mark or its label.
    QTest::mouseClick(Control<QRadioButton>(page, CSingleTxtDlg::kDot24), Qt::LeftButton, {}, QPoint(6, 10));
    EXPECT_EQ(text->GetWordType(), 3);

    QTest::mouseClick(dots, Qt::LeftButton);
    // Unticking stores 0 and does not bring back the -1 the item began with.
    EXPECT_EQ(text->GetWordType(), 0);
    EXPECT_TRUE(page->Pane()->isVisible());
    EXPECT_FALSE(textButton->isVisible());
    EXPECT_EQ(page->Pane()->m_clrText, LtRgb(0xAA, 0xBB, 0xCC)) << "the buttons' colours";
    EXPECT_EQ(page->Pane()->m_clrBack, LtRgb(0x40, 0x50, 0x60));
}

TEST_F(TextPages, AutomaticUpdateBelongsToFileText) {
    ComPtr<IItem> typed = SingleLine(QStringLiteral("typed"));
    // Typed text has nothing to reload, so merely showing the item must reset this flag to 0.
    typed->SetNeedUpdate(1);
    auto* page = Open<CSingleTxtDlg>(typed.Get());
    ASSERT_TRUE(page);
    EXPECT_FALSE(Control<QCheckBox>(page, CSingleTxtDlg::kAutoUpdate)->isEnabled());
    EXPECT_EQ(typed->GetNeedUpdate(), 0);

    ComPtr<IItem> fromFile = SingleLine(QString());
    auto text = fromFile.As<ISingleLineText>();
    text->SetIsFromFile(1);
    SetFile(fromFile.Get(), Write("news.txt", "news of the day"));
    text->SetIsScroll(1);
    // Stored as scrolling by count on purpose: with the update on, the page must show scrolling by
    // time and disable the count choice.
    text->SetIsScrollByTime(0);
    fromFile->SetNeedUpdate(1);
    Open<CSingleTxtDlg>(fromFile.Get());
    EXPECT_TRUE(Control<QCheckBox>(page, CSingleTxtDlg::kAutoUpdate)->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(page, CSingleTxtDlg::kByTime)->isChecked());
    EXPECT_FALSE(Control<QRadioButton>(page, CSingleTxtDlg::kByCount)->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(page, CSingleTxtDlg::kInterval)->isEnabled());
    EXPECT_EQ(Control<QLineEdit>(page, CSingleTxtDlg::kPath)->text(), m_dir.filePath("news.txt"));
    EXPECT_FALSE(Control<QPlainTextEdit>(page, CSingleTxtDlg::kText)->isEnabled());

    // The field is in seconds and the item in milliseconds, so 7 becomes 7000.
    TypeInto(Control<QLineEdit>(page, CSingleTxtDlg::kInterval), "7");
    EXPECT_EQ(fromFile->GetUpdateInterval(), 7000);
    ASSERT_FALSE(commits.empty());
    EXPECT_EQ(commits.back().name, u"UpdateInterval");
    QTest::mouseClick(Control<QCheckBox>(page, CSingleTxtDlg::kGlaring), Qt::LeftButton);
    EXPECT_EQ(fromFile->GetBeGlaring(), 1);
    EXPECT_EQ(commits.back().name, u"BeGlaring");

    // Back to typed text: the update check goes dark.
    QTest::mouseClick(Control<QRadioButton>(page, CSingleTxtDlg::kTyped), Qt::LeftButton);
    EXPECT_EQ(text->GetIsFromFile(), 0);
    EXPECT_FALSE(Control<QCheckBox>(page, CSingleTxtDlg::kAutoUpdate)->isEnabled());
    EXPECT_TRUE(Control<QPlainTextEdit>(page, CSingleTxtDlg::kText)->isEnabled());
}

// ---------------------------------------------------------------------------
// Multi-line text page

TEST_F(TextPages, ScrollingTradesTheEffectsForTheScrollControls) {
    ComPtr<IItem> item = MultiLine(QStringLiteral("one\ntwo\nthree"));
    ComPtr<IEffect> effect;
    item->GetEffect(effect.Put());
    // The two effects start with different types, neither 0 nor 1, so each later value must have
    // been written by the page.
    effect->GetInEffect()->Type = 5;
    effect->GetOutEffect()->Type = 7;
    auto* page = Open<CMultiLineTextProperty>(item.Get());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->Effects()->isVisible());
    EXPECT_TRUE(Control<QLineEdit>(page, CMultiLineTextProperty::kPageCount)->isVisible());
    EXPECT_FALSE(Control<QLineEdit>(page, CMultiLineTextProperty::kSpeed)->isVisible());

    auto* scroll = Control<QCheckBox>(page, CMultiLineTextProperty::kScroll);
    QTest::mouseClick(scroll, Qt::LeftButton);
    EXPECT_EQ(item.As<IMultiLineText>()->GetIsScroll(), 1);
    EXPECT_FALSE(page->Effects()->isVisible());
    EXPECT_FALSE(Control<QLineEdit>(page, CMultiLineTextProperty::kPageCount)->isVisible());
    EXPECT_FALSE(Control<QCheckBox>(page, CMultiLineTextProperty::kCentre)->isVisible());
    EXPECT_TRUE(Control<QLineEdit>(page, CMultiLineTextProperty::kSpeed)->isVisible());
    // Scrolling sets both effects to 0, as they are not used while the text scrolls.
    EXPECT_EQ(effect->GetInEffect()->Type, 0);
    EXPECT_EQ(effect->GetOutEffect()->Type, 0);

    QTest::mouseClick(scroll, Qt::LeftButton);
    EXPECT_TRUE(page->Effects()->isVisible());
    EXPECT_TRUE(Control<QCheckBox>(page, CMultiLineTextProperty::kCentre)->isVisible());
    // Switching scrolling off sets both types to 1; the earlier 5 and 7 are not brought back. The
    // effect lists have to show the same 1.
    EXPECT_EQ(effect->GetInEffect()->Type, 1);
    EXPECT_EQ(effect->GetOutEffect()->Type, 1);
    EXPECT_EQ(Control<QComboBox>(page->Effects(), CEffectDlg::kEnterType)->currentIndex(), 1);
    EXPECT_EQ(Control<QComboBox>(page->Effects(), CEffectDlg::kExitType)->currentIndex(), 1);
}

TEST_F(TextPages, UpdatingScrollsByTime) {
    ComPtr<IItem> item = MultiLine(QStringLiteral("news"));
    auto text = item.As<IMultiLineText>();
    text->SetSourceType(0);
    SetFile(item.Get(), Write("news.txt", "news"));
    text->SetIsScroll(1);
    // Scrolling by count is valid while the update is off, which the two checks on byCount confirm
    // before the click.
    text->SetIsScrollByTime(0);
    auto* page = Open<CMultiLineTextProperty>(item.Get());
    ASSERT_TRUE(page);
    auto* byCount = Control<QRadioButton>(page, CMultiLineTextProperty::kByCount);
    EXPECT_TRUE(byCount->isChecked());
    EXPECT_TRUE(byCount->isEnabled());
    // One click changes two stored values: the update flag, and the scroll mode from count to
    // time. The count choice is locked afterwards.
    QTest::mouseClick(Control<QCheckBox>(page, CMultiLineTextProperty::kAutoUpdate), Qt::LeftButton);
    EXPECT_EQ(item->GetNeedUpdate(), 1);
    EXPECT_EQ(text->GetIsScrollByTime(), 1);
    EXPECT_TRUE(Control<QRadioButton>(page, CMultiLineTextProperty::kByTime)->isChecked());
    EXPECT_FALSE(byCount->isEnabled());
    EXPECT_TRUE(Control<QLineEdit>(page, CMultiLineTextProperty::kInterval)->isEnabled());
    // Shown again, the rule still holds.
    Open<CMultiLineTextProperty>(item.Get());
    EXPECT_FALSE(byCount->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(page, CMultiLineTextProperty::kByTime)->isChecked());
}

TEST_F(TextPages, RichTextShowsItsBackgroundButtonAndPlainTextThePane) {
    ComPtr<IItem> rich = MultiLine(QString());
    // Rich text brings its own fonts, so the font pane is hidden and the background colour gets a
    // button of its own.
    rich.As<IMultiLineText>()->SetSourceType(1);
    SetFile(rich.Get(), Write("a.rtf", "{\\rtf1 rich}"));
    rich->SetBackColor(0xFF112233);
    auto* page = Open<CMultiLineTextProperty>(rich.Get());
    ASSERT_TRUE(page);
    EXPECT_TRUE(Control<QLabel>(page, CMultiLineTextProperty::kBackLabel)->isVisible());
    auto* back = Control<CButtonColor>(page, CMultiLineTextProperty::kBack);
    EXPECT_TRUE(back->isVisible());
    EXPECT_EQ(back->GetColor(), LtRgb(0x11, 0x22, 0x33));
    EXPECT_FALSE(page->Pane()->isVisible());
    m_prompter.ScriptColor(LtRgb(1, 2, 3));
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(rich->GetBackColor(), 0xFF010203u);

    ComPtr<IItem> plain = MultiLine(QStringLiteral("plain"));
    // The same page now shows plain text, so back still points at its button, which must be
    // hidden.
    Open<CMultiLineTextProperty>(plain.Get());
    EXPECT_FALSE(back->isVisible());
    EXPECT_TRUE(page->Pane()->isVisible());
}

TEST_F(TextPages, APaneChangeStoresTheFontAndOpaqueColours) {
    ComPtr<IItem> item = MultiLine(QStringLiteral("font"));
    auto* page = Open<CMultiLineTextProperty>(item.Get());
    ASSERT_TRUE(page);
    auto text = item.As<IMultiLineText>();
    // Bold runs first and plain second, so the second round shows the weight going back from 700
    // to 400.
    for (const int32_t bold : {1, 0}) {
        CCustomFont* pane = page->Pane();
        pane->m_bBold = bold;
        pane->m_bItalic = 1;
        pane->m_nFontSize = 180;
        pane->m_strFontName = QStringLiteral("DejaVu Serif");
        pane->m_clrText = LtRgb(0x12, 0x34, 0x56);
        pane->m_clrBack = LtRgb(0x65, 0x43, 0x21);
        // The pane's fields were set directly, which tells nobody, so the change message is sent
        // by hand with the pane's address.
        MessageBus::Send(page, lt::kMsgFontChanged, CCustomFont::kBold, reinterpret_cast<intptr_t>(pane));
        LOGFONTW font;
        text->GetLogFont(&font);
        EXPECT_EQ(font.lfWeight, bold ? 700 : 400);
        EXPECT_EQ(font.lfItalic, 1);
        // The pane size is in tenths of a point, so 180 is 18 points.
        EXPECT_EQ(font.lfHeight, PointSizeToFontHeight(180));
        EXPECT_EQ(QString::fromUtf16(font.lfFaceName), u"DejaVu Serif");
        // The pane holds colours without alpha; the item gets them with alpha 0xFF, for text and
        // background alike.
        EXPECT_EQ(text->GetTextColor(), 0xFF123456u);
        EXPECT_EQ(item->GetBackColor(), 0xFF654321u);
        ASSERT_FALSE(commits.empty());
        EXPECT_EQ(commits.back().node, NodeOf(item.Get()));
    }
}

// ---------------------------------------------------------------------------
// Both pages

// By count, the duration is the renderer's frame count at the frame period,
// cut to whole milliseconds; a count that fails leaves it.
TEST_F(TextPages, ScrollingByCountTakesTheRenderersLength) {
    // Set before the page works out a duration, and different from the usual 40, so a page that
    // ignored the setting would fail.
    lt::output::PlaybackValues().framePeriodMs = 33.3f;
    ComPtr<IItem> single = SingleLine(QStringLiteral("a scrolling line of text"));
    auto slt = single.As<ISingleLineText>();
    slt->SetIsScroll(1);
    slt->SetIsScrollByTime(0);
    slt->SetRepeatCount(3);
    slt->SetIfSpeedByFrame(1);
    slt->SetSpeedByFrame(2.0f);
    auto* sltPage = Open<CSingleTxtDlg>(single.Get());
    ASSERT_TRUE(sltPage);
    // Typing a new repeat count makes the page work out the duration again.
    TypeInto(Control<QLineEdit>(sltPage, CSingleTxtDlg::kRepeatCount), "5");
    int32_t frames = 0;
    // Asks the renderer directly, with the region's size of 160 by 32, for the count the page must
    // have used.
    ASSERT_EQ(GetScrollSLTFrameCount(slt.Get(), 33.3f, 160, 32, &frames, QString()), S_OK);
    ASSERT_GT(frames, 0);
    // Both factors are widened before multiplying. 33.3f is slightly below 33.3, so 100 frames
    // would give 3329.99992 and be cut to 3329, where a float product would round to 3330.
    EXPECT_EQ(single->GetDuration(), int32_t(double(frames) * double(33.3f)));
    // No step a frame, no frame count.
    single->SetDuration(1234);
    TypeInto(Control<QLineEdit>(sltPage, CSingleTxtDlg::kFrameSpeed), "0");
    EXPECT_EQ(slt->GetSpeedByFrame(), 0.0f);
    EXPECT_EQ(single->GetDuration(), 1234);

    ComPtr<IItem> multi = MultiLine(QStringLiteral("one\ntwo\nthree\nfour"));
    auto mlt = multi.As<IMultiLineText>();
    mlt->SetIsScroll(1);
    mlt->SetIsScrollByTime(0);
    auto* mltPage = Open<CMultiLineTextProperty>(multi.Get());
    ASSERT_TRUE(mltPage);
    // The multi-line page follows the same rule with its own renderer call.
    TypeInto(Control<QLineEdit>(mltPage, CMultiLineTextProperty::kRepeatCount), "2");
    ASSERT_EQ(GetScrollMLTFrameCount(mlt.Get(), 33.3f, 160, 32, &frames, QString()), S_OK);
    EXPECT_EQ(multi->GetDuration(), int32_t(double(frames) * double(33.3f)));
}

// A non-scrolling item's pictures are made again before the main window
// hears of the change, and the page already shows their count.
TEST_F(TextPages, ACommitRegeneratesThePicturesBeforeTheMainWindowHears) {
    ComPtr<IItem> item = MultiLine(QStringLiteral("one"));
    auto* page = Open<CMultiLineTextProperty>(item.Get());
    ASSERT_TRUE(page);
    ComPtr<IMultiPic> pages;
    item->GetMultiPic(pages.Put());
    EXPECT_FALSE(pages->GetFilePath().isEmpty()) << "made when first shown";
    EXPECT_EQ(pages->GetPicCount(), 1);
    // Set after the page is open; from here each commit also records what this field showed.
    m_watched = Control<QLineEdit>(page, CMultiLineTextProperty::kPageCount);
    // Written straight to the item, so the page does not know of it. The click below touches
    // another setting, and its commit must still make the pictures from the new text.
    item.As<IMultiLineText>()->SetText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
    QTest::mouseClick(Control<QCheckBox>(page, CMultiLineTextProperty::kCentre), Qt::LeftButton);
    ASSERT_EQ(commits.size(), 1u);
    // Eight lines do not fit the 32 pixels of the region, so more than one picture is needed.
    EXPECT_GT(commits[0].picCount, 1);
    EXPECT_EQ(commits[0].countShown, QString::number(commits[0].picCount));

    ComPtr<IItem> line = SingleLine(QStringLiteral("short"));
    auto* sltPage = Open<CSingleTxtDlg>(line.Get());
    ASSERT_TRUE(sltPage);
    m_watched = Control<QLineEdit>(sltPage, CSingleTxtDlg::kPageCount);
    const QString before = m_watched->text();
    // 200 wide letters run far past the 160 pixels of the region, so the line needs more pictures
    // than the short text did.
    line.As<ISingleLineText>()->SetText(QString(200, u'W'));
    QTest::mouseClick(Control<QCheckBox>(sltPage, CSingleTxtDlg::kGlaring), Qt::LeftButton);
    // One commit from each click; opening the single-line page in between added none.
    ASSERT_EQ(commits.size(), 2u);
    EXPECT_GT(commits[1].picCount, before.toInt());
    EXPECT_EQ(commits[1].countShown, QString::number(commits[1].picCount));
}

}  // namespace
}  // namespace lt::editor
