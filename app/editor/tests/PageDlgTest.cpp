// The page of a page node on a real page, shown through the property
// container, with the scripted prompter answering the dialogs and a spy as
// the main window. Music files are WAV files written here.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDataStream>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include "PageTestKit.h"
#include "ltapp/editor/pages/PropertiesContainer.h"
#include "ltplatform/controlkit/Buttons.h"
#include "ltsupport/ScriptedPrompter.h"
#include "pages/PageDlg.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Choose;
using test::Control;

// 16-bit mono PCM at 8000 Hz, so a whole number of samples is a whole
// number of milliseconds.
void WriteWav(const QString& path, uint32_t samples) {
    // The ASSERT returns from this helper alone, so a file that can't be opened records a failure
    // while the calling test runs on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QDataStream out(&f);
    out.setByteOrder(QDataStream::LittleEndian);
    // Two bytes a sample: 8008 samples make 16016 data bytes, and the RIFF size below becomes 36 +
    // 16016 = 16052, the file length less its first eight bytes.
    const uint32_t data = samples * 2;
    out.writeRawData("RIFF", 4);
    out << uint32_t(36 + data);
    out.writeRawData("WAVEfmt ", 8);
    // The format chunk holds 16 bytes: PCM, one channel, 8000 samples a second, 16000 bytes a
    // second (8000 * 2), 2 bytes a frame and 16 bits a sample. The figures depend on each other,
    // so a new rate or width must change them together.
    out << uint32_t(16) << uint16_t(1) << uint16_t(1) << uint32_t(8000) << uint32_t(16000) << uint16_t(2)
        << uint16_t(16);
    out.writeRawData("data", 4);
    out << data;
    // A sawtooth that climbs from -8000 to 7000 in steps of 1000 and starts again after 16
    // samples, so the file is not silent.
    for (uint32_t i = 0; i < samples; ++i) out << int16_t((i % 16) * 1000 - 8000);
}

// Each test gets a new page node and a new container. Open() shows the node, C() finds controls on
// the shown page, and results are read back from the node and from what the spy recorded.
class PagePage : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    void SetUp() override {
        ASSERT_EQ(Prj_CreatePage(m_node.Put()), S_OK);
        m_pane.resize(400, 500);
    }

    // Selects m_node by the same message the container gets in use. The page is read straight
    // after Send, so the container must have switched by then. Calling it again reloads the page,
    // which tests use after changing the node directly.
    CPageDlg* Open() {
        MessageBus::Send(&m_pane, kMsgSelectNode,
                         reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(m_node.Get())), 0);
        auto* page = dynamic_cast<CPageDlg*>(m_pane.CurrentPage());
        EXPECT_NE(page, nullptr);
        return page;
    }
    // Looks on the page current at the time of the call, so Open() has to come first. A missing
    // control is reported as a failure and gives null.
    template <class W = QComboBox>
    W* C(int id) {
        return Control<W>(m_pane.CurrentPage(), id);
    }
    // The marker text keeps a page that has no source apart from one whose source has an empty
    // path, which is what clearing the picture must leave.
    QString PicturePath() {
        ComPtr<IFileSource> source;
        EXPECT_EQ(m_node->GetBgFile(source.Put()), S_OK);
        return source ? source->GetFilePath() : QStringLiteral("(no source)");
    }
    ComPtr<IAudio> Audio() {
        ComPtr<IAudio> audio;
        EXPECT_EQ(m_node->GetBgAudio(audio.Put()), S_OK);
        return audio;
    }
    QString MusicPath() {
        ComPtr<IFileSource> source;
        EXPECT_EQ(Audio()->GetFileSource(source.Put()), S_OK);
        return source ? source->GetFilePath() : QStringLiteral("(no source)");
    }
    // The cast to IPrjNode comes before the integer cast because the address of another interface
    // of the same object may differ. Open() sends the pointer in this form, so commits can be
    // compared with it.
    uintptr_t Addr() const { return reinterpret_cast<uintptr_t>(static_cast<IPrjNode*>(m_node.Get())); }

    // Members are destroyed in reverse order: the container goes first, while the node, the
    // message sink, the spy and the prompter still exist. Keep m_pane last.
    lt::test::CScriptedPrompter prompter;
    test::CMainWindowSpy spy;
    test::CMessageKeys messages;
    ComPtr<IPage> m_node;
    CPropertiesContainer m_pane;
};

