// Cost of the event-log report on a log of 100,000 entries (two sources, the
// three entry types, texts shaped like the program's own), newest first with
// no limit, beside the floor of the same work: the entries read by the event
// store's reader and their texts written to a file as they stand. The run
// ends with the ratio against the floor.
#include "RealTimeReporter.h"

#include "app/EventLogExport.h"
#include "foundation/EventStore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The entries are appended once into the log that both benchmarks share.
constexpr int kEntries = 100000;

// The log, appended once through the store.
struct Fixture {
    // The log goes under PELKORA_BENCH_DIR when it is set, otherwise under the system temporary
    // folder. The folder is removed when the fixture is destroyed.
    QTemporaryDir dir{(qEnvironmentVariableIsEmpty("PELKORA_BENCH_DIR") ? QDir::tempPath()
                                                                         : qEnvironmentVariable("PELKORA_BENCH_DIR")) +
                      QStringLiteral("/pelkora-bench-XXXXXX")};
    std::unique_ptr<EventStore> store;
    bool ok = false;

    Fixture()
    {
        if (!dir.isValid())
            return;
        store = std::make_unique<EventStore>(dir.filePath(QStringLiteral("events.log")), qint64(1) << 30);
        store->SetSystemLogSink(nullptr);
        const QString sources[] = {QStringLiteral("Pelkora - Vontaro"), QStringLiteral("Pelkora - Vontaro"),
                                   QStringLiteral("Other Program")};
        // Types, ids and sources are paired by index through i % 3, and two of every three entries
        // carry the program's source.
        const int types[] = {1, 2, 4};
        const DWORD ids[] = {0xC0020001u, 0x80020002u, 0x40020003u};
        for (int i = 0; i < kEntries; ++i) {
            const int k = i % 3;
            // The bracketed number cycles from 300 to 999 and the file name carries i. For
            // example, i = 701 gives [301] and Cash <701>.csv.
            const QString text = QStringLiteral("2026-12-07T22:18:12.045 {1.3.17|x64} (2) [%1] "
                                                "path=\"/home/user/Documents/Cash <%2>.csv\"")
                                     .arg(300 + i % 700)
                                     .arg(i);
            // Any failed append leaves ok false, and both benchmarks then skip.
            if (!store->Append(types[k], ids[k], sources[k], text))
                return;
        }
        ok = true;
    }
    QString Out(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

Fixture& TheFixture()
{
    static Fixture fixture;
    return fixture;
}

void BM_ExportEventLog(benchmark::State& state)
{
    Fixture& fx = TheFixture();
    if (!fx.ok) {
        state.SkipWithError("fixture log");
        return;
    }
    EventLogExportInfo info;
    info.store = fx.store.get();
    info.forwards = 0;
    info.title = QStringLiteral("Event Log Export - Pelkora - Vontaro");
    info.appName = QStringLiteral("Pelkora - Vontaro");
    info.version = QStringLiteral("1.3.17");
    // A fresh cancel event that nothing signals, so the export runs to the end.
    info.stop = CancelSignal(std::make_shared<CancelEvent>());
    const QString out = fx.Out("report.html");
    for (auto _ : state) {
        // A nonzero result marks the benchmark skipped.
        if (ExportEventLogToFile(out, info) != 0)
            state.SkipWithError("export failed");
    }
    // Size of the last report in megabytes of 1,000,000 bytes.
    state.counters["MB"] = double(QFile(out).size()) / 1e6;
}
BENCHMARK(BM_ExportEventLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FloorReadAndWriteTexts(benchmark::State& state)
{
    Fixture& fx = TheFixture();
    if (!fx.ok) {
        state.SkipWithError("fixture log");
        return;
    }
    const QString out = fx.Out("texts.txt");
    for (auto _ : state) {
        // A new reader is made each round, so every round reads the whole log again from the
        // newest entry.
        EventStoreReader reader(*fx.store, EventReadOrder::NewestFirst);
        QFile f(out);
        if (!reader.Open() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            state.SkipWithError("floor failed");
            return;
        }
        EventRecord r;
        while (reader.Next(r)) {
            // Texts are written as UTF-8, one per line, with no escaping or layout.
            f.write(r.text.toUtf8());
            f.write("\n", 1);
        }
    }
    state.counters["MB"] = double(QFile(out).size()) / 1e6;
}
BENCHMARK(BM_FloorReadAndWriteTexts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void PrintRatio(const RealTimeReporter& reporter)
{
    double floor = 0.0;
    double report = 0.0;
    if (!reporter.Time("BM_FloorReadAndWriteTexts", floor) || !reporter.Time("BM_ExportEventLog", report)) {
        std::printf("\nNo ratio: both benchmarks must run.\n");
        return;
    }
    // For example, a floor of 400 ms and a report of 1000 ms print 2.50 x.
    std::printf("\nThe report against the floor (%.0f ms): %.0f ms, %.2f x\n", floor, report, report / floor);
}

} // namespace

// RunBenchmarksWithRealTimes runs the benchmarks and hands the reporter to PrintRatio.
int main(int argc, char** argv) { return RunBenchmarksWithRealTimes(argc, argv, PrintRatio); }
