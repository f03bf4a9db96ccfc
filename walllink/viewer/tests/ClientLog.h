// The scripted server's record of every message the viewer sends after its
// first update request, and the server's messages the test queues for it.
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "ScriptedRfb.h"

namespace rfbtest {

struct ClientMessage {
    uint8_t type = 0;
    Bytes body;  // after the type byte
};

class ClientLog {
public:
    // Reads and records until the viewer closes or Stop is called.
    void Run(Peer& p) {
        while (!m_stop) {
            {
                std::lock_guard<std::mutex> hold(m_lock);
                while (!m_outgoing.empty()) {
                    p.Send(m_outgoing.front());
                    m_outgoing.pop_front();
                }
            }
            const int type = p.NextByte(10);
            if (type == -1) continue;
            if (type == -2) return;
            ClientMessage m{uint8_t(type), {}};
            const auto take = [&](size_t n) {
                const Bytes b = p.Recv(n);
                m.body.insert(m.body.end(), b.begin(), b.end());
                return b.size() == n;
            };
            bool whole = true;
            switch (type) {
                case 0:
                    whole = take(19);
                    break;
                case 2:
                    whole = take(3) && take(size_t(m.body[1] << 8 | m.body[2]) * 4);
                    break;
                case 3:
                    whole = take(9);
                    break;
                case 4:
                    whole = take(7);
                    break;
                case 5:
                    whole = take(5);
                    break;
                case 6:
                    whole = take(7) && take(Get32(m.body, 3));
                    break;
                default:
                    ADD_FAILURE() << "unknown client message " << type;
                    return;
            }
            if (!whole) return;
            std::lock_guard<std::mutex> hold(m_lock);
            m_messages.push_back(std::move(m));
        }
    }
    void Stop() { m_stop = true; }
    void Send(Bytes b) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_outgoing.push_back(std::move(b));
    }

    std::vector<ClientMessage> Messages(size_t from = 0) const {
        std::lock_guard<std::mutex> hold(m_lock);
        return {m_messages.begin() + long(std::min(from, m_messages.size())), m_messages.end()};
    }
    size_t Size() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_messages.size();
    }
    // Messages of one type since from, each as text: keys "+ffbe" (down) or
    // "-ffbe", pointer events "p<mask>@x,y", update requests "r<incremental>",
    // cut texts as they stand.
    std::vector<std::string> Texts(uint8_t type, size_t from = 0) const {
        std::vector<std::string> out;
        for (const ClientMessage& m : Messages(from)) {
            if (m.type != type) continue;
            char b[64] = {};
            switch (type) {
                case 3:
                    std::snprintf(b, sizeof b, "r%d", m.body[0]);
                    break;
                case 4:
                    std::snprintf(b, sizeof b, "%c%x", m.body[0] ? '+' : '-', Get32(m.body, 3));
                    break;
                case 5:
                    std::snprintf(b, sizeof b, "p%d@%d,%d", m.body[0], m.body[1] << 8 | m.body[2],
                                  m.body[3] << 8 | m.body[4]);
                    break;
                case 6:
                    out.emplace_back(m.body.begin() + 7, m.body.end());
                    continue;
                default:
                    std::snprintf(b, sizeof b, "type %d", type);
                    break;
            }
            out.emplace_back(b);
        }
        return out;
    }

private:
    mutable std::mutex m_lock;
    std::vector<ClientMessage> m_messages;
    std::deque<Bytes> m_outgoing;
    std::atomic<bool> m_stop{false};
};

}  // namespace rfbtest
