// The server's side of the handshake and of the client's first messages,
// shared by the scripted suites.
#pragma once

#include "RfbPeer.h"

namespace rfbtest {

// 32 bits a pixel, depth 24, little-endian, red at 16, green at 8, blue at 0.
inline Bytes Format32() {
    return {32, 24, 0, 1, 0, 255, 0, 255, 0, 255, 16, 8, 0, 0, 0, 0};
}

inline Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

struct Desktop {
    int width = 64, height = 48;
    Bytes format = Format32();
    std::string name = "scripted";
};

// Reads the client's init byte, sends ServerInit.
inline void ServerInit(Peer& p, const Desktop& d = {}) {
    EXPECT_EQ(p.Recv(1, 3000).size(), 1u) << "no client init";
    Bytes b;
    Put16(b, uint32_t(d.width));
    Put16(b, uint32_t(d.height));
    b.insert(b.end(), d.format.begin(), d.format.end());
    Put32(b, uint32_t(d.name.size()));
    PutText(b, d.name);
    p.Send(b);
}

// Version 3.8, security None, then ServerInit.
inline void Handshake(Peer& p, const Desktop& d = {}) {
    p.Send("RFB 003.008\n");
    EXPECT_EQ(p.Recv(12), ToBytes("RFB 003.008\n"));
    p.Send(Bytes{1, 1});
    EXPECT_EQ(p.Recv(1), Bytes{1});
    p.Send(Bytes{0, 0, 0, 0});
    ServerInit(p, d);
}

struct ClientSetup {
    Bytes pixelFormat;
    std::vector<int32_t> encodings;
    Bytes firstRequest;
};

// SetPixelFormat, SetEncodings and the first update request.
inline ClientSetup ReadSetup(Peer& p) {
    ClientSetup s;
    const Bytes spf = p.Recv(20);
    EXPECT_EQ(spf.size(), 20u);
    if (spf.size() == 20) {
        EXPECT_EQ(spf[0], 0);
        s.pixelFormat.assign(spf.begin() + 4, spf.end());
    }
    const Bytes head = p.Recv(4);
    EXPECT_EQ(head.size(), 4u);
    if (head.size() == 4) {
        EXPECT_EQ(head[0], 2);
        const size_t n = size_t(head[2] << 8 | head[3]);
        const Bytes codes = p.Recv(n * 4);
        for (size_t i = 0; i + 4 <= codes.size(); i += 4) s.encodings.push_back(int32_t(Get32(codes, i)));
    }
    s.firstRequest = p.Recv(10);
    return s;
}

// The next update request: incremental or not, or -1 when none came.
inline int AwaitRequest(Peer& p, int ms = 5000) {
    const Bytes r = p.Recv(10, ms);
    if (r.size() != 10 || r[0] != 3) return -1;
    return r[1];
}

}  // namespace rfbtest
