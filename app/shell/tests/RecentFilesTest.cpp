// The recent-file list over a real "MruFile.ini": exact path comparison, the
// order and length rules, what loading reads and what clearing writes, and
// the File menu's items.
#include <QAction>
#include <QMenu>

#include "RecentFiles.h"
#include "ShellTestEnv.h"

namespace lt::shell::test {
namespace {

// Loads the recent-file list from an ini file that each test writes, changes it through the list
// functions and compares both the list in memory and the one a new load reads back. The list is
// shared by the whole process, so the fixture resets it before and after each test. A test loads a
// file first, because that also sets the path later changes are written to and the length limit of
// 4.
class RecentFiles : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        InitMruList();
    }
    void TearDown() override {
        InitMruList();
        ShellTest::TearDown();
    }
    QString File() const { return Home(QStringLiteral("MruFile.ini")); }
    void Load(const QByteArray& ini) {
        WriteFile(QStringLiteral("MruFile.ini"), ini);
        LoadMruList(File(), 4);
    }
    // The list read back from the file, as the next start reads it.
    QStringList Reloaded() {
        // Loading replaces the list in memory, so what is returned comes from the file alone.
        LoadMruList(File(), 4);
        return MruEntries();
    }
};

TEST_F(RecentFiles, PathsCompareExactlyAndTheFirstStaysPut) {
    Load("[Mru File]\nFileNum=2\n1=/p/a.tdn\n2=/p/d.tdn\n");
    const QByteArray before = ReadFile(QStringLiteral("MruFile.ini"));
    // The result is 1 when the path is already first and nothing changes, and 0 when the list was
    // changed.
    EXPECT_EQ(AddToMruList(QStringLiteral("/p/a.tdn")), 1);
    EXPECT_EQ(ReadFile(QStringLiteral("MruFile.ini")), before) << "nothing is written";
    EXPECT_EQ(FindInMruList(QStringLiteral("/p/A.tdn")), -1);
    EXPECT_EQ(AddToMruList(QStringLiteral("/p/A.tdn")), 0);
    EXPECT_EQ(Reloaded(), (QStringList{"/p/A.tdn", "/p/a.tdn", "/p/d.tdn"}));
    // Removing answers in the same way: 1 for a path not in the list, here because of its capital
    // D, and 0 once an entry is gone.
    EXPECT_EQ(RemoveFromMruList(QStringLiteral("/p/D.tdn")), 1);
    EXPECT_EQ(RemoveFromMruList(QStringLiteral("/p/d.tdn")), 0);
    EXPECT_EQ(Reloaded(), (QStringList{"/p/A.tdn", "/p/a.tdn"}));
}

TEST_F(RecentFiles, AddingMovesOrDropsTheOldest) {
    const struct {
        const char* name;
        QStringList start;
        QString added;
        QStringList after;
    } cases[] = {
        {"a fifth path drops the oldest", {"/1", "/2", "/3", "/4"}, "/5", {"/5", "/1", "/2", "/3"}},
        {"the third moves first", {"/1", "/2", "/3", "/4"}, "/3", {"/3", "/1", "/2", "/4"}},
        {"a short list grows", {"/1"}, "/2", {"/2", "/1"}},
        // Loading keeps a longer list; each addition drops one entry only.
        {"a long list loses one",
         {"/1", "/2", "/3", "/4", "/5", "/6"},
         "/7",
         {"/7", "/1", "/2", "/3", "/5", "/6"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray ini = "[Mru File]\nFileNum=" + QByteArray::number(c.start.size()) + "\n";
        // The keys count from 1, while GetMruEntry() counts from 0.
        for (int i = 0; i < c.start.size(); ++i)
            ini += QByteArray::number(i + 1) + "=" + c.start[i].toUtf8() + "\n";
        Load(ini);
        EXPECT_EQ(AddToMruList(c.added), 0);
        // In the long case the fourth entry, /4, is dropped and not the last: six entries lose one
        // and gain /7, so six remain, still over the limit.
        EXPECT_EQ(MruEntries(), c.after);
        EXPECT_EQ(Reloaded(), c.after);
    }
}

TEST_F(RecentFiles, LoadingSkipsEmptyKeysAndClearingKeepsThem) {
    // FileNum bounds the keys that are read: key 1 is empty and skipped, key 2 is taken, and key 3
    // lies beyond the count of 2.
    Load("[Mru File]\nFileNum=2\n1=\n2=/p/b.tdn\n3=/p/stale.tdn\n");
    EXPECT_EQ(MruEntries(), QStringList{"/p/b.tdn"});
    EXPECT_EQ(GetMruEntry(1), QString());
    EXPECT_EQ(GetMruEntry(-1), QString());

    ClearMruList();
    EXPECT_TRUE(MruEntries().isEmpty());
    const QByteArray cleared = ReadFile(QStringLiteral("MruFile.ini"));
    EXPECT_TRUE(cleared.contains("FileNum=0")) << cleared.constData();
    EXPECT_TRUE(cleared.contains("2=/p/b.tdn")) << "old keys stay";
    EXPECT_TRUE(cleared.contains("3=/p/stale.tdn"));
    // The old keys are still in the file, but with a count of 0 none of them is read.
    EXPECT_TRUE(Reloaded().isEmpty());

    // A missing file is an empty list; a count that is no number reads 0.
    LoadMruList(Home(QStringLiteral("none.ini")), 4);
    EXPECT_TRUE(MruEntries().isEmpty());
    Load("[Mru File]\nFileNum=x\n1=/p/a.tdn\n");
    EXPECT_TRUE(MruEntries().isEmpty());
}

TEST_F(RecentFiles, TheMenuListsTheEntriesThenTheClearItem) {
    Load("[Mru File]\nFileNum=3\n1=/p/a.tdn\n2=/p/b&c.tdn\n3=/p/d.tdn\n");
    QMenu menu;
    // An item that is not the list's own; it must survive both updates and keep its place in
    // front.
    menu.addAction(QStringLiteral("other"))->setData(1);
    UpdateMruMenu(&menu);
    UpdateMruMenu(&menu);  // rebuilt each time it opens: no duplicates
    QList<int> ids;
    QStringList texts;
    for (QAction* a : menu.actions()) {
        ids << a->data().toInt();
        texts << a->text();
    }
    EXPECT_EQ(ids, (QList<int>{1, 33202, 33203, 33204, 33206}));
    // Index 2 is the second path, as the foreign item takes index 0. Qt shows a doubled & as one
    // character.
    EXPECT_EQ(texts[2], u"/p/b&&c.tdn") << "a path's & is no mnemonic";
    EXPECT_EQ(texts[4], LoadLangString(QStringLiteral("IDS_MRU_CLR")));
    // Guards the check above, which would also pass if both sides were the same text for a missing
    // string.
    EXPECT_NE(texts[4], u"Not found");
}

}  // namespace
}  // namespace lt::shell::test
