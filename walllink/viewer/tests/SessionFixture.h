// What the session suites share: the application object, the viewer on a
// socket transport to one server, and opening and closing its session.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "ClientConnection.h"
#include "SessionFrame.h"
#include "VncExceptions.h"
#include "lt/quuid.h"
#include "ltsupport/RfbSocketTransport.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "walllink/WallLinkText.h"

namespace rfbtest {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "walllink_session_tests";
    static char* argv[] = {name, nullptr};
    // The session's frame needs no screen of its own.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

inline QString Text(const char* key) {
    return walllink::LanguageText(QString::fromLatin1(key));
}

class SessionTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        App();
        ::SetWallLinkLanPath(QStringLiteral(LT_SHIP_DIR "/Language/Multi_eng.ini"));
    }
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        // Closing a session writes its options to the registry's files.
        qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
        walllink::SetSessionMaker(walllink::ClientConnectionMaker());
    }
    void TearDown() override {
        EXPECT_TRUE(CloseSession());
        ::ReleaseVncViewer();
        m_transport.reset();
        qunsetenv("XDG_CONFIG_HOME");
    }

    void UseServer(uint16_t port) {
        m_transport = std::make_unique<ltsupport::RfbSocketTransport>(port);
        ::InitVncViewer(m_transport.get());
    }
    walllink::ClientConnection* Current() {
        auto app = walllink::ViewerApp();
        return app ? dynamic_cast<walllink::ClientConnection*>(app->Session(0)) : nullptr;
    }
    // As CreateConnection does, with the session's options changed first;
    // null when the start failed (its box shown).
    walllink::ClientConnection* Open(uint16_t port, int preset,
                                     const std::function<void(walllink::VNCOptions&)>& change = {}) {
        UseServer(port);
        auto app = walllink::ViewerApp();
        app->options.ApplyQualityPreset(preset);
        // Qt spreads the painting of the tool bar's lines over worker threads
        // whose locks ThreadSanitizer cannot see; only the window suite needs it.
        app->options.showToolbar = m_toolbar;
        auto s = std::make_unique<walllink::ClientConnection>(app);
        s->player = m_player;
        if (change) change(s->options);
        try {
            s->Run();
        } catch (const walllink::Exception& e) {
            e.Show();
            return nullptr;
        }
        return s.release();
    }
    // Closes the frame as the operator would and waits for the session to go.
    bool CloseSession() {
        walllink::ClientConnection* s = Current();
        if (!s) return true;
        if (s->Frame()) s->Frame()->close();
        return lt::test::WaitFor([&] { return Current() == nullptr; }, 10000);
    }
    std::vector<lt::test::CScriptedPrompter::Request> Boxes() const { return m_prompter.Requests(); }

    bool m_toolbar = false;
    QTemporaryDir m_home;
    lt::test::CScriptedPrompter m_prompter;
    std::unique_ptr<ltsupport::RfbSocketTransport> m_transport;
    GUID m_player = lt::NewRandomGuid();
};

}  // namespace rfbtest
