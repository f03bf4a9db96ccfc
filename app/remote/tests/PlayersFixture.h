// What the player dialogs' suites share: one application, a program folder
// of their own whose language file shows every key as itself, the settings,
// and every message box shown, by key, answered from a queue (Ok once it is
// empty).
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>

#include "KeyLanguage.h"
#include "ltapp/remote/RemoteServerSettings.h"
#include "ltapp/ui/Messages.h"
#include "zk4common/Zk4Config.h"

namespace lt::remote::test {

template <class Base>
class PlayersTestOn : public Base {
protected:
    // Every key the dialogs look up, shown as itself.
    inline static const QStringList kKeys = {
        "IDS_FILENAME_FORMAT",
        "IDS_IP_NONE",
        "IDS_PORT_RANGE",
        "IDD263_RCTRL_QUALITY_LOW",
        "IDD263_RCTRL_QUALITY_MIDDLE",
        "IDD263_RCTRL_QUALITY_HIGH",
        "IDD263_SEL_FIRST",
        "IDD1570_SEL_FIRST",
        "IDD263_1379",
        "IDD263_1379_RECONNECT",
        "Connection_Status_live_invalid",
        "Connection_Status_live_notConnected",
        "Connection_Status_live_connected",
        "Connection_Status_live_has_logon",
        "IDS_LIVE_CMD_OK",
        "IDS_LIVE_CMD_FAILED",
        "IDS_TIME_TALBE_SEND_OK",
        "IDS_TIME_TALBE_SEND_FAILED",
        "IDS_Send_Immediate_Orders_Success",
        "IDS_Send_Immediate_Orders_Failed",
        "IDS_TimeTableNotStart",
    };

    void SetUp() override {
        Base::SetUp();
        if (Base::IsSkipped() || Base::HasFatalFailure()) return;
        App();
        ASSERT_TRUE(m_home.isValid());
        UseKeyLanguage(m_home.path(), kKeys);
        if (Base::HasFatalFailure()) return;
        ui::SetMessageSink([this](const ui::ShellMessage& m) {
            shown << m.key;
            if (answers.empty()) return QMessageBox::Ok;
            const auto answer = answers.front();
            answers.pop_front();
            return answer;
        });
        m_config.Init(m_home.filePath(QStringLiteral("LUMENTIDE.cfg")));
    }
    void TearDown() override {
        ui::SetMessageSink({});
        Base::TearDown();
    }

    // Answers the modal dialog of type D that the next button opens.
    template <class D>
    static void Answer(std::function<void(D&)> answer) {
        QTimer::singleShot(0, [answer] {
            auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            answer(*d);
        });
    }
    // The settings dialog: the LED name typed over, then OK.
    static void AnswerSettings(const QString& name) {
        Answer<CRemoteServerSettings>([name](CRemoteServerSettings& d) {
            d.Control<QLineEdit>(1942)->setText(name);
            d.accept();
        });
    }

    // The settings as the next program start reads them.
    std::unique_ptr<CZk4Config> Reloaded() {
        auto again = std::make_unique<CZk4Config>();
        EXPECT_EQ(again->LoadCopy(m_home.filePath(QStringLiteral("LUMENTIDE.cfg"))), 0);
        return again;
    }

    QTemporaryDir m_home;
    CZk4Config m_config;
    QStringList shown;
    std::deque<QMessageBox::StandardButton> answers;
};

}  // namespace lt::remote::test
