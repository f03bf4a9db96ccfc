// The settings pages driven as the operator would, over real items of the
// project model, with the parent counting the change notices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <memory>

#include "LibraryState.h"
#include "Messages.h"
#include "ResourcePages.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"
#include "zk4common/MessageBus.h"
#include "zk4controls/Localize.h"
#include "zk4controls/TimeEdit.h"

// Fontconfig keeps its configuration for the process's life.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace lt::storage;
using lt::ComPtr;

// Made on the first call and never deleted. The platform is set first because Qt reads it when the
// application is constructed.
QApplication& App() {
    static int argc = 1;
    static char name[] = "Zk4Storage_page_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

template <class T>
T* Control(QWidget* page, int id) {
    // Matches by type and id within one page, since ids repeat: 5017 is a check box on the video
    // and picture pages but a line edit on the totals page.
    for (T* child : page->findChildren<T*>())
        if (child->property(kControlIdProperty).toInt() == id) return child;
    // Callers use the result unchecked, so the missing id is reported before the null pointer is
    // dereferenced.
    ADD_FAILURE() << "no control " << id;
    return nullptr;
}

// An edit typed into: the value, then the notice a key release sends.
void Type(CTimeEdit* edit, int seconds) {
    edit->SetTotalInS(seconds);
    edit->TellParentChanged();
}

// A video that plays from start to end. No file stands behind it, so its length is whatever the
// test passes in.
ComPtr<IItem> Video(int32_t lengthMs) {
    ComPtr<IItem> item;
    EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_VIDEO), S_OK);
    ComPtr<IVideo> video = item.As<IVideo>();
    video->SetIsSetPlayLen(1);
    video->SetLength(lengthMs);
    video->SetInOffset(0);
    video->SetPlayLength(lengthMs);
    return item;
}

ComPtr<IItem> Picture(int32_t durationMs) {
    ComPtr<IItem> item;
    EXPECT_EQ(Prj_CreateItem(item.Put(), ITEM_PICTURE), S_OK);
    item->SetDuration(durationMs);
    return item;
}

class ResourcePages : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // The expected frame counts rest on this interval: 40000 ms / 40 ms = 1000 frames.
        SetFrameInterval(40.0f);
        // A QWidget can only be constructed once the application exists, hence after App().
        m_parent = std::make_unique<QWidget>();
        lt::MessageBus::Listen(m_parent.get(), [this](uint32_t message, uintptr_t, intptr_t) {
            if (message == kMsgResourceSettingChanged) ++m_notices;
            return intptr_t(0);
        });
    }
    // The listener captures this fixture, so it is removed before the fixture and its parent
    // widget go away.
    void TearDown() override { lt::MessageBus::Forget(m_parent.get()); }

    // After the application, which the first test makes.
    std::unique_ptr<QWidget> m_parent;
    int m_notices = 0;
};

TEST_F(ResourcePages, VideoSlidersStepByWholeSecondsUpToAHundredSteps) {
    struct Case {
        // 250 s would need more than 100 steps, so a step is 2 s and the slider ends at 200 s. A
        // 500 ms video still gets a range of one step, and its 12.5 frames round up to 13.
        int32_t lengthMs;
        int unit, top, frames;
    } const cases[] = {{250000, 2, 100, 6250}, {40000, 1, 40, 1000}, {100000, 1, 100, 2500}, {500, 1, 1, 13}};
    // The page is a child of m_parent but lives on the stack. It is destroyed at the end of the
    // test, which detaches it before the parent would delete its children. One page serves all the
    // cases, so each ShowVideo must reset the ranges left by the one before.
    CConfigVideoDlg page(m_parent.get());
    for (const Case& c : cases) {
        ComPtr<IItem> item = Video(c.lengthMs);
        page.ShowVideo(item.As<IVideo>().Get());
        SCOPED_TRACE(c.lengthMs);
        EXPECT_EQ(page.SliderUnit(), c.unit);
        for (int id : {5024, 5025}) {
            EXPECT_EQ(Control<QSlider>(&page, id)->minimum(), 0);
            EXPECT_EQ(Control<QSlider>(&page, id)->maximum(), c.top);
            EXPECT_EQ(Control<QSlider>(&page, id)->tickInterval(), c.unit);
        }
        // For 250 s the end would be step 125 and stops at 100; for 500 ms it is step 0.
        EXPECT_EQ(Control<QSlider>(&page, 5025)->value(), std::min(c.lengthMs / 1000 / c.unit, c.top));
        EXPECT_EQ(Control<QLineEdit>(&page, 5026)->text(), QString::number(c.frames));
    }
}

