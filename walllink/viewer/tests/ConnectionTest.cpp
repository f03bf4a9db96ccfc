// The session's handshake, its first messages and its ends, against a
// scripted server on loopback.
#include <rfb/rfb.h>

#include <QElapsedTimer>

#include "ScriptedRfb.h"
#include "SessionFixture.h"

using namespace rfbtest;
using walllink::ClientConnection;

namespace {

Bytes Reason(const std::string& text) {
    Bytes b;
    Put32(b, uint32_t(text.size()));
    PutText(b, text);
    return b;
}

Bytes Capability(int32_t code, const char* vendor, const char* name) {
    Bytes b;
    Put32(b, uint32_t(code));
    b.insert(b.end(), vendor, vendor + 4);
    b.insert(b.end(), name, name + 8);
    return b;
}

// Answers the challenge and checks the response against libvncserver's.
void VncAuth(Peer& p, const char* password) {
    Bytes challenge(16);
    for (size_t i = 0; i < 16; ++i) challenge[i] = uint8_t(i * 29 + 7);
    p.Send(challenge);
    Bytes expected = challenge;
    rfbEncryptBytes(expected.data(), const_cast<char*>(password));
    EXPECT_EQ(p.Recv(16), expected);
}

void Version(Peer& p, const char* server, const char* answer) {
    p.Send(server);
    EXPECT_EQ(p.Recv(12), ToBytes(answer)) << server;
}

struct HandshakeCase {
    const char* name;
    std::function<void(Peer&)> server;
    QString box;  // empty: the session opens
    PromptIcon icon = PromptIcon::kWarning;
    bool auth = false;  // the authentication box
};

}  // namespace

class Handshakes : public SessionTest {};

