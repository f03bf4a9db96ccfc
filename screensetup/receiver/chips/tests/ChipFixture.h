// The library on a test host with the shipped English texts, the scripted
// prompter, the host's parameter set and helpers for modal runs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <array>
#include <functional>

#include "ChipKit.h"
#include "Controls.h"
#include "ReceiverTexts.h"
#include "Zk4ScreenSetup.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/ScriptedPrompter.h"

namespace lt::screensetup::test {

using Image = std::array<uint8_t, 16>;

// Runs during the next modal loop on the dialog then open.
inline void WhenModal(std::function<void(QDialog*)> act) {
    // The zero timer fires once an event loop runs, so this must be called before the exec() or
    // click that opens the dialog. The act then runs inside that loop and has to close the dialog,
    // or the call that opened it does not return.
    QTimer::singleShot(0, [act] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failure here leaves the lambda, not the test: the act is skipped and the failure
        // recorded.
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

// Puts a text into an edit in one change, as pasted.
inline void Type(QWidget* dlg, int id, const QString& text) {
    auto* edit = FindControl<QLineEdit>(dlg, id);
    ASSERT_NE(edit, nullptr) << id;
    edit->selectAll();
    // insert() replaces the selection and passes the edit's validator, which setText() would
    // bypass.
    edit->insert(text);
}

class ChipTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv, so they must live as long as it does.
        // The instance is created once and kept for later suites in the process.
        static int argc = 1;
        static char name[] = "screensetup_chips_tests";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        m_host.SetLanguageFile(QStringLiteral(LT_SOURCE_DIR "/app/shell/ship/Language/Multi_eng.ini"));
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        // The remembered settings are kept by class name outside the fixture, so a link or
        // resistor left by one test would reach the next without this reset.
        for (const char* c : {"CChipSetting_MBI5042", "CChipSetting_MBI5050", "CChipSetting_MBI5053",
                              "CChipSetting_MY9266", "CChipSetting_MY9268", "CChipSetting_SUM2030",
                              "CChipSetting_SCL8060", "CChipSetting_SCL8060A7"})
            chips::ChipMemory(c) = {};
        // Cleared last, so that a mark seen by a test comes from the test itself.
        m_host.RcvParam().SetModified(0);
    }

    CHWParamRcvGeneral& G() { return *m_host.RcvParam().GetParamGeneral(); }
    int Modified() { return m_host.RcvParam().IsModified(); }
    Image Bytes() {
        Image out;
        // A copy: changes to the returned image reach the set only through SetBytes().
        const SChipCustom c = G().GetChipCustom();
        std::copy(std::begin(c.bytes), std::end(c.bytes), out.begin());
        return out;
    }
    void SetBytes(const Image& image) {
        SChipCustom c;
        std::copy(image.begin(), image.end(), c.bytes);
        G().SetChipCustom(c);
    }
    template <class W = QWidget>
    static W* C(const QWidget* root, int id) {
        W* w = FindControl<W>(root, id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }

    lt::test::CScreenSetupHost m_host;
    lt::test::CScriptedPrompter m_prompter;
};

}  // namespace lt::screensetup::test
