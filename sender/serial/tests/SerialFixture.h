// A started serial engine on one end of a pty pair, the sending-card
// simulator on the other, and a recorder of the engine's events.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "Com.h"
#include "SenderState.h"
#include "SendingCardSimulator.h"
#include "SerialWaits.h"
#include "SocatPtyPair.h"
#include "zk4sender/Zk4Sender.h"
#include "zk4sender/Zk4SendingCard.h"

namespace serialtest {

struct Event {
    int code;
    intptr_t value;
    std::vector<uint8_t> frame;  // event 2: the answer frame
};

// Process-wide because the engine's callback is a plain function pointer with no room for an
// object. The mutex lets a test poll Of() while another thread is adding events.
class EventLog {
public:
    static EventLog& Get() {
        static EventLog log;
        return log;
    }
    static void Callback(int code, intptr_t value, intptr_t) {
        Event e{code, value, {}};
        // For event 2 value is the address of an answer structure, so its bytes are copied here,
        // inside the callback, before the lock is taken.
        if (code == 2) {
            auto* a = reinterpret_cast<const Zk4AnswerFrame*>(value);
            e.frame.assign(a->frame, a->frame + a->length);
        }
        std::lock_guard lock(Get().m_lock);
        Get().m_events.push_back(std::move(e));
    }
    // Returns copies in arrival order, so a test can walk them without holding the lock.
    std::vector<Event> Of(int code) {
        std::lock_guard lock(m_lock);
        std::vector<Event> out;
        for (const Event& e : m_events)
            if (e.code == code) out.push_back(e);
        return out;
    }
    void Clear() {
        std::lock_guard lock(m_lock);
        m_events.clear();
    }

private:
    std::mutex m_lock;
    std::vector<Event> m_events;
};

class SerialEngineTest : public ::testing::Test {
protected:
    // Percentage of the protocol's pauses the test runs with.
    virtual int WaitPercent() const { return 100; }
    virtual bool StartEngine() const { return true; }

    void SetUp() override {
        // GTEST_SKIP returns from this SetUp, but TearDown still runs, also when the engine was
        // never started.
        if (!m_pair.Ok()) GTEST_SKIP() << m_pair.Error();
        // Has to be set before Zk4SenderStart, which opens the port.
        setenv("LUMENTIDE_COM_DEVICE", m_pair.HostPattern().c_str(), 1);
        ASSERT_TRUE(m_sim.Start(m_pair.CardPath()));
        zk4serial::SetWaitPercent(WaitPercent());
        EventLog::Get().Clear();
        Zk4SetCallBackFun(&EventLog::Callback);
        if (StartEngine()) {
            ASSERT_EQ(Zk4SenderStart(ZK4_LINK_SERIAL, &m_com), S_OK);
        }
    }
    void TearDown() override {
        // The engine stops first, while the simulator still runs and the callback is still set.
        // The card type, wait percentage and device pattern are process-wide and would otherwise
        // carry over into the next test.
        Zk4SenderStop();
        Zk4SetCallBackFun(nullptr);
        Zk4SetSendingCardTypeVersion(0, 0, 0);
        m_sim.Stop();
        zk4serial::SetWaitPercent(100);
        unsetenv("LUMENTIDE_COM_DEVICE");
    }

    lt::test::CSocatPtyPair m_pair;
    lt::test::CSendingCardSimulator m_sim;
    int m_com = 1;
};

}  // namespace serialtest
