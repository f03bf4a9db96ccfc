// Packing a project with its media, the pack's plan, the missing-files list
// and the file enumerator, on real files.
#include <sys/mount.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <cerrno>
#include <cstring>

#include "FileHelpers.h"

using namespace smtest;

namespace {

// Reads the whole file into memory and gives lower-case hex. The result is compared only with
// other results of this helper; sums from the pack's plan are compared with GetFileMD5 instead.
QByteArray Md5Of(const QString& path) {
    return QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Md5).toHex();
}

// Keeps what a pack reports so that a test can check it after the call. Its methods return S_OK
// throughout, so the watcher itself never asks for a stop; a test cancels through the separate
// flag.
struct RecordingWatcher : IProgressWatcher {
    int begins = 0, ends = 0;
    HRESULT endStatus = 0;
    // Below any real fraction, so the first report cannot be taken for a step backwards.
    float lastWhole = -1;
    bool wholeMonotonic = true;
    HRESULT Begin() override {
        ++begins;
        return S_OK;
    }
    HRESULT Progress(float f, int32_t kind) override {
        if (kind == 4) {
            // Only reports of kind 4 are followed, as they are expected to rise over the whole
            // pack and end at 1. The margin lets rounding pass: 0.5 followed by 0.4999999 is fine,
            // 0.5 followed by 0.49 is not.
            if (f + 1e-6f < lastWhole) wholeMonotonic = false;
            lastWhole = f;
        }
        return S_OK;
    }
    HRESULT End(HRESULT r) override {
        ++ends;
        endStatus = r;
        return S_OK;
    }
};

Ptr<IItem> Picture(const QString& path, bool relative = false) {
    Ptr<IItem> item = MakeItem(ITEM_PICTURE);
    Ptr<IFileSource> src = SourceOf(item);
    // Which setter is used decides whether the source counts as relative, and so whether its path
    // is later resolved against a base folder.
    if (relative)
        src->SetRelativePath(path);
    else
        src->SetFilePath(path);
    return item;
}

// Media in a folder of its own: a.jpg, sub/a.jpg (other content), same.jpg
// (a.jpg's content) and A.JPG (other content again).
struct Media {
    // The folder is deleted with this object, so it has to live as long as any project made from
    // it is packed or searched.
    QTemporaryDir dir;
    QString a, subA, same, upperA, music;
    Media() {
        a = dir.filePath("a.jpg");
        subA = dir.filePath("sub/a.jpg");
        same = dir.filePath("same.jpg");
        upperA = dir.filePath("A.JPG");
        music = dir.filePath("music.mp3");
        // a.jpg and same.jpg agree in size and bytes, while every other file has a size and a fill
        // letter of its own. As a.jpg and A.JPG both lie here, the file system has to tell upper
        // from lower case.
        WriteAll(a, QByteArray(3000, 'a'));
        WriteAll(subA, QByteArray(2000, 'b'));
        WriteAll(same, QByteArray(3000, 'a'));
        WriteAll(upperA, QByteArray(1000, 'c'));
        WriteAll(music, QByteArray(5000, 'm'));
    }
    // Gives six references to five files with four distinct contents: a.jpg is used twice,
    // same.jpg repeats its bytes, and the music hangs on the page as background audio and not in a
    // region.
    Ptr<IProject> Project() {
        Ptr<IPage> page;
        Ptr<IProject> p = ProjectWith({Picture(a), Picture(a), Picture(subA), Picture(same), Picture(upperA)},
                                      nullptr, &page);
        Ptr<IAudio> audio;
        page->GetBgAudio(audio.Put());
        Ptr<IFileSource> src;
        audio->GetFileSource(src.Put());
        src->SetFilePath(music);
        return p;
    }
};

