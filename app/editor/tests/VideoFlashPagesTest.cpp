// The video and Flash pages on real items, inside the property container,
// with a main window that records the commits and seeks and answers the
// preview's position.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <functional>

#include "MediaPageKit.h"
#include "pages/FlashProperty.h"
#include "pages/SetTimeDlg.h"
#include "pages/VideoProperty.h"
#include "zk4controls/TimeEdit.h"

namespace lt::editor {
namespace {

using lt::ComPtr;
using test::Control;

// Answers the duration dialog the page opens with the given seconds.
void AnswerDurationDialog(int32_t seconds, bool* reached) {
    // Set this up before the click that opens the dialog: the click blocks in the dialog's own
    // event loop, and the zero timer fires inside that loop. The lambda copies the pointer, so the
    // bool behind it must still exist when the timer fires.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<CSetTimeDlg*>(QApplication::activeModalWidget());
        *reached = dialog != nullptr;
        if (!dialog) return;
        dialog->TimeEdit()->SetTotalInS(seconds);
        dialog->accept();
    });
}

// Fixture for both pages. GoogleTest builds a new one for each test, so commits, seeks and the
// preview's position do not carry over between tests. Inside one test they add up, which is why
// some tests clear the commits just before the step they check.
class MediaPages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::StartPageSuite(); }
    void SetUp() override { m_pane.resize(420, 900); }

    ComPtr<IItem> Video(int32_t lengthMs, int32_t width = 640, int32_t height = 480) {
        ComPtr<IItem> item = test::NewItem(ITEM_VIDEO);
        auto video = item.As<IVideo>();
        video->SetVideoWidth(width);
        video->SetVideoHeight(height);
        video->SetLength(lengthMs);
        video->SetPlayLength(lengthMs);
        return item;
    }
    ComPtr<IItem> Flash(int32_t durationMs) {
        ComPtr<IItem> item = test::NewItem(ITEM_FLASH);
        item->SetDuration(durationMs);
        return item;
    }
    // The control is looked up in the page that is current at the time of the call, so OpenPage
    // must come first.
    template <class W>
    W* C(int id) {
        return Control<W>(m_pane.CurrentPage(), id);
    }
    QString Text(int id) { return C<QLineEdit>(id)->text(); }
    // Selecting all makes the first key replace the old text. The keys arrive one by one like a
    // user's typing, so textEdited is emitted, which setText would not do.
    void Type(int id, const QString& text) {
        QLineEdit* edit = C<QLineEdit>(id);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Declared before the container, so it is built first and destroyed last, and outlives the
    // pages that report to it.
    test::CPreviewMainWindow main;
    CPropertiesContainer m_pane;
};

