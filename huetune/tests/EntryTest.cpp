// The library's entries over a test callbacker: the text table before and
// after the host hands its language file, dialog texts, the show source and
// the tools' dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include "Library.h"
#include "TestCallbacker.h"
#include "dialogs/RegionInfoDlg.h"
#include "huetune/HueTune.h"
#include "zk4common/Zk4Config.h"

namespace lt::huetune::test {
namespace {

void App() {
    // Static because QApplication keeps a reference to argc and outlives this call.
    static int argc = 0;
    // Qt allows one application object per process, so a later test takes the one that is there.
    if (!QApplication::instance()) new QApplication(argc, nullptr);
}

// Globals, because a maker is stored as a plain function and cannot capture a test's counters.
int g_made = 0;
int g_ran = 0;
// Counts its call before it asks for the coefficients, so g_made tells that the maker was reached
// and g_ran that its dialog got as far as running.
void CountingMaker(IHueTuneCallbacker* callback) {
    ++g_made;
    CHueTuneCoef* coef = nullptr;
    if (LT_FAILED(callback->GetCorrectCoef(&coef)) || !coef) return;
    QDialog dialog;
    // Closes itself once it runs modally.
    QTimer::singleShot(0, &dialog, [&dialog] {
        // The timer can fire only inside exec's event loop, which is also where exec has made the
        // dialog modal. Without the reject below, exec would not return and the test would hang.
        g_ran += dialog.isModal() ? 1 : 0;
        dialog.reject();
    });
    dialog.exec();
}

class Entry : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(m_dir.isValid());
        m_lang = m_dir.filePath(QStringLiteral("Multi_eng.ini"));
        QFile f(m_lang);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The doubled backslash puts a backslash and an n into the file, not a line break, so the
        // tests can tell which reader converts it. The last key is there with an empty value.
        f.write(
            "[String]\n"
            "Two=a\\nb\n"
            "IDS_DETECT_RCVCARD=%d found %s\n"
            "ScreenSetup_IDD2025_Title=Area\n"
            "ScreenSetup_IDD2025_2074=First\\ncolumn\n"
            "ScreenSetup_IDD2025_2075=\n");
        f.close();
        m_config.Init(m_dir.filePath(QStringLiteral("LUMENTIDE.cfg")));
        callbacker.languagePath = m_lang;
        callbacker.config = &m_config;
        // ToolMaker gives a reference to a slot that outlives the test. The makers found here go
        // back in TearDown, so that a test may overwrite them freely.
        m_manual = ToolMaker(kManualDialogId);
        m_chroma = ToolMaker(kChromaDialogId);
    }
    void TearDown() override {
        ToolMaker(kManualDialogId) = m_manual;
        ToolMaker(kChromaDialogId) = m_chroma;
    }

    QTemporaryDir m_dir;
    QString m_lang;
    CZk4Config m_config;
    CTestCallbacker callbacker;
    ToolRunner m_manual = nullptr, m_chroma = nullptr;
};

TEST_F(Entry, TextsComeFromTheHostsLanguageFileOnceItIsHanded) {
    // Nothing handed yet (the table is process-wide: this runs alone).
    if (Language().File().isEmpty()) {
        EXPECT_EQ(Text(QStringLiteral("Two")), u"Not found");
        EXPECT_EQ(Text(QStringLiteral("IDS_CC_MENU_COPY")), u"Not found");
    }
    ASSERT_EQ(SetColLanguagePara(&callbacker), S_OK);
    EXPECT_EQ(callbacker.Count("GetLanguagePath"), 1);
    EXPECT_EQ(callbacker.Count("GetConfig"), 1);
    EXPECT_EQ(Config(), &m_config);
    EXPECT_EQ(Text(QStringLiteral("Two")), u"a\nb");
    EXPECT_EQ(Text(QStringLiteral("Missing")), u"Not found");
    // A text used as a format whose conversions the arguments do not fill
    // stays as written.
    EXPECT_EQ(FormatText(QStringLiteral("IDS_DETECT_RCVCARD"), {3}), u"%d found %s");
    EXPECT_EQ(FormatText(QStringLiteral("IDS_DETECT_RCVCARD"), {3, "x"}), u"3 found x");

    // The title set here gives InitDialog something to replace; the file's "Area" must win over
    // it.
    CRegionInfoDlg dialog(0);
    dialog.setWindowTitle(QStringLiteral("template"));
    dialog.InitDialog();
    EXPECT_EQ(dialog.windowTitle(), u"Area");
    EXPECT_EQ(dialog.Label(0)->text(), u"First\\ncolumn") << "no line break in dialog texts";
    EXPECT_EQ(dialog.Label(1)->text(), u"Start Y:") << "an empty text keeps the template's";
    // The file has no such text at all, which also leaves the template's.
    EXPECT_EQ(dialog.Label(2)->text(), u"Width:");
    // A null callbacker is accepted and reported as success.
    EXPECT_EQ(SetColLanguagePara(nullptr), S_OK);
}

TEST_F(Entry, OneShowSourceAndTheToolsRunModally) {
    IShowSource* first = nullptr;
    IShowSource* second = nullptr;
    ASSERT_EQ(GetHueTuneShowSource(&first), S_OK);
    ASSERT_EQ(GetHueTuneShowSource(&second), S_OK);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // The pointer handed out is the library's own object seen through its interface, so the caller
    // gets no new one to delete.
    EXPECT_EQ(first, static_cast<IShowSource*>(&ShowSource()));
    EXPECT_EQ(GetHueTuneShowSource(nullptr), E_POINTER);

    // No dialog maker: nothing opens.
    ToolMaker(kManualDialogId) = nullptr;
    ToolMaker(kChromaDialogId) = nullptr;
    // Both start from 0 here, since they are shared by the whole process.
    g_made = g_ran = 0;
    EXPECT_EQ(DoManualCorrection(&callbacker), S_OK);
    EXPECT_EQ(DoChroamCalibration(&callbacker), S_OK);
    // Without a maker the entry returns before it asks the callbacker for anything.
    EXPECT_TRUE(callbacker.calls.empty());

    ToolMaker(kManualDialogId) = &CountingMaker;
    EXPECT_EQ(DoManualCorrection(&callbacker), S_OK);
    EXPECT_EQ(g_made, 1);
    EXPECT_EQ(g_ran, 1);
    EXPECT_EQ(DoChroamCalibration(&callbacker), S_OK) << "the other tool has no maker";
    EXPECT_EQ(g_made, 1);
    // With a null callbacker the maker is not reached, although it is still set: g_made stays 1.
    EXPECT_EQ(DoManualCorrection(nullptr), S_OK);
    EXPECT_EQ(g_made, 1);
}

}  // namespace
}  // namespace lt::huetune::test
