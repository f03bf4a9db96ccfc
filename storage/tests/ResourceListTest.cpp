// The recorder's resource list over real pictures written here, videos made
// by ffmpeg and ".list" files on disk.
#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "ResourceList.h"
#include "ltsupport/TestMedia.h"
#include "showmodel/ItemKinds.h"
#include "showmodel/ShowModel.h"

namespace {

using namespace lt::storage;
using lt::ComPtr;

// Gives an empty string for an item without a file source, so a missing source fails a path
// comparison instead of crashing the test.
QString PathOf(IItem* item) {
    ComPtr<IFileSource> source;
    ComPtr<IItem>(item).As<IFileItem>()->GetFileSource(source.Put());
    return source ? source->GetFilePath() : QString();
}

class ResourceList : public ::testing::Test {
protected:
    // The platform must be chosen before the application is constructed, and offscreen needs no
    // display. The application is made once and never deleted, and argc and argv are static
    // because Qt keeps referring to them.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "Zk4Storage_list_tests";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
    }

    // QImage picks the file format from the name's extension, so the same helper writes PNG and
    // JPEG. The check is an EXPECT because a fatal assertion cannot be used in a function that
    // returns a value.
    QString Picture(const char* name, int w, int h) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QTemporaryDir m_dir;
    // Width and height of the region that holds the items; the tests read them back through
    // Region().
    CResourceList m_list{320, 160};
};

