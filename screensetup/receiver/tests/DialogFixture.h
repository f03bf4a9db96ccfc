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
#include "ReceiverTexts.h"
#include "ltsupport/ScreenSetupHost.h"
#include "ltsupport/ScriptedPrompter.h"
#include "screensetup/IZk4ScreenSetup.h"

namespace lt::test {

inline QByteArray SetImage(CHWParamReceiver& set) {
    QByteArray image(set.GetFileLength(255), 0);
    set.SaveToBuffer(reinterpret_cast<uint8_t*>(image.data()), uint32_t(image.size()), 255);
    return image;
}

// The host, prompter and helpers; the test classes below add the fixture.
class RcvDialogParts {
protected:
    static void MakeApplication() {
        static int argc = 1;
        static char name[] = "screensetup_receiver_tests";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void InitEntry() {
        m_host.SetLanguageFile(QStringLiteral(LT_SOURCE_DIR "/app/shell/ship/Language/Multi_eng.ini"));
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        m_entry = entry;
    }

    std::unique_ptr<lt::screensetup::CRcvSettingDlg> Open(
        lt::screensetup::CRcvSettingDlg::Mode mode = lt::screensetup::CRcvSettingDlg::kFull, int screen = 0) {
        auto dialog = std::make_unique<lt::screensetup::CRcvSettingDlg>(mode);
        dialog->SetScreenIndex(screen);
        dialog->Initialise();
        return dialog;
    }
    // The text of a key, which must have one.
    static QString T(const char* key) {
        const QString text = lt::screensetup::Text(key);
        EXPECT_NE(text, "Not found") << key;
        return text;
    }
    template <class W = QWidget>
    static W* C(const QWidget* root, int id) {
        W* w = lt::screensetup::FindControl<W>(root, id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    int Asked(const char* form) const {
        int n = 0;
        for (const auto& r : m_prompter.Requests()) n += r.form == form;
        return n;
    }

    CScreenSetupHost m_host;
    CScriptedPrompter m_prompter;
    IZk4ScreenSetup* m_entry = nullptr;
    QTemporaryDir m_dir;
};

class RcvDialogTest : public ::testing::Test, public RcvDialogParts {
protected:
    static void SetUpTestSuite() { MakeApplication(); }
    void SetUp() override { InitEntry(); }
};

}  // namespace lt::test