TEST_F(Handshakes, VersionsSecurityAndFailures) {
    const std::string longReason(300, 'x');
    const std::vector<HandshakeCase> cases = {
        {"3.8",
         [](Peer& p) {
             Version(p, "RFB 003.008\n", "RFB 003.008\n");
             p.Send(Bytes{1, 1});
             EXPECT_EQ(p.Recv(1), Bytes{1});
             p.Send(Bytes{0, 0, 0, 0});
             ServerInit(p);
         },
         {}},
        {"3.9",
         [](Peer& p) {
             Version(p, "RFB 003.009\n", "RFB 003.008\n");
             p.Send(Bytes{1, 1});
             EXPECT_EQ(p.Recv(1), Bytes{1});
             p.Send(Bytes{0, 0, 0, 0});
             ServerInit(p);
         },
         {}},
        // No security result for None under 3.7: the client init comes next.
        {"3.7",
         [](Peer& p) {
             Version(p, "RFB 003.007\n", "RFB 003.007\n");
             p.Send(Bytes{1, 1});
             EXPECT_EQ(p.Recv(1), Bytes{1});
             ServerInit(p);
         },
         {}},
        {"3.5",
         [](Peer& p) {
             Version(p, "RFB 003.005\n", "RFB 003.003\n");
             p.Send(Bytes{0, 0, 0, 1});
             ServerInit(p);
         },
         {}},
        {"4.1",
         [](Peer& p) {
             Version(p, "RFB 004.001\n", "RFB 003.003\n");
             p.Send(Bytes{0, 0, 0, 2});
             VncAuth(p, "804279");
             p.Send(Bytes{0, 0, 0, 0});
             ServerInit(p);
         },
         {}},
        {"not RFB", [](Peer& p) { p.Send("XYZ 003.008\n"); }, Text("WallLink_Invalid_protocol")},
        {"2 and 1 take 2 with the default password",
         [](Peer& p) {
             Version(p, "RFB 003.008\n", "RFB 003.008\n");
             p.Send(Bytes{2, 2, 1});
             EXPECT_EQ(p.Recv(1), Bytes{2});
             VncAuth(p, "804279");
             p.Send(Bytes{0, 0, 0, 0});
             ServerInit(p);
         },
         {}},
        {"2 and 16 take 16, no tunnels, no authentication",
         [](Peer& p) {
             Version(p, "RFB 003.008\n", "RFB 003.008\n");
             p.Send(Bytes{2, 2, 16});
             EXPECT_EQ(p.Recv(1), Bytes{16});
             p.Send(Bytes{0, 0, 0, 0, 0, 0, 0, 0});  // tunnels, authentication types
             p.Send(Bytes{0, 0, 0, 0});              // 3.8 reads the result
             ServerInit(p);
             p.Send(Bytes{0, 0, 0, 0, 0, 0, 0, 0});
         },
         {}},
        {"Tight: a tunnel refused, VNC authentication chosen, file messages listed",
         [](Peer& p) {
             Version(p, "RFB 003.007\n", "RFB 003.007\n");
             p.Send(Bytes{1, 16});
             EXPECT_EQ(p.Recv(1), Bytes{16});
             Bytes b{0, 0, 0, 1};
             const Bytes tunnel = Capability(1, "TGHT", "NOTUNNEL");
             b.insert(b.end(), tunnel.begin(), tunnel.end());
             p.Send(b);
             EXPECT_EQ(p.Recv(4), (Bytes{0, 0, 0, 0}));
             b = {0, 0, 0, 2};
             for (const Bytes& c : {Capability(1, "STDV", "NOAUTHXX"), Capability(2, "STDV", "VNCAUTH_")})
                 b.insert(b.end(), c.begin(), c.end());
             p.Send(b);
             EXPECT_EQ(p.Recv(4), (Bytes{0, 0, 0, 2}));
             VncAuth(p, "804279");
             p.Send(Bytes{0, 0, 0, 0});
             ServerInit(p);
             b = {0, 1, 0, 1, 0, 1, 0, 0};
             for (const Bytes& c : {Capability(130, "TGHT", "FTS_LSDT"), Capability(130, "TGHT", "FTC_LSRQ"),
                                    Capability(7, "TGHT", "TIGHT___")})
                 b.insert(b.end(), c.begin(), c.end());
             p.Send(b);
         },
         {}},
        {"5 alone",
         [](Peer& p) {
             Version(p, "RFB 003.008\n", "RFB 003.008\n");
             p.Send(Bytes{1, 5});
         },
         Text("WallLink_Server_did_not_offer_supported_security_type"), PromptIcon::kCritical},
        {"count 0 with a reason",
         [](Peer& p) {
             Version(p, "RFB 003.008\n", "RFB 003.008\n");
             Bytes b{0};
             const Bytes r = Reason("Too many viewers");
             b.insert(b.end(), r.begin(), r.end());
             p.Send(b);
         },
         QStringLiteral("Too many viewers")},
        {"3.3 type 0 with a reason",
         [](Peer& p) {
             Version(p, "RFB 003.003\n", "RFB 003.003\n");
             Bytes b{0, 0, 0, 0};
             const Bytes r = Reason("Refused");
             b.insert(b.end(), r.begin(), r.end());
             p.Send(b);
         },
         QStringLiteral("Refused")},
        {"result 2",
         [](Peer& p) {
             Version(p, "RFB 003.008\n", "RFB 003.008\n");
             p.Send(Bytes{1, 1});
             EXPECT_EQ(p.Recv(1), Bytes{1});
             p.Send(Bytes{0, 0, 0, 2});
         },
         QStringLiteral("Authentication failure, too many tries"), PromptIcon::kWarning, true},
        {"result 1 under 3.8 gives the server's reason",
         [](Peer& p) {
             Version(p, "RFB 003.008\n", "RFB 003.008\n");
             p.Send(Bytes{1, 2});
             EXPECT_EQ(p.Recv(1), Bytes{2});
             VncAuth(p, "804279");
             Bytes b{0, 0, 0, 1};
             const Bytes r = Reason("Wrong password");
             b.insert(b.end(), r.begin(), r.end());
             p.Send(b);
         },
         QStringLiteral("Wrong password"), PromptIcon::kWarning, true},
        {"a long reason is cut",
         [&](Peer& p) {
             Version(p, "RFB 003.008\n", "RFB 003.008\n");
             p.Send(Bytes{1, 1});
             EXPECT_EQ(p.Recv(1), Bytes{1});
             Bytes b{0, 0, 0, 1};
             const Bytes r = Reason(longReason);
             b.insert(b.end(), r.begin(), r.end());
             p.Send(b);
         },
         QString(255, QLatin1Char('x')), PromptIcon::kWarning, true},
        {"result 1 under 3.7",
         [](Peer& p) {
             Version(p, "RFB 003.007\n", "RFB 003.007\n");
             p.Send(Bytes{1, 2});
             EXPECT_EQ(p.Recv(1), Bytes{2});
             VncAuth(p, "804279");
             p.Send(Bytes{0, 0, 0, 1});
         },
         QStringLiteral("Authentication failure"), PromptIcon::kWarning, true},
        {"Tight authentication with no signature matching",
         [](Peer& p) {
             Version(p, "RFB 003.008\n", "RFB 003.008\n");
             p.Send(Bytes{1, 16});
             EXPECT_EQ(p.Recv(1), Bytes{16});
             Bytes b{0, 0, 0, 0, 0, 0, 0, 1};
             const Bytes c = Capability(2, "STDV", "VNCAUTX_");
             b.insert(b.end(), c.begin(), c.end());
             p.Send(b);
         },
         Text("WallLink_No_suitable_authentication_schemes"), PromptIcon::kCritical},
        {"a name length of 0xFFFFFFFF",
         [](Peer& p) {
             Version(p, "RFB 003.008\n", "RFB 003.008\n");
             p.Send(Bytes{1, 1});
             EXPECT_EQ(p.Recv(1), Bytes{1});
             p.Send(Bytes{0, 0, 0, 0});
             EXPECT_EQ(p.Recv(1).size(), 1u);
             Bytes b{0, 64, 0, 48};
             const Bytes f = Format32();
             b.insert(b.end(), f.begin(), f.end());
             Put32(b, 0xFFFFFFFFu);
             p.Send(b);
         },
         Text("WallLink_Invalid_protocol")},
    };
    for (const HandshakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.server);
        UseServer(server.Port());
        const size_t before = Boxes().size();
        const HRESULT hr = CreateConnection(m_player, 1);
        EXPECT_TRUE(lt::test::WaitFor([&] { return server.Done(); }));
        const auto boxes = Boxes();
        ClientConnection* s = Current();
        if (c.box.isEmpty()) {
            EXPECT_EQ(hr, S_OK);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(boxes.size(), before);
            EXPECT_EQ(s->DesktopName(), QStringLiteral("scripted"));
            EXPECT_TRUE(CloseSession());
        } else {
            EXPECT_EQ(hr, E_FAIL);
            EXPECT_EQ(s, nullptr);
            ASSERT_EQ(boxes.size(), before + 1);
            EXPECT_EQ(boxes.back().text, c.box);
            EXPECT_EQ(boxes.back().icon, c.icon);
            EXPECT_EQ(boxes.back().caption,
                      Text(c.auth ? "WallLink_Authentication" : "WallLink_Client_Warning_Info"));
        }
        ::ReleaseVncViewer();
    }
}

