// Fixture: the sending engine on one end of a veth pair in a namespace of the
// test's own, the fake receiving card listening on the other. SetUp leaves
// the engine stopped with no screens and no block flags and the card open;
// StartEngine starts the engine on the adapter end. Skips without root.
#pragma once

#include <string>

#include "ltsupport/FakeReceivingCard.h"
#include "ltsupport/NetnsVeth.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::test {

class CardLinkTest : public NetnsTest {
protected:
    void SetUp() override {
        NetnsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        Zk4SetBlockFlags(0);
        std::string error;
        ASSERT_TRUE(m_card.Open(m_netns->CardEnd(), error)) << error;
    }
    void TearDown() override {
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        m_card.Close();
        NetnsTest::TearDown();
    }
    // The engine on the adapter end of the pair.
    void StartEngine() {
        std::string device = m_netns->EngineEnd();
        ASSERT_EQ(Zk4SenderStart(ZK4_LINK_ETHERNET, device.data()), S_OK);
    }
    // The engine's block flags; -2 when it answers none.
    static int BlockFlags() {
        int flags = -2;
        Zk4GetBlockFlags(&flags);
        return flags;
    }

    CFakeReceivingCard m_card;
};

}  // namespace lt::test
