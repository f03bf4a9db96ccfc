// The wizard and its pages on the test host's parameter set, with the
// shipped English texts and the scripted prompter.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

#include "Controls.h"
#include "ISShowSource.h"
#include "IntelligentSetting.h"
#include "ReceiverTexts.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/ScriptedPrompter.h"
#include "screensetup/IZk4ScreenSetup.h"
#include "tests/ReceiverTestParts.h"
#include "zk4common/HWParamRcvGeneral.h"

namespace lt::screensetup::test {

using lt::test::SetImage;

// Runs during the next modal loop on the dialog then open.
inline void WhenModal(std::function<void(QDialog*)> act) {
    // A zero timer fires when an event loop next runs, which is the dialog's own loop if this is
    // armed just before the blocking call. The action is copied into the lambda because this
    // function returns first.
    QTimer::singleShot(0, [act] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

// Not a gtest fixture itself, so that a plain test and one with a card link can both mix it in.
class WizardParts : public lt::test::ReceiverTestParts {
protected:
    static void MakeApplication() { ReceiverTestParts::MakeApplication("screensetup_wizard_tests"); }
    void InitEntry() {
        StartEntry();
        // A failed ASSERT in StartEntry returns only from StartEntry, so the failure is checked
        // here before the set is touched.
        if (::testing::Test::HasFatalFailure()) return;
        m_host.RcvParam().SetModified(0);
    }

    CHWParamRcvGeneral& G() { return *m_host.RcvParam().GetParamGeneral(); }

    // The mode, frame size and parameter set go in before Create, which brings up the first page.
    // The caller owns the wizard, and destroying it ends the show. It is returned even if Create
    // failed, so tests check Page() before using it.
    std::unique_ptr<CIntelligentSetting> OpenWizard(bool quick) {
        auto wizard = std::make_unique<CIntelligentSetting>();
        wizard->SetQuick(quick);
        wizard->SetFrameSize(64, 32);
        wizard->SetGeneral(&G());
        EXPECT_TRUE(wizard->Create());
        return wizard;
    }

    static int RowNamed(const char* name) {
        return CHWParamRcvGeneral::FindChipName(QString::fromLatin1(name));
    }
};

class WizardTest : public ::testing::Test, public WizardParts {
protected:
    static void SetUpTestSuite() { MakeApplication(); }
    void SetUp() override { InitEntry(); }
};

}  // namespace lt::screensetup::test
