// "TideCmd_Stop" from the daemon's end to the main program's and its answer
// back: a kind-2 block sent to the main program's endpoint, posted there,
// parsed and run by the executor, and its kind-3 answer sent to the daemon's
// endpoint, against a kind-1 heartbeat round trip (the request and the
// receiver's result) between the same two endpoints. 15 rounds alternate
// between the two; "vs_heartbeat" is the median of the rounds' ratios of
// round trips per second (1.0: a command costs one heartbeat).
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "EventLoopThread.h"
#include "Rounds.h"
#include "lt/guid.h"
#include "ltapp/remote/TideCommandExecutor.h"
#include "ltapp/remote/TideCommandHost.h"
#include "ltplatform/copydata/copydata.h"
#include "zk4common/DaemonBlocks.h"
#include "zk4common/HWParamReceiver.h"
#include "zk4common/Zk4Config.h"

using namespace lt::copydata;

namespace {

constexpr int kRounds = 15;
constexpr int kTripsPerRound = 500;

using lt::bench::Median;

// The main program as far as "TideCmd_Stop" reaches it: the stop message
// finds nothing playing; the answer goes to the daemon's endpoint.
class CBenchHost final : public ITideCommandHost {
public:
    explicit CBenchHost(uint32_t window) : m_window(window) {}
    uint32_t MsSinceStart() override { return 0; }
    void Quit() override {}
    void RestartApp() override {}
    HRESULT ShutDownComputer(bool) override { return E_FAIL; }
    CZk4Config& Config() override { return m_config; }
    void Play() override {}
    void Pause() override {}
    intptr_t SendMainMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
    void ShowScreenWnds(bool) override {}
    HRESULT CheckScreenWndRect(int32_t, int32_t, int32_t, int32_t, int32_t) override { return E_FAIL; }
    HRESULT SetScreenWndRect(int32_t, int32_t, int32_t, int32_t, int32_t) override { return E_FAIL; }
    HRESULT SetBrightness(float) override { return E_FAIL; }
    int32_t ShowMode() override { return 0; }
    IShowSource* CalibrationShowSource() override { return nullptr; }
    HRESULT BeginCalibrationShow() override { return E_FAIL; }
    HRESULT EndCalibrationShow() override { return E_FAIL; }
    void LoadCoefFiles() override {}
    void SaveCoefFiles() override {}
    HRESULT GetCorrectCoef(CHueTuneCoef**) override { return E_FAIL; }
    HRESULT SendScreenCorrectCoef(CHueTuneCoef&) override { return E_FAIL; }
    HRESULT FillCalibrationScrnInfo() override { return E_FAIL; }
    HRESULT WriteCoefToRcvCards() override { return E_FAIL; }
    void OpenCalibrationMsgWindow(const GUID&) override {}
    void CloseCalibrationMsgWindow() override {}
    CHWParamReceiver& ReceiverParams() override { return m_params; }
    void SetHwCalibrationSwitch(uint32_t, uint32_t) override {}
    HRESULT ReadHWParamToBuffer(int32_t, int32_t, uint8_t*, int32_t*) override { return E_FAIL; }
    HRESULT LoadRcvCCCoef(int32_t) override { return E_FAIL; }
    HRESULT SendSendingCmd(const uint8_t*, int32_t) override { return E_FAIL; }
    void SetDisplayOff(bool) override {}
    int32_t IsSenderRunning() override { return 1; }
    void ChangeFunCardBlock(const std::function<void(uint8_t*)>&) override {}
    HRESULT ExecFunPower() override { return E_FAIL; }
    bool SendDaemonBlock(uint32_t kind, const QByteArray& block) override {
        return Send(kDaemonEndpoint, m_window, kind, block.constData(), uint32_t(block.size()), true) == S_OK;
    }

private:
    uint32_t m_window;
    CZk4Config m_config;
    CHWParamReceiver m_params;
};

// The main program's end: its window endpoint on a thread with its own event
// loop; a command block is posted and run after the message returns, as the
// window does.
class CMainThread {
public:
    uint32_t Window() const { return m_window; }

private:
    std::atomic<uint32_t> m_window{0};
    lt::bench::CEventLoopThread m_thread{[this](const std::function<void()>& serve) {
        CEndpoint endpoint;
        QObject context;
        uint32_t window = 0;
        std::unique_ptr<CBenchHost> host;
        endpoint.OpenWindow(&window, [&](const SIncoming& in) -> int64_t {
            if (in.kind == lt::daemon::kCommand) {
                QByteArray block(reinterpret_cast<const char*>(in.data), qsizetype(in.size));
                QMetaObject::invokeMethod(
                    &context, [&host, block] { lt::remote::HandleDaemonCommandBlock(block, *host); },
                    Qt::QueuedConnection);
            }
            return 1;
        });
        host = std::make_unique<CBenchHost>(window);
        m_window = window;
        serve();
    }};
};

void BM_StopRoundTripVsHeartbeat(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    int answers = 0, results = 0;
    CEndpoint daemon;
    daemon.Open(kDaemonEndpoint, [&](const SIncoming& in) -> int64_t {
        if (in.kind == lt::daemon::kStatusAnswer && in.size == lt::daemon::kStatusAnswerBytes) {
            ++answers;
            results += int32_t(lt::ReadLE32(in.data + 34)) == 0;
        }
        return 1;
    });
    CMainThread main;
    const std::string mainEndpoint = WindowEndpointName(main.Window());

    const QString document = QStringLiteral("<TdnCommand><Type>TideCmd_Stop</Type></TdnCommand>");
    const GUID controller{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};
    const std::vector<uint8_t> block =
        lt::daemon::WriteCommand(controller, GUID{}, reinterpret_cast<const uint8_t*>(document.utf16()),
                                 uint32_t(document.size() * 2));
    const char16_t alive[] = u"is_alive=TRUE";
    QEventLoop loop;
    lt::bench::SRoundFigures figures;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const double c = lt::bench::CallsPerSecond(kTripsPerRound, [&] {
                const int before = answers;
                Send(mainEndpoint, 0, lt::daemon::kCommand, block.data(), uint32_t(block.size()), true);
                while (answers == before) loop.processEvents(QEventLoop::WaitForMoreEvents, 50);
            });
            const double h = lt::bench::CallsPerSecond(kTripsPerRound, [&] {
                int64_t result = 0;
                Send(mainEndpoint, 0, lt::daemon::kText, alive, sizeof(alive), true, &result);
                benchmark::DoNotOptimize(result);
            });
            figures.Add(c, h);
        }
    }
    if (results != answers) state.SkipWithError("a command was not answered with 0");
    state.counters["commands_per_s"] = Median(figures.ours);
    state.counters["heartbeats_per_s"] = Median(figures.peer);
    state.counters["vs_heartbeat"] = Median(figures.ratios);
}
BENCHMARK(BM_StopRoundTripVsHeartbeat)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