TEST_F(ResourcePages, TypedVideoTimesStayWithinTheFile) {
    CConfigVideoDlg page(m_parent.get());
    ComPtr<IItem> item = Video(250000);
    ComPtr<IVideo> video = item.As<IVideo>();
    page.ShowVideo(video.Get());
    CTimeEdit* start = Control<CTimeEdit>(&page, 5020);
    CTimeEdit* end = Control<CTimeEdit>(&page, 5021);

    // Beyond the sliders' 200 s, the edit still reaches the end.
    Type(end, 240);
    EXPECT_EQ(video->GetPlayLength(), 240000);
    // 240 s would be step 120, so the slider rests at its top while the stored time stays exact.
    EXPECT_EQ(Control<QSlider>(&page, 5025)->value(), 100);
    Type(start, 10);
    EXPECT_EQ(video->GetInOffset(), 10000);
    // 10 s at 2 s a step.
    EXPECT_EQ(Control<QSlider>(&page, 5024)->value(), 5);
    // An end past the file is cut to its 250 s, not refused; the play length is then counted from
    // the 10 s start.
    Type(end, 300);
    EXPECT_EQ(end->GetTotalInS(), 250);
    EXPECT_EQ(video->GetPlayLength(), 250000 - 10000);

    // A start at or after the end is refused back to the stored values.
    Type(start, 250);
    EXPECT_EQ(start->GetTotalInS(), 10);
    EXPECT_EQ(video->GetInOffset(), 10000);
    // 5 s lies before the start at 10 s, so the edit returns to 250 and the play length stays as
    // it was.
    Type(end, 5);
    EXPECT_EQ(end->GetTotalInS(), 250);
    EXPECT_EQ(video->GetPlayLength(), 240000);
}

// The item stores a start and a length, not an end. Moving the start must therefore change the
// length too: a start of 30 s in a 40 s video leaves 10 s.
TEST_F(ResourcePages, AStartChangeKeepsTheEnd) {
    CConfigVideoDlg page(m_parent.get());
    ComPtr<IItem> item = Video(40000);
    ComPtr<IVideo> video = item.As<IVideo>();
    page.ShowVideo(video.Get());
    Type(Control<CTimeEdit>(&page, 5020), 30);
    EXPECT_EQ(video->GetInOffset(), 30000);
    EXPECT_EQ(video->GetPlayLength(), 10000);
    EXPECT_EQ(item->GetDuration(), 10000);
    // Showing the video again rebuilds the end from the stored values: 30 s + 10 s = 40 s.
    page.ShowVideo(video.Get());
    EXPECT_EQ(Control<CTimeEdit>(&page, 5021)->GetTotalInS(), 40);

    // Moving the start back lengthens the video again, to 40 - 10 = 30 s.
    Control<QSlider>(&page, 5024)->setValue(10);
    EXPECT_EQ(video->GetInOffset(), 10000);
    EXPECT_EQ(video->GetPlayLength(), 30000);
}

// Unlike a typed time, a slider may bring start and end together, which leaves a play length of 0.
// A step of these sliders is 1 s, so their values read as seconds.
TEST_F(ResourcePages, SlidersStopAtTheOtherEdit) {
    CConfigVideoDlg page(m_parent.get());
    ComPtr<IItem> item = Video(40000);
    ComPtr<IVideo> video = item.As<IVideo>();
    page.ShowVideo(video.Get());
    QSlider* startSlider = Control<QSlider>(&page, 5024);
    QSlider* endSlider = Control<QSlider>(&page, 5025);
    CTimeEdit* start = Control<CTimeEdit>(&page, 5020);
    Type(Control<CTimeEdit>(&page, 5021), 20);

    // The end is at 20 s, so a start dragged to 30 s is held there.
    startSlider->setValue(30);
    EXPECT_EQ(start->GetTotalInS(), 20);
    EXPECT_EQ(video->GetInOffset(), 20000);
    // Start and end already meet, so this drag changes nothing and the slider itself goes back to
    // 20.
    startSlider->setValue(35);
    EXPECT_EQ(startSlider->value(), 20);
    EXPECT_EQ(video->GetInOffset(), 20000);

    // The end slider pulled below the start stops at it, and, with nothing
    // left between them, goes back when pulled further down.
    endSlider->setValue(25);
    EXPECT_EQ(video->GetPlayLength(), 5000);
    startSlider->setValue(5);
    EXPECT_EQ(video->GetInOffset(), 5000);
    EXPECT_EQ(video->GetPlayLength(), 20000);
    // The start is at 5 s, so an end dragged to 2 s is held at 5 and nothing is left to play.
    endSlider->setValue(2);
    EXPECT_EQ(Control<CTimeEdit>(&page, 5021)->GetTotalInS(), 5);
    EXPECT_EQ(video->GetPlayLength(), 0);
    endSlider->setValue(1);
    EXPECT_EQ(endSlider->value(), 5);
    EXPECT_EQ(video->GetPlayLength(), 0);
}

