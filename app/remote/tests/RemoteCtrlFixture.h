// What the function-card dialog's suites share: one application, a program
// folder of their own whose language file shows every key as itself, the
// settings, and every message box the dialog shows, by key.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "KeyLanguage.h"
#include "ltapp/output/FunCardBlock.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/remote/RemoteCtrl.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::remote::test {

namespace fc = output::funcard;

template <class Base>
class RemoteCtrlTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (Base::IsSkipped() || Base::HasFatalFailure()) return;
        App();
        ASSERT_TRUE(m_home.isValid());
        UseKeyLanguage(m_home.path(),
                       {"IDS_FUNC_NOTFOUND", "IDS_FUNC_VER", "IDS_AIR", "IDS_FAN", "IDS_VOICE"});
        if (Base::HasFatalFailure()) return;
        ui::SetMessageSink([this](const ui::ShellMessage& m) {
            shown << m.key;
            return QMessageBox::Ok;
        });
        m_config.Init(m_home.filePath(QStringLiteral("LUMENTIDE.cfg")));
        MessageBus::Listen(&m_main, [this](uint32_t message, uintptr_t, intptr_t) {
            if (message == output::kMsgFunCardAnswer) ++m_mainStatuses;
            return intptr_t(0);
        });
        MessageBus::SetMainWindow(&m_main);
        output::SetSenderMainWindow(&m_main);
        output::SetSenderNotifyWindow(&m_main);
        output::SetFunCardConfig({});
    }
    void TearDown() override {
        m_dialog.reset();
        lt::test::Pump(20);
        output::SetSenderMainWindow(nullptr);
        output::SetSenderNotifyWindow(nullptr);
        MessageBus::SetMainWindow(nullptr);
        MessageBus::Forget(&m_main);
        ui::SetMessageSink({});
        Base::TearDown();
    }

    CRemoteCtrl& Dialog() {
        if (!m_dialog) m_dialog = std::make_unique<CRemoteCtrl>(m_config);
        return *m_dialog;
    }
    QPushButton* Button(int id) { return Dialog().Button(id); }
    QString Title(int groupId) { return Dialog().template Control<QGroupBox>(groupId)->title(); }
    QString Text(int editId) { return Dialog().template Control<QLineEdit>(editId)->text(); }
    // Which of the default button, the four Execute buttons and button 9
    // are enabled, in that order.
    std::vector<bool> Enabled() {
        std::vector<bool> out;
        for (int id : {1, 3, 4, 5, 6, 9}) out.push_back(Button(id)->isEnabled());
        return out;
    }
    std::vector<int> Bitmaps() {
        std::vector<int> out;
        for (int i = 0; i < 7; ++i) out.push_back(Dialog().IndicatorBitmap(i));
        return out;
    }

    QTemporaryDir m_home;
    CZk4Config m_config;
    QObject m_main;
    int m_mainStatuses = 0;
    QStringList shown;
    std::unique_ptr<CRemoteCtrl> m_dialog;
};

}  // namespace lt::remote::test