// Lists files only, never folders, and includes hidden ones so that a leftover temporary file
// would show up. The sort is by character code, which puts A.JPG before a2.jpg. A folder that does
// not exist gives an empty list.
QStringList Names(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

TEST(Pack, CopiesEveryFileOnceAndRewritesReferences) {
    Media media;
    QTemporaryDir out;
    RecordingWatcher w;
    int32_t cancel = 0;
    Ptr<IProject> project = media.Project();
    // The destination is passed with a trailing slash here and without one at the end of the test;
    // both forms have to lead to the same folder.
    ASSERT_EQ(Prj_DoPack(project.Get(), "show.tdn", QString(), out.path() + "/", &w, &cancel), S_OK);
    EXPECT_EQ(w.begins, 1);
    EXPECT_EQ(w.ends, 1);
    EXPECT_EQ(w.endStatus, S_OK);
    EXPECT_TRUE(w.wholeMonotonic);
    EXPECT_FLOAT_EQ(w.lastWhole, 1.0f);

    const QString files = out.filePath("show.files");
    // a.jpg and same.jpg share one copy; the two a.jpg of other content get
    // names of their own; A.JPG clashes without case as well.
    EXPECT_EQ(Names(files), (QStringList{"A.JPG", "a2.jpg", "a3.jpg", "music.mp3"}));
    EXPECT_EQ(Md5Of(files + "/a2.jpg"), Md5Of(media.a));
    EXPECT_EQ(Md5Of(files + "/a3.jpg"), Md5Of(media.subA));
    EXPECT_EQ(Md5Of(files + "/A.JPG"), Md5Of(media.upperA));
    EXPECT_EQ(Md5Of(files + "/music.mp3"), Md5Of(media.music));

    const QByteArray text = ReadAll(out.filePath("show.tdn"));
    EXPECT_EQ(text.count("<BePacked>1</BePacked>"), 1);
    // Three references share this copy: the two to a.jpg and the one to same.jpg, whose content is
    // equal.
    EXPECT_EQ(text.count("<FilePath>.\\show.files\\a2.jpg</FilePath>"), 3);
    EXPECT_EQ(text.count("<FilePath>.\\show.files\\a3.jpg</FilePath>"), 1);
    EXPECT_EQ(text.count("<FilePath>.\\show.files\\music.mp3</FilePath>"), 1);
    // No absolute path of the source folder may remain anywhere in the written project, or the
    // pack would depend on the machine it was made on.
    EXPECT_FALSE(text.contains(media.dir.path().toUtf8()));
    // The caller's project is not touched.
    EXPECT_EQ(SourceOf(FirstItem(project))->GetFilePath(), media.a);
    EXPECT_EQ(project->GetBePacked(), 0);

    // Carried elsewhere, the pack loads with paths under its new folder.
    QTemporaryDir other;
    const QString moved = other.filePath("copy");
    // QFile::copy creates no folders, so the target has to exist before the loop.
    ASSERT_TRUE(QDir().mkpath(moved + "/show.files"));
    for (const QString& n : Names(files)) QFile::copy(files + "/" + n, moved + "/show.files/" + n);
    QFile::copy(out.filePath("show.tdn"), moved + "/show.tdn");
    Ptr<IProject> back = LoadFrom(moved + "/show.tdn");
    // The file says packed, but loading clears the flag and turns the relative references into
    // absolute ones under the folder the file was loaded from. This is why saving it again gives
    // an ordinary project.
    EXPECT_EQ(back->GetBePacked(), 0);
    Ptr<IFileSource> first = SourceOf(FirstItem(back));
    EXPECT_EQ(first->GetFilePath(), moved + "/show.files/a2.jpg");
    EXPECT_EQ(first->IsRelative(), 0);
    QStringList missing;
    EXPECT_EQ(Prj_GetNotExistFiles(back.Get(), moved, missing), S_OK);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(",").toStdString();
    // Saved again it is an ordinary project with absolute paths.
    ASSERT_EQ(SaveProject(back.Get(), moved + "/again.tdn", 0), S_OK);
    const QByteArray again = ReadAll(moved + "/again.tdn");
    EXPECT_TRUE(again.contains("<BePacked>0</BePacked>"));
    EXPECT_TRUE(again.contains(("<FilePath>" + moved + "/show.files/a2.jpg</FilePath>").toUtf8()));

    // Packing again onto the same copies reuses them.
    EXPECT_EQ(Prj_DoPack(project.Get(), "show.tdn", QString(), out.path(), nullptr, nullptr), S_OK);
}

TEST(Pack, MissingFileFailsBeforeAnythingIsCopied) {
    Media media;
    QTemporaryDir out;
    // The file that exists comes first on purpose: a pack that checked each file only when its
    // turn came would already have copied a.jpg. Here not even the folder for the copies may
    // appear.
    Ptr<IProject> project = ProjectWith({Picture(media.a), Picture(media.dir.filePath("gone.jpg"))});
    RecordingWatcher w;
    EXPECT_EQ(Prj_DoPack(project.Get(), "show.tdn", QString(), out.path(), &w, nullptr), lt::E_FILENOTEXIST);
    // A failed pack still closes its report, with the same code that the caller gets.
    EXPECT_EQ(w.endStatus, lt::E_FILENOTEXIST);
    EXPECT_FALSE(QFileInfo::exists(out.filePath("show.files")));
    EXPECT_FALSE(QFileInfo::exists(out.filePath("show.tdn")));
}

TEST(Pack, CancelBeforeTheStart) {
    Media media;
    QTemporaryDir out;
    RecordingWatcher w;
    // Raised before the call. The watcher still gets its Begin and an End with the cancel code, so
    // a progress display that was opened is also closed.
    int32_t cancel = 1;
    EXPECT_EQ(Prj_DoPack(media.Project().Get(), "show.tdn", QString(), out.path(), &w, &cancel),
              lt::E_CANCELLED);
    EXPECT_EQ(w.begins, 1);
    EXPECT_EQ(w.endStatus, lt::E_CANCELLED);
    EXPECT_TRUE(Names(out.path()).isEmpty());
    // A null project and an empty destination folder are refused as bad parameters.
    EXPECT_EQ(Prj_DoPack(nullptr, "show.tdn", QString(), out.path(), nullptr, nullptr), lt::E_PARAM);
    EXPECT_EQ(Prj_DoPack(media.Project().Get(), "show.tdn", QString(), "", nullptr, nullptr), lt::E_PARAM);
}

// A cancel raised while a file is being copied stops that copy and leaves
// no partial file under either name.
TEST(Pack, CancelDuringACopyLeavesNoPartialFile) {
    Media media;
    const QString big = media.dir.filePath("big.bin");
    ASSERT_TRUE(WriteAll(big, QByteArray(3 << 20, 'z')));
    QTemporaryDir out;
    int32_t cancel = 0;
    struct CancelOnCopy : RecordingWatcher {
        int32_t* flag = nullptr;
        HRESULT Progress(float f, int32_t kind) override {
            // The first report of kind 2 raises the very flag that Prj_DoPack was given by
            // address, so the cancel comes out of a callback in the middle of the pack. The base
            // class then records the report as usual.
            if (kind == 2) *flag = 1;
            return RecordingWatcher::Progress(f, kind);
        }
    } w;
    // Set from outside, because a class defined inside a function cannot use that function's local
    // variables.
    w.flag = &cancel;
    EXPECT_EQ(Prj_DoPack(ProjectWith({Picture(big)}).Get(), "show.tdn", QString(), out.path(), &w, &cancel),
              lt::E_CANCELLED);
    EXPECT_EQ(w.endStatus, lt::E_CANCELLED);
    EXPECT_TRUE(Names(out.filePath("show.files")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out.filePath("show.tdn")));
}

TEST(Pack, ExistingCopyWithOtherContentIsAnError) {
    Media media;
    QTemporaryDir out;
    // The destination name is already taken by other bytes. A pack reuses a copy of equal content,
    // but it must not overwrite a different file: it fails, leaves that file alone and writes no
    // project.
    ASSERT_TRUE(WriteAll(out.filePath("show.files/a.jpg"), "not the picture"));
    Ptr<IProject> project = ProjectWith({Picture(media.a)});
    EXPECT_EQ(Prj_DoPack(project.Get(), "show.tdn", QString(), out.path(), nullptr, nullptr),
              lt::E_CREATEFILE);
    EXPECT_EQ(ReadAll(out.filePath("show.files/a.jpg")), "not the picture");
    EXPECT_FALSE(QFileInfo::exists(out.filePath("show.tdn")));
}

// The project file's name is joined to the destination: a name that is no
// plain file name is refused before anything is copied or written, by the
// pack and by its simulation.
TEST(Pack, NamesThatAreNoPlainFileNameAreRefused) {
    Media media;
    QTemporaryDir root;
    // The destination lies one level below the folder being watched, so whatever a name such as
    // ../x.tdn let out would land in root and be seen there. The plan's path is in root for the
    // same reason.
    const QString dest = root.filePath("dest");
    ASSERT_TRUE(QDir().mkdir(dest));
    const QString plan = root.filePath("plan.tdn");
    // Unlike Names, this lists folders and system entries too, since a stray x.files folder would
    // be as wrong as a stray file.
    const auto everything = [](const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    };
    // The backslash case matters because Linux allows that character in a file name, while the
    // project file uses it as a separator. The dot names and the empty name do not name a file at
    // all.
    for (const char* name : {"../x.tdn", "/abs.tdn", "a/b.tdn", "..", ".", "", "a\\b.tdn"}) {
        SCOPED_TRACE(name);
        RecordingWatcher w;
        EXPECT_EQ(Prj_DoPack(media.Project().Get(), name, QString(), dest, &w, nullptr), lt::E_PARAM);
        std::vector<SPackFileInfo> files;
        EXPECT_EQ(Prj_DoSimulatePack(media.Project().Get(), name, files, plan, nullptr, nullptr),
                  lt::E_PARAM);
        EXPECT_TRUE(files.empty());
        // The name is refused before the pack reports its start, unlike a cancel or a missing
        // file, which come after Begin.
        EXPECT_EQ(w.begins, 0);
        EXPECT_EQ(everything(root.path()), QStringList{"dest"});
        EXPECT_TRUE(everything(dest).isEmpty());
    }
    // An absolute name would leave the temporary folder altogether, so the listings above could
    // not show it.
    for (const char* outside : {"/abs.tdn", "/abs.files"})
        EXPECT_FALSE(QFileInfo::exists(outside)) << outside;
}

// A pack loaded where it lies, given a new medium of an old medium's name,
// packs again into the same folder: the copy already in place keeps its
// name and the newcomer gets another.
TEST(Pack, RepackKeepsCopiesInPlace) {
    Media media;
    QTemporaryDir out;
    ASSERT_EQ(Prj_DoPack(ProjectWith({Picture(media.a)}).Get(), "show.tdn", QString(), out.path(), nullptr,
                         nullptr),
              S_OK);
    // After loading, the reference points to show.files/a.jpg inside the destination, so for the
    // second pack the source of this item and its copy are the same file.
    Ptr<IProject> loaded = LoadFrom(out.filePath("show.tdn"));
    Ptr<IRegion> region = FirstRegion(loaded);
    ASSERT_TRUE(region);
    region->AddItem(Picture(media.subA).Get());
    ASSERT_EQ(Prj_DoPack(loaded.Get(), "show.tdn", QString(), out.path(), nullptr, nullptr), S_OK);
    const QString files = out.filePath("show.files");
    EXPECT_EQ(Names(files), (QStringList{"a.jpg", "a2.jpg"}));
    // If the newcomer had been given the name a.jpg, this content would be replaced or the pack
    // would fail; the bytes are checked as well as the names.
    EXPECT_EQ(Md5Of(files + "/a.jpg"), Md5Of(media.a));
    EXPECT_EQ(Md5Of(files + "/a2.jpg"), Md5Of(media.subA));
    const QByteArray text = ReadAll(out.filePath("show.tdn"));
    EXPECT_TRUE(text.contains("<FilePath>.\\show.files\\a.jpg</FilePath>"));
    EXPECT_TRUE(text.contains("<FilePath>.\\show.files\\a2.jpg</FilePath>"));
}

// A project file from elsewhere whose references climb out of its folder,
// in either separator: packing reads those files but writes only inside its
// destination folder.
TEST(Pack, ClimbingReferencesWriteOnlyIntoTheDestination) {
    QTemporaryDir root;
    // Three levels below root, to match the references: from show, three steps up lead to
    // root/victim.jpg and two lead to in/other.jpg. The last path first enters show.files and so
    // needs four steps to reach the same victim.jpg.
    const QString project = root.filePath("in/deep/show");
    ASSERT_TRUE(WriteAll(root.filePath("victim.jpg"), "outside"));
    ASSERT_TRUE(WriteAll(root.filePath("in/other.jpg"), "beside"));
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><Programs><BePacked>1</BePacked><Program>"
        "<Id>0EE9A761-15E9-4185-AFAF-3B7647123849</Id><Pages><Page>"
        "<Id>0EE9A761-15E9-4185-AFAF-3B7647123849</Id><BgAudio/><Regions><Region>"
        "<Id>0EE9A761-15E9-4185-AFAF-3B7647123849</Id><type>0</type><Items>" +
        [] {
            std::string items;
            for (const char* path :
                 {"..\\..\\..\\victim.jpg", "../../other.jpg", "show.files\\..\\..\\..\\..\\victim.jpg"})
                items += std::string(
                             "<Item><Id>0EE9A761-15E9-4185-AFAF-3B7647123849</Id><Type>2</Type>"
                             "<inEffect><Type>0</Type></inEffect><outEffect><Type>0</Type></outEffect>"
                             "<FileSource><IsRelative>1</IsRelative><FilePath>") +
                         path + "</FilePath></FileSource></Item>";
            return items;
        }() +
        "</Items></Region></Regions></Page></Pages></Program></Programs>";
    ASSERT_TRUE(WriteAll(project + "/show.tdn", QByteArray::fromStdString(xml)));
    Ptr<IProject> loaded = LoadFrom(project + "/show.tdn");
    // Loading keeps all three climbing references. Only the pack decides where their copies go.
    ASSERT_EQ(FirstRegion(loaded)->GetItemCount(), 3);

    const QString out = root.filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    ASSERT_EQ(Prj_DoPack(loaded.Get(), "show.tdn", project, out, nullptr, nullptr), S_OK);
    // Three references but two files, as the first and third path resolve to the same victim.jpg.
    // The copies keep just the file name and nothing of the path that led to it.
    EXPECT_EQ(Names(out + "/show.files"), (QStringList{"other.jpg", "victim.jpg"}));
    // Names leaves folders out, so in and out do not appear here. Each level that the references
    // climb through is listed to show that nothing was added beside the sources.
    EXPECT_EQ(Names(root.path()), (QStringList{"victim.jpg"}));
    EXPECT_EQ(Names(root.filePath("in")), (QStringList{"other.jpg"}));
    EXPECT_EQ(Names(project), (QStringList{"show.tdn"}));
    EXPECT_EQ(ReadAll(root.filePath("victim.jpg")), "outside");
}

// A medium whose name is another's name with the copy's scratch suffix, met
// first, must not block the other's copy.
TEST(Pack, MediaNamedLikeAScratchCopy) {
    Media media;
    const QString part = media.dir.filePath("a.jpg.part");
    ASSERT_TRUE(WriteAll(part, "scratch-like"));
    QTemporaryDir out;
    // The order matters: a.jpg.part is copied first and is already in place when a.jpg needs its
    // scratch name. Both have to end up with their own bytes.
    ASSERT_EQ(Prj_DoPack(ProjectWith({Picture(part), Picture(media.a)}).Get(), "show.tdn", QString(),
                         out.path(), nullptr, nullptr),
              S_OK);
    const QString files = out.filePath("show.files");
    EXPECT_EQ(Names(files), (QStringList{"a.jpg", "a.jpg.part"}));
    EXPECT_EQ(Md5Of(files + "/a.jpg"), Md5Of(media.a));
    EXPECT_EQ(Md5Of(files + "/a.jpg.part"), Md5Of(part));
}

TEST(Pack, FullFileSystemFailsTheCopy) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
    Media media;
    ASSERT_TRUE(WriteAll(media.dir.filePath("big.bin"), QByteArray(1 << 20, 'x')));
    QTemporaryDir mountPoint;
    // 256 KiB hold the 3000 bytes of a.jpg but not the 1 MiB of big.bin, so the second copy runs
    // out of space in the middle of the pack.
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=256k") != 0) {
        // Root inside a container without CAP_SYS_ADMIN cannot mount either.
        if (errno == EPERM) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        FAIL() << std::strerror(errno);
    }
    // Declared after mountPoint and therefore destroyed before it, so the mount is gone when the
    // temporary folder is deleted. It also covers an early return from a failed check. MNT_DETACH
    // lets the unmount succeed even while something still uses the mount.
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{mountPoint.path()};
    RecordingWatcher w;
    Ptr<IProject> project = ProjectWith({Picture(media.a), Picture(media.dir.filePath("big.bin"))});
    const HRESULT hr = Prj_DoPack(project.Get(), "show.tdn", QString(), mountPoint.path(), &w, nullptr);
    // Only failure is asked for and not one certain code, but the watcher has to get the same one.
    EXPECT_LT(hr, 0);
    EXPECT_EQ(w.endStatus, hr);
    EXPECT_FALSE(QFileInfo::exists(mountPoint.filePath("show.tdn")));
    EXPECT_FALSE(QFileInfo::exists(mountPoint.filePath("show.files/big.bin")));
    // A copy that was finished before the failure stays; only the incomplete one is removed.
    EXPECT_TRUE(QFileInfo::exists(mountPoint.filePath("show.files/a.jpg")));
}

