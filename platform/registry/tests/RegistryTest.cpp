/*
 * Exercises the registry functions against real files in a temporary folder and checks both the
 * returned codes and what lands on disk. The fixture points the three environment variables that
 * choose the storage folders into that folder, so a test starts with no stored values and leaves
 * the user's own settings alone. The tests work through the public functions and read or plant
 * files directly only where the stored form itself matters.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ltplatform/registry/registry.h"

using lt::registry::Hive;

namespace {

// googletest builds a new fixture for each test, and with it a new folder, which QTemporaryDir
// removes afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here stops the test before its body can write to a path outside a private
        // folder.
        ASSERT_TRUE(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("home").toLocal8Bit());
        // Two folders are listed, so the tests can show that entries go to the first.
        qputenv("XDG_CONFIG_DIRS", (m_dir.filePath("xdg") + ":/etc/xdg").toLocal8Bit());
        qputenv("LUMENTIDE_SYSCONFDIR", m_dir.filePath("etc").toLocal8Bit());
    }
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    QString Read(const QString& rel) {
        QFile f(m_dir.filePath(rel));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir m_dir;
};

TEST_F(RegistryTest, ValuesIgnoreCaseAndKeepHivesApart) {
    const QString key = "Software\\Lumentide\\Viewer";
    ASSERT_EQ(lt::registry::SetString(Hive::CurrentUser, key, "Quality", "high"), S_OK);
    QString v = "unset";
    // Other case and other slashes reach the same value.
    EXPECT_EQ(lt::registry::GetString(Hive::CurrentUser, "SOFTWARE/lumentide/viewer", "quality", v), S_OK);
    EXPECT_EQ(v, "high");
    // The assignment in the argument resets v before the call, so the next check proves that a
    // miss leaves it untouched.
    EXPECT_EQ(lt::registry::GetString(Hive::LocalMachine, key, "Quality", v = "unset"), S_FALSE);
    EXPECT_EQ(v, "unset");

    ASSERT_EQ(lt::registry::SetString(Hive::LocalMachine, key, "Quality", "low"), S_OK);
    EXPECT_TRUE(QFile::exists(m_dir.filePath("etc/registry.json")));
    // Removal in one hive must not touch the other, which still holds "low" below.
    EXPECT_EQ(lt::registry::DeleteValue(Hive::CurrentUser, key, "QUALITY"), S_OK);
    EXPECT_EQ(lt::registry::DeleteValue(Hive::CurrentUser, key, "QUALITY"), S_FALSE);
    EXPECT_EQ(lt::registry::GetString(Hive::LocalMachine, key, "Quality", v), S_OK);
    EXPECT_EQ(v, "low");
}

TEST_F(RegistryTest, DamagedValueFileIsNeitherReadNorOverwritten) {
    QFile f(m_dir.filePath("etc/registry.json"));
    // QFile does not create missing folders, so etc has to exist before the file is planted.
    ASSERT_TRUE(m_dir.path().size() > 0 && QDir().mkpath(m_dir.filePath("etc")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{ not json");
    f.close();
    QString v;
    // A read error must not look like a missing value, which would be S_FALSE.
    EXPECT_EQ(lt::registry::GetString(Hive::LocalMachine, "k", "n", v), E_FAIL);
    EXPECT_EQ(lt::registry::SetString(Hive::LocalMachine, "k", "n", "v"), E_FAIL);
    EXPECT_EQ(Read("etc/registry.json"), "{ not json");
}

TEST_F(RegistryTest, RunValuesAreAutostartEntries) {
    const QString program = "/opt/LED wall/bin/TideMonitor";
    ASSERT_EQ(lt::registry::SetString(Hive::LocalMachine, lt::registry::kRunKey, "TideMonitor", program),
              S_OK);
    const QString entry = Read("xdg/autostart/TideMonitor.desktop");
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    // The space needs no escape inside the quotes.
    EXPECT_TRUE(entry.contains("\nExec=\"/opt/LED wall/bin/TideMonitor\"\n")) << entry.toStdString();

    QString v;
    EXPECT_EQ(lt::registry::GetString(Hive::LocalMachine, "software\\microsoft\\windows\\currentversion\\run",
                                      "TideMonitor", v),
              S_OK);
    EXPECT_EQ(v, program);
    // Removing the value removes its file, so the second removal finds nothing.
    EXPECT_EQ(lt::registry::DeleteValue(Hive::LocalMachine, lt::registry::kRunKey, "TideMonitor"), S_OK);
    EXPECT_FALSE(QFile::exists(m_dir.filePath("xdg/autostart/TideMonitor.desktop")));
    EXPECT_EQ(lt::registry::DeleteValue(Hive::LocalMachine, lt::registry::kRunKey, "TideMonitor"), S_FALSE);
}

TEST_F(RegistryTest, ExecQuotingSurvivesAwkwardPaths) {
    // Characters the Exec line quotes or escapes, each read back unchanged.
    for (const QString& program :
         {QString("/a\"b/$HOME/`x`/c\\d"), QString("/p/100%/run"), QString("/tab\there")}) {
        // Each program overwrites the same entry, so after the loop the file holds the path with
        // the tab.
        ASSERT_EQ(lt::registry::SetString(Hive::CurrentUser, lt::registry::kRunKey, "LUMENTIDE", program),
                  S_OK);
        QString v;
        ASSERT_EQ(lt::registry::GetString(Hive::CurrentUser, lt::registry::kRunKey, "LUMENTIDE", v), S_OK);
        EXPECT_EQ(v, program);
    }
    // In the file the tab is a backslash and a t, not a raw tab character.
    EXPECT_TRUE(Read("home/autostart/LUMENTIDE.desktop").contains("Exec=\"/tab\\there\""));
}

TEST_F(RegistryTest, RunValueNamesCannotLeaveTheAutostartFolder) {
    for (const QString& name :
         {QString(""), QString("."), QString(".."), QString("../../evil"), QString("a/b")})
        EXPECT_EQ(lt::registry::SetString(Hive::CurrentUser, lt::registry::kRunKey, name, "/bin/true"),
                  E_INVALIDARG)
            << name.toStdString();
    // From home/autostart, "../../evil" would resolve to the top of the temporary folder. Neither
    // level above autostart may hold the file.
    EXPECT_FALSE(QFile::exists(m_dir.filePath("evil.desktop")));
    EXPECT_FALSE(QFile::exists(m_dir.filePath("home/evil.desktop")));
}

}  // namespace

TEST_F(RegistryTest, ValuesListInFirstWrittenOrderAndKeysGoWithTheirSubkeys) {
    const QString key = "Software\\Pxr\\VNCviewer\\History";
    // The length is given because the data holds NUL bytes, at which a plain C string would end.
    const QByteArray one("\x01\x00\x00\x00", 4);
    // This order differs from the alphabetical one in which a JSON object keeps its names. The
    // three get the numbers 1, 2 and 3.
    for (const char* name : {"zeta", "Alpha", "mid"})
        ASSERT_EQ(lt::registry::SetString(Hive::CurrentUser, key, name, "x"), S_OK);
    // The same name in other case and with another type keeps number 1, but the listing shows the
    // new spelling. "last" then gets 4.
    ASSERT_EQ(lt::registry::SetValue(Hive::CurrentUser, key, "ZETA", lt::registry::ValueType::kDWord, one),
              S_OK);
    ASSERT_EQ(lt::registry::SetValue(Hive::CurrentUser, key, "last", lt::registry::ValueType::kDWord, one),
              S_OK);
    QStringList names;
    ASSERT_EQ(lt::registry::ListValues(Hive::CurrentUser, key, names), S_OK);
    EXPECT_EQ(names, (QStringList{"ZETA", "Alpha", "mid", "last"}));  // a rewrite keeps its place
    // Deleting gives up the place, so the name comes back with number 5, at the end.
    ASSERT_EQ(lt::registry::DeleteValue(Hive::CurrentUser, key, "alpha"), S_OK);
    ASSERT_EQ(lt::registry::SetString(Hive::CurrentUser, key, "Alpha", "again"), S_OK);
    ASSERT_EQ(lt::registry::ListValues(Hive::CurrentUser, key, names), S_OK);
    EXPECT_EQ(names, (QStringList{"ZETA", "mid", "last", "Alpha"}));
    EXPECT_EQ(lt::registry::ListValues(Hive::CurrentUser, key + "\\none", names), S_FALSE);

    // The deeper key is stored before its parent, since neither needs the other. hostess shares
    // the prefix but is a sibling that must survive.
    ASSERT_EQ(lt::registry::SetString(Hive::CurrentUser, key + "\\host\\deeper", "v", "1"), S_OK);
    ASSERT_EQ(lt::registry::SetString(Hive::CurrentUser, key + "\\host", "v", "1"), S_OK);
    ASSERT_EQ(lt::registry::SetString(Hive::CurrentUser, key + "\\hostess", "v", "1"), S_OK);
    EXPECT_EQ(lt::registry::DeleteKey(Hive::CurrentUser, key + "\\HOST"), S_OK);
    EXPECT_EQ(lt::registry::KeyExists(Hive::CurrentUser, key + "\\host"), S_FALSE);
    EXPECT_EQ(lt::registry::KeyExists(Hive::CurrentUser, key + "\\host\\deeper"), S_FALSE);
    EXPECT_EQ(lt::registry::KeyExists(Hive::CurrentUser, key + "\\hostess"), S_OK);
    EXPECT_EQ(lt::registry::KeyExists(Hive::CurrentUser, key), S_OK);
    EXPECT_EQ(lt::registry::DeleteKey(Hive::CurrentUser, key + "\\host"), S_FALSE);
    EXPECT_EQ(lt::registry::DeleteKey(Hive::CurrentUser, lt::registry::kRunKey), E_INVALIDARG);
}
