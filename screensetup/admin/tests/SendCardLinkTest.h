// What the sending-card pages' tests share: the real engine on a pty pair,
// the sending card simulated at the other end and found where the system
// lists USB serial converters, and the test host answering the library over
// a language file of the test's lines, with the protocol's pauses off.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <filesystem>

#include "FakeCardPort.h"
#include "LibraryState.h"
#include "SendingCardSimulator.h"
#include "SocatPtyPair.h"
#include "Zk4ScreenSetup.h"
#include "ltsupport/ScreenSetupHost.h"

namespace lt::screensetup::test {

// The application, once; name: its own, a literal.
inline void MakeApplication(const char* name) {
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(name), nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

class SendCardLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!m_pair.Ok()) GTEST_SKIP() << m_pair.Error();
        m_root = std::filesystem::path(m_host.Folder().toStdString()) / "sys";
        lt::test::FakeCardConverter(m_root, m_pair.HostPath());
        ASSERT_TRUE(m_sim.Start(m_pair.CardPath()));
    }
    // The language file of these lines under [String], the host on the
    // converter's port and the library started over it.
    void StartHost(const QByteArray& languageLines) {
        const QString language = m_host.Folder() + QStringLiteral("/lang.ini");
        QFile f(language);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[String]\n" + languageLines);
        f.close();
        m_host.SetLanguageFile(language);
        m_host.UseSerialLink(3);
        IZk4ScreenSetup* entry = nullptr;
        ASSERT_EQ(GetZk4ScreenSetup(&entry), S_OK);
        ASSERT_EQ(entry->Init(&m_host), S_OK);
        SetWaitPercent(0);
    }
    void TearDown() override {
        SetWaitPercent(100);
        SetCurrentSendingCard(SSCDetectBack::Default(), 0);
        m_sim.Stop();
        lt::test::ForgetCardConverter();
    }

    lt::test::CSocatPtyPair m_pair;
    lt::test::CSendingCardSimulator m_sim;
    lt::test::CScreenSetupHost m_host;
    std::filesystem::path m_root;
};

}  // namespace lt::screensetup::test