TEST_F(MediaPages, VideoPlayRegionIsMadeEvenAndKeptInsideThePicture) {
    // With a 640x480 picture, 101,51 becomes 100,50 and the odd sizes drop to 640x480, which is
    // then cut to the room left: 640 - 100 = 540 and 480 - 50 = 430. A width or height of 0 means
    // the full extent from 0 and does not touch the other axis. An x of 640 leaves no width, so it
    // also falls back to 0 and 640, while the height stays 10.
    struct {
        int x, y, w, h;
        int ex, ey, ew, eh;
    } const cases[] = {
        {101, 51, 641, 481, 100, 50, 540, 430},
        {30, 20, 0, 100, 0, 20, 640, 100},
        {30, 20, 100, 0, 30, 0, 100, 480},
        {640, 0, 10, 10, 0, 0, 640, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "," << c.w << "," << c.h);
        ComPtr<IItem> item = Video(60000);
        ASSERT_TRUE(test::OpenPage<CVideoProperty>(m_pane, item.Get()));
        C<QCheckBox>(CVideoProperty::kRegionOn)->click();
        EXPECT_EQ(item.As<IVideo>()->GetIsSetShowRegion(), 1);
        C<QLineEdit>(CVideoProperty::kRegionX)->setText(QString::number(c.x));
        C<QLineEdit>(CVideoProperty::kRegionY)->setText(QString::number(c.y));
        C<QLineEdit>(CVideoProperty::kRegionWidth)->setText(QString::number(c.w));
        C<QLineEdit>(CVideoProperty::kRegionHeight)->setText(QString::number(c.h));
        // Turning the region on and filling the fields may commit as well; clearing here leaves
        // just what the Apply button sends.
        main.commits.clear();
        C<QPushButton>(CVideoProperty::kApplyRegion)->click();
        auto video = item.As<IVideo>();
        EXPECT_EQ(video->GetShowX(), c.ex);
        EXPECT_EQ(video->GetShowY(), c.ey);
        EXPECT_EQ(video->GetShowWidth(), c.ew);
        EXPECT_EQ(video->GetShowHeight(), c.eh);
        EXPECT_EQ(Text(CVideoProperty::kRegionWidth), QString::number(c.ew));
        EXPECT_EQ(main.Names(), std::vector<QString>{QStringLiteral("IsSetShowRegion")});
    }

    // Typing past the picture is cut back at once.
    Type(CVideoProperty::kRegionX, QStringLiteral("700"));
    EXPECT_EQ(Text(CVideoProperty::kRegionX), u"640");
    Type(CVideoProperty::kRegionHeight, QStringLiteral("479"));
    // An odd number stays as typed: rounding to even happens on Apply, not in the field.
    EXPECT_EQ(Text(CVideoProperty::kRegionHeight), u"479");
    // Clearing the check disables the region's fields.
    C<QCheckBox>(CVideoProperty::kRegionOn)->click();
    EXPECT_FALSE(C<QLineEdit>(CVideoProperty::kRegionX)->isEnabled());
    EXPECT_FALSE(C<QPushButton>(CVideoProperty::kApplyRegion)->isEnabled());
}

TEST_F(MediaPages, VideoExcerptIsCheckedAppliedAndReset) {
    // Fields are in seconds, results in milliseconds, on a 60 s video. 30-10 ends before it starts
    // and gives the whole video. 10-40 starts at 10000 and plays 30000. An end of 0 means the end
    // of the video, so 20-0 plays 40000. 5-90 is cut at 60 and plays 55000.
    struct {
        int t1, t2;
        int32_t in, play;
    } const cases[] = {
        {30, 10, 0, 60000}, {10, 40, 10000, 30000}, {20, 0, 20000, 40000}, {5, 90, 5000, 55000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t1 << "-" << c.t2);
        ComPtr<IItem> item = Video(60000);
        ASSERT_TRUE(test::OpenPage<CVideoProperty>(m_pane, item.Get()));
        EXPECT_FALSE(C<QLineEdit>(CVideoProperty::kT1)->isEnabled());
        C<QCheckBox>(CVideoProperty::kExcerptOn)->click();
        ASSERT_TRUE(C<QLineEdit>(CVideoProperty::kT1)->isEnabled());
        Type(CVideoProperty::kT1, QString::number(c.t1));
        Type(CVideoProperty::kT2, QString::number(c.t2));
        main.commits.clear();
        C<QPushButton>(CVideoProperty::kApplyExcerpt)->click();
        auto video = item.As<IVideo>();
        EXPECT_EQ(video->GetInOffset(), c.in);
        EXPECT_EQ(video->GetPlayLength(), c.play);
        EXPECT_EQ(item->GetDuration(), c.play) << "the duration follows the excerpt";
        EXPECT_EQ(Text(CVideoProperty::kT1), QString::number(c.in / 1000));
        // One click on Apply gives exactly one commit, and it carries an empty name, unlike the
        // region's commit.
        EXPECT_EQ(main.Names(), std::vector<QString>{QString()});
    }

    // Clearing the check plays the whole video again.
    ComPtr<IItem> item = Video(60000);
    auto video = item.As<IVideo>();
    video->SetIsSetPlayLen(1);
    video->SetInOffset(10000);
    video->SetPlayLength(20000);
    ASSERT_TRUE(test::OpenPage<CVideoProperty>(m_pane, item.Get()));
    EXPECT_EQ(Text(CVideoProperty::kT1), u"10");
    // The end field is the offset plus the play length: 10 + 20 = 30 seconds.
    EXPECT_EQ(Text(CVideoProperty::kT2), u"30");
    main.commits.clear();
    C<QCheckBox>(CVideoProperty::kExcerptOn)->click();
    EXPECT_EQ(video->GetIsSetPlayLen(), 0);
    EXPECT_EQ(video->GetInOffset(), 0);
    EXPECT_EQ(video->GetPlayLength(), 60000);
    EXPECT_EQ(Text(CVideoProperty::kT1), u"0");
    EXPECT_EQ(Text(CVideoProperty::kT2), u"60");
    EXPECT_EQ(main.commits.size(), 1u);
}