TEST_F(Handshakes, TightStateAndStoredPassword) {
    ScriptedServer again([](Peer& p) {
        Version(p, "RFB 003.008\n", "RFB 003.008\n");
        p.Send(Bytes{2, 2, 16});
        EXPECT_EQ(p.Recv(1), Bytes{16});
        Bytes b{0, 0, 0, 0, 0, 0, 0, 1};
        const Bytes c = Capability(2, "STDV", "VNCAUTH_");
        b.insert(b.end(), c.begin(), c.end());
        p.Send(b);
        EXPECT_EQ(p.Recv(4), (Bytes{0, 0, 0, 2}));
        VncAuth(p, "secret12");
        p.Send(Bytes{0, 0, 0, 0});
        ServerInit(p);
        b = {0, 1, 0, 1, 0, 0, 0, 0};
        for (const Bytes& cap : {Capability(130, "TGHT", "FTS_LSDT"), Capability(130, "TGHT", "FTC_LSRQ")})
            b.insert(b.end(), cap.begin(), cap.end());
        p.Send(b);
    });
    UseServer(again.Port());
    // A password set on the session is the one offered, cut to 8 characters.
    auto session = std::make_unique<ClientConnection>(walllink::ViewerApp());
    session->player = m_player;
    EXPECT_FALSE(session->SetPassword(QString()));
    EXPECT_TRUE(session->SetPassword(QStringLiteral("secret12345")));
    session->Run();
    ClientConnection* running = session.release();
    EXPECT_TRUE(lt::test::WaitFor([&] { return again.Done(); }));
    EXPECT_TRUE(running->TightExtensions());
    EXPECT_TRUE(running->FileTransfersEnabled());
    EXPECT_EQ(running->AuthScheme(), 2);
    EXPECT_EQ(running->MinorVersion(), 8);
}

TEST_F(Handshakes, SilenceAfterTheVersionFailsWithinTheLimit) {
    ScriptedServer server([](Peer& p) {
        Version(p, "RFB 003.008\n", "RFB 003.008\n");
        // Nothing more: the viewer gives up and closes.
        EXPECT_TRUE(p.Closed(10000));
    });
    UseServer(server.Port());
    walllink::ViewerApp()->options.handshakeTimeout = 400;
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(CreateConnection(m_player, 1), E_FAIL);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_GE(t.elapsed(), 350);
    server.Join();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, Text("WallLink_Connection_closed"));
}

namespace {

struct PresetCase {
    const char* name;
    int preset;
    std::function<void(walllink::VNCOptions&)> change;
    Bytes format;
    std::vector<int32_t> encodings;
};

}  // namespace

class ClientMessages : public SessionTest {};