TEST_F(PagePage, PictureListChoosesAndClears) {
    ASSERT_TRUE(Open());
    QComboBox* list = C(CPageDlg::kPicture);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_EQ(list->itemText(0), lt::ui::LoadLangString(QStringLiteral("IDS_DISPLAYBACKGROUND0")));
    EXPECT_NE(list->itemText(1), u"Not found");

    // A cancelled dialog on a page without a picture goes back to "none".
    Choose(list, 1);
    // Nothing was scripted, so the prompter cancels and the list must leave entry 1, which only
    // opens the dialog and is never a lasting selection.
    EXPECT_EQ(list->currentIndex(), 0);
    EXPECT_TRUE(spy.commits.empty());

    prompter.ScriptFiles({QStringLiteral("/srv/show/bg.png")});
    Choose(list, 1);
    // The chosen path becomes a third entry after the two fixed ones, so a page with a picture has
    // three entries and index 2 selected.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(list->itemText(2), u"/srv/show/bg.png");
    EXPECT_EQ(PicturePath(), u"/srv/show/bg.png");
    ASSERT_EQ(spy.commits.size(), 1u);
    EXPECT_EQ(spy.commits[0].name, u"BgFile");
    EXPECT_EQ(spy.commits[0].node, Addr());

    // Another choice replaces the entry; a cancel keeps the picture.
    prompter.ScriptFiles({QStringLiteral("/srv/show/other.jpg")});
    Choose(list, 1);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), u"/srv/show/other.jpg");
    // The scripted answer was used up by the choice before, so this one is cancelled. The
    // selection returns to entry 2 and the commit count stays at two.
    Choose(list, 1);
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(PicturePath(), u"/srv/show/other.jpg");
    EXPECT_EQ(spy.commits.size(), 2u);

    Choose(list, 0);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(PicturePath(), u"") << "the source stays, empty, for the next choice";
    ASSERT_EQ(spy.commits.size(), 3u);
    EXPECT_EQ(spy.commits[2].name, u"BgFile");

    // The source kept its place: a new choice lands in it.
    prompter.ScriptFiles({QStringLiteral("/srv/show/again.bmp")});
    Choose(list, 1);
    EXPECT_EQ(PicturePath(), u"/srv/show/again.bmp");
    EXPECT_TRUE(messages.keys.isEmpty());
}

