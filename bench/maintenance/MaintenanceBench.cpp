// The maintenance dialogs' costs against what bounds them from below: a
// three-card program upgrade with its verification against the sum of the
// pauses the card protocol fixes, one access-code check against 250 ms
// beside a bare crypto_pwhash_str_verify of the same hash, in turns, one
// drag move of the brightness curve against a display frame, and the point
// detection view's hover search over a 10,000 x 10,000 map against its
// 100 ms timer, and a 1 MB receiving-card file write of the flash test
// dialog against the time its pauses budget.
#include <benchmark/benchmark.h>
#include <sodium.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Rounds.h"
#include "ltapp/maintenance/AccessCodes.h"
#include "ltapp/maintenance/BrightCurve.h"
#include "ltapp/maintenance/BrightTableEdit.h"
#include "ltapp/maintenance/ByPointDetect.h"
#include "ltapp/maintenance/FlashOPTest.h"
#include "ltapp/maintenance/HWSet.h"
#include "ltapp/maintenance/ProtocolWait.h"
#include "ltapp/output/SenderEvents.h"
#include "ltapp/ui/LangText.h"
#include "ltapp/ui/Messages.h"
#include "ltsupport/FakeCardFlash.h"
#include "ltsupport/FakeReceivingCard.h"
#include "ltsupport/NetnsVeth.h"
#include "ltsupport/ScriptedPrompter.h"
#include "ltsupport/WaitFor.h"
#include "zk4common/Zk4Config.h"
#include "zk4sender/Zk4Sender.h"

namespace {

using lt::maintenance::AccessCodes;
using Code = CZk4Config::AccessCode;

constexpr int kImage = 0x30000;
constexpr int kCards = 3;

using lt::bench::Median;

// The pauses of one upgrade of every card and its verification, in ms: the
// engine's erase ticks (3 sectors x 16 x 500 ms) and page pauses (768 x 20),
// the write-back's spacing (15 a record, 100 before the end), and per card
// read back 192 requests of 20 ms before and 10 ms after each.
double FixedPausesMs() {
    return 3 * 16 * 500.0 + 768 * 20.0 + kCards * 15.0 + 100.0 + kCards * 192 * 30.0;
}

// The veth pair entered; null, the run skipped, when it cannot be (it needs
// root).
std::unique_ptr<lt::test::CNetnsVeth> EnterVethPair(benchmark::State& st, std::string& failure) {
    if (geteuid() != 0) {
        st.SkipWithError("needs root for the veth pair");
        return nullptr;
    }
    auto ns = lt::test::CNetnsVeth::Create(failure);
    if (!ns || !ns->Enter()) {
        st.SkipWithError(failure.empty() ? "cannot enter the namespace" : failure.c_str());
        return nullptr;
    }
    return ns;
}

void WriteImage(const QString& path, const std::vector<uint8_t>& image) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(reinterpret_cast<const char*>(image.data()), qint64(image.size()));
}

// The engine on one screen of 16 cards over the pair's engine end; false, the
// run skipped, when it did not start.
bool StartEngine(benchmark::State& st, lt::test::CNetnsVeth& ns) {
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    Zk4CreateScreen(1, 16, 1, 0, 0, 0);
    std::string device = ns.EngineEnd();
    if (Zk4SenderStart(ZK4_LINK_ETHERNET, device.data()) != 0) {
        st.SkipWithError("cannot start the engine on lteng0");
        return false;
    }
    return true;
}

// What a card run leaves: the engine stopped, the card closed, the messages
// shown again, the namespace left.
void EndCardRun(lt::test::CFakeReceivingCard& card, lt::test::CNetnsVeth& ns) {
    Zk4SenderStop();
    Zk4DestroyAllScreen();
    card.Close();
    lt::ui::SetMessageSink({});
    ns.Leave();
}

