/*
 * Checks that parameter sets survive the way through files and memory unchanged, and that a load
 * which fails leaves its target untouched. MakeDistinct gives sets differing values and Image
 * turns a set into bytes, so two sets are compared as a whole and not field by field. The
 * remaining tests cover the folder chosen by language and locale, the detection of read-only files
 * and a single stored number. That last test redirects the configuration folder through the
 * environment and has to undo this at its end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "ParamFiles.h"
#include "ReadOnlyMount.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/ModuleFolder.h"

using namespace lt::screensetup;

namespace {

QByteArray Image(CHWParamReceiver& set) {
    QByteArray image(set.GetFileLength(kPartBoth), 0);
    EXPECT_EQ(set.SaveToBuffer(reinterpret_cast<uint8_t*>(image.data()), uint32_t(image.size()), kPartBoth),
              S_OK);
    return image;
}

// Each seed changes three fields: 7 gives gamma 2.2, level 107 and split 1, while 2 gives 1.7, 102
// and 0.
void MakeDistinct(CHWParamReceiver& set, int seed) {
    CHWParamRcvGeneral& g = *set.GetParamGeneral();
    g.SetGamma(1.5f + float(seed) / 10);
    g.SetLuminanceLevelInc(uint16_t(100 + seed));
    g.SetSplitMethod(uint8_t(seed % 2));
}

TEST(ParamFiles, FolderFollowsTheLanguage) {
    const QString base = GetModuleFolder() + "config_files";
    const QLocale china(QLocale::Chinese, QLocale::China);
    const QLocale taiwan(QLocale::Chinese, QLocale::Taiwan);
    struct Case {
        const char* language;
        QLocale locale;
        QString folder;
    } cases[] = {
        {"Chinese", taiwan, base},
        {"chinese", taiwan, base},
        {"English", china, base + "/English"},
        {"Auto", china, base},
        {"Auto", taiwan, base + "/English"},
        {"Auto", QLocale(QLocale::English), base + "/English"},
    };
    // A named language wins over the locale, whatever its case. "Auto" takes the base folder for
    // Chinese in China; Taiwan gets the English one.
    for (const Case& c : cases) EXPECT_EQ(ParameterFolder(c.language, c.locale), c.folder) << c.language;
}

TEST(ParamFiles, LoadGivesTheSavedSetAndAFailedLoadKeepsIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("screen.rcvp");
    CHWParamReceiver saved;
    MakeDistinct(saved, 7);
    ASSERT_EQ(saved.SaveToFile(path, kPartBoth), S_OK);

    CHWParamReceiver loaded;
    // The target starts out different, so equal images afterwards can come only from the load.
    MakeDistinct(loaded, 2);
    ASSERT_EQ(LoadSetFromFile(loaded, path, kPartBoth), S_OK);
    EXPECT_EQ(Image(loaded), Image(saved));

    // Truncated files and images of other kinds leave every byte as it was.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    CHWParamReceiver kept;
    MakeDistinct(kept, 4);
    const QByteArray before = Image(kept);
    // The cuts are one byte short, half the file and 20 bytes, so both a nearly whole file and a
    // mere beginning must be refused.
    for (qsizetype length : {whole.size() - 1, whole.size() / 2, qsizetype(20)}) {
        const QString cut = dir.filePath(QString("cut%1.rcvp").arg(length));
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(whole.left(length));
        out.close();
        EXPECT_LT(LoadSetFromFile(kept, cut, kPartBoth), 0) << length;
        EXPECT_EQ(Image(kept), before) << length;
    }
    EXPECT_LT(LoadSetFromFile(kept, dir.filePath("missing.rcvp"), kPartBoth), 0);
    QByteArray damaged = whole;
    // XOR with a non-zero value always changes the byte. The length stays right, so the load has
    // to notice the damage in the content.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5A);
    EXPECT_LT(LoadSetFromImage(kept, reinterpret_cast<const uint8_t*>(damaged.constData()),
                               uint32_t(damaged.size()), kPartBoth),
              0);
    EXPECT_EQ(Image(kept), before);
}

TEST(ParamFiles, ReadOnlyFiles) {
    QTemporaryDir dir;
    EXPECT_FALSE(IsReadOnlyFile(dir.filePath("absent.rcvp")));
    QFile plain(dir.filePath("plain.rcvp"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(IsReadOnlyFile(plain.fileName()));

    // Root passes ordinary permission bits, so a read-only mount is used to make the file truly
    // unwritable.
    lt::test::ReadOnlyMount locked({"old.rcvp"});
    if (!locked.Ready()) GTEST_SKIP() << "needs root for a read-only mount";
    EXPECT_TRUE(IsReadOnlyFile(locked.Path("old.rcvp")));
    // A name that does not exist is not a read-only file, even in a folder where it could not be
    // created.
    EXPECT_FALSE(IsReadOnlyFile(locked.Path("new.rcvp")));
}

TEST(ParamFiles, TransferAddedTimeInItsProfile) {
    QTemporaryDir home;
    // The profile is looked up below this folder, so the test starts with no stored value and
    // leaves the user's own settings alone.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(ReadTransferAddedTime(), 0);
    ASSERT_EQ(WriteTransferAddedTime(37), S_OK);
    EXPECT_EQ(ReadTransferAddedTime(), 37);
    EXPECT_TRUE(QFile::exists(QDir(home.path()).filePath("lumentide/TRAN_ADD_TIME.ini")));
    // The variable holds for the whole process and names a folder that is deleted when home goes
    // out of scope.
    qunsetenv("XDG_CONFIG_HOME");
}

}  // namespace
