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
#include "zk4common/HWParamRcvGeneral.h"

namespace lt::screensetup::test {

inline QByteArray SetImage(CHWParamReceiver& set) {
    QByteArray image(set.GetFileLength(255), 0);
    set.SaveToBuffer(reinterpret_cast<uint8_t*>(image.data()), uint32_t(image.size()), 255);
    return image;
}

// Runs during the next modal loop on the dialog then open.
inline void WhenModal(std::function<void(QDialog*)> act) {
    QTimer::singleShot(0, [act] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

class WizardParts {
protected:
    static void MakeApplication() {
        static int argc = 1;
        static char name[] = "screensetup_wizard_tests";
        static char* argv[] = {name, nullptr};
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void InitEntry() {
        m_host.SetLanguageFile(QStringLiteral(LT_SOURCE_DIR "/app/shell/ship/Language/Multi_eng.ini"));
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        m_host.RcvParam().SetModified(0);
    }

    CHWParamRcvGeneral& G() { return *m_host.RcvParam().GetParamGeneral(); }

    std::unique_ptr<CIntelligentSetting> OpenWizard(bool quick) {
        auto wizard = std::make_unique<CIntelligentSetting>();
        wizard->SetQuick(quick);
        wizard->SetFrameSize(64, 32);
        wizard->SetGeneral(&G());
        EXPECT_TRUE(wizard->Create());
        return wizard;
    }

    // The text of a key, which must have one.
    static QString T(const char* key) {
        const QString text = Text(key);
        EXPECT_NE(text, "Not found") << key;
        return text;
    }
    template <class W = QWidget>
    static W* C(const QWidget* root, int id) {
        W* w = FindControl<W>(root, id);
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    static int RowNamed(const char* name) {
        return CHWParamRcvGeneral::FindChipName(QString::fromLatin1(name));
    }

    lt::test::CScreenSetupHost m_host;
    lt::test::CScriptedPrompter m_prompter;
};

class WizardTest : public ::testing::Test, public WizardParts {
protected:
    static void SetUpTestSuite() { MakeApplication(); }
    void SetUp() override { InitEntry(); }
};

}  // namespace lt::screensetup::test