TEST(Pack, SimulationPlansAndAppendsTheProjectRecord) {
    Media media;
    QTemporaryDir out;
    std::vector<SPackFileInfo> files{SPackFileInfo{}};  // replaced, not appended to
    const QString path = out.filePath("plan.tdn");
    ASSERT_EQ(Prj_DoSimulatePack(media.Project().Get(), "show.tdn", files, path, nullptr, nullptr), S_OK);
    ASSERT_EQ(files.size(), 5u);  // four distinct contents and the project file
    // The plan follows the order of the file enumerator, which gives the page's background audio
    // before the items.
    EXPECT_EQ(files[0].SrcPath, media.music);
    EXPECT_EQ(files[0].DestPath, ".\\show.files\\music.mp3");
    EXPECT_EQ(files[1].FileName, "a2.jpg");
    // The title comes from the source and has no number, while the file name is the new one,
    // a2.jpg.
    EXPECT_EQ(files[1].FileTitle, "a");
    EXPECT_EQ(files[1].FileExt, ".jpg");
    EXPECT_EQ(files[1].FileSize, 3000);
    QString md5;
    ASSERT_TRUE(GetFileMD5(media.a, md5));
    EXPECT_EQ(files[1].MD5, md5);
    const SPackFileInfo& own = files.back();
    // The plan is written to path but describes the pack: the source is where the file lies now,
    // the destination is the name it will have there.
    EXPECT_EQ(own.SrcPath, path);
    EXPECT_EQ(own.DestPath, ".\\show.tdn");
    EXPECT_EQ(own.FileName, "show.tdn");
    EXPECT_EQ(own.FileExt, ".tdn");
    EXPECT_TRUE(own.FileTitle.isEmpty());
    // Size and sum match the finished file, so this record can only be filled in after the project
    // has been written, which is why it comes last.
    EXPECT_EQ(own.FileSize, QFileInfo(path).size());
    ASSERT_TRUE(GetFileMD5(path, md5));
    EXPECT_EQ(own.MD5, md5);
    EXPECT_TRUE(ReadAll(path).contains("<BePacked>1</BePacked>"));
    // A simulation writes the project file but copies no media.
    EXPECT_FALSE(QFileInfo::exists(out.filePath("show.files")));
}

