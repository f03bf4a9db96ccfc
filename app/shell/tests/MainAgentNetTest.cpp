// The main window answering the local agent: an agent scripted on loopback
// with QTcpServer, the window's connection a plain client that hands it
// every message; the sending engine on a veth pair with a fake function card
// behind it for the screen power and its state. Captures are completed from
// threads of the test's own, as the render threads do.
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <thread>

#include <zlib.h>
#include <vector>

#include "DaemonLink.h"
#include "HueTuneCallbacker.h"
#include "MainDaemonBlocks.h"
#include "MainDialog.h"
#include "MainDialogPlayback.h"
#include "RecentFiles.h"
#include "ShellNetEnv.h"
#include "lt/endian.h"
#include "ltapp/output/SenderEvents.h"
#include "ltplatform/copydata/copydata.h"
#include "ltsupport/CardLinkTest.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/FakeFunctionCard.h"
#include "ltsupport/WaitFor.h"
#include "showmodel/PrjExports.h"
#include "showmodel/ShowModel.h"
#include "zk4common/CoefMaps.h"
#include "zk4common/DaemonBlocks.h"
#include "zk4common/LQdClient.h"
#include "zk4common/MessageBus.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace lt::shell::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The window's end of the agent connection.
class CAgentLink : public CLQdClient {
public:
    explicit CAgentLink(CMainDialog& main) : m_main(main) {}
    HRESULT OnReceiveMessage(const uint8_t* message) override {
        statuses.push_back(m_main.OnAgentMessage(*this, message));
        return S_OK;
    }
    std::vector<HRESULT> statuses;

private:
    CMainDialog& m_main;
};

// A message of the agent: header words 1 and type, then the payload.
QByteArray Message(uint32_t type, const QByteArray& payload) {
    return CLQdBase::MakeMessage(1, type, payload);
}

// The capture request's 44 payload bytes: a pattern, the screen at 44.
QByteArray CaptureRequest(int32_t screen, uint8_t seed) {
    QByteArray payload(44, 0);
    for (int i = 0; i < payload.size(); ++i) payload[i] = char(seed + i);
    lt::WriteLE32(reinterpret_cast<uint8_t*>(payload.data()) + 32, uint32_t(screen));
    return Message(5, payload);
}

QByteArray Utf16(const QString& text) {
    QByteArray b(reinterpret_cast<const char*>(text.utf16()), (text.size() + 1) * 2);
    return b;
}