void BM_ThreeCardUpgrade(benchmark::State& st) {
    std::string failure;
    const auto ns = EnterVethPair(st, failure);
    if (!ns) return;
    QTemporaryDir home;
    qputenv("LUMENTIDE_HOME", QFile::encodeName(home.path()));
    // The summary line the run is judged by.
    QDir(home.path()).mkpath(QStringLiteral("Language"));
    {
        QFile lang(home.filePath(QStringLiteral("Language/Multi_eng.ini")));
        lang.open(QIODevice::WriteOnly);
        lang.write("[String]\nIDS_VezodedOr4_HWSet_VerifyTotal=VerifyTotal %d\n");
    }
    lt::ui::SelectLanguage(QStringLiteral("English"), QString(), QStringLiteral("en_US"));
    CZk4Config config;
    config.Init(home.filePath(QStringLiteral("LUMENTIDE.cfg")));
    config.SetIsUseSendCard(0);
    const QString code = QStringLiteral("bench code");
    AccessCodes::Set(config, Code::ServiceCode, QString(code));
    std::vector<uint8_t> image(kImage);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 13 + (i >> 11));
    image[0] = 0xFF;
    const QString path = home.filePath(QStringLiteral("new.hex"));
    WriteImage(path, image);
    lt::ui::SetMessageSink([](const lt::ui::ShellMessage&) { return QMessageBox::Yes; });

    lt::test::CFakeReceivingCard card;
    if (!card.Open(ns->CardEnd(), failure)) {
        st.SkipWithError(failure.c_str());
        return;
    }
    lt::test::CFakeCardFlash flash(card);
    flash.SetKinds(std::vector<uint8_t>(kCards, 4));
    if (!StartEngine(st, *ns)) return;
    Zk4SetCallBackFun(&lt::output::OnSenderEvent);

    double ms = 0;
    bool verified = false;
    for (auto _ : st) {
        lt::test::CScriptedPrompter prompter;
        prompter.ScriptFiles({path});
        lt::maintenance::CHWSet dialog(config, nullptr);
        lt::maintenance::CHWSet::SHooks hooks;
        hooks.askCode = [&](QString& entered) {
            entered = code;
            return true;
        };
        dialog.SetHooks(hooks);
        QElapsedTimer t;
        t.start();
        dialog.Button(lt::maintenance::kUpgradeAll)->click();
        lt::test::WaitFor([&] { return dialog.IsIdle(); }, 600000);
        ms = double(t.elapsed());
        verified = dialog.Lines().contains(QStringLiteral("VerifyTotal %1").arg(kCards));
    }
    Zk4SetCallBackFun(nullptr);
    EndCardRun(card, *ns);
    if (!verified) st.SkipWithError("the upgrade ended without its summary");
    st.counters["upgrade_ms"] = ms;
    st.counters["pauses_ms"] = FixedPausesMs();
    st.counters["of_fixed_pauses"] = ms / FixedPausesMs();
}
BENCHMARK(BM_ThreeCardUpgrade)->Iterations(1)->Unit(benchmark::kMillisecond);

// 4096 pages over 16 sectors: the budget is (P + 40 x S) x 150 ms, nearly
// 12 minutes at the cards' full pauses, so the run waits a tenth of each
// pause and is judged against a tenth of the budget.
void BM_CardFileWrite(benchmark::State& st) {
    constexpr int kBytes = 1 << 20;
    constexpr int kWaitPercent = 10;
    constexpr int kPages = kBytes / 256, kSectors = kBytes / 65536;
    const double budgetMs = (kPages + 40.0 * kSectors) * 150.0 * kWaitPercent / 100.0;
    std::string failure;
    const auto ns = EnterVethPair(st, failure);
    if (!ns) return;
    QTemporaryDir home;
    qputenv("LUMENTIDE_HOME", QFile::encodeName(home.path()));
    std::vector<uint8_t> image(kBytes);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 29 + (i >> 12));
    const QString path = home.filePath(QStringLiteral("image.rbf"));
    WriteImage(path, image);
    QStringList shown;
    lt::ui::SetMessageSink([&](const lt::ui::ShellMessage& m) {
        shown << m.key;
        return QMessageBox::Ok;
    });
    lt::test::CFakeReceivingCard card;
    if (!card.Open(ns->CardEnd(), failure)) {
        st.SkipWithError(failure.c_str());
        return;
    }
    lt::test::CFakeCardFlash flash(card);
    if (!StartEngine(st, *ns)) return;
    lt::maintenance::SetProtocolWaitPercent(kWaitPercent);
    double ms = 0;
    for (auto _ : st) {
        lt::test::CScriptedPrompter prompter;
        prompter.ScriptFiles({path});
        lt::maintenance::CFlashOPTest dialog;
        dialog.Check(lt::maintenance::kFlashFileOps)->setChecked(true);
        dialog.Edit(lt::maintenance::kFlashHigh)->setText(QStringLiteral("16"));
        QElapsedTimer t;
        t.start();
        dialog.Button(lt::maintenance::kFlashWriteFile)->click();
        lt::test::WaitFor([&] { return dialog.IsIdle(); }, 1800000);
        ms = double(t.elapsed());
    }
    lt::maintenance::SetProtocolWaitPercent(100);
    const bool written =
        shown == QStringList{QStringLiteral("IDS_SUCCESS")} && flash.Read(0, 0x1000, size_t(kBytes)) == image;
    EndCardRun(card, *ns);
    if (!written) st.SkipWithError("the file did not land on the card");
    st.counters["write_ms"] = ms;
    st.counters["budget_ms"] = budgetMs;
    st.counters["of_budget"] = ms / budgetMs;
}
BENCHMARK(BM_CardFileWrite)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AccessCodeCheck(benchmark::State& st) {
    QTemporaryDir home;
    qputenv("LUMENTIDE_HOME", QFile::encodeName(home.path()));
    CZk4Config config;
    config.Init(home.filePath(QStringLiteral("LUMENTIDE.cfg")));
    const QString code = QStringLiteral("bench code");
    AccessCodes::Set(config, Code::ServiceCode, QString(code));
    const QByteArray hash = config.GetAccessCodeHash(Code::ServiceCode).toLatin1();
    const QByteArray bytes = code.toUtf8();
    std::vector<double> ours, bare, ratios;
    bool ok = true;
    for (auto _ : st) {
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer t;
            t.start();
            ok = AccessCodes::Verify(config, Code::ServiceCode, QString(code)) && ok;
            const double a = double(t.nsecsElapsed()) / 1e6;
            t.restart();
            ok = crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                          static_cast<unsigned long long>(bytes.size())) == 0 &&
                 ok;
            const double b = double(t.nsecsElapsed()) / 1e6;
            ours.push_back(a);
            bare.push_back(b);
            ratios.push_back(a / b);
        }
    }
    if (!ok) st.SkipWithError("a check failed");
    st.counters["check_ms"] = Median(ours);
    st.counters["bare_ms"] = Median(bare);
    st.counters["vs_bare"] = Median(ratios);
    st.counters["of_250ms"] = Median(ours) / 250.0;
}
BENCHMARK(BM_AccessCodeCheck)->Iterations(1)->Unit(benchmark::kMillisecond);

