// The monitoring views with 512 receiving cards, offscreen:
//  - the value list's RefreshRows against a bare QTableWidget getting the
//    same 512 x 13 texts and icons into its existing items;
//  - one paint of the drawn panel against one QPainter pass drawing the
//    cards' value texts, in the same font and clip, into an image of the
//    same size.
//
// Counters:
//  ours_ns, peer_ns   one refresh (or one paint) and its peer
//  vs_peer            ours_ns / peer_ns
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTableWidget>
#include <chrono>

#include "LibraryState.h"
#include "MonitorRecords.h"
#include "MonitoringRcvInfoDlgStyle1.h"
#include "MonitoringRcvInfoDlgStyle2.h"
#include "controls/ListCtrlCl.h"
#include "ltsupport/TestFonts.h"

namespace {

using namespace lt::screensetup;
using Clock = std::chrono::steady_clock;

constexpr int kCards = 512;

void Fill() {
    RcvStateList.clear();
    for (int card = 0; card < kCards; ++card) {
        auto r = std::make_unique<ScreenRCVStateInfo>();
        r->answer[4] = uint8_t(20 + card % 60);
        r->answer[6] = uint8_t(card % 90);
        r->answer[46] = uint8_t(card);
        r->answer[84] = uint8_t(card >> 8);
        r->answer[85] = uint8_t(card);
        r->answer[87] = 0x08;
        r->answer[94] = uint8_t(card & 15);
        RcvStateList.push_back(std::move(r));
    }
    ShowFlags = MonitorItemSwitches{};
    ShowFlags.Humidity = ShowFlags.Smoke = ShowFlags.RelayState = 1;
}

double Ns(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::nano>(b - a).count();
}

void Report(benchmark::State& state, double ours, double peer, int64_t n) {
    state.counters["ours_ns"] = ours / double(n);
    state.counters["peer_ns"] = peer / double(n);
    state.counters["vs_peer"] = peer > 0 ? ours / peer : 0;
}

void BM_RefreshRows(benchmark::State& state) {
    Fill();
    CMonitoringRcvInfoDlgStyle1 view(nullptr);
    CListCtrlCl* list = view.List();
    if (list->rowCount() != kCards) return state.SkipWithError("the list did not fill");

    QTableWidget peer(kCards, CMonitoringRcvInfoDlgStyle1::kColumns);
    std::vector<QString> texts;
    std::vector<QIcon> icons;
    for (const QImage& i : list->images) icons.emplace_back(QPixmap::fromImage(i));
    for (int r = 0; r < kCards; ++r)
        for (int c = 0; c < CMonitoringRcvInfoDlgStyle1::kColumns; ++c) {
            texts.push_back(list->item(r, c)->text());
            peer.setItem(r, c, new QTableWidgetItem);
        }

    double ours = 0, theirs = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        view.RefreshRows();
        const auto t1 = Clock::now();
        size_t k = 0;
        for (int r = 0; r < kCards; ++r)
            for (int c = 0; c < CMonitoringRcvInfoDlgStyle1::kColumns; ++c) {
                QTableWidgetItem* item = peer.item(r, c);
                item->setText(texts[k++]);
                item->setIcon(icons[size_t(list->ItemImage(r, c))]);
            }
        const auto t2 = Clock::now();
        ours += Ns(t0, t1);
        theirs += Ns(t1, t2);
        ++n;
    }
    Report(state, ours, theirs, n);
}
BENCHMARK(BM_RefreshRows)->Unit(benchmark::kMillisecond);

void BM_PanelPaint(benchmark::State& state) {
    Fill();
    CMonitoringRcvInfoDlgStyle2 panel(nullptr);
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    QFont large(QStringLiteral("system"));
    large.setPointSize(14);
    const float h = float(QFontMetricsF(large).height());
    const QRect area = panel.Area();

    double ours = 0, theirs = 0;
    int64_t n = 0;
    for (auto _ : state) {
        image.fill(Qt::white);
        const auto t0 = Clock::now();
        {
            QPainter p(&image);
            panel.DrawPanel(p);
        }
        const auto t1 = Clock::now();
        {
            QPainter p(&image);
            p.setClipRect(area);
            p.setFont(large);
            float y = float(area.top());
            for (const auto& r : RcvStateList) {
                const uint8_t* a = r->answer;
                const QString values[] = {
                    QString::number(r->CardIndex() + 1),
                    RecordProductName(*r),
                    QString::asprintf("%.1f", double(AnswerTemperature(a))),
                    QString::asprintf("%.1f%%", double(MonitorReading(a, kChHumidity))),
                    QString::asprintf("%.1f", double(DecodeRcvVoltage(a))),
                    QString::asprintf("%.1f", double(DecodeBatteryVoltage(a))),
                    QStringLiteral("Normal"),
                    QStringLiteral("Open"),
                    QStringLiteral("Shut"),
                    QStringLiteral("Open"),
                    QStringLiteral("Shut"),
                    QStringLiteral("Normal"),
                };
                float x = float(area.left());
                for (const QString& v : values) {
                    p.drawText(QRectF(x, y, 110, h), Qt::AlignCenter | Qt::TextWordWrap, v);
                    x += 110;
                }
                y += h;
            }
        }
        const auto t2 = Clock::now();
        ours += Ns(t0, t1);
        theirs += Ns(t1, t2);
        ++n;
    }
    Report(state, ours, theirs, n);
}
BENCHMARK(BM_PanelPaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    lt::test::UseTestFonts();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RcvStateList.clear();
    return 0;
}