TEST_F(PagePage, MusicLongerThanOneSecondIsTaken) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exact = dir.filePath(QStringLiteral("exact.wav"));
    const QString longer = dir.filePath(QStringLiteral("longer.wav"));
    const QString broken = dir.filePath(QStringLiteral("broken.wav"));
    // 8000 samples at 8000 Hz last exactly 1000 ms and must be refused; 8008 last 1001 ms, the
    // shortest whole number of milliseconds that is accepted.
    WriteWav(exact, 8000);
    WriteWav(longer, 8008);
    {
        // The block closes the file, which flushes the text to disk before the page tries to read
        // it.
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF but not a sound");
    }
    ComPtr<IAudio> audio = Audio();
    // Three different values, none of them zero, so that a refused file which still reset any of
    // them would show.
    audio->SetInOffset(250);
    audio->SetLength(5000);
    audio->SetPlayLength(4000);
    ASSERT_TRUE(Open());
    QComboBox* list = C(CPageDlg::kMusic);
    ASSERT_EQ(list->count(), 2);

    // A file that is too short and one that can't be read end alike: no new entry, no path, timing
    // untouched, and neither a commit nor a message box.
    for (const QString& refused : {exact, broken}) {
        prompter.ScriptFiles({refused});
        Choose(list, 1);
        EXPECT_EQ(list->count(), 2) << refused.toStdString();
        EXPECT_EQ(MusicPath(), u"");
        EXPECT_EQ(audio->GetInOffset(), 250);
        EXPECT_EQ(audio->GetLength(), 5000);
        EXPECT_EQ(audio->GetPlayLength(), 4000);
    }
    EXPECT_TRUE(spy.commits.empty());
    EXPECT_TRUE(messages.keys.isEmpty());
    EXPECT_TRUE(prompter.Messages().isEmpty());

    prompter.ScriptFiles({longer});
    Choose(list, 1);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentIndex(), 2);
    EXPECT_EQ(MusicPath(), longer);
    // Accepting a file discards the old timing: the offset goes from 250 to 0, and both lengths
    // become the 1001 ms of the new file.
    EXPECT_EQ(audio->GetInOffset(), 0);
    EXPECT_EQ(audio->GetLength(), 1001);
    EXPECT_EQ(audio->GetPlayLength(), 1001);
    ASSERT_EQ(spy.commits.size(), 1u);
    EXPECT_TRUE(spy.commits[0].name.isNull()) << "the whole page plays again";

    Choose(list, 0);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(MusicPath(), u"");
    ASSERT_EQ(spy.commits.size(), 2u);
    EXPECT_TRUE(spy.commits[1].name.isNull());
}

TEST_F(PagePage, VolumeReadsBackAsWritten) {
    Audio()->SetVolume(0.25f);
    ASSERT_TRUE(Open());
    QSlider* slider = C<QSlider>(CPageDlg::kVolume);
    QLineEdit* text = C<QLineEdit>(CPageDlg::kVolumeText);
    EXPECT_EQ(slider->value(), 25);
    EXPECT_EQ(text->text(), u"25");
    EXPECT_EQ(slider->maximum(), 100);
    EXPECT_EQ(slider->tickInterval(), 4);
    EXPECT_TRUE(spy.commits.empty()) << "loading the page commits nothing";

    // Setting the value in code emits valueChanged just as dragging does, so this goes through the
    // page's own handler: 40 is stored as 0.4.
    slider->setValue(40);
    EXPECT_FLOAT_EQ(Audio()->GetVolume(), 0.4f);
    EXPECT_EQ(text->text(), u"40");
    ASSERT_EQ(spy.commits.size(), 1u);
    EXPECT_EQ(spy.commits[0].name, u"BgAudio\\Volume");

    // Many hundredths have no exact float. 0.29f times 100 in double is just under 29, so plain
    // truncation would show 28. The controls found earlier are read again after each Open(), which
    // relies on the container reusing the page; the commit count must not move.
    for (int p = 0; p <= 100; ++p) {
        Audio()->SetVolume(float(p) / 100.0f);
        Open();
        EXPECT_EQ(slider->value(), p);
        EXPECT_EQ(text->text(), QString::number(p));
    }
    EXPECT_EQ(spy.commits.size(), 1u);
}

TEST_F(PagePage, BackgroundColourIsStoredOpaque) {
    // The stored colour has alpha 0x80, which the button does not show: it gets only red 0x10,
    // green 0x20 and blue 0x30.
    m_node->SetBgColor(0x80102030);
    ASSERT_TRUE(Open());
    auto* button = C<CButtonColor>(CPageDlg::kColour);
    EXPECT_EQ(button->GetColor(), LtRgb(0x10, 0x20, 0x30));

    // A cancel must not write the button's colour back, since that would lose the alpha of 0x80.
    button->click();  // cancelled
    EXPECT_EQ(m_node->GetBgColor(), 0x80102030u);
    EXPECT_TRUE(spy.commits.empty());

    prompter.ScriptColor(LtRgb(255, 0, 0));
    button->click();
    // The cancelled dialog is recorded too, so the second request is the one that was answered.
    const auto asked = prompter.Requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].colour, LtRgb(0x10, 0x20, 0x30)) << "the dialog starts on the page's colour";
    EXPECT_EQ(m_node->GetBgColor(), 0xFFFF0000u);
    EXPECT_EQ(button->GetColor(), LtRgb(255, 0, 0));
    ASSERT_EQ(spy.commits.size(), 1u);
    EXPECT_EQ(spy.commits[0].name, u"BgColor");
}