class MainAgentNet : public ShellNetTest {
protected:
    void SetUp() override {
        CardLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SetUpShell();
        if (HasFatalFailure()) return;
        answer = QMessageBox::Ok;
        // Endpoints of a runtime folder of the test's own; one stands in for
        // the daemon and records the blocks it gets.
        ASSERT_TRUE(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        ASSERT_EQ(m_daemon.Open(lt::copydata::kDaemonEndpoint,
                                [this](const lt::copydata::SIncoming& in) -> int64_t {
                                    if (in.kind != lt::daemon::kText)
                                        daemonGot.emplace_back(
                                            in.kind, QByteArray(reinterpret_cast<const char*>(in.data),
                                                                qsizetype(in.size)));
                                    return 1;
                                }),
                  S_OK);
        InitMruList();
        InitConfig(16, 8);
        m_config.SetPlayMode(1);
        m_config.SetScreenCount(2);
        m_config.SetScreenRect(1, RECT{0, 0, 16, 8});
        Zk4SetCallBackFun(&output::OnSenderEvent);
        m_main = std::make_unique<CMainDialog>(m_config, MainDialogOptions{});
        output::SetSenderMainWindow(m_main.get());
        output::SetSenderNotifyWindow(m_main.get());
        StartEngine();
        // The agent listens on loopback, inside the test's namespace.
        ASSERT_TRUE(m_netns->Ip("link set lo up"));
        ASSERT_TRUE(m_server.listen(QHostAddress::LocalHost, 0));
        m_link = std::make_unique<CAgentLink>(*m_main);
        ASSERT_EQ(m_link->Init(QString(), m_server.serverPort(), true), 1);
        ASSERT_TRUE(
            lt::test::WaitFor([&] { return m_link->IsConnected() && m_server.hasPendingConnections(); }));
        m_agent = m_server.nextPendingConnection();
        ASSERT_NE(m_agent, nullptr);
    }
    void TearDown() override {
        if (m_main && m_link) m_main->ForgetAgent(m_link.get());
        m_link.reset();
        output::SetSenderMainWindow(nullptr);
        output::SetSenderNotifyWindow(nullptr);
        m_main.reset();
        Zk4SetCallBackFun(nullptr);
        InitMruList();
        m_daemon.Close();
        qunsetenv("XDG_RUNTIME_DIR");
        TearDownShell();
        CardLinkTest::TearDown();
    }

    // Sends from the agent and waits until the window has handled it.
    void Send(const QByteArray& message) {
        const size_t before = m_link->statuses.size();
        m_agent->write(message);
        m_agent->flush();
        ASSERT_TRUE(lt::test::WaitFor([&] { return m_link->statuses.size() > before; }));
    }
    HRESULT LastStatus() const { return m_link->statuses.back(); }
    // The complete messages the agent received within ms.
    std::vector<QByteArray> Received(int ms = 200) {
        lt::test::Pump(ms);
        m_inbox += m_agent->readAll();
        std::vector<QByteArray> out;
        while (m_inbox.size() >= 12) {
            const uint32_t n = lt::ReadLE32(reinterpret_cast<const uint8_t*>(m_inbox.constData()) + 8);
            if (uint64_t(m_inbox.size()) < 12u + n) break;
            out.push_back(m_inbox.left(qsizetype(12 + n)));
            m_inbox.remove(0, qsizetype(12 + n));
        }
        return out;
    }
    // Waits for one whole message at least.
    std::vector<QByteArray> ReceivedOne() {
        std::vector<QByteArray> got;
        lt::test::WaitFor([&] {
            auto more = Received(10);
            got.insert(got.end(), more.begin(), more.end());
            return !got.empty();
        });
        return got;
    }
    // A frame of screen from another thread, as the render threads hand them.
    void Frame(int32_t screen, const std::vector<uint32_t>& pixels) {
        std::thread render([&] {
            m_main->ServeAgentCapture(screen, reinterpret_cast<const uint8_t*>(pixels.data()),
                                      int32_t(pixels.size() * 4));
        });
        render.join();
    }
    static std::vector<uint32_t> Pixels(uint32_t seed) {
        std::vector<uint32_t> px(16 * 8);
        for (size_t i = 0; i < px.size(); ++i) px[i] = seed + uint32_t(i);
        return px;
    }
    void ResizeProgram(int32_t index, int32_t w, int32_t h) {
        ComPtr<IProgram> program;
        ASSERT_EQ(m_main->Project()->GetProgram(program.Put(), index), S_OK);
        program->SetWidth(w);
        program->SetHeight(h);
    }
    // The power frames the function card received.
    std::vector<Bytes> PowerFrames() {
        std::vector<Bytes> out;
        for (const auto& f : m_card.FramesOfType(0xF0)) out.push_back(f.bytes);
        return out;
    }

    QTemporaryDir m_runtime;
    lt::copydata::CEndpoint m_daemon;
    std::vector<std::pair<uint32_t, QByteArray>> daemonGot;
    std::unique_ptr<CMainDialog> m_main;
    QTcpServer m_server;
    std::unique_ptr<CAgentLink> m_link;
    QTcpSocket* m_agent = nullptr;
    QByteArray m_inbox;
};

TEST_F(MainAgentNet, ACaptureWaitsForAFrameOfItsScreen) {
    const QByteArray request = CaptureRequest(1, 0x40);
    Send(request);
    EXPECT_EQ(LastStatus(), S_OK);
    Frame(0, Pixels(7));
    EXPECT_TRUE(Received().empty()) << "a frame of screen 0 leaves it pending";

    const auto px = Pixels(0x11000000);
    Frame(1, px);
    const auto got = ReceivedOne();
    ASSERT_EQ(got.size(), 1u);
    const QByteArray& a = got[0];
    const auto* p = reinterpret_cast<const uint8_t*>(a.constData());
    ASSERT_EQ(a.size(), 68 + 16 * 8 * 4);
    EXPECT_EQ(lt::ReadLE32(p), 1u);
    EXPECT_EQ(lt::ReadLE32(p + 4), 6u);
    EXPECT_EQ(lt::ReadLE32(p + 8), uint32_t(16 * 8 * 4 + 56));
    EXPECT_EQ(a.mid(12, 44), request.mid(12, 44));
    EXPECT_EQ(lt::ReadLE32(p + 56), 16u);
    EXPECT_EQ(lt::ReadLE32(p + 60), 8u);
    EXPECT_EQ(lt::ReadLE32(p + 64), uint32_t(16 * 8 * 4));
    EXPECT_EQ(std::memcmp(p + 68, px.data(), px.size() * 4), 0)
        << "rows top to bottom, as the frame holds them";
    Frame(1, px);
    EXPECT_TRUE(Received().empty()) << "answered once";

    // Screens the project does not have get nothing.
    for (int32_t screen : {2, 3, -1}) {
        Send(CaptureRequest(screen, 0x10));
        EXPECT_EQ(LastStatus(), S_OK);
        Frame(0, px);
        Frame(1, px);
    }
    EXPECT_TRUE(Received().empty());
    // Nor a request short of its screen index.
    Send(Message(5, QByteArray(40, 1)));
    Frame(1, px);
    EXPECT_TRUE(Received().empty());
}

TEST_F(MainAgentNet, SameSizedScreensShareOneAnswer) {
    const QByteArray first = CaptureRequest(0, 0x20);
    Send(first);
    Send(CaptureRequest(1, 0x60));
    Frame(0, Pixels(1));
    EXPECT_TRUE(Received().empty()) << "the later request moved it to screen 1";
    Frame(1, Pixels(2));
    const auto got = ReceivedOne();
    ASSERT_EQ(got.size(), 1u);
    // The words of the request that made it, the later screen.
    EXPECT_EQ(got[0].mid(12, 32), first.mid(12, 32));
    EXPECT_EQ(lt::ReadLE32(reinterpret_cast<const uint8_t*>(got[0].constData()) + 44), 1u);
    EXPECT_EQ(got[0].mid(48, 8), first.mid(48, 8));

    // Another size makes a new answer from the new request.
    ResizeProgram(1, 8, 4);
    const QByteArray other = CaptureRequest(1, 0x70);
    Send(other);
    Frame(1, std::vector<uint32_t>(8 * 4, 0xABCDEF01u));
    const auto resized = ReceivedOne();
    ASSERT_EQ(resized.size(), 1u);
    ASSERT_EQ(resized[0].size(), 68 + 8 * 4 * 4);
    EXPECT_EQ(resized[0].mid(12, 44), other.mid(12, 44));
}

TEST_F(MainAgentNet, WithASendingCardTheCaptureGoesAtOnce) {
    m_config.SetIsUseSendCard(1);
    Send(CaptureRequest(0, 0x30));
    const auto got = ReceivedOne();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 68 + 16 * 8 * 4);
    EXPECT_EQ(got[0].mid(68), QByteArray(16 * 8 * 4, 0));
    Frame(0, Pixels(3));
    EXPECT_TRUE(Received().empty()) << "nothing left pending";
}

