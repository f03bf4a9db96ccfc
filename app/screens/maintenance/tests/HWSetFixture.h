// What the maintenance dialog's suites share: one application, a program
// folder of their own with a language file whose texts show their keys (and
// the numbers formatted into them), the settings, the product names, the
// messages shown and the files chosen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "ltapp/maintenance/HWSet.h"
#include "ltapp/maintenance/ProtocolWait.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/ProductName.h"
#include "zk4common/Zk4Config.h"

namespace lt::maintenance::test {

inline void App() {
    // The suites of other tiers than gui get no platform from the test runner.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 0;
    if (!QApplication::instance()) new QApplication(argc, nullptr);
}

// The texts the suites read lines by; every other key shows as itself.
inline QByteArray LanguageFile() {
    static const char* const kFormatted[][2] = {
        {"IDS_VezodedOr4_HWSet_DetecteOne", "Card %d:"},
        {"IDS_VezodedOr4_HWSet_DetecteNum", "Cards %d"},
        {"IDS_VezodedOr4_HWSet_PackTime_Info", "%dh %dm %ds P=%.0f E=%.0f R=%.0f"},
        {"IDS_READ_SUCCESS", "ReadOk"},
        {"IDS_DETECT_str2", "Card"},
        {"IDS_CANNOT_SUPPORT_OLD_TYPE_RCV_CARD", "Old %s"},
        {"IDS_VezodedOr4_HWSet_ClearOne", "ClearOne %d"},
        {"IDS_VezodedOr4_HWSet_WriteOne", "WriteOne %d"},
        {"IDS_VezodedOr4_HWSet_StartVerifyOne", "StartVerifyOne %d"},
        {"IDS_VezodedOr4_HWSet_VerifyOneOk_1", "VerifyOneOk_1 %d"},
        {"IDS_VezodedOr4_HWSet_VerifyTotal", "VerifyTotal %d"},
        {"IDS_READCARD_SUC", "READCARD_SUC %d"},
        {"IDS_READCARD_FAILED", "READCARD_FAILED %d"},
        {"IDS_QUERY_UPDATE", "QUERY_UPDATE %d"},
        {"IDS_NO_RCVCARD", "NO_RCVCARD %d"},
        {"IDS_GET_CARDINFO_FAILD", "GET_CARDINFO_FAILD %d"},
    };
    static const char* const kPlain[] = {"IDS_VezodedOr4_HWSet_DetecteE",
                                         "IDS_VezodedOr4_HWSet_ReadParE",
                                         "IDS_VezodedOr4_HWSet_ReadFileE",
                                         "IDS_ERASE",
                                         "IDS_WRITE",
                                         "IDS_READBACK",
                                         "IDS_COMPLETE",
                                         "IDS_FAILED",
                                         "IDS_VezodedOr4_HWSet_Upgrade",
                                         "IDS_VezodedOr4_HWSet_ClearAll",
                                         "IDS_VezodedOr4_HWSet_WriteAll",
                                         "IDS_VezodedOr4_HWSet_ReadFileOne",
                                         "IDS_BEGIN_READ",
                                         "Lumentide_HwSet_CutPower",
                                         "IDS_VezodedOr4_HWSet_OpenProgramFileFailed",
                                         "IDS_VezodedOr4_HWSet_InvalidFile",
                                         "IDS_VezodedOr4_HWSet_ReadFileError",
                                         "IDS_READING_RCVCARD",
                                         "IDS_WRITING_WAIT",
                                         "IDS_VezodedOr4_HWSet_UpgradeFileE",
                                         "IDS_VezodedOr4_HWSet_UpgradeOk",
                                         "IDS_VezodedOr4_HWSet_StartVerify",
                                         "IDS_VezodedOr4_HWSet_ReadBackError",
                                         "IDS_VezodedOr4_HWSet_VerifyOneOk",
                                         "IDS_VezodedOr4_HWSet_VerifyOneFailed",
                                         "Lumentide_HwSet_Port1",
                                         "Lumentide_HwSet_Port2",
                                         "Lumentide_HwSet_Port3",
                                         "Lumentide_HwSet_Port4"};
    QByteArray ini = "[String]\n";
    for (const auto& f : kFormatted) ini += QByteArray(f[0]) + '=' + f[1] + '\n';
    for (const char* key : kPlain) ini += QByteArray(key) + '=' + key + '\n';
    return ini;
}

inline bool WriteBytes(const QString& path, const std::vector<uint8_t>& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) == qint64(bytes.size());
}

// Over ::testing::Test, or over a fixture of the card links.
template <class Base>
class HWSetTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (Base::IsSkipped() || Base::HasFatalFailure()) return;
        App();
        ASSERT_TRUE(m_home.isValid());
        qputenv("LUMENTIDE_HOME", QFile::encodeName(m_home.path()));
        QDir(m_home.path()).mkpath(QStringLiteral("Language"));
        QFile lang(m_home.filePath(QStringLiteral("Language/Multi_eng.ini")));
        ASSERT_TRUE(lang.open(QIODevice::WriteOnly));
        lang.write(LanguageFile());
        lang.close();
        ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
        ui::SetMessageSink([this](const ui::ShellMessage& m) {
            shown << (m.key.isEmpty() ? m.text : m.key);
            texts << m.text;
            return (m.buttons & QMessageBox::Yes) ? answer : QMessageBox::Ok;
        });
        m_config.Init(m_home.filePath(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
        ASSERT_EQ(m_names.LoadFromFile(QStringLiteral(LT_SOURCE_DIR "/data/ProductName.dat")), S_OK);
        SetProtocolWaitPercent(100);
    }
    void TearDown() override {
        m_dialog.reset();
        ui::SetMessageSink({});
        qunsetenv("LUMENTIDE_HOME");
        SetProtocolWaitPercent(100);
        Base::TearDown();
    }

    CHWSet& Dialog() {
        if (!m_dialog) {
            m_dialog = std::make_unique<CHWSet>(m_config, &m_names);
            CHWSet::SHooks hooks;
            hooks.askCode = [this](QString& entered) {
                if (!codeGiven) return false;
                entered = code;
                return true;
            };
            hooks.askCardNumber = [this](int& number) {
                if (cardNumber <= 0) return false;
                number = cardNumber;
                return true;
            };
            m_dialog->SetHooks(hooks);
        }
        return *m_dialog;
    }
    // Presses the control's button and waits until the operation is done.
    bool Press(int control, int ms = 30000) {
        QPushButton* b = Dialog().Button(control);
        if (!b) return false;
        b->click();
        return lt::test::WaitFor([&] { return Dialog().IsIdle(); }, ms);
    }
    QStringList Lines() { return Dialog().Lines(); }
    static QString T(const char* key) { return ui::LoadLangString(QString::fromLatin1(key)); }
    QString Home(const QString& name) const { return m_home.filePath(name); }

    QTemporaryDir m_home;
    CZk4Config m_config;
    CProductNameManager m_names;
    lt::test::CScriptedPrompter prompter;
    std::unique_ptr<CHWSet> m_dialog;
    QStringList shown, texts;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    bool codeGiven = true;
    QString code;
    int cardNumber = 1;
};

using HWSetTest = HWSetTestOn<::testing::Test>;

}  // namespace lt::maintenance::test
