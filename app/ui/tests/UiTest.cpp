// The main program's texts, message boxes and prompter, apart from the shell.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <thread>

#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltapp/ui/ShellPrompter.h"
#include "zk4common/LanguageFile.h"

// fontconfig keeps its caches for the life of the process; that is not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its name, hence the C linkage and default visibility.
    // The line drops leaks whose call stack passes through a module matching the pattern.
    return "leak:libfontconfig.so\n";
}

namespace lt::ui::test {
namespace {

class Ui : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 0;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, nullptr);
        ASSERT_TRUE(m_home.isValid());
        // Points the program at this test's own folder, so it has to be set before a test calls
        // SelectLanguage.
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        QDir(m_home.path()).mkpath(QStringLiteral("Language"));
        // Records key and text with a bar between them and answers OK, so no test waits on a
        // window. The function holds this, which is why TearDown has to remove it before the
        // fixture is destroyed.
        SetMessageSink([this](const ShellMessage& m) {
            shown << m.key + u'|' + m.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override {
        SetMessageSink({});
        // The path belongs to the whole process and would otherwise still name a file in the
        // deleted folder during the next test.
        SetLanguageFilePath(QString());
        qunsetenv("LUMENTIDE_HOME");
    }
    // Writes a file below the home folder, whose subfolder must exist already, and returns its
    // full path. The bytes reach the disk when f is closed on leaving the function.
    QString Write(const QString& rel, const QByteArray& bytes) {
        QFile f(m_home.filePath(rel));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return f.fileName();
    }

    QTemporaryDir m_home;
    QStringList shown;
};

struct AutoCase {
    const char* locale;
    const char* language;
    int index;
};

TEST_F(Ui, AutoFollowsTheLocaleAndUnknownNamesAreEnglish) {
    // Every language file present, so the choice is the table's alone.
    for (const char* file :
         {"Multi_Spanish.ini", "Multi_chi_fanti.ini", "Multi_chi.ini", "Multi_French.ini", "Multi_eng.ini"})
        Write(QStringLiteral("Language/") + QLatin1String(file), "[String]\n");
    // Region counts as well as language: zh_SG gives Chinese_BIG5 and zh_CN Chinese, while zh_MO
    // falls back to English. An encoding after the dot, as in es_AR.UTF-8, does not matter.
    const AutoCase cases[] = {
        {"es_MX", "Spanish", 9}, {"es_PR", "Spanish", 9},      {"es_AR.UTF-8", "Spanish", 9},
        {"zh_MO", "English", 3}, {"zh_SG", "Chinese_BIG5", 2}, {"zh_CN", "Chinese", 1},
        {"fr_CA", "French", 4},  {"de_DE", "English", 3},      {"C", "English", 3},
    };
    for (const AutoCase& c : cases) {
        EXPECT_EQ(SelectLanguage(QString(), QStringLiteral("Auto"), QLatin1String(c.locale)),
                  QLatin1String(c.language))
            << c.locale;
        // Reads the choice that SelectLanguage has just made, so the order of the two checks
        // matters.
        EXPECT_EQ(LanguageIndex(), c.index) << c.locale;
    }
    EXPECT_EQ(SelectLanguage(QString(), QStringLiteral("German"), QStringLiteral("de_DE")), u"English");
    EXPECT_EQ(LanguageIndex(), 3);
    EXPECT_TRUE(LanguageFilePath().endsWith(u"Language/Multi_eng.ini"));
    // The preference wins over the settings.
    EXPECT_EQ(SelectLanguage(QStringLiteral("French"), QStringLiteral("Spanish"), QStringLiteral("en_US")),
              u"French");
    // The form with a hyphen is understood too. In 0x080A the low ten bits, 0x0A, are Spanish and
    // the bits above them, 2, are Mexico.
    EXPECT_EQ(LcidFromLocaleName(QStringLiteral("es-MX")), 0x080Au);
    EXPECT_EQ(LanguageOfLcid(0x500A), u"Spanish");
    // The low byte is 0x0A as in the Spanish id above, yet the answer is English: the low byte
    // alone must not decide.
    EXPECT_EQ(LanguageOfLcid(0x520A), u"English");
}

TEST_F(Ui, LookupBreaksLinesCutsAt1000AndSaysNotFound) {
    const QByteArray longText(1500, 'x');
    // The doubled backslash puts a backslash and an n into the file as two characters, while the
    // plain one ends the line. IDD77_6 is there but empty, and IDD77_7 is left out on purpose for
    // the third control.
    Write(QStringLiteral("Language/Multi_eng.ini"), "[String]\nTWO=first\\nsecond\nLONG=" + longText +
                                                        "\nIDD77_Title=Dialog\nIDD77_5=Five\\nlines\n"
                                                        "IDD77_6=\n");
    SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
    EXPECT_EQ(LoadLangString(QStringLiteral("TWO")), u"first\nsecond");
    // 1500 characters go in and 1000 come out.
    EXPECT_EQ(LoadLangString(QStringLiteral("LONG")).size(), 1000);
    EXPECT_EQ(LoadLangString(QStringLiteral("MISSING")), u"Not found");

    QWidget dialog;
    auto* five = new QLabel(QStringLiteral("template five"), &dialog);
    auto* six = new QPushButton(QStringLiteral("template six"), &dialog);
    auto* seven = new QLabel(QStringLiteral("template seven"), &dialog);
    auto* frame = new QWidget(&dialog);
    auto* inner = new QLabel(QStringLiteral("inner"), frame);
    SetControlId(five, 5);
    SetControlId(six, 6);
    SetControlId(seven, 7);
    // The same id as five, but one level deeper, so a search through all descendants would wrongly
    // change this label.
    SetControlId(inner, 5);
    // The number picks the keys: IDD77_Title for the window and IDD77_ with the control's id for
    // each control, so five takes IDD77_5.
    Translator().TranslateWindow(&dialog, 77);
    EXPECT_EQ(dialog.windowTitle(), u"Dialog");
    EXPECT_EQ(five->text(), u"Five\\nlines") << "no line-break conversion in dialogs";
    EXPECT_EQ(six->text(), u"template six") << "an empty value keeps the template";
    EXPECT_EQ(seven->text(), u"template seven") << "a missing key keeps the template";
    EXPECT_EQ(inner->text(), u"inner") << "only direct children";
}

TEST_F(Ui, TheLanguageChoiceIsTheProcessLanguageFileBothWays) {
    // Both files hold the same keys with different values, so each text tells which file it was
    // read from.
    const QString english =
        Write(QStringLiteral("Language/Multi_eng.ini"), "[String]\nK=english\nIDD9_Title=E\n");
    const QString other = Write(QStringLiteral("other.ini"), "[String]\nK=other\nIDD9_Title=O\n");
    SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
    EXPECT_EQ(GetLanguageFilePath(), english) << "the choice sets the one path the libraries read";
    EXPECT_EQ(LoadLangString(QStringLiteral("K")), u"english");
    // Set from elsewhere (as ItemPaint's setter does): the texts follow, no copy is kept here.
    SetLanguageFilePath(other);
    EXPECT_EQ(LanguageFilePath(), other);
    EXPECT_EQ(LoadLangString(QStringLiteral("K")), u"other");
    QWidget dialog;
    // The window texts must follow the new path as well, not only the lookup by key.
    Translator().TranslateWindow(&dialog, 9);
    EXPECT_EQ(dialog.windowTitle(), u"O");
}

TEST_F(Ui, MessagesByKeyAndLibraryMessagesReachTheSink) {
    Write(QStringLiteral("Language/Multi_eng.ini"), "[String]\nIDS_X=middle\n");
    SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
    // The text before and after goes around the looked-up one: "<", "middle" and ">" become
    // "<middle>". The answer is the one the sink gives.
    EXPECT_EQ(MessageByKey(QStringLiteral("IDS_X"), QMessageBox::Warning, QMessageBox::Ok, "<", ">"),
              QMessageBox::Ok);
    ShellPrompter prompter;
    // A library's message is literal and has no key, so its entry in shown begins with the bar.
    prompter.ShowMessage(QStringLiteral("from a library"));
    EXPECT_EQ(shown, QStringList({"IDS_X|<middle>", "|from a library"}));
}

TEST_F(Ui, PrompterShowsProgressOverTheActiveWindowOnTheInterfaceThreadOnly) {
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    // The progress dialog takes the active window as its parent, so the test makes sure that this
    // is owner.
    QApplication::setActiveWindow(&owner);
    ShellPrompter prompter;
    IProgressWatcher* watcher = prompter.OpenProgress(1);
    ASSERT_NE(watcher, nullptr);
    // The search goes through all descendants, so it finds the bar inside the dialog once the
    // dialog is a child of owner.
    auto* bar = owner.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr) << "the dialog belongs to the active window";
    watcher->Begin();
    EXPECT_TRUE(bar->window()->isVisible());
    // The watcher was opened with mask 1, and 2 & 1 is 0, so this step is ignored. The next one
    // has kind 1 and moves the bar to 0.5 * 100 = 50.
    watcher->Progress(0.5f, 2);
    EXPECT_EQ(bar->value(), 0) << "a kind outside the mask";
    watcher->Progress(0.5f, 1);
    EXPECT_EQ(bar->value(), 50);
    watcher->End(S_OK);
    // The dialog must be gone as soon as this returns, without a turn of the event loop, and the
    // watcher may not be used after it.
    prompter.CloseProgress(watcher);
    EXPECT_EQ(owner.findChild<QProgressBar*>(), nullptr);

    // A worker thread gets none: the operation runs without a display.
    IProgressWatcher* fromWorker = watcher;
    // The mask -1 has every bit set, so a null answer is due to the thread and not to the mask.
    // The result is read only after join.
    std::thread([&] { fromWorker = prompter.OpenProgress(-1); }).join();
    EXPECT_EQ(fromWorker, nullptr);
}

}  // namespace
}  // namespace lt::ui::test