TEST_F(ClientMessages, FormatEncodingsAndRequests) {
    const Bytes eightBit = {8, 8, 0, 1, 0, 7, 0, 7, 0, 3, 0, 3, 6, 0, 0, 0};
    const std::vector<PresetCase> cases = {
        {"preset 1", 1, {}, Format32(), {7, 8, 6, 5, 4, 2, 1, 0, -240, -239, -232, -26, -224, -223}},
        {"preset 0", 0, {}, eightBit, {7, 8, 6, 5, 4, 2, 1, 0, -250, -240, -239, -232, -26, -224, -223}},
        {"preset 2", 2, {}, Format32(), {5, 8, 7, 6, 4, 2, 1, 0, -250, -240, -239, -232, -26, -224, -223}},
        {"preferred encoding switched off",
         1,
         [](walllink::VNCOptions& o) { o.useEncoding[7] = false; },
         Format32(),
         {6, 8, 5, 4, 2, 1, 0, -240, -239, -232, -26, -224, -223}},
        {"no pointer position without the remote cursor",
         2,
         [](walllink::VNCOptions& o) {
             o.noRemoteCursor = true;
             o.enableJpeg = false;
         },
         Format32(),
         {5, 8, 7, 6, 4, 2, 1, 0, -250, -240, -239, -224, -223}},
    };
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> later{-2};
        ScriptedServer server([&](Peer& p) {
            // A server format in big-endian order still comes back little-endian.
            Desktop d;
            d.format[2] = 1;
            Handshake(p, d);
            const ClientSetup s = ReadSetup(p);
            EXPECT_EQ(s.pixelFormat, c.format);
            EXPECT_EQ(s.encodings, c.encodings);
            EXPECT_EQ(s.firstRequest, (Bytes{3, 0, 0, 0, 0, 0, 0, 64, 0, 48}));
            Bytes u = UpdateHead(1);
            PutRect(u, 0, 0, 1, 1, 0);
            u.insert(u.end(), size_t(c.format[0] / 8), 0xFF);
            p.Send(u);
            later = AwaitRequest(p);
        });
        ASSERT_NE(Open(server.Port(), c.preset, c.change), nullptr);
        EXPECT_TRUE(lt::test::WaitFor([&] { return server.Done(); }));
        EXPECT_EQ(later, 1);  // incremental
        EXPECT_TRUE(CloseSession());
        server.Join();
        ::ReleaseVncViewer();
    }
}

class SessionEnds : public SessionTest {};

TEST_F(SessionEnds, ClosingTheFrameStopsTheSessionWithoutABox) {
    std::atomic<bool> closed{false};
    ScriptedServer server([&](Peer& p) {
        Handshake(p);
        ReadSetup(p);
        closed = p.Closed(10000);
    });
    ClientConnection* s = Open(server.Port(), 1);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(lt::test::WaitFor([&] { return s->Running(); }));
    EXPECT_TRUE(CloseSession());
    server.Join();
    EXPECT_TRUE(closed);
    EXPECT_EQ(m_transport->Stops(), 1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(walllink::ViewerApp()->Session(0), nullptr);
}

TEST_F(SessionEnds, AWindowThreadWriteFailureEndsTheSessionOnce) {
    std::atomic<bool> ended{false};
    ScriptedServer server([&](Peer& p) {
        Handshake(p);
        ReadSetup(p);
        // The reply to this update is written on the window thread, and fails.
        Bytes u = UpdateHead(1);
        PutRect(u, 0, 0, 1, 1, 0);
        PutPixel(u, 0x123456);
        p.Send(u);
        // Open until the session has gone: a close of the server's would be
        // another failure, met on the update thread.
        lt::test::WaitFor([&] { return ended.load(); }, 10000);
    });
    ClientConnection* s = Open(server.Port(), 1);
    ASSERT_NE(s, nullptr);
    m_transport->ShutWrites();
    EXPECT_TRUE(lt::test::WaitFor([&] { return Current() == nullptr; }, 10000));
    ended = true;
    lt::test::Pump(300);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, Text("WallLink_Socket_error_while_reading"));
    EXPECT_EQ(m_transport->Stops(), 1);
}

TEST_F(SessionEnds, TheServerGoingMidUpdateIsToldOnce) {
    ScriptedServer server([&](Peer& p) {
        Handshake(p);
        ReadSetup(p);
        Bytes u = UpdateHead(2);
        PutRect(u, 0, 0, 1, 1, 0);
        PutPixel(u, 0x123456);
        p.Send(u);
        p.Close();
    });
    ASSERT_NE(Open(server.Port(), 1), nullptr);
    EXPECT_TRUE(lt::test::WaitFor([&] { return Current() == nullptr; }, 10000));
    lt::test::Pump(300);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, Text("WallLink_Connection_closed"));
}