TEST_F(PagePage, PlayManagementMarksTheProjectOnly) {
    // The node counts in milliseconds and the control in seconds, so 45000 shows as 45. Loop type
    // 0 goes with the appointed duration and leaves its field open to editing.
    m_node->SetAppointDuration(45000);
    m_node->SetLoopType(0);
    ASSERT_TRUE(Open());
    auto* duration = C<CTimeEdit>(CPageDlg::kDuration);
    EXPECT_EQ(duration->GetTotalInS(), 45);
    EXPECT_FALSE(duration->isReadOnly());

    C<QRadioButton>(CPageDlg::kUntilPlayed)->click();
    EXPECT_EQ(m_node->GetLoopType(), 1);
    EXPECT_TRUE(duration->isReadOnly());
    // Switching the mode only locks the field; the appointed time is kept for switching back.
    EXPECT_EQ(m_node->GetAppointDuration(), 45000);
    EXPECT_EQ(spy.projectChanges, 1);
    EXPECT_TRUE(spy.commits.empty());

    C<QRadioButton>(CPageDlg::kAppointed)->click();
    EXPECT_EQ(m_node->GetLoopType(), 0);
    EXPECT_FALSE(duration->isReadOnly());
    EXPECT_EQ(spy.projectChanges, 2);

    // Clearing the field in code is not counted as a change: two mode clicks and two digits make
    // the four expected below. The digits fill the seconds as 3 and then 30, stored as 30000 ms.
    duration->SetTime(0, 0, 0);
    duration->SelS();
    QTest::keyClick(duration, Qt::Key_3);
    QTest::keyClick(duration, Qt::Key_0);
    EXPECT_EQ(duration->text(), u" 0:00:30");
    EXPECT_EQ(m_node->GetAppointDuration(), 30000);
    EXPECT_EQ(spy.projectChanges, 4) << "one for each digit";
    EXPECT_TRUE(spy.commits.empty());

    // A new page waits for its regions, and shows so when it loads.
    ComPtr<IPage> fresh;
    ASSERT_EQ(Prj_CreatePage(fresh.Put()), S_OK);
    // Addr() and Open() follow m_node, so the container now gets the new node, while the duration
    // field found earlier stays valid because the page is reused.
    m_node = fresh;
    Open();
    EXPECT_TRUE(C<QRadioButton>(CPageDlg::kUntilPlayed)->isChecked());
    EXPECT_TRUE(duration->isReadOnly());
}

TEST_F(PagePage, ContentLengthInWholeSeconds) {
    ComPtr<IRegion> region;
    ASSERT_EQ(Prj_CreateRegion(region.Put()), S_OK);
    ComPtr<IItem> item;
    ASSERT_EQ(Prj_CreateItem(item.Put(), ITEM_PICTURE), S_OK);
    item->ClearEffects();
    // One millisecond short of 13 seconds: the page must cut to 12 seconds, shown as 12000 ms,
    // where rounding would give 13000.
    item->SetDuration(12999);
    region->AddItem(item.Get());
    m_node->AddRegion(region.Get(), 1);
    ASSERT_EQ(m_node->GetMaxRegionDuration(), 12999);
    ASSERT_TRUE(Open());
    auto* length = C<CTimeEdit>(CPageDlg::kContentLength);
    EXPECT_EQ(length->GetTotalInMS(), 12000);
    EXPECT_TRUE(length->isReadOnly());
}

}  // namespace
}  // namespace lt::editor
