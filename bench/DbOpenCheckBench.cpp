// Cost of the checks that every opening of the history database makes before
// anything is written: the information row read and the file's tables judged
// against the program's (CheckDbSchema), on a history of N stored counts.
// Beside them, the sqlite3 shell printing the same file's schema (what one
// would run to look at it by hand) and SQLite's quick_check of the whole
// file, which the opening does not run.
#include "HistoryBenchFixture.h"
#include "Sqlite3Shell.h"

#include "foundation/Records.h"
#include "storage/HistorySchema.h"

#include <benchmark/benchmark.h>


namespace {

// A complete file of this program with N stored counts; its path, or empty.
QString ProgramFile(int counts)
{
    static QMap<int, QString> made;
    if (made.contains(counts))
        return made.value(counts);
    const QString path = HistoryBench::Folder().filePath(QStringLiteral("program-%1.plkradb").arg(counts));
    CHistoryDb db;
    _DB_INIT_INFO dii;
    dii.nm = QStringLiteral("Vontaro - Pelkora");
    dii.id = QStringLiteral("PLKRA");
    dii.ver = QString::fromUtf16(kDbVersionCurrent);
    if (!HistoryBench::Folder().isValid() || !db.Create(path, dii) || !HistoryBench::Fill(db, counts, 50, 100))
        return QString();
    made.insert(counts, path);
    return path;
}

// range(0): stored counts.
void BM_OpenAndCheck(benchmark::State& state)
{
    const QString path = ProgramFile(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("fixture database");
        return;
    }
    for (auto _ : state) {
        CHistoryDb db;
        _DB_INIT_INFO dii;
        if (!db.OpenFile(path, SQLITE_OPEN_READWRITE) || !db.SetKey() || !db.ReadInitData(dii) ||
            CheckDbSchema(db, dii.ver).result != DbSchemaCheck::Matches) {
            state.SkipWithError("check failed");
            break;
        }
    }
}
BENCHMARK(BM_OpenAndCheck)->ArgName("stored")->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_CheckDbSchemaAlone(benchmark::State& state)
{
    const QString path = ProgramFile(int(state.range(0)));
    CHistoryDb db;
    if (path.isEmpty() || !db.OpenFile(path, SQLITE_OPEN_READWRITE)) {
        state.SkipWithError("fixture database");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(CheckDbSchema(db, QString::fromUtf16(kDbVersionCurrent)).result);
}
BENCHMARK(BM_CheckDbSchemaAlone)->ArgName("stored")->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_Sqlite3ShellSchema(benchmark::State& state)
{
    const QString path = ProgramFile(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("fixture database");
        return;
    }
    const QString out = HistoryBench::Folder().filePath(QStringLiteral("schema.sql"));
    RunSqlite3Shell(state, {path, QStringLiteral(".schema")}, out);
}
BENCHMARK(BM_Sqlite3ShellSchema)->ArgName("stored")->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_QuickCheck(benchmark::State& state)
{
    const QString path = ProgramFile(int(state.range(0)));
    CHistoryDb db;
    if (path.isEmpty() || !db.OpenFile(path, SQLITE_OPEN_READWRITE)) {
        state.SkipWithError("fixture database");
        return;
    }
    for (auto _ : state) {
        QString result;
        if (db.Query(u"PRAGMA quick_check") != 1 || !db.GetColumnText(0, result) || result != u"ok") {
            state.SkipWithError("quick_check failed");
            break;
        }
        db.FinalizeQuery();
    }
}
BENCHMARK(BM_QuickCheck)->ArgName("stored")->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
