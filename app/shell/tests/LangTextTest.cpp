#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include "MainMenu.h"
#include "ShellTestEnv.h"

namespace lt::shell::test {
namespace {

class LangText : public ShellTest {};

struct AutoCase {
    const char* locale;
    const char* language;
    int index;
};

TEST_F(LangText, AutoFollowsTheLocaleAndUnknownNamesAreEnglish) {
    // Every language file present, so the choice is the table's alone.
    for (const char* file : {"Multi_Spanish.ini", "Multi_chi_fanti.ini", "Multi_chi.ini", "Multi_French.ini"})
        WriteFile(QStringLiteral("Language/") + QLatin1String(file), "[String]\n");
    const AutoCase cases[] = {
        {"es_MX", "Spanish", 9}, {"es_PR", "Spanish", 9},      {"es_AR.UTF-8", "Spanish", 9},
        {"zh_MO", "English", 3}, {"zh_SG", "Chinese_BIG5", 2}, {"zh_CN", "Chinese", 1},
        {"fr_CA", "French", 4},  {"de_DE", "English", 3},      {"C", "English", 3},
    };
    for (const AutoCase& c : cases) {
        EXPECT_EQ(SelectLanguage(QString(), QStringLiteral("Auto"), QLatin1String(c.locale)),
                  QLatin1String(c.language))
            << c.locale;
        EXPECT_EQ(LanguageIndex(), c.index) << c.locale;
    }
    EXPECT_EQ(SelectLanguage(QString(), QStringLiteral("German"), QStringLiteral("de_DE")), u"English");
    EXPECT_EQ(LanguageIndex(), 3);
    EXPECT_TRUE(LanguageFilePath().endsWith(u"Language/Multi_eng.ini"));
    // The preference wins over the settings.
    EXPECT_EQ(SelectLanguage(QStringLiteral("French"), QStringLiteral("Spanish"), QStringLiteral("en_US")),
              u"French");
    EXPECT_EQ(LcidFromLocaleName(QStringLiteral("es-MX")), 0x080Au);
    EXPECT_EQ(LanguageOfLcid(0x500A), u"Spanish");
    EXPECT_EQ(LanguageOfLcid(0x520A), u"English");
}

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

TEST_F(LangText, LookupBreaksLinesCutsAt1000AndSaysNotFound) {
    const QByteArray longText(1500, 'x');
    WriteFile(QStringLiteral("Language/Multi_eng.ini"), "[String]\nTWO=first\\nsecond\nLONG=" + longText +
                                                            "\nIDD77_Title=Dialog\nIDD77_5=Five\\nlines\n"
                                                            "IDD77_6=\n");
    SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
    EXPECT_EQ(LoadLangString(QStringLiteral("TWO")), u"first\nsecond");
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
    SetControlId(inner, 5);
    Translator().TranslateWindow(&dialog, 77);
    EXPECT_EQ(dialog.windowTitle(), u"Dialog");
    EXPECT_EQ(five->text(), u"Five\\nlines") << "no line-break conversion in dialogs";
    EXPECT_EQ(six->text(), u"template six") << "an empty value keeps the template";
    EXPECT_EQ(seven->text(), u"template seven") << "a missing key keeps the template";
    EXPECT_EQ(inner->text(), u"inner") << "only direct children";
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

}  // namespace
}  // namespace lt::shell::test
