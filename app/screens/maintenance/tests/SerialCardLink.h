// The sending card the serial suites talk to: the simulator on the far end
// of a pty pair, the engine started on the host end's serial link with the
// main program's event function.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "SendingCardSimulator.h"
#include "SocatPtyPair.h"
#include "ltapp/output/SenderEvents.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::maintenance::test {

struct SSerialCardLink {
    // The caller skips when the pair could not be made (pair.Error()).
    ::testing::AssertionResult Start() {
        if (!sim.Start(pair.CardPath()))
            return ::testing::AssertionFailure() << "the simulator did not start";
        setenv("LUMENTIDE_COM_DEVICE", pair.HostPattern().c_str(), 1);
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        if (Zk4CreateScreen(1, 16, 16, 0, 0, 0) != S_OK) return ::testing::AssertionFailure() << "no screen";
        int com = 1;
        if (Zk4SenderStart(ZK4_LINK_SERIAL, &com) != S_OK)
            return ::testing::AssertionFailure() << "the engine did not start on the serial link";
        Zk4SetCallBackFun(&output::OnSenderEvent);
        return ::testing::AssertionSuccess();
    }
    void Stop() {
        Zk4SetCallBackFun(nullptr);
        Zk4SenderStop();
        Zk4DestroyAllScreen();
        unsetenv("LUMENTIDE_COM_DEVICE");
    }

    lt::test::CSocatPtyPair pair;
    lt::test::CSendingCardSimulator sim;
};

}  // namespace lt::maintenance::test
