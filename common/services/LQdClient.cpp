#include "zk4common/LQdClient.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <cstring>
#include <new>

#include "lt/endian.h"

namespace {

// Bytes handed to the socket at a time: what it holds beyond this waits in
// our buffer for its write notifications.
constexpr qint64 kSocketChunk = 256 * 1024;

}  // namespace

CLQdBase::CLQdBase() : m_receive(qsizetype(kHeaderSize), '\0') {}

CLQdBase::~CLQdBase() {
    if (m_socket) {
        QObject::disconnect(m_socket, nullptr, nullptr, nullptr);
        m_socket->abort();
        delete m_socket;
    }
}

QByteArray CLQdBase::MakeMessage(uint32_t first, uint32_t second, const QByteArray& payload) {
    QByteArray m(qsizetype(kHeaderSize), '\0');
    auto* p = reinterpret_cast<uint8_t*>(m.data());
    lt::WriteLE32(p, first);
    lt::WriteLE32(p + 4, second);
    lt::WriteLE32(p + 8, uint32_t(payload.size()));
    return m + payload;
}

QTcpSocket* CLQdBase::Socket() {
    if (m_socket) return m_socket;
    m_socket = new (std::nothrow) QTcpSocket;
    if (!m_socket) return nullptr;
    QObject::connect(m_socket, &QTcpSocket::readyRead, m_socket, [this] { OnReceive(0); });
    QObject::connect(m_socket, &QTcpSocket::bytesWritten, m_socket, [this] { OnSend(0); });
    QObject::connect(m_socket, &QTcpSocket::connected, m_socket, [this] { OnConnect(0); });
    QObject::connect(m_socket, &QTcpSocket::disconnected, m_socket, [this] { OnClose(0); });
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, m_socket, [this](QAbstractSocket::SocketError e) {
        // A connect that fails ends with an error and no disconnected signal.
        if (m_socket->state() != QAbstractSocket::ConnectedState &&
            e != QAbstractSocket::RemoteHostClosedError)
            OnConnect(int(e) + 1);
    });
    return m_socket;
}

void CLQdBase::CloseSocket() {
    if (m_socket) m_socket->abort();
    m_send.clear();
    m_sendOffset = 0;
    m_receive = QByteArray(qsizetype(kHeaderSize), '\0');
    m_received = 0;
    m_wanted = kHeaderSize;
}

HRESULT CLQdBase::OnReceiveMessage(const uint8_t*) {
    return S_OK;
}

HRESULT CLQdBase::SendMessageW(const uint8_t* message) {
    if (!message) return E_POINTER;
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) return E_FAIL;
    const uint64_t total = kHeaderSize + uint64_t(lt::ReadLE32(message + 8));
    if (m_sendOffset > 0 && m_sendOffset == m_send.size()) {
        m_send.clear();
        m_sendOffset = 0;
    }
    try {
        m_send.append(reinterpret_cast<const char*>(message), qsizetype(total));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    SendPending();
    return m_socket->state() == QAbstractSocket::ConnectedState ? S_OK : E_FAIL;
}

void CLQdBase::SendPending() {
    while (m_socket && m_sendOffset < m_send.size() && m_socket->bytesToWrite() < kSocketChunk) {
        const qint64 n =
            std::min<qint64>(m_send.size() - m_sendOffset, kSocketChunk - m_socket->bytesToWrite());
        const qint64 sent = m_socket->write(m_send.constData() + m_sendOffset, n);
        if (sent < 0) {
            OnClose(1);
            return;
        }
        m_sendOffset += sent;
    }
    if (m_sendOffset > 0 && m_sendOffset == m_send.size()) {
        m_send.clear();
        m_sendOffset = 0;
    }
}

void CLQdBase::OnSend(int error) {
    if (error) {
        OnClose(error);
        return;
    }
    SendPending();
}

bool CLQdBase::ReceiveFrom(QIODevice& device) {
    // Qt announces buffered bytes once: go on until they are used up.
    while (device.bytesAvailable() > 0) {
        char* at = m_receive.data() + m_received;
        const qint64 n = device.read(at, qint64(m_wanted));
        if (n < 0) return false;
        if (n == 0) break;
        m_received += uint64_t(n);
        m_wanted -= uint64_t(n);
        if (m_received < kHeaderSize) continue;
        const uint32_t payload = lt::ReadLE32(reinterpret_cast<const uint8_t*>(m_receive.constData()) + 8);
        if (payload > m_maxPayload) return false;
        const uint64_t total = kHeaderSize + uint64_t(payload);
        if (uint64_t(m_receive.size()) < total) {
            try {
                m_receive.resize(qsizetype(total));
            } catch (const std::bad_alloc&) {
                return false;
            }
            std::memset(m_receive.data() + kHeaderSize, 0, size_t(payload));
            m_wanted = total - m_received;
        }
        if (m_received == total) {
            OnReceiveMessage(reinterpret_cast<const uint8_t*>(m_receive.constData()));
            m_receive = QByteArray(qsizetype(kHeaderSize), '\0');
            m_received = 0;
            m_wanted = kHeaderSize;
        }
    }
    return true;
}

void CLQdBase::OnReceive(int error) {
    if (error || !m_socket) return;
    if (!ReceiveFrom(*m_socket)) OnClose(1);
}

void CLQdBase::OnConnect(int) {}

void CLQdBase::OnClose(int) {
    CloseSocket();
}

// ---- client ------------------------------------------------------------------------

CLQdClient::CLQdClient() = default;

CLQdClient::~CLQdClient() = default;

int32_t CLQdClient::Init(const QString& host, uint16_t port, bool connectNow) {
    m_host = host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
    m_port = port;
    if (!connectNow) return 1;
    if (!Socket()) return 0;
    DoConnect();
    return 1;
}

HRESULT CLQdClient::DoConnect() {
    QTcpSocket* s = Socket();
    if (!s) return E_OUTOFMEMORY;
    if (s->state() == QAbstractSocket::UnconnectedState) s->connectToHost(m_host, m_port);
    return S_OK;
}

HRESULT CLQdClient::SendMessageW(const uint8_t* message) {
    if (!m_connected) return E_FAIL;
    return CLQdBase::SendMessageW(message);
}

void CLQdClient::OnConnect(int error) {
    if (!error) m_connected = 1;
}

void CLQdClient::OnClose(int error) {
    m_connected = 0;
    CLQdBase::OnClose(error);
}
