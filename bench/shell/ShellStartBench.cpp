// Exec of the main program with the sample to its main window's first
// exposure, against the bare Qt Widgets window, alternating in one run on
// the same X server (DISPLAY). Counter "ratio": the median of the rounds'
// ratios; "ours_libraries" and "peer_libraries" count the shared libraries
// each process has mapped at its first exposure.
#include <benchmark/benchmark.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

namespace {

// The distinct shared objects a process has mapped now.
int LoadedLibraries(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return -1;
    QSet<QByteArray> paths;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf('/');
        if (at < 0) continue;
        const QByteArray path = line.mid(at);
        if (path.endsWith(".so") || path.contains(".so.")) paths.insert(path);
    }
    return int(paths.size());
}

// Milliseconds from start to the "window shown" line (-1 when it never
// came), and the libraries loaded by then.
double TimeToWindow(const QString& program, const QStringList& args, const QString& home, int* libraries) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lt.shell.window.info=true"));
    env.insert(QStringLiteral("LUMENTIDE_HOME"), home);
    env.insert(QStringLiteral("LUMENTIDE_LOCK_DIR"), home + QStringLiteral("/locks"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    p.setProcessEnvironment(env);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    QByteArray log;
    double ms = -1;
    while (t.elapsed() < 60000 && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(20);
        log += p.readAllStandardError();
        if (log.contains("window shown")) {
            ms = double(t.nsecsElapsed()) / 1e6;
            *libraries = LoadedLibraries(p.processId());
            break;
        }
    }
    p.terminate();
    if (!p.waitForFinished(10000)) p.kill();
    p.waitForFinished(5000);
    return ms;
}

void BM_StartToMainWindow(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X server (DISPLAY)");
        return;
    }
    const QString program = QStringLiteral(LT_PROGRAM);
    const QString sample = QFileInfo(program).absolutePath() + QStringLiteral("/samples/sample.tdn");
    std::vector<double> ours, peer, ratios;
    int ourLibraries = 0, peerLibraries = 0;
    for (auto _ : state) {
        QTemporaryDir home;
        const double a = TimeToWindow(program, {sample}, home.path(), &ourLibraries);
        const double b = TimeToWindow(QStringLiteral(LT_BARE), {}, home.path(), &peerLibraries);
        if (a < 0 || b < 0) {
            state.SkipWithError("a window did not appear");
            return;
        }
        ours.push_back(a);
        peer.push_back(b);
        ratios.push_back(a / b);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["ours_ms"] = median(ours);
    state.counters["peer_ms"] = median(peer);
    state.counters["ratio"] = median(ratios);
    state.counters["ours_libraries"] = ourLibraries;
    state.counters["peer_libraries"] = peerLibraries;
}
BENCHMARK(BM_StartToMainWindow)->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