// The first time change on a page sends a notice and later ones stay silent, while each click on
// the aspect box sends its own. The count runs through the whole test and is never reset.
TEST_F(ResourcePages, TimeChangesTellTheParentOnceAndAspectClicksAlways) {
    CConfigVideoDlg videoPage(m_parent.get());
    ComPtr<IItem> first = Video(40000), second = Video(60000);
    videoPage.ShowVideo(first.As<IVideo>().Get());
    Type(Control<CTimeEdit>(&videoPage, 5021), 30);
    EXPECT_EQ(m_notices, 1);
    // Showing another video does not make the page send its time notice again.
    videoPage.ShowVideo(second.As<IVideo>().Get());
    Type(Control<CTimeEdit>(&videoPage, 5020), 5);
    Control<QSlider>(&videoPage, 5025)->setValue(50);
    EXPECT_EQ(m_notices, 1);
    // The end slider at 50 s less the start at 5 s.
    EXPECT_EQ(second.As<IVideo>()->GetPlayLength(), 45000);
    Control<QCheckBox>(&videoPage, 5017)->click();
    // The second click restores the setting, so the value ends at 0 although both clicks were
    // reported.
    Control<QCheckBox>(&videoPage, 5017)->click();
    EXPECT_EQ(m_notices, 3);
    EXPECT_EQ(second.As<IVideo>()->GetReserveAS(), 0);
    Type(Control<CTimeEdit>(&videoPage, 5020), 6);
    EXPECT_EQ(m_notices, 3);

    // Each page keeps its own notice.
    CConfigPicDlg picPage(m_parent.get());
    ComPtr<IItem> pic = Picture(5000);
    picPage.ShowPic(pic.As<IPic>().Get());
    Type(Control<CTimeEdit>(&picPage, 5016), 8);
    Type(Control<CTimeEdit>(&picPage, 5016), 9);
    EXPECT_EQ(m_notices, 4);
    EXPECT_EQ(pic->GetDuration(), 9000);
    Control<QCheckBox>(&picPage, 5017)->click();
    EXPECT_EQ(m_notices, 5);
    EXPECT_EQ(pic.As<IPic>()->GetReserveAS(), 1);
}

// The page is handed only picture a; b and the video share a region with it. Applying must reach b
// and pass over the video lying between them.
TEST_F(ResourcePages, ApplyToAllSetsEveryPictureAndNoVideo) {
    ComPtr<IRegion> list;
    ASSERT_EQ(Prj_CreateRegion(list.Put()), S_OK);
    ComPtr<IItem> a = Picture(5000), video = Video(12000), b = Picture(3000);
    for (IItem* item : {a.Get(), video.Get(), b.Get()}) list->AddItem(item);
    ComPtr<IFileSource> source;
    ComPtr<IPic> pic = a.As<IPic>();
    ASSERT_EQ(pic->GetFileSource(source.Put()), S_OK);
    source->SetFilePath(QStringLiteral("/pictures/a.png"));
    // The changed source is handed back to the picture, and the page then shows its path. The file
    // need not exist, as only the path text is compared.
    pic->SetFileSource(source.Get());

    CConfigPicDlg page(m_parent.get());
    page.ShowPic(pic.Get());
    EXPECT_EQ(Control<QLineEdit>(&page, 5023)->text(), QStringLiteral("/pictures/a.png"));
    EXPECT_EQ(Control<CTimeEdit>(&page, 5016)->GetTotalInS(), 5);
    Type(Control<CTimeEdit>(&page, 5016), 7);
    Control<QCheckBox>(&page, 5017)->click();
    // Taken after the edit and the click, which send notices of their own, so that only the button
    // is measured.
    const int notices = m_notices;
    Control<QPushButton>(&page, 5030)->click();
    EXPECT_EQ(m_notices, notices);
    for (IItem* item : {a.Get(), b.Get()}) {
        // For a this is the value typed above; b had 3000 and can only have got it from the
        // button.
        EXPECT_EQ(item->GetDuration(), 7000);
    }
    EXPECT_EQ(b.As<IPic>()->GetReserveAS(), 1);
    EXPECT_EQ(video->GetDuration(), 12000);
    EXPECT_EQ(video.As<IVideo>()->GetReserveAS(), 0);
    // Two pictures at one frame each plus 300 frames of video make 302; the longer picture times
    // add none.
    EXPECT_EQ(list->GetFrameCount(40.0f), 2 + 12000 / 40);
}

// Fill takes the capacity and the frame count as plain numbers and the time in milliseconds. The
// time edit is read-only, because the page shows totals rather than settings.
TEST_F(ResourcePages, ListTotalsShowCapacityFramesAndTime) {
    CConfigCommenDlg page(m_parent.get());
    page.Fill(4096, 3, 15000);
    EXPECT_EQ(Control<QLineEdit>(&page, 5022)->text(), QStringLiteral("4096"));
    EXPECT_EQ(Control<QLineEdit>(&page, 5017)->text(), QStringLiteral("3"));
    EXPECT_EQ(Control<CTimeEdit>(&page, 5018)->GetTotalInMS(), 15000);
    EXPECT_TRUE(Control<CTimeEdit>(&page, 5018)->isReadOnly());
}

}  // namespace
