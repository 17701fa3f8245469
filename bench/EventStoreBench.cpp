// Cost of one logged entry and of reading a full log back, newest first.
#include "foundation/EventStore.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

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

} // namespace

BENCHMARK_MAIN();
