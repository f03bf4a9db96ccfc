// The main program's connection to the local management agent: a framed
// message link to 127.0.0.1, port 7071, that hands every complete message to
// the main window's agent handler, which answers on the same link.
//
// One object lives for the whole run, on the interface thread: the socket's
// notifications, the handler and the retries all run there. While the owner
// wants the link (Init with connectNow, or Connect) a refused or lost
// connection is tried again every retry period; Close ends the link and the
// retries.
#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>

#include "zk4common/LQdClient.h"

namespace lt::remote {

class CAgentClient : public CLQdClient {
public:
    static constexpr uint16_t kPort = 7071;
    static constexpr int kDefaultRetryMs = 5000;

    // message: the 12-byte header and its payload, valid during the call.
    using Handler = std::function<void(const uint8_t* message)>;

    explicit CAgentClient(int retryMs = kDefaultRetryMs);
    ~CAgentClient() override;

    // The main window's handler; an empty one drops the messages.
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

    // Stores the host and port and, with connectNow, starts connecting and
    // keeps the link up from then on. As CLQdClient::Init.
    int32_t Init(const QString& host, uint16_t port, bool connectNow);
    // Starts connecting unless connected or under way, and keeps the link up.
    void Connect();
    // Closes the link and stops the retries.
    void Close();

    HRESULT OnReceiveMessage(const uint8_t* message) override;

protected:
    void OnConnect(int error) override;
    void OnClose(int error) override;

private:
    void RetryLater();

    Handler m_handler;
    QTimer m_retry;
    bool m_wanted = false;
};

}  // namespace lt::remote
