// What the player dialogs' suites share: one application, a program folder
// of their own whose language file shows every key as itself, the settings,
// and every message box shown, by key, answered from a queue (Ok once it is
// empty).
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <memory>

#include "KeyLanguage.h"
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
