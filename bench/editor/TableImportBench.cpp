// The table editor's import of a 200 x 10 sheet, against LibreOffice alone
// converting the same file to CSV in the same run (both start a LibreOffice).
#include <benchmark/benchmark.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>

#include "ltapp/editor/tables/TableEdit.h"
#include "ltplatform/controlkit/GridCtrl.h"
#include "ltsupport/OfficeTestKit.h"
#include "ltsupport/ScriptedPrompter.h"

namespace {

using Clock = std::chrono::steady_clock;

// Builds the rows as OpenDocument XML with texts in even columns and numbers in odd ones, so both
// kinds of cell are imported: row 3 starts with the text r3c0, then the number 3 * 10 + 1 = 31.
QByteArray Sheet() {
    QByteArray rows;
    for (int r = 1; r <= 200; ++r) {
        rows += "<table:table-row>";
        for (int c = 0; c < 10; ++c)
            rows += c % 2
                        ? "<table:table-cell office:value-type=\"float\" office:value=\"" +
                              QByteArray::number(r * 10 + c) + "\"/>"
                        : "<table:table-cell office:value-type=\"string\"><text:p>r" + QByteArray::number(r) +
                              "c" + QByteArray::number(c) + "</text:p></table:table-cell>";
        rows += "</table:table-row>";
    }
    return lt::officetest::FlatSheet("", rows);
}

void ImportSheet(benchmark::State& state) {
    if (!lt::officetest::UnoInstalled()) {
        state.SkipWithError("LibreOffice with the Python UNO bindings is not installed");
        return;
    }
    QTemporaryDir dir;
    const QDir d(dir.path());
    lt::officetest::WriteFile(d.filePath(QStringLiteral("sheet.fods")), Sheet());
    // The xlsx that both sides read is made once, before either clock starts.
    if (!lt::officetest::ConvertTo(dir.path(), "xlsx", {QStringLiteral("sheet.fods")})) {
        state.SkipWithError("LibreOffice did not convert the sheet");
        return;
    }
    const QString xlsx = d.filePath(QStringLiteral("sheet.xlsx"));
    lt::test::CScriptedPrompter prompter;
    lt::editor::CTableEdit dialog;
    dialog.Init();
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state) {
        // The file choice is scripted ahead of the clock, so the import waits for no user.
        prompter.ScriptFiles({xlsx});
        auto t0 = Clock::now();
        dialog.OnImportExcel();
        oursSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        t0 = Clock::now();
        // execute() blocks until soffice exits, so its start and shutdown are in the peer's time.
        // A profile folder of its own keeps it from handing the job to a LibreOffice already
        // running under the default profile.
        QProcess::execute(
            QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=file://") + d.filePath(QStringLiteral("peer")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
             QStringLiteral("--outdir"), dir.path(), xlsx});
        peerSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        state.ResumeTiming();
    }
    // One row and one column of the grid are not counted as data: 201 x 11 gives 200 x 10 = 2,000
    // cells. The grid is read as the last import left it.
    state.counters["cells"] =
        double((dialog.Grid()->GetRowCount() - 1) * (dialog.Grid()->GetColumnCount() - 1));
    state.counters["ratio_to_convert"] = peerSeconds > 0 ? oursSeconds / peerSeconds : 0;
}
BENCHMARK(ImportSheet)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