TEST_F(MediaPages, VideoLengthRetypedWithTheExcerptOff) {
    ComPtr<IItem> item = Video(60000);
    auto video = item.As<IVideo>();
    // The offset still counts with the excerpt off: a new length of 120 s gives a play length of
    // 120000 - 5000 = 115000.
    video->SetInOffset(5000);
    ASSERT_TRUE(test::OpenPage<CVideoProperty>(m_pane, item.Get()));
    EXPECT_EQ(Text(CVideoProperty::kLength), u"00:01:00");
    bool reached = false;
    AnswerDurationDialog(120, &reached);
    C<QPushButton>(CVideoProperty::kRecalculate)->click();
    ASSERT_TRUE(reached);
    EXPECT_EQ(video->GetLength(), 120000);
    EXPECT_EQ(video->GetPlayLength(), 115000) << "(120 - T1) s";
    EXPECT_EQ(Text(CVideoProperty::kT2), u"120");
    EXPECT_EQ(Text(CVideoProperty::kLength), u"00:02:00");
    EXPECT_EQ(main.Names(), std::vector<QString>{QString()});

    // The same length again changes and commits nothing.
    AnswerDurationDialog(120, &reached);
    C<QPushButton>(CVideoProperty::kRecalculate)->click();
    EXPECT_EQ(main.commits.size(), 1u);
}

TEST_F(MediaPages, VideoPositionSliderSeeksThePreview) {
    ComPtr<IItem> item = Video(60000);
    ASSERT_TRUE(test::OpenPage<CVideoProperty>(m_pane, item.Get()));
    QSlider* slider = C<QSlider>(CVideoProperty::kPosition);
    // The slider has 10000 steps whatever the video's length: 2500 steps on 60000 ms are 15000 ms,
    // and with the remaining time chosen the field shows 60 - 15 = 45 s.
    EXPECT_EQ(slider->maximum(), 10000);
    C<QRadioButton>(CVideoProperty::kRemaining)->click();
    slider->setValue(2500);
    EXPECT_EQ(main.seeks, std::vector<int32_t>{15000});
    EXPECT_EQ(C<CTimeEdit>(CVideoProperty::kTime)->text(), u" 0:00:45");
    C<QRadioButton>(CVideoProperty::kElapsed)->click();
    slider->setValue(10000);
    EXPECT_EQ(main.seeks.back(), 60000);
    EXPECT_EQ(C<CTimeEdit>(CVideoProperty::kTime)->text(), u" 0:01:00");
    EXPECT_TRUE(main.commits.empty()) << "seeking changes nothing in the item";

    // Positions times a long play length pass 32 bits.
    ComPtr<IItem> day = Video(24 * 3600 * 1000);
    ASSERT_TRUE(test::OpenPage<CVideoProperty>(m_pane, day.Get()));
    // 5000 * 86400000 is 432000000000, far above the 2147483647 a 32-bit int can hold, so the
    // product needs 64 bits before the division by 10000 gives 43200000.
    C<QSlider>(CVideoProperty::kPosition)->setValue(5000);
    EXPECT_EQ(main.seeks.back(), 12 * 3600 * 1000);
}

