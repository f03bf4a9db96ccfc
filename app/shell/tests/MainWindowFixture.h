// A main window over settings of its own (no sending card, play mode 1)
// whose playback hooks only record what they were asked.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <memory>

#include "MainDialog.h"
#include "ShellTestEnv.h"
#include "zk4common/Zk4Config.h"

namespace lt::shell::test {

// A test calls InitConfig, then Screens if it needs screen rectangles, and then Open, which builds
// the dialog over m_config. The hooks append their names to calls, so a test can check both which
// ones ran and in what order.
class MainWindowTest : public ShellTest {
protected:
    void TearDown() override {
        // The dialog goes first, while the settings it was built on and the calls list its hooks
        // write to still exist.
        m_main.reset();
        ShellTest::TearDown();
    }
    void InitConfig() {
        m_config.Init(Home(QStringLiteral("LUMENTIDE.cfg")));
        m_config.SetIsUseSendCard(0);
        m_config.SetPlayMode(1);
    }
    void Screens(const QList<QRect>& rects) {
        m_config.SetScreenCount(int32_t(rects.size()));
        for (int i = 0; i < rects.size(); ++i) {
            const QRect& r = rects[i];
            // RECT's right and bottom are exclusive, while QRect::right() is left + width - 1. So
            // QRect(0, 0, 64, 32) is stored as {0, 0, 64, 32}, not with 63 and 31.
            m_config.SetScreenRect(i, RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
        }
    }
    void Open() {
        MainDialogOptions options;
        options.maxTexture = QSize(2048, 2048);
        m_main = std::make_unique<CMainDialog>(m_config, options);
        ScreenPlaybackHooks hooks;
        hooks.stopPlayback = [this] { calls << QStringLiteral("stop"); };
        hooks.stopSender = [this] { calls << QStringLiteral("stopSender"); };
        hooks.setRenderProject = [this] { calls << QStringLiteral("render"); };
        // The flag is ignored and success is reported, so no real playback is needed.
        hooks.startPlayback = [this](bool) {
            calls << QStringLiteral("start");
            return S_OK;
        };
        hooks.restartSender = [this] { calls << QStringLiteral("sender"); };
        m_main->SetPlaybackHooks(hooks);
    }
    // Screen i's stored rectangle.
    QRect Stored(int i) const {
        const RECT r = m_config.GetScreenRect(i);
        return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
    }

    CZk4Config m_config;
    std::unique_ptr<CMainDialog> m_main;
    QStringList calls;
};

}  // namespace lt::shell::test