TEST(MissingFiles, EveryReferenceOnceAndReferencesLeavingTheFolder) {
    QTemporaryDir dir;
    // One level below the temporary folder, so that ..\outside.jpg still lies inside it and is
    // removed with it.
    const QString base = dir.filePath("show");
    ASSERT_TRUE(WriteAll(base + "/here.jpg", "x"));
    ASSERT_TRUE(QDir().mkpath(base + "/folder"));
    ASSERT_TRUE(WriteAll(dir.filePath("outside.jpg"), "y"));
    Ptr<IProject> project =
        ProjectWith({Picture("gone.jpg", true), Picture("gone.jpg", true), Picture("here.jpg", true),
                     Picture("folder", true), Picture("..\\outside.jpg", true)});
    QStringList missing{"kept"};
    ASSERT_EQ(Prj_GetNotExistFiles(project.Get(), base, missing), S_OK);
    // The list is appended to, so the old entry stays. A file missing twice is listed twice, a
    // folder does not count as a file, and outside.jpg is listed although it exists, because its
    // reference leaves the base folder. Only here.jpg is left out.
    EXPECT_EQ(missing, (QStringList{"kept", base + "/gone.jpg", base + "/gone.jpg", base + "/folder",
                                    dir.filePath("outside.jpg")}));
}