TEST_F(MainAgentNet, TheStateWaitsForThePowerStateOfTheCard) {
    lt::test::CFakeFunctionCard funCard(m_card);
    QByteArray words(32, 0);
    for (int i = 0; i < words.size(); ++i) words[i] = char(0x80 + i);
    if (output::FunCardBit() < 0) {
        Send(Message(8, words));
        EXPECT_EQ(LastStatus(), HRESULT(0xE0830001));
        EXPECT_TRUE(Received().empty());
    }
    Bytes status(1024, 0);
    status[770] = 1;
    funCard.SetStatusBlock(status);
    ASSERT_EQ(Zk4Ctrl_DetectFunCard(0, 255), S_OK);
    ASSERT_TRUE(lt::test::WaitFor([] { return output::FunCardBit() == 1; }));

    Send(Message(8, words));
    EXPECT_EQ(LastStatus(), S_OK);
    const auto got = ReceivedOne();
    ASSERT_EQ(got.size(), 1u);
    const auto* p = reinterpret_cast<const uint8_t*>(got[0].constData());
    EXPECT_EQ(lt::ReadLE32(p + 4), 9u);
    const uint32_t chars = lt::ReadLE32(p + 44) - 1;
    EXPECT_EQ(lt::ReadLE32(p + 8), 2 * chars + 38);
    ASSERT_EQ(uint32_t(got[0].size()), 48 + 2 * (chars + 1));
    EXPECT_EQ(got[0].mid(12, 32), words);
    EXPECT_EQ(lt::ReadLE16(p + 48 + 2 * chars), 0);
    const QString xml = QString::fromUtf16(reinterpret_cast<const char16_t*>(p + 48), qsizetype(chars));
    EXPECT_TRUE(xml.contains(QLatin1String("<ScreenPowerCtrl>1</ScreenPowerCtrl>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QLatin1String("<DoorState>1</DoorState>"))) << xml.toStdString();
    // A query short of its words is not answered.
    Send(Message(8, words.left(31)));
    EXPECT_TRUE(Received().empty());
}

TEST_F(MainAgentNet, TheScreenPowerGoesThroughTheFunctionCard) {
    lt::test::CFakeFunctionCard funCard(m_card);
    auto control = [](const QString& xml) { return Message(10, QByteArray(36, 0) + Utf16(xml)); };
    struct Case {
        const char* xml;
        std::array<uint16_t, 4> channels;
    };
    const Case cases[] = {
        {"<DeviceCtrl><ScreenPowerCtrl>1</ScreenPowerCtrl></DeviceCtrl>", {0x8180, 0x8100, 0x8080, 0x8000}},
        {"<DeviceCtrl><ScreenPowerCtrl>0</ScreenPowerCtrl></DeviceCtrl>", {0x0000, 0x0080, 0x0100, 0x0180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        m_card.ClearFrames();
        Send(control(QString::fromLatin1(c.xml)));
        EXPECT_EQ(LastStatus(), S_OK);
        ASSERT_TRUE(lt::test::WaitFor([&] { return !PowerFrames().empty(); }));
        const Bytes frame = PowerFrames()[0];
        ASSERT_GE(frame.size(), 15u + 1024);
        const uint8_t* block = frame.data() + 15;
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(lt::ReadBE16(block + 520 + 2 * i), c.channels[i]) << i;
        EXPECT_EQ(block[765], 0xF0);
        EXPECT_EQ(block[766], 0);
    }
    // No power control, no document, no text: nothing goes to the card.
    m_card.ClearFrames();
    Send(control(QStringLiteral("<DeviceCtrl><ScreenLuminance>5</ScreenLuminance></DeviceCtrl>")));
    Send(control(QStringLiteral("<DeviceCtrl")));
    Send(Message(10, QByteArray(30, 0)));
    lt::test::Pump(200);
    EXPECT_TRUE(PowerFrames().empty());
    EXPECT_TRUE(Received().empty());
}

TEST_F(MainAgentNet, OpenAndPlayThenClose) {
    ComPtr<IProject> project;
    ASSERT_EQ(Prj_CreateProject(project.Put()), S_OK);
    for (int i = 0; i < 2; ++i) {
        ComPtr<IProgram> program;
        ASSERT_EQ(Prj_CreateProgram(program.Put()), S_OK);
        program->SetWidth(16);
        program->SetHeight(8);
        project->AddProgram(program.Get());
    }
    const QString path = m_home.filePath(QStringLiteral("agent show.tdn"));
    ASSERT_EQ(SaveProject(project.Get(), path, 0), S_OK);
    // The path ends at its zero, whatever follows in the payload.
    Send(Message(3, Utf16(path) + QByteArray("junk", 4)));
    EXPECT_EQ(LastStatus(), S_OK);
    EXPECT_EQ(m_main->ProjectPath(), path);
    EXPECT_EQ(GetMruEntry(0), path);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u',').toStdString();
    EXPECT_TRUE(Received().empty());

    bool finished = false;
    QObject::connect(m_main.get(), &QDialog::finished, [&] { finished = true; });
    Send(Message(4, {}));
    EXPECT_EQ(LastStatus(), S_OK);
    EXPECT_TRUE(lt::test::WaitFor([&] { return finished; }));
}

// Coefficients relayed by the daemon go to the wall as screen 1's real-time
// correction; the daemon hears how it went.
TEST_F(MainAgentNet, CoefficientsGoToScreenOneAndAreAnswered) {
    auto block = [](int32_t w, int32_t h, int64_t pixels, int64_t stated = -1) {
        QByteArray coef(8 + qsizetype(std::max<int64_t>(pixels, 0)) * 3, 0);
        lt::WriteLE32(reinterpret_cast<uint8_t*>(coef.data()), uint32_t(w));
        lt::WriteLE32(reinterpret_cast<uint8_t*>(coef.data()) + 4, uint32_t(h));
        for (qsizetype i = 8; i < coef.size(); ++i) coef[i] = char(i % 2);  // factors 0 and 1
        std::vector<uint8_t> stream(compressBound(uLong(coef.size())));
        uLongf n = uLongf(stream.size());
        compress(stream.data(), &n, reinterpret_cast<const Bytef*>(coef.constData()), uLong(coef.size()));
        const GUID controller = {0xC0EF, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
        const auto b = lt::daemon::WriteCompressed(
            controller, uint32_t(n), stated < 0 ? uint32_t(coef.size()) : uint32_t(stated), stream.data());
        return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
    };
    auto post = [&](const QByteArray& b) {
        daemonGot.clear();
        const intptr_t status =
            lt::MessageBus::Send(m_main.get(), kMsgDaemonCoef, reinterpret_cast<uintptr_t>(&b), 0);
        EXPECT_EQ(daemonGot.size(), 1u);
        if (daemonGot.empty()) return std::pair<intptr_t, int32_t>{status, 1};
        EXPECT_EQ(daemonGot[0].first, 13u);
        return std::pair<intptr_t, int32_t>{
            status,
            int32_t(lt::ReadLE32(reinterpret_cast<const uint8_t*>(daemonGot[0].second.constData()) + 18))};
    };
    m_card.ClearFrames();
    const auto [status, answered] = post(block(16, 8, 16 * 8));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(answered, 0);
    ASSERT_TRUE(m_card.WaitForHostFrames(8, 3000));
    std::vector<uint32_t> shown;
    std::string why;
    ASSERT_TRUE(m_card.AssemblePicture(0x56, 0, 16, 8, shown, why)) << why;
    const uint8_t* card = m_main->HueTuneCallbacker()->CorrectCoef().Get4BytesCoef();
    ASSERT_NE(card, nullptr);
    std::vector<uint32_t> expected(16 * 8);
    std::memcpy(expected.data(), card, expected.size() * 4);
    for (auto& p : expected) p &= 0xFFFFFF;
    for (auto& p : shown) p &= 0xFFFFFF;
    EXPECT_EQ(shown, expected);
    EXPECT_NE(expected, std::vector<uint32_t>(16 * 8, 0xFFFFFF)) << "the coefficients were taken";

    struct Case {
        const char* name;
        QByteArray block;
    };
    const Case bad[] = {
        {"no width", block(0, 8, 0)},
        {"negative height", block(16, -8, 0)},
        {"short of its pixels", block(16, 8, 16 * 8 - 1)},
        {"stated length 0xFFFFFFFF", block(16, 8, 16 * 8, 0xFFFFFFFFll)},
        {"above the largest screen", block(16, 8, 16 * 8, 8 + 3 * (int64_t(1) << 26) + 1)},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        m_card.ClearFrames();
        const auto [s, a] = post(c.block);
        EXPECT_EQ(s, E_FAIL);
        EXPECT_EQ(a, E_FAIL);
    }
    lt::test::Pump(100);
    EXPECT_TRUE(m_card.FramesOfType(0x56).empty());
}

// Another program asks through the window's endpoint for a card's parameter
// image or detection record; the answer goes to its own window once the
// card has answered.
TEST_F(MainAgentNet, CardRequestsAreAnsweredToTheRequestingWindow) {
    lt::test::CFakeCardFlash flash(m_card);
    flash.SetKinds({4, 4});
    Bytes image(3000);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7 + 1);
    flash.StoreImage(1, image);
    flash.SetReadSilent(0, true);
    std::vector<std::pair<uint32_t, QByteArray>> got;
    lt::copydata::CEndpoint requester;
    uint32_t handle = 0;
    ASSERT_EQ(requester.OpenWindow(&handle,
                                   [&](const lt::copydata::SIncoming& in) -> int64_t {
                                       got.emplace_back(in.kind,
                                                        QByteArray(reinterpret_cast<const char*>(in.data),
                                                                   qsizetype(in.size)));
                                       return 0;
                                   }),
              S_OK);
    auto ask = [&](uint32_t kind, uint16_t card) {
        QByteArray r(8, 0);
        lt::WriteLE32(reinterpret_cast<uint8_t*>(r.data()), handle);
        lt::WriteLE16(reinterpret_cast<uint8_t*>(r.data()) + 4, card);
        got.clear();
        int64_t taken = 0;
        EXPECT_EQ(lt::copydata::Send(lt::copydata::WindowEndpointName(m_main->DaemonWindow()), 0, kind,
                                     r.constData(), uint32_t(r.size()), true, &taken),
                  S_OK);
        EXPECT_EQ(taken, 1) << "the sender does not wait for the card";
        EXPECT_TRUE(lt::test::WaitFor([&] { return !got.empty(); }, 15000));
        return got.empty() ? std::pair<uint32_t, QByteArray>{} : got[0];
    };
    auto word = [](const QByteArray& b, int at) {
        return lt::ReadLE32(reinterpret_cast<const uint8_t*>(b.constData()) + at);
    };

    const auto params = ask(20, 1);
    EXPECT_EQ(params.first, 21u);
    ASSERT_GE(params.second.size(), 8);
    EXPECT_EQ(int32_t(word(params.second, 0)), 0);
    ASSERT_EQ(word(params.second, 4), uint32_t(image.size()));
    EXPECT_EQ(params.second.mid(8),
              QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())));

    const auto silent = ask(20, 0);
    EXPECT_EQ(silent.first, 21u);
    ASSERT_GE(silent.second.size(), 8);
    EXPECT_LT(int32_t(word(silent.second, 0)), 0);
    EXPECT_LE(word(silent.second, 4), 32768u);
    EXPECT_EQ(uint32_t(silent.second.size()), 8 + word(silent.second, 4));

    Bytes record(2048, 0);
    ASSERT_EQ(Zk4Ctrl_DetectRcvCardEx2(1, record.data(), 255), S_OK);
    const auto detect = ask(22, 1);
    EXPECT_EQ(detect.first, 23u);
    ASSERT_EQ(detect.second.size(), 8 + 2048);
    EXPECT_EQ(int32_t(word(detect.second, 0)), 0);
    EXPECT_EQ(word(detect.second, 4), 2048u);
    EXPECT_EQ(detect.second.mid(8), QByteArray(reinterpret_cast<const char*>(record.data()), 2048));
}

}  // namespace
}  // namespace lt::shell::test
