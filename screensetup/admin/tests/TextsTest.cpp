/*
 * Checks how texts from the language file reach callers, dialogs and formatted messages. Before
 * each test the fixture writes a small language file into a temporary folder and initialises the
 * library on it through a test host, so tests share no texts they have changed. The cases cover
 * lookup by key, re-texting of a dialog by control number, and printf-like formats with checked
 * arguments.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "Zk4ScreenSetup.h"
#include "ltsupport/ScreenSetupHost.h"
#include "zk4common/Language.h"
#include "zk4controls/Localize.h"

using namespace lt::screensetup;

namespace {

// QApplication keeps references to argc and argv, so they must outlive it and cannot be locals.
int g_argc = 1;
char g_name[] = "screensetup_texts_tests";
char* g_argv[] = {g_name, nullptr};

// A language file of the keys the cases need, and the library initialised on it.
class TextsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Widgets need an application object, and a process may have only one.
        if (!QApplication::instance()) new QApplication(g_argc, g_argv);
    }
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.filePath("Multi_eng.ini");
        QFile f(m_file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[String]\n"
            "TWO_LINES=a\\nb\n"
            "EMPTY=\n"
            "LONG=" +
            QByteArray(1200, 'x') +
            "\n"
            "FORMAT=%s\n"
            "COUNT=%d cards on port %s, %.1f%%\n"
            "ScreenSetup_IDD8015_Title=Sending card\n"
            "ScreenSetup_IDD8015_1001=a\\nb\n"
            "ScreenSetup_IDD8015_1002=\n"
            "ScreenSetup_IDD8015_1003=Inner?\n"
            "ScreenSetup_IDD8018_1003=Simple page text\n");
        // Flushes the text to disk before the library reads the file.
        f.close();
        m_host.SetLanguageFile(m_file);
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
    }

    // Declared first and so destroyed last: the folder is removed after the host is gone.
    QTemporaryDir m_dir;
    QString m_file;
    lt::test::CScreenSetupHost m_host;
};

// A found text has its \n turned into a line break and is cut to 999 characters. An empty entry
// stays empty, which differs from a missing key. GetRawString reports a missing key as an empty
// text.
TEST_F(TextsTest, LookupsByKey) {
    EXPECT_EQ(GetLangString("TWO_LINES"), "a\nb");
    EXPECT_EQ(GetLangString("NO_SUCH_KEY"), "Not found");
    EXPECT_EQ(GetLangString("EMPTY"), "");
    EXPECT_EQ(GetLangString("LONG"), QString(999, 'x'));

    CLanguage missing(m_dir.filePath("none.ini"));
    EXPECT_EQ(missing.GetString("TWO_LINES"), "Not found");
    EXPECT_EQ(missing.GetRawString("TWO_LINES"), "");
}

// The inner label and its page both carry 1003, so a search through all descendants would wrongly
// give the label the page's text.
TEST_F(TextsTest, DialogTakesItsOwnKeysAndLeavesChildPagesToThemselves) {
    QWidget dialog;
    dialog.setWindowTitle("resource title");
    auto* multi = new QLabel("resource 1", &dialog);
    multi->setProperty(kControlIdProperty, 1001);
    auto* empty = new QPushButton("resource 2", &dialog);
    empty->setProperty(kControlIdProperty, 1002);
    auto* unnumbered = new QCheckBox("resource 3", &dialog);
    auto* page = new QWidget(&dialog);
    page->setProperty(kControlIdProperty, 1003);
    page->setWindowTitle("page");
    auto* inner = new QLabel("inner resource", page);
    inner->setProperty(kControlIdProperty, 1003);

    LocalizeDialog(&dialog, 8015);
    EXPECT_EQ(dialog.windowTitle(), "Sending card");
    EXPECT_EQ(multi->text(), "a\\nb");  // no line-break conversion
    // The key exists but its text is empty, so the control keeps what it had.
    EXPECT_EQ(empty->text(), "resource 2");
    EXPECT_EQ(unnumbered->text(), "resource 3");
    EXPECT_EQ(page->windowTitle(), "Inner?");  // the page itself is a child
    EXPECT_EQ(inner->text(), "inner resource");

    // The page is localised under its own number, where 1003 means the label.
    LocalizeDialog(page, 8018);
    EXPECT_EQ(inner->text(), "Simple page text");
}

// If the arguments do not fit the format in number or type, the format comes back unchanged
// instead of being filled in part.
TEST_F(TextsTest, FormatsFillOnlyWhatTheyAreGiven) {
    EXPECT_EQ(Entry().Language().Format("FORMAT", {5}), "%s");
    EXPECT_EQ(Entry().Language().Format("FORMAT", {"COM3"}), "COM3");
    // 12.25 is an exact tie in binary and rounds to the even digit, giving 12.2.
    EXPECT_EQ(Entry().Language().Format("COUNT", {3, "2", 12.25}), "3 cards on port 2, 12.2%");

    struct Case {
        const char* format;
        // The arguments live as long as the array below, since it is initialised in place; a
        // copied Case would not prolong them.
        std::initializer_list<CLanguage::Arg> args;
        const char* expected;
    };
    const Case cases[] = {
        {"COM:%d  %s %d.%.2d", {3, "Hq4", 2, 5}, "COM:3  Hq4 2.05"},
        {"0x%08X|%x|%u", {0xE0830002u, -1, 7u}, "0xE0830002|ffffffff|7"},
        {"[%5s|%-3s]", {"ab", "c"}, "[   ab|c  ]"},
        {"%d%%", {100}, "100%"},
        {"%d and %d", {1}, "%d and %d"},  // too few
        {"%d", {1, 2}, "%d"},             // too many
        {"%f", {1}, "%f"},                // an integer for a real
        {"%d", {1.5}, "%d"},              // a real for an integer
        {"%d", {"1"}, "%d"},              // text for an integer
        {"%n%d", {1}, "%n%d"},            // a conversion outside the set
        {"%p", {1}, "%p"},
        {"%*d", {1, 2}, "%*d"},
        {"50%", {}, "50%"},
        {"plain", {}, "plain"},
    };
    for (const Case& c : cases) EXPECT_EQ(CLanguage::FormatText(c.format, c.args), c.expected) << c.format;
}

}  // namespace
