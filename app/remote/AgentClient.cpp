#include "ltapp/remote/AgentClient.h"

#include <QTcpSocket>

namespace lt::remote {

CAgentClient::CAgentClient(int retryMs) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryMs);
    QObject::connect(&m_retry, &QTimer::timeout, [this] {
        if (m_wanted) DoConnect();
    });
}

CAgentClient::~CAgentClient() {
    m_wanted = false;
    m_retry.stop();
}

int32_t CAgentClient::Init(const QString& host, uint16_t port, bool connectNow) {
    m_wanted = connectNow;
    return CLQdClient::Init(host, port, connectNow);
}

void CAgentClient::Connect() {
    m_wanted = true;
    m_retry.stop();
    DoConnect();
}

void CAgentClient::Close() {
    m_wanted = false;
    m_retry.stop();
    if (HasSocket()) OnClose(0);
}

HRESULT CAgentClient::OnReceiveMessage(const uint8_t* message) {
    if (m_handler) m_handler(message);
    return S_OK;
}

void CAgentClient::OnConnect(int error) {
    CLQdClient::OnConnect(error);
    if (error) RetryLater();
}

void CAgentClient::OnClose(int error) {
    CLQdClient::OnClose(error);
    RetryLater();
}

void CAgentClient::RetryLater() {
    if (m_wanted && !m_retry.isActive()) m_retry.start();
}

}  // namespace lt::remote