TEST_F(MediaPages, VideoTimerFollowsThePreview) {
    // The slider value is position * 10000 / length: 30000 of 60000 gives 5000, and 6 of 24 hours
    // gives 2500. A preview without a position shows zero. A length of 0 cannot be divided by, so
    // the slider stays at 0 while the time still shows 30 s.
    struct {
        int32_t length;
        std::optional<int32_t> position;
        int slider;
        const char* elapsed;
    } const cases[] = {
        {60000, 30000, 5000, " 0:00:30"},
        {60000, std::nullopt, 0, " 0:00:00"},
        {0, 30000, 0, " 0:00:30"},
        {24 * 3600 * 1000, 6 * 3600 * 1000, 2500, " 6:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ComPtr<IItem> item = Video(c.length);
        auto* page = test::OpenPage<CVideoProperty>(m_pane, item.Get());
        ASSERT_TRUE(page);
        main.position = c.position;
        page->PreviewTick();
        EXPECT_EQ(C<QSlider>(CVideoProperty::kPosition)->value(), c.slider);
        EXPECT_EQ(C<CTimeEdit>(CVideoProperty::kTime)->text(), QString::fromLatin1(c.elapsed));
        // QSlider emits valueChanged for a setValue from code too, so the page has to tell its own
        // update from a user's move; otherwise a tick would send a seek back to the preview.
        EXPECT_TRUE(main.seeks.empty()) << "following the preview does not seek it";
    }

    // The page's own 200 ms timer asks, and the remaining time counts down
    // from the item's duration.
    ComPtr<IItem> item = Video(60000);
    auto* page = test::OpenPage<CVideoProperty>(m_pane, item.Get());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->PreviewTimer()->interval(), 200);
    C<QRadioButton>(CVideoProperty::kRemaining)->click();
    main.position = 15000;
    // qWaitFor runs the event loop, without which the timer could not fire; 2 s leaves room for
    // about ten ticks. The 45 s are 60000 - 15000 ms.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return C<CTimeEdit>(CVideoProperty::kTime)->text() == u" 0:00:45"; }, 2000));
    EXPECT_EQ(C<QSlider>(CVideoProperty::kPosition)->value(), 2500);
}

TEST_F(MediaPages, VideoVolumeAlphaKeepAspectAndFlipCommitByName) {
    ComPtr<IItem> item = Video(60000);
    auto video = item.As<IVideo>();
    // 0.29f is a little below 0.29, so multiplying by 100 in double precision and cutting off the
    // fraction would give 28; the slider must still read 29.
    video->SetVolume(0.29f);
    ASSERT_TRUE(test::OpenPage<CVideoProperty>(m_pane, item.Get()));
    EXPECT_EQ(C<QSlider>(CVideoProperty::kVolume)->value(), 29);
    EXPECT_EQ(C<QLabel>(CVideoProperty::kVolumeText)->text(), u"29%");
    EXPECT_EQ(Text(CVideoProperty::kWidth), u"640");
    EXPECT_EQ(Text(CVideoProperty::kHeight), u"480");
    EXPECT_TRUE(main.commits.empty()) << "showing an item changes nothing";

    C<QSlider>(CVideoProperty::kVolume)->setValue(55);
    EXPECT_FLOAT_EQ(video->GetVolume(), 0.55f);
    EXPECT_EQ(C<QLabel>(CVideoProperty::kVolumeText)->text(), u"55%");
    C<QSlider>(CVideoProperty::kAlpha)->setValue(40);
    EXPECT_FLOAT_EQ(item->GetAlpha(), 0.4f);
    const bool keep = video->GetReserveAS() != 0;
    C<QCheckBox>(CVideoProperty::kKeepAspect)->click();
    EXPECT_EQ(video->GetReserveAS() != 0, !keep);
    QComboBox* flip = C<QComboBox>(CVideoProperty::kFlip);
    ASSERT_EQ(flip->count(), 5);
    EXPECT_EQ(flip->itemText(3), lt::ui::LoadLangString(QStringLiteral("IDS_REVERSE_RotateLf90")));
    test::Choose(flip, 3);
    EXPECT_EQ(item->GetMirrorOrHandstand(), 3);
    // The comparison covers order and exact spelling, so the names must stay as the page sends
    // them, "Alhpa" included.
    EXPECT_EQ(main.Names(),
              (std::vector<QString>{QStringLiteral("Volume"), QStringLiteral("Alhpa"),
                                    QStringLiteral("ReserveAS"), QStringLiteral("MirrorOrHandstand")}));
    for (const auto& c : main.commits) EXPECT_EQ(c.node, test::NodeParam(item.Get()));
}

