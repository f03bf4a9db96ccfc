// The main window's pending capture for the local agent.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <mutex>

#include "MainDialog.h"

namespace lt::shell {

// At most one capture answer, kept between requests of the same size; the
// pending flag says a frame of its screen should complete and send it.
struct CMainDialog::SAgentCapture {
    std::mutex lock;    // the capture lock; taken after the receiver's hook lock
    QByteArray answer;  // empty: none kept
    int32_t width = 0, height = 0;
    bool pending = false;
    CLQdClient* agent = nullptr;  // the connection the last request came on
    uint64_t epoch = 0;           // moves on when an agent connection goes
};

}  // namespace lt::shell
