// Cost of the count report: the page built and written for the built-in
// country with the most denominations (rare ones included, every one
// counted) and 1,000 petty-cash items in two currencies, as the report
// window opens it. Beside it the sqlite3 shell writes the same count's lines
// and items, stored in a history database, as an HTML table (.mode html).
// The run ends with the ratio against the shell.
#include "RealTimeReporter.h"
#include "HistoryBenchFixture.h"
#include "Sqlite3Shell.h"

#include "foundation/CountryCurrency.h"
#include "foundation/CountryTable.h"
#include "foundation/LocalizedStrings.h"
#include "mainwnd/CountReport.h"
#include "storage/AppSettings.h"
#include "storage/CountHistory.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>

namespace {

// Even-numbered items use the chosen country's currency and odd ones kSecondCurrency, so 1,000
// items give 500 of each.
constexpr int kPettyItems = 1000;
// This code is also left out of the search for the country with the most denominations, so the two
// currencies differ.
constexpr DWORD kSecondCurrency = 1;

struct Fixture {
    CCountryCurrency currency;
    APP_SETTINGS_BLOCK settings;
    _COUNT_ITEMS_4_PRINT count;
    QString dbPath;
    bool ok = false;

    Fixture()
    {
        DWORD code = 0;
        qsizetype most = 0;
        // Only a strictly larger list replaces the current choice, so on a tie the earlier country
        // in BuiltInCountries wins.
        for (const BuiltInCountry& c : BuiltInCountries()) {
            if (qsizetype(c.denoms.size()) > most && c.code != kSecondCurrency) {
                most = qsizetype(c.denoms.size());
                code = c.code;
            }
        }
        _CURRENCY_FOTMAT_RAW format;
        QList<_DENOM_ITEM> list;
        // The lookup must return the code asked for and the currency must accept the country;
        // otherwise ok stays false and both benchmarks skip.
        if (GetBuiltInCurrencyData(code, &format, &list, 3) != code || !currency.SetCountry(code, FALSE, format, list))
            return;
        SetDefaultPettyCashColumns(1, settings.PettyCashCols);
        std::printf("Country %u: %d denominations\n", unsigned(code), int(list.size()));

        count.usrNm = QStringLiteral("Front Desk");
        count.dtWhen = OleDateTime(2024, 3, 5, 14, 30, 0);
        count.drwAmt = 250000.0;
        count.ctryCd = code;
        for (qsizetype i = 0; i < list.size(); ++i) {
            _CURRENCY_COUNT_ITEM_4_PRINT line;
            line.amt = list[i].amt;
            line.nm = list[i].nm;
            line.flgs = list[i].flgs;
            // Each denomination gets a different nonzero count (1, 2, 3, ...), so every row of the
            // report has a counted amount.
            line.cnt = int(i) + 1;
            count.cntCur.append(line);
        }
        _CURRENCY_FOTMAT_RAW second;
        if (GetBuiltInCurrencyData(kSecondCurrency, &second, nullptr, 3) != kSecondCurrency)
            return;
        for (int i = 0; i < kPettyItems; ++i) {
            _PETTY_CASH_COUNT_ITEM_4_PRINT p;
            // The names hold characters that are special in HTML.
            p.nm = QStringLiteral("Item <%1> & co").arg(i);
            p.amt = 1.25 + i;
            const bool own = i % 2 == 0;
            p.ctryCd = own ? code : kSecondCurrency;
            p.CFR = own ? format : second;
            p.cfrLd = 1;
            // Months cycle 1 to 12 and days 1 to 28, so every date exists; for example, i = 13
            // gives 5 February... no: 2024-02-14 at 09:00.
            p.dtAdd = OleDateTime(2024, 1 + i % 12, 1 + i % 28, 9, 0, 0);
            p.usrNm = QStringLiteral("User %1").arg(i % 7);
            count.cntPttyCsh.append(p);
        }

        // The same count in a history database, for the shell.
        dbPath = HistoryBench::Folder().filePath(QStringLiteral("count.db"));
        CHistoryDb db;
        // A separate copy is saved, so count keeps the form the report benchmark writes.
        _COUNT_ITEMS_4_PRINT stored = count;
        // ok becomes true only when the folder exists, the file opens or is created, the tables
        // are created and the count is saved with a limit of 1000 counts.
        ok = HistoryBench::Folder().isValid() && db.OpenFile(dbPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) &&
             HistoryTables::Create(db) && SaveCountToHistory(db, stored, 1000);
    }
};

Fixture& TheFixture()
{
    // A function-local static builds the fixture once, on first use, and both benchmarks share it.
    static Fixture fixture;
    return fixture;
}

void BM_WriteCountReport(benchmark::State& state)
{
    Fixture& fx = TheFixture();
    if (!fx.ok) {
        state.SkipWithError("fixture count");
        return;
    }
    const CountReportContext ctx{fx.currency, fx.settings};
    qint64 bytes = 0;
    for (auto _ : state) {
        QString path;
        // path receives the written file. Its size is read and the file removed outside the timed
        // part, so only building and writing the page are timed.
        if (!WriteCountReportHtml(ctx, 2, fx.count, &path)) {
            state.SkipWithError("write failed");
            break;
        }
        state.PauseTiming();
        bytes = QFile(path).size();
        QFile::remove(path);
        state.ResumeTiming();
    }
    // Size of the last written report in kilobytes of 1,000 bytes.
    state.counters["KB"] = double(bytes) / 1e3;
}
BENCHMARK(BM_WriteCountReport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_Sqlite3ShellHtml(benchmark::State& state)
{
    Fixture& fx = TheFixture();
    if (!fx.ok) {
        state.SkipWithError("fixture count");
        return;
    }
    const QString out = HistoryBench::Folder().filePath(QStringLiteral("sqlite3-shell.htm"));
    // The two SELECTs read the rows of t7 and t8 in f0 order, with the product f4 * f2 as an extra
    // column.
    RunSqlite3Shell(state, {QStringLiteral("-html"), fx.dbPath,
                            QStringLiteral("SELECT f5, f4, f2, f4 * f2 FROM t7 ORDER BY f0; "
                                           "SELECT f2, datetime(f5, 'unixepoch'), f3, f6 FROM t8 ORDER BY f0;")},
                    out);
    state.counters["KB"] = double(QFile(out).size()) / 1e3;
}
BENCHMARK(BM_Sqlite3ShellHtml)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void PrintRatio(const RealTimeReporter& reporter)
{
    double shell = 0.0;
    double report = 0.0;
    // Both real times must be known to the reporter; otherwise no ratio is printed.
    if (!reporter.Time("BM_Sqlite3ShellHtml", shell) || !reporter.Time("BM_WriteCountReport", report)) {
        std::printf("\nNo ratio: both benchmarks must run.\n");
        return;
    }
    // For example, a shell time of 4.0 ms and a report time of 10.0 ms print 2.50 x.
    std::printf("\nThe count report against the sqlite3 shell (%.1f ms): %.1f ms, %.2f x\n", shell, report,
                report / shell);
}

} // namespace

int main(int argc, char** argv)
{
    // The denominations' names and the page's words.
    gStrings.LoadLanguage(1033);
    // PrintRatio is given the reporter once the benchmarks have run.
    const int rc = RunBenchmarksWithRealTimes(argc, argv, PrintRatio);
    // The strings are unloaded only after the run returns, because the fixture is first built
    // inside it and takes its names from gStrings.
    gStrings.Unload();
    return rc;
}
