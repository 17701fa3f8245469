// Cost of presenting previous counts as a CSV file, on a history of 50,000
// counts (20 denomination lines and 2 petty-cash lines each): the search of
// every count, writing the file (both blocks, default settings: UTF-16LE,
// tab), both together, and a search whose total-counted filter keeps one
// count in a hundred. Beside them the sqlite3 shell writes the same rows as
// CSV, the way a user could get them without the program; the run ends with
// the ratios against it.
#include "HistoryBenchFixture.h"
#include "RealTimeReporter.h"
#include "Sqlite3Shell.h"

#include "foundation/CountryCurrency.h"
#include "foundation/CountryTable.h"
#include "storage/AppSettings.h"
#include "storage/CountHistory.h"
#include "storage/HistoryCsv.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <string>

namespace {

constexpr int kCounts = 50000;

_HISTORY_SEARCH_PARAMS AllCounts()
{
    _HISTORY_SEARCH_PARAMS s;
    s.srchTp = 1;
    s.lastN = 0;
    s.scs = {3, 129};  // the CSV defaults: both blocks, face values, coins apart
    s.prstAs = 2;
    s.file = HistoryBench::Folder().filePath(QStringLiteral("previous-counts.csv"));
    return s;
}

// The program state the CSV writer reads: US dollars, default settings.
struct Presentation {
    CCountryCurrency currency;
    _APP_SETTINGS settings;

    Presentation()
    {
        _CURRENCY_FOTMAT_RAW format;
        QList<_DENOM_ITEM> list;
        GetBuiltInCurrencyData(1, &format, &list, 3);
        currency.SetCountry(1, FALSE, format, list);
    }
};

void BM_QueryAll(benchmark::State& state)
{
    CHistoryDb db;
    if (!HistoryBench::OpenCopy(db, kCounts, 0, 0)) {
        state.SkipWithError("fixture database");
        return;
    }
    for (auto _ : state) {
        QList<_COUNT_ITEMS_4_PRINT> counts;
        if (!QueryCountHistory(db, AllCounts(), counts, 3) || counts.size() != kCounts) {
            state.SkipWithError("query failed");
            break;
        }
    }
}
BENCHMARK(BM_QueryAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_WriteCsv(benchmark::State& state)
{
    CHistoryDb db;
    QList<_COUNT_ITEMS_4_PRINT> counts;
    if (!HistoryBench::OpenCopy(db, kCounts, 0, 0) || !QueryCountHistory(db, AllCounts(), counts, 3)) {
        state.SkipWithError("fixture database");
        return;
    }
    Presentation p;
    const HistoryReportContext ctx{db, p.currency, p.settings};
    for (auto _ : state) {
        if (!WriteHistoryCsv(ctx, counts, AllCounts())) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["MB"] = double(QFile(AllCounts().file).size()) / 1e6;
}
BENCHMARK(BM_WriteCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_QueryAndWriteCsv(benchmark::State& state)
{
    CHistoryDb db;
    if (!HistoryBench::OpenCopy(db, kCounts, 0, 0)) {
        state.SkipWithError("fixture database");
        return;
    }
    Presentation p;
    const HistoryReportContext ctx{db, p.currency, p.settings};
    for (auto _ : state) {
        QList<_COUNT_ITEMS_4_PRINT> counts;
        if (!QueryCountHistory(db, AllCounts(), counts, 3) || !WriteHistoryCsv(ctx, counts, AllCounts())) {
            state.SkipWithError("query or write failed");
            break;
        }
    }
}
BENCHMARK(BM_QueryAndWriteCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Every hundredth count gets 10,000 more cents: its total rises above 100,
// every other total stays below 76. The filter reads all the lines and keeps 500 counts.
void BM_QueryTotalFilterKeepsOnePercent(benchmark::State& state)
{
    CHistoryDb db;
    if (!HistoryBench::OpenCopy(db, kCounts, 0, 0) ||
        !db.Exec(u"UPDATE `t7` SET `f4`=`f4`+10000 WHERE `f1` % 100 = 0 AND `f2` = 0.01")) {
        state.SkipWithError("fixture database");
        return;
    }
    _HISTORY_SEARCH_PARAMS srch = AllCounts();
    srch.srchTotCntd = {4, 80.0};
    for (auto _ : state) {
        QList<_COUNT_ITEMS_4_PRINT> counts;
        if (!QueryCountHistory(db, srch, counts, 3) || counts.size() != kCounts / 100) {
            state.SkipWithError("query failed or kept another number of counts");
            break;
        }
    }
}
BENCHMARK(BM_QueryTotalFilterKeepsOnePercent)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The sqlite3 shell writing the counts joined with their lines as CSV.
void BM_Sqlite3ShellCsv(benchmark::State& state)
{
    CHistoryDb db;
    QString path;
    if (!HistoryBench::OpenCopy(db, kCounts, 0, 0) || !db.GetPath(path)) {
        state.SkipWithError("fixture database");
        return;
    }
    db.Close();
    const QString out = HistoryBench::Folder().filePath(QStringLiteral("sqlite3-shell.csv"));
    const QStringList args = {
        QStringLiteral("-csv"), path,
        QStringLiteral("SELECT t6.*, t7.* FROM t6 JOIN t7 ON t7.f1 = t6.f0 ORDER BY t6.f2 DESC; "
                       "SELECT t6.*, t8.* FROM t6 JOIN t8 ON t8.f1 = t6.f0 ORDER BY t6.f2 DESC;")};
    RunSqlite3Shell(state, args, out);
    state.counters["MB"] = double(QFile(out).size()) / 1e6;
}
BENCHMARK(BM_Sqlite3ShellCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void PrintRatios(const RealTimeReporter& reporter)
{
    double shell = 0.0;
    if (!reporter.Time("BM_Sqlite3ShellCsv", shell)) {
        std::printf("\nNo ratios: the sqlite3 shell did not run.\n");
        return;
    }
    std::printf("\nAgainst the sqlite3 shell writing the same rows as CSV (%.0f ms):\n", shell);
    for (const char* name : {"BM_QueryAll", "BM_WriteCsv", "BM_QueryAndWriteCsv", "BM_QueryTotalFilterKeepsOnePercent"}) {
        double ms = 0.0;
        if (reporter.Time(name, ms))
            std::printf("  %-36s %8.0f ms  %5.2f x\n", name, ms, ms / shell);
    }
}

} // namespace

int main(int argc, char** argv) { return RunBenchmarksWithRealTimes(argc, argv, PrintRatios); }