TEST_F(ResourceList, PicturesTakeTheirSizeAndNameWithoutEffects) {
    const QString png = Picture("one.png", 16, 8), jpg = Picture("two.jpg", 20, 10);
    const QString broken = m_dir.filePath(QStringLiteral("three.png"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Plain text under a .png name: the list still takes the file, with its name and path, but
    // with a size of 0 x 0.
    f.write("not a picture");
    f.close();
    struct Case {
        QString path;
        int w, h;
        const char* name;
    } const cases[] = {{png, 16, 8, "one.png"}, {jpg, 20, 10, "two.jpg"}, {broken, 0, 0, "three.png"}};
    for (const Case& c : cases) {
        ComPtr<IItem> item = m_list.AddPicture(c.path);
        ASSERT_TRUE(item);
        item->SetDuration(5000);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(item->GetKind(), ITEM_PICTURE);
        EXPECT_EQ(item.As<IPic>()->GetWidth(), c.w);
        EXPECT_EQ(item.As<IPic>()->GetHeight(), c.h);
        EXPECT_EQ(item->GetName(), QString::fromLatin1(c.name));
        EXPECT_EQ(PathOf(item.Get()), c.path);
    }
    ASSERT_EQ(m_list.Count(), 3);
    // Each add relinks the list's transitions: none may come back.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(m_list.At(i)->HasEffect(), 0) << i;
    // A still picture counts as one frame however long it is shown: three pictures of 5000 ms give
    // 3 frames, not 3 x 125.
    EXPECT_EQ(m_list.Region()->GetFrameCount(40.0f), 3);
    EXPECT_EQ(m_list.Region()->GetRect().Width, 320);
}

TEST_F(ResourceList, VideosAreCutToWholeSecondsAndAudioIsRefused) {
    // The clip runs 12.7 s, and the list must drop the last 0.7 s: length, play length and
    // duration all become 12000 ms.
    const QString clip =
        ltsupport::MakeMedia("clip.mkv", "-f lavfi -i testsrc2=s=64x48:r=25:d=12.7 -c:v mpeg4");
    const QString audio = ltsupport::AudioOnly();
    ASSERT_FALSE(clip.isEmpty() || audio.isEmpty());

    ComPtr<IItem> item = m_list.AddVideo(clip);
    ASSERT_TRUE(item);
    ComPtr<IVideo> video = item.As<IVideo>();
    EXPECT_EQ(video->GetLength(), 12000);
    EXPECT_EQ(video->GetPlayLength(), 12000);
    EXPECT_EQ(video->GetInOffset(), 0);
    // The play length counts as set from the start, although nobody has cut the video yet.
    EXPECT_EQ(video->GetIsSetPlayLen(), 1);
    EXPECT_EQ(item->GetDuration(), 12000);
    EXPECT_EQ(video->GetVideoWidth(), 64);
    EXPECT_EQ(video->GetVideoHeight(), 48);
    EXPECT_EQ(video->GetShowWidth(), 64);
    EXPECT_EQ(video->GetShowHeight(), 48);
    EXPECT_EQ(item->GetName(), QStringLiteral("clip.mkv"));

    // A file with sound but no picture and a file that does not exist both give a null item and
    // leave the count at 1.
    EXPECT_FALSE(m_list.AddVideo(audio));
    EXPECT_FALSE(m_list.AddVideo(m_dir.filePath(QStringLiteral("missing.mkv"))));
    EXPECT_EQ(m_list.Count(), 1);
}

TEST_F(ResourceList, MovedOrderIsSavedAndLoadedBack) {
    const QString clip =
        ltsupport::MakeMedia("short.mkv", "-f lavfi -i testsrc2=s=32x24:r=25:d=3 -c:v mpeg4");
    ASSERT_FALSE(clip.isEmpty());
    ComPtr<IItem> a = m_list.AddPicture(Picture("a.png", 4, 4));
    ComPtr<IItem> b = m_list.AddPicture(Picture("b.png", 4, 4));
    ComPtr<IItem> c = m_list.AddVideo(clip);
    ASSERT_TRUE(a && b && c);
    // Values changed after adding, so that the comparison after loading cannot pass on defaults
    // alone. The video skips its first second and plays the remaining two of its three.
    a->SetDuration(7000);
    a.As<IPic>()->SetReserveAS(1);
    c.As<IVideo>()->SetInOffset(1000);
    c.As<IVideo>()->SetPlayLength(2000);

    // The order a, b, c becomes b, a, c. After that b is first and c is last, so neither can move
    // further outwards and both calls return false without changing the order.
    EXPECT_TRUE(m_list.Move(a.Get(), +1));
    EXPECT_FALSE(m_list.Move(b.Get(), -1));
    EXPECT_FALSE(m_list.Move(c.Get(), +1));
    ASSERT_EQ(m_list.Count(), 3);
    EXPECT_EQ(m_list.At(0)->GetId(), b->GetId());
    EXPECT_EQ(m_list.At(1)->GetId(), a->GetId());

    const QString file = m_dir.filePath(QStringLiteral("resources.list"));
    ASSERT_TRUE(m_list.Save(file));
    // A separate list, so everything compared below must have come from the file and not from
    // items still in memory.
    CResourceList loaded(320, 160);
    ASSERT_TRUE(loaded.Load(file));
    ASSERT_EQ(loaded.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Items are compared by position, which also proves that the moved order was saved: the
        // first one loaded must be b.
        ComPtr<IItem> want = m_list.At(i), got = loaded.At(i);
        EXPECT_EQ(got->GetKind(), want->GetKind());
        EXPECT_EQ(PathOf(got.Get()), PathOf(want.Get()));
        EXPECT_EQ(got->GetDuration(), want->GetDuration());
        // The kind decides which interface can be asked for: the aspect setting is compared for
        // pictures, the cut for the video.
        if (want->GetKind() == ITEM_PICTURE) {
            EXPECT_EQ(got.As<IPic>()->GetReserveAS(), want.As<IPic>()->GetReserveAS());
        } else {
            EXPECT_EQ(got.As<IVideo>()->GetInOffset(), 1000);
            EXPECT_EQ(got.As<IVideo>()->GetPlayLength(), 2000);
        }
    }
    EXPECT_EQ(loaded.Region()->GetRect().Height, 160);

    EXPECT_TRUE(m_list.Remove(a.Get()));
    // The item is still alive through a, but it is no longer in the list, so a second removal
    // finds nothing.
    EXPECT_FALSE(m_list.Remove(a.Get()));
    EXPECT_EQ(m_list.Count(), 2);
}

TEST_F(ResourceList, AListThatDoesNotLoadKeepsTheList) {
    m_list.AddPicture(Picture("kept.png", 4, 4));
    const QString corrupt = m_dir.filePath(QStringLiteral("corrupt.list"));
    QFile f(corrupt);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The XML breaks off inside a tag, so the file exists and can be read but cannot be parsed.
    f.write("<Region><Item Kind=\"2\"");
    f.close();
    for (const QString& path : {corrupt, m_dir.filePath(QStringLiteral("missing.list"))}) {
        // A failed load must leave the current entries alone. Both ways of failing run against the
        // same list, so damage done by the first would show in the second as well.
        EXPECT_FALSE(m_list.Load(path)) << path.toStdString();
        ASSERT_EQ(m_list.Count(), 1);
        EXPECT_EQ(m_list.At(0)->GetName(), QStringLiteral("kept.png"));
    }
}

}  // namespace
