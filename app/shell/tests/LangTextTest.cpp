#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include "MainMenu.h"
#include "ShellTestEnv.h"

namespace lt::shell::test {
namespace {

class LangText : public ShellTest {};

TEST_F(LangText, MissingFileGivesEnglishTextsIndexAndMenuItem) {
    WriteFile(QStringLiteral("Language/Multi_eng.ini"), "[String]\nIDS_MENU_FILE=File\n");
    EXPECT_EQ(SelectLanguage(QString(), QStringLiteral("Swedish"), QStringLiteral("sv_SE")), u"Swedish");
    EXPECT_EQ(LanguageIndex(), 3);
    EXPECT_EQ(LoadLangString(QStringLiteral("IDS_MENU_FILE")), u"File");

    QMenuBar bar;
    BuildMainMenu(&bar);
    TranslateMainMenu(&bar, false, LanguageIndex());
    EXPECT_TRUE(FindCommand(&bar, 33078)->isChecked()) << "English";
    EXPECT_FALSE(FindCommand(&bar, 33307)->isChecked()) << "Swedish";
    EXPECT_EQ(bar.actions()[0]->text(), u"File");
    EXPECT_EQ(bar.actions()[1]->text(), u"Not found") << "a missing key shows as such";
    // The control menu lost the separator and its three commands.
    for (int gone : {33362, 33241, 33321}) EXPECT_EQ(FindCommand(&bar, gone), nullptr) << gone;
    EXPECT_NE(FindCommand(&bar, 32934), nullptr);
    TranslateMainMenu(&bar, true, 3);
    EXPECT_TRUE(FindCommand(&bar, 33067)->isChecked()) << "Auto";
}

TEST_F(LangText, ShippedEnglishFileHoldsEveryMenuText) {
    SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
    // The shipped file is found beside the program when the home lacks it.
    ASSERT_TRUE(LanguageFilePath().startsWith(QCoreApplication::applicationDirPath()));
    QMenuBar bar;
    BuildMainMenu(&bar);
    TranslateMainMenu(&bar, false, 3);
    for (QAction* top : bar.actions()) {
        EXPECT_NE(top->text(), u"Not found");
        for (QAction* a : top->menu()->findChildren<QAction*>())
            if (!a->isSeparator() && top->menu()->actions().contains(a)) {
                EXPECT_NE(a->text(), u"Not found") << a->data().toInt();
            }
    }
    EXPECT_EQ(bar.actions().size(), 7);
}

// The reader takes a key's first line, so a repeated key's later text
// would never show however it was edited.
TEST_F(LangText, ShippedEnglishFileNamesEachKeyOnce) {
    SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
    QFile file(LanguageFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSet<QString> seen;
    QStringList repeated;
    QString section;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            section = line.toLower();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0 || line.startsWith(u';')) continue;
        const QString key = section + line.left(eq).trimmed().toLower();
        if (seen.contains(key)) repeated << line.left(eq);
        seen.insert(key);
    }
    EXPECT_TRUE(repeated.isEmpty()) << repeated.join(u' ').toStdString();
}

}  // namespace
}  // namespace lt::shell::test
