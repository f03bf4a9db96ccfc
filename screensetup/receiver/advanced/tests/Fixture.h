// The library initialised on a test host with a language file of the keys
// the dialogs show, a scripted prompter, and the host's parameter set.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "Controls.h"
#include "DialogKit.h"
#include "Zk4ScreenSetup.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/ScriptedPrompter.h"

namespace lt::screensetup::test {

class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "screensetup_advanced_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        const QString file = m_dir.filePath("Multi_eng.ini");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "[String]\n"
            "IDS_EMPTYPOINT_NUMBER=The scan needs %d void points\n"
            "SCREENSETUP_CAuxiliaryCalculationDlg_InputError=Input error\n");
        f.close();
        m_host.SetLanguageFile(file);
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        m_host.RcvParam().SetModified(0);
    }

    CHWParamRcvGeneral& G() { return *m_host.RcvParam().GetParamGeneral(); }
    int Modified() { return m_host.RcvParam().IsModified(); }

    // Types into an edit as the operator does: each keystroke is a change.
    static void Type(QWidget* dialog, int id, const QString& text) {
        auto* edit = FindControl<QLineEdit>(dialog, id);
        ASSERT_NE(edit, nullptr) << id;
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    static QString Text(QWidget* dialog, int id) { return FindControl<QLineEdit>(dialog, id)->text(); }

    QTemporaryDir m_dir;
    lt::test::CScreenSetupHost m_host;
    lt::test::CScriptedPrompter m_prompter;
};

}  // namespace lt::screensetup::test