TEST_F(MediaPages, FlashLengthIsShownAndRetyped) {
    ComPtr<IItem> item = Flash(95000);
    ASSERT_TRUE(test::OpenPage<CFLashProperty>(m_pane, item.Get()));
    EXPECT_EQ(Text(CFLashProperty::kLength), u"00:01:35");
    bool reached = false;
    AnswerDurationDialog(120, &reached);
    C<QPushButton>(CFLashProperty::kRecalculate)->click();
    ASSERT_TRUE(reached);
    EXPECT_EQ(item->GetDuration(), 120000);
    EXPECT_EQ(Text(CFLashProperty::kLength), u"00:02:00");
    EXPECT_EQ(main.Names(), std::vector<QString>{QString()});
}

TEST_F(MediaPages, FlashFollowsAndSeeksThePreview) {
    ComPtr<IItem> item = Flash(95000);
    auto* page = test::OpenPage<CFLashProperty>(m_pane, item.Get());
    ASSERT_TRUE(page);
    C<QRadioButton>(CFLashProperty::kRemaining)->click();
    main.position = 30000;
    page->PreviewTick();
    // 95 - 30 = 65 s remain, shown as 1:05. The slider value is 30000 * 10000 / 95000 = 3157.89,
    // and the expected 3157 shows that the fraction is cut off, not rounded.
    EXPECT_EQ(C<CTimeEdit>(CFLashProperty::kTime)->text(), u" 0:01:05");
    EXPECT_EQ(C<QSlider>(CFLashProperty::kPosition)->value(), 3157);

    // The slider sends the seek as it is; the Flash renderer cannot act on it.
    C<QSlider>(CFLashProperty::kPosition)->setValue(5000);
    // A single entry proves that the tick above moved the slider without seeking. Half of 95000 is
    // 47500, shown as 47 s because the half second is dropped.
    EXPECT_EQ(main.seeks, std::vector<int32_t>{47500});
    EXPECT_EQ(C<CTimeEdit>(CFLashProperty::kTime)->text(), u" 0:00:47");

    // A duration of 0 cannot be divided by, so the slider stays at 0. The preview still answers
    // 30000 from above, and the time field shows it.
    ComPtr<IItem> empty = Flash(0);
    page = test::OpenPage<CFLashProperty>(m_pane, empty.Get());
    ASSERT_TRUE(page);
    page->PreviewTick();
    EXPECT_EQ(C<QSlider>(CFLashProperty::kPosition)->value(), 0);
    EXPECT_EQ(C<CTimeEdit>(CFLashProperty::kTime)->text(), u" 0:00:30");
    main.position = 40000;
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return C<CTimeEdit>(CFLashProperty::kTime)->text() == u" 0:00:40"; }, 2000))
        << "the page's own timer";
}

TEST_F(MediaPages, FlashDisplayModeTransparencyAndAlpha) {
    ComPtr<IItem> item = Flash(95000);
    auto flash = item.As<IFlash>();
    flash->SetSacleMode(1);
    ASSERT_TRUE(test::OpenPage<CFLashProperty>(m_pane, item.Get()));
    QComboBox* mode = C<QComboBox>(CFLashProperty::kDisplayMode);
    ASSERT_EQ(mode->count(), 4);
    EXPECT_EQ(mode->currentIndex(), 1);
    EXPECT_EQ(mode->itemText(3), lt::ui::LoadLangString(QStringLiteral("Lucenta_FLashProperty_NoScale")));
    // The check above compares the entry with a lookup of the same key, so it would also pass if
    // both gave the same placeholder; this one rules out the text "Not found".
    EXPECT_NE(mode->itemText(3), u"Not found");
    test::Choose(mode, 2);
    EXPECT_EQ(flash->GetSacleMode(), 2);
    C<QCheckBox>(CFLashProperty::kTransparent)->click();
    EXPECT_EQ(flash->GetTransparent(), 1);
    C<QSlider>(CFLashProperty::kAlpha)->setValue(70);
    EXPECT_FLOAT_EQ(item->GetAlpha(), 0.7f);
    EXPECT_EQ(C<QLabel>(CFLashProperty::kAlphaText)->text(), u"70%");
    // Display mode and transparency commit without a name, while alpha sends its own.
    EXPECT_EQ(main.Names(), (std::vector<QString>{QString(), QString(), QStringLiteral("Alhpa")}));
}

}  // namespace
}  // namespace lt::editor
