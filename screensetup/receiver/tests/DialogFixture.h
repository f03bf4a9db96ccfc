// The settings dialog against the recording host, the scripted prompter and
// the shipped English texts.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QTemporaryDir>
#include <memory>

#include "Controls.h"
#include "RcvSettingDlg.h"
#include "ReceiverTestParts.h"
#include "ReceiverTexts.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/ScriptedPrompter.h"
#include "screensetup/IZk4ScreenSetup.h"

namespace lt::test {

// The host, prompter and helpers; the test classes below add the fixture.
class RcvDialogParts : public ReceiverTestParts {
protected:
    static void MakeApplication() { ReceiverTestParts::MakeApplication("screensetup_receiver_tests"); }
    void InitEntry() { StartEntry(&m_entry); }

    std::unique_ptr<lt::screensetup::CRcvSettingDlg> Open(
        lt::screensetup::CRcvSettingDlg::Mode mode = lt::screensetup::CRcvSettingDlg::kFull, int screen = 0) {
        auto dialog = std::make_unique<lt::screensetup::CRcvSettingDlg>(mode);
        dialog->SetScreenIndex(screen);
        dialog->Initialise();
        return dialog;
    }
    int Asked(const char* form) const {
        int n = 0;
        for (const auto& r : m_prompter.Requests()) n += r.form == form;
        return n;
    }

    IZk4ScreenSetup* m_entry = nullptr;
    QTemporaryDir m_dir;
};

class RcvDialogTest : public ::testing::Test, public RcvDialogParts {
protected:
    static void SetUpTestSuite() { MakeApplication(); }
    void SetUp() override { InitEntry(); }
};

}  // namespace lt::test
