// Cost of finishing a count: one SaveCountToHistory (20 denomination lines,
// 2 petty-cash lines) into a history of N stored counts, with the history at
// its maximum (the oldest count is trimmed first) and below it. Beside it,
// the trim statement alone in its two equivalent forms.
#include "HistoryBenchFixture.h"

#include "storage/CountHistory.h"
#include "storage/DbTransaction.h"

#include <benchmark/benchmark.h>

namespace {

_COUNT_ITEMS_4_PRINT MakeCount(std::int64_t seconds)
{
    _COUNT_ITEMS_4_PRINT c;
    c.usrNm = QStringLiteral("Front Desk");
    c.dtWhen = DbUtcToLocalTime(CHistoryDb::SecondsToDate(seconds));
    c.drwAmt = 250.0;
    c.ctryCd = 1;
    for (int i = 0; i < HistoryBench::kLinesPerCount; ++i) {
        _CURRENCY_COUNT_ITEM_4_PRINT l;
        l.amt = 0.01 * (i + 1);
        l.nm = QStringLiteral("Quarters");
        l.flgs = DWORD(i % 2);
        l.cnt = i;
        c.cntCur << l;
    }
    for (int i = 0; i < HistoryBench::kPettyLinesPerCount; ++i) {
        _PETTY_CASH_COUNT_ITEM_4_PRINT p;
        p.nm = QStringLiteral("Coffee");
        p.amt = 4.5;
        p.ctryCd = 1;
        p.dtAdd = c.dtWhen;
        p.usrNm = QStringLiteral("Ann");
        c.cntPttyCsh << p;
    }
    return c;
}

// range(0): stored counts; range(1): 1 with the history at its maximum, 0 below it.
void BM_SaveCountToHistory(benchmark::State& state)
{
    const int stored = int(state.range(0));
    const bool atMaximum = state.range(1) != 0;
    CHistoryDb db;
    if (!HistoryBench::OpenCopy(db, stored, 0, 0)) {
        state.SkipWithError("fixture database");
        return;
    }
    const int maxStored = atMaximum ? stored : 999999;
    std::int64_t when = HistoryBench::kFirstCount + 60 * std::int64_t(stored);
    for (auto _ : state) {
        _COUNT_ITEMS_4_PRINT c = MakeCount(when);
        when += 60;
        if (!SaveCountToHistory(db, c, maxStored)) {
            state.SkipWithError("save failed");
            break;
        }
    }
    if (atMaximum && db.GetTableRowCount(u"t6") != stored)
        state.SkipWithError("the history did not stay at its maximum");
}
BENCHMARK(BM_SaveCountToHistory)
    ->ArgNames({"stored", "atMax"})
    ->Args({1000, 1})
    ->Args({1000, 0})
    ->Args({50000, 1})
    ->Args({50000, 0})
    ->Unit(benchmark::kMillisecond);

// The trim statement alone, deleting the oldest of N counts with its lines
// inside a transaction that is rolled back. range(1): 0 the form that keeps
// the ids of the newest (NOT IN), 1 the form that skips the newest (OFFSET).
void BM_TrimStatement(benchmark::State& state)
{
    const int stored = int(state.range(0));
    CHistoryDb db;
    if (!HistoryBench::OpenCopy(db, stored, 0, 0)) {
        state.SkipWithError("fixture database");
        return;
    }
    const QString sql = state.range(1) == 0
                            ? QStringLiteral("DELETE FROM `t6` WHERE `f0` NOT IN (SELECT `f0` FROM `t6` ORDER BY `f2` DESC LIMIT ?)")
                            : QStringLiteral("DELETE FROM `t6` WHERE `f0` IN (SELECT `f0` FROM `t6` ORDER BY `f2` DESC, `f0` DESC "
                                             "LIMIT -1 OFFSET ?)");
    for (auto _ : state) {
        DbTransaction tx(db);
        int changes = 0;
        if (!db.ExecCount(sql, SqlParams().Int(stored - 1), &changes) || changes != 1) {
            state.SkipWithError("trim failed");
            break;
        }
    }
}
BENCHMARK(BM_TrimStatement)
    ->ArgNames({"stored", "offsetForm"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
