// Cost of one logged entry, of reading a full log back newest first, and of
// the first entry after a log full of damaged long lines, beside `wc -l` on
// the same file (the least a tool can do to see every line of it).
#include "foundation/EventStore.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

void BM_Append(benchmark::State& state)
{
    QTemporaryDir dir;
    EventStore store(dir.path() + QStringLiteral("/events.log"), 64 * 1024 * 1024);
    store.SetSystemLogSink(nullptr);
    const QString text = QStringLiteral("2026-12-07T22:18:12.045 {1.3.17|x64} (2) [343] path=\"/home/user/file\"");
    for (auto _ : state)
        benchmark::DoNotOptimize(store.Append(1, 0xC0020001u, QStringLiteral("Pelkora - Vontaro"), text));
}
BENCHMARK(BM_Append);

void BM_ReadNewestFirst(benchmark::State& state)
{
    QTemporaryDir dir;
    EventStore store(dir.path() + QStringLiteral("/events.log"), 64 * 1024 * 1024);
    store.SetSystemLogSink(nullptr);
    for (int i = 0; i < state.range(0); ++i)
        store.Append(1, 0xC0020001u, QStringLiteral("Pelkora - Vontaro"), QStringLiteral("entry %1").arg(i));
    for (auto _ : state) {
        EventStoreReader reader(store, EventReadOrder::NewestFirst);
        reader.Open();
        EventRecord r;
        qint64 n = 0;
        while (reader.Next(r))
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadNewestFirst)->Arg(20000);

// 40 junk lines of just under the longest line a reader holds: a writer has
// to look through all of them for the last record.
QString JunkLog(const QTemporaryDir& dir, qint64& size)
{
    const QString path = dir.path() + QStringLiteral("/events.log");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    const QByteArray line = QByteArray(1000 * 1000 - 1, 'x') + '\n';
    for (int i = 0; i < 40; ++i)
        f.write(line);
    size = f.size();
    return path;
}

void BM_FirstAppendAfterJunkLines(benchmark::State& state)
{
    QTemporaryDir dir;
    qint64 size = 0;
    const QString path = JunkLog(dir, size);
    for (auto _ : state) {
        EventStore store(path, 64 * 1024 * 1024);
        store.SetSystemLogSink(nullptr);
        benchmark::DoNotOptimize(store.Append(1, 0xC0020001u, QStringLiteral("Pelkora - Vontaro"), QStringLiteral("x")));
        state.PauseTiming();
        if (::truncate(QFile::encodeName(path).constData(), size) != 0)
            state.SkipWithError("cannot restore the log");
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_FirstAppendAfterJunkLines)->Unit(benchmark::kMillisecond);

void BM_WcLinesOfJunk(benchmark::State& state)
{
    QTemporaryDir dir;
    qint64 size = 0;
    const QString path = JunkLog(dir, size);
    for (auto _ : state) {
        QProcess wc;
        wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
        if (!wc.waitForFinished() || wc.exitCode() != 0)
            state.SkipWithError("wc failed");
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_WcLinesOfJunk)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