// One drag move of the curve editor's end point: the curve generated again
// and the client area painted into its buffer, against one 60 Hz display
// frame (16.7 ms).
void BM_CurveDragMove(benchmark::State& st) {
    using namespace lt::maintenance;
    BrightCurve() = SBrightCurve{};
    CBrightTableEdit editor;
    const QRect area = editor.Area();
    const SCurvePoint end = BrightCurve().points[size_t(BrightCurve().count - 1)];
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPointF p = at + QPointF(area.topLeft());
        QMouseEvent e(type, p, editor.mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(&editor, &e);
    };
    send(QEvent::MouseButtonPress, QPointF(end.x, end.y), Qt::LeftButton, Qt::LeftButton);
    QImage frame(editor.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> moves;
    int step = 0;
    for (auto _ : st) {
        for (int round = 0; round < 200; ++round, ++step) {
            QElapsedTimer t;
            t.start();
            // Up and down over half the area's height.
            const float y = float(area.height()) * (0.1f + 0.4f * float(step % 50) / 50.0f);
            send(QEvent::MouseMove, QPointF(end.x, y), Qt::NoButton, Qt::LeftButton);
            editor.render(&frame);
            moves.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    send(QEvent::MouseButtonRelease, QPointF(end.x, 0), Qt::LeftButton, Qt::NoButton);
    st.counters["move_ms"] = Median(moves);
    st.counters["of_display_frame"] = Median(moves) / (1000.0 / 60.0);
}
BENCHMARK(BM_CurveDragMove)->Iterations(1)->Unit(benchmark::kMillisecond);

// At the fit scale the search square is a few pixels; ten zoom-outs make it
// cover the whole map, the worst a tick can meet.
void BM_HoverSearch(benchmark::State& st) {
    constexpr int kSide = 10000;
    std::vector<uint8_t> map(size_t(kSide) * kSide, 0xFF);
    for (size_t i = 0; i < map.size(); i += 7919) map[i] = 0xFE;
    lt::maintenance::CByPointDetectShowWnd view;
    view.resize(810, 800);
    view.SetMap(map.data(), kSide, kSide);
    view.SetShownColour(0);
    auto median = [&](int runs) {
        std::vector<double> ms;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            view.HoverAt(view.MapRect().center() + QPoint(i % 3, 0));
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        return Median(ms);
    };
    double fit = 0, zoomedOut = 0;
    for (auto _ : st) {
        fit = median(200);
        for (int i = 0; i < 10; ++i) view.ZoomOut();
        zoomedOut = median(5);
    }
    st.counters["fit_ms"] = fit;
    st.counters["fit_of_timer"] = fit / 100.0;
    st.counters["zoomed_out_ms"] = zoomedOut;
    st.counters["zoomed_out_of_timer"] = zoomedOut / 100.0;
}
BENCHMARK(BM_HoverSearch)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (sodium_init() < 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