TEST(EnumPrjFile, OrderAndBadRequests) {
    Media media;
    Ptr<IProject> project = media.Project();
    Ptr<IEnumPrjFile> e;
    ASSERT_EQ(CreateEnumPrjFile(project.Get(), e.Put()), S_OK);
    Ptr<IFileSource> src;
    // Starts at a value that no call returns here, so the 0 after the refused request shows that
    // the count is written on failure as well.
    int32_t fetched = 7;
    EXPECT_EQ(e->Next(2, src.Put(), &fetched), lt::E_BADENUMREQUEST);
    EXPECT_EQ(fetched, 0);
    EXPECT_EQ(e->Next(1, nullptr, &fetched), lt::E_PARAM);
    QStringList paths;
    while (e->Next(1, src.Put(), &fetched) == S_OK) {
        EXPECT_EQ(fetched, 1);
        paths << src->GetFilePath();
    }
    // Background audio first, then the items in region order. Duplicates are kept: joining equal
    // files is the pack's work and not the enumerator's.
    EXPECT_EQ(paths, (QStringList{media.music, media.a, media.a, media.subA, media.same, media.upperA}));
    EXPECT_EQ(e->Next(1, src.Put(), &fetched), lt::E_NOMOREFILES);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Skip(1), lt::E_NOIMPLEMENT);
    Ptr<IEnumPrjFile> copy;
    EXPECT_EQ(e->Clone(copy.Put()), lt::E_NOIMPLEMENT);
    EXPECT_EQ(CreateEnumPrjFile(nullptr, e.Put()), lt::E_PARAM);

    Ptr<IEnumPrjFile> empty;
    // Any node can be the start, not only a project. With no file below it the enumerator is still
    // created, and it is Reset that reports the lack of files.
    ASSERT_EQ(CreateEnumPrjFile(MakeRegion().Get(), empty.Put()), S_OK);
    EXPECT_EQ(empty->Reset(), lt::E_NOMOREFILES);
}

TEST(Pack, FolderNamesKeepEveryCharacter) {
    Media media;
    QTemporaryDir out;
    // German and Chinese characters in one path: a conversion through a single-byte character set
    // would lose at least one of them.
    const QString dest = out.filePath(QString::fromUtf8("Ausgänge/展示"));
    ASSERT_TRUE(QDir().mkpath(dest));
    const QString name = QString::fromUtf8("节目.tdn");
    ASSERT_EQ(Prj_DoPack(ProjectWith({Picture(media.a)}).Get(), name, QString(), dest, nullptr, nullptr),
              S_OK);
    // The folder for the copies takes the project's name with the extension replaced, so the
    // Chinese name has to survive in the folder as well as in the reference written to the XML as
    // UTF-8.
    EXPECT_TRUE(QFileInfo::exists(dest + QString::fromUtf8("/节目.files/a.jpg")));
    EXPECT_TRUE(ReadAll(dest + "/" + name).contains(QString::fromUtf8(".\\节目.files\\a.jpg").toUtf8()));
}

}  // namespace
