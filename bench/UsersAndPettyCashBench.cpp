// Cost of what the main window does with its lists: loading the Counted-By
// users and the petty-cash items at start-up (with the purge of empty items
// and the currency formats), and saving 1,024 changed petty-cash items.
#include "HistoryBenchFixture.h"

#include "foundation/CountryTable.h"
#include "storage/CountedByUserLists.h"
#include "storage/PettyCashLists.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kUsers = 50;
constexpr int kItems = 1024;  // the most the petty-cash list holds

// The built-in formats, as the database gives them when no country was edited.
BOOL BuiltInFormat(CHistoryDb&, DWORD code, _CURRENCY_FOTMAT_RAW& out, int digitLimit)
{
    return GetBuiltInCurrencyData(code, &out, nullptr, digitLimit) != 0;
}

void BM_LoadUsersAndPettyCash(benchmark::State& state)
{
    CHistoryDb db;
    if (!HistoryBench::OpenCopy(db, 1000, kUsers, kItems)) {
        state.SkipWithError("fixture database");
        return;
    }
    for (auto _ : state) {
        CountedByUserLists users;
        PettyCashLists petty;
        if (!users.LoadUsers(db) || !petty.LoadPettyCash(db, 3, BuiltInFormat) || petty.items.size() != kItems) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(petty.items.data());
    }
    state.SetItemsProcessed(state.iterations() * (kUsers + kItems));
}
BENCHMARK(BM_LoadUsersAndPettyCash)->Unit(benchmark::kMillisecond);

// Every item's amount changed, then one save of all differences.
void BM_SaveChangedPettyCash(benchmark::State& state)
{
    CHistoryDb db;
    PettyCashLists petty;
    if (!HistoryBench::OpenCopy(db, 1000, kUsers, kItems) || !petty.LoadPettyCash(db, 3, BuiltInFormat)) {
        state.SkipWithError("fixture database");
        return;
    }
    double step = 0.0;
    for (auto _ : state) {
        step += 0.01;
        for (_PTTY_CASH_ITM& item : petty.items)
            item.amt += step;
        QList<_PTTY_CSH_STATUS_AND_ID> changes;
        if (!petty.SavePettyCash(db, 1, 0, &changes, FALSE) || changes.size() != kItems) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_SaveChangedPettyCash)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
