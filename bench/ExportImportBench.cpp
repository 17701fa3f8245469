// The database export and import of a history of 50,000 counts, with
// 100,000 PBKDF2 iterations, beside what a user would otherwise do by hand:
// `zip -6` of the same file plus the key derivation alone, and `unzip` plus
// the key derivation. The ratios are printed after the figures.
#include "HistoryBenchFixture.h"

#include "foundation/PrivateTempFolder.h"
#include "storage/DatabaseExchange.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <map>
#include <string>

namespace {

// Number of stored counts in the fixture history that is exported and imported.
constexpr int kCounts = 50000;
// Used both by the export and by DeriveAlone, so the baseline derivation does the same amount of
// PBKDF2 work as the export.
constexpr DWORD kIterations = 100000;
const QString kPassword = QStringLiteral("bench password");

// The fixture database, its export file and the plain archive of the tools.
struct Files {
    QString db;
    QString exported;
    QString zipped;
};

// Shared by every benchmark through a function-local static; BM_Export fills it through
// OpenFixture, and BM_Zip6, BM_Import and BM_Unzip depend on it having run first.
Files& Paths()
{
    static Files files;
    return files;
}

// The lambdas capture db by reference, so a host is only usable while that db lives; each
// benchmark builds one inside its loop from its own db. sendReopen answers kDatabaseReloadedReply
// when the fixture path reopens read-write and 0 otherwise; postReload always reports success.
DatabaseExchangeHost Host(CHistoryDb& db, CCryptoHelper& crypto)
{
    DatabaseExchangeHost h;
    h.db = &db;
    h.crypto = &crypto;
    h.reopenDatabase = [&db] {
        const QString path = Paths().db;
        return db.OpenFile(path, SQLITE_OPEN_READWRITE);
    };
    h.sendReopen = [&db](qintptr) {
        return db.OpenFile(Paths().db, SQLITE_OPEN_READWRITE) ? kDatabaseReloadedReply : qintptr(0);
    };
    h.postReload = [] { return TRUE; };
    return h;
}

// Opens the fixture once; its path stays the same for every benchmark.
bool OpenFixture(CHistoryDb& db)
{
    if (!HistoryBench::OpenCopy(db, kCounts, 50, 1024))
        return false;
    // Paths are recorded only on the first successful open; later calls leave them as they are.
    if (Paths().db.isEmpty()) {
        db.GetPath(Paths().db);
        Paths().exported = HistoryBench::Folder().filePath(QStringLiteral("history.plkracsv"));
        Paths().zipped = HistoryBench::Folder().filePath(QStringLiteral("history.zip"));
    }
    return true;
}

// Waits without a time limit; true only when the process exits normally with code 0, so a missing
// program also gives false.
bool RunTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The key derivation on its own, with the export's password and iteration count; DoNotOptimize
// keeps the unused key from being optimised away.
void DeriveAlone(CCryptoHelper& crypto)
{
    const std::uint8_t salt[32] = {7};
    std::uint8_t key[32];
    crypto.DeriveKeyPbkdf2(kPassword, salt, sizeof salt, kIterations, key, CancelSignal(), nullptr);
    benchmark::DoNotOptimize(key);
}

void BM_Export(benchmark::State& state)
{
    CHistoryDb db;
    CCryptoHelper crypto;
    if (!OpenFixture(db)) {
        state.SkipWithError("fixture database");
        return;
    }
    for (auto _ : state) {
        // A fresh state per iteration, so no export reuses what the one before left behind.
        ExportState st(Host(db, crypto));
        st.password = kPassword;
        st.iterationSetting = kIterations;
        if (ExportDatabaseFile(Paths().exported, st) != 0) {
            state.SkipWithError("export failed");
            break;
        }
    }
    // The counter reports the size of the database being exported, not that of the export file.
    state.counters["MB"] = double(QFileInfo(Paths().db).size()) / 1e6;
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Zip6(benchmark::State& state)
{
    for (auto _ : state) {
        // The old archive is removed first, because zip adds to an archive that already exists
        // instead of writing a new one.
        QFile::remove(Paths().zipped);
        if (!RunTool(QStringLiteral("zip"), {QStringLiteral("-6"), QStringLiteral("-j"), QStringLiteral("-q"),
                                             Paths().zipped, Paths().db})) {
            state.SkipWithError("zip failed (is it installed?)");
            break;
        }
    }
}
BENCHMARK(BM_Zip6)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Pbkdf2(benchmark::State& state)
{
    CCryptoHelper crypto;
    for (auto _ : state)
        DeriveAlone(crypto);
}
BENCHMARK(BM_Pbkdf2)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Import(benchmark::State& state)
{
    CHistoryDb db;
    CCryptoHelper crypto;
    // Skips when BM_Export has left no paths or no export file, or when the fixture cannot be
    // reopened.
    if (Paths().db.isEmpty() || !QFile::exists(Paths().exported) || !db.OpenFile(Paths().db, SQLITE_OPEN_READWRITE)) {
        state.SkipWithError("no export file (BM_Export runs first)");
        return;
    }
    for (auto _ : state) {
        ImportState st(Host(db, crypto));
        st.password = kPassword;
        if (ImportDatabaseFile(Paths().exported, st) != 0) {
            state.SkipWithError("import failed");
            break;
        }
    }
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Unzip(benchmark::State& state)
{
    const QString out = HistoryBench::Folder().filePath(QStringLiteral("unzipped"));
    for (auto _ : state) {
        // -o overwrites the files of the previous iteration without asking, so no run waits on a
        // prompt.
        if (!RunTool(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), Paths().zipped,
                                               QStringLiteral("-d"), out})) {
            state.SkipWithError("unzip failed (is it installed?)");
            break;
        }
    }
}
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints the figures as usual and keeps each benchmark's time per iteration
// for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps each error-free run's adjusted real time converted to milliseconds, keyed by its full
    // benchmark name; runs with errors are left out, so Ms gives 0 for them.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (!r.error_occurred)
                m_ms[r.benchmark_name()] = r.GetAdjustedRealTime() * ToMs(r.time_unit);
        }
    }
    // Prefix match, because the full name can carry suffixes after the function name; the first
    // match in the map's sorted order wins, and 0 means no run was kept.
    double Ms(const std::string& prefix) const
    {
        for (const auto& [name, ms] : m_ms) {
            if (name.rfind(prefix, 0) == 0)
                return ms;
        }
        return 0;
    }

private:
    // Factor from the run's unit to milliseconds; kMillisecond falls to the default of 1.
    static double ToMs(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-6;
        case benchmark::kMicrosecond: return 1e-3;
        case benchmark::kSecond: return 1e3;
        default: return 1;
        }
    }
    std::map<std::string, double> m_ms;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Each tool's time is added to the derivation alone; for an export of 900 ms against zip 300
    // ms plus PBKDF2 150 ms, the printed ratio is 900 / 450 = 2.00. A ratio is printed only when
    // both of its sides are above zero.
    const double pbkdf2 = reporter.Ms("BM_Pbkdf2");
    const double zip = reporter.Ms("BM_Zip6") + pbkdf2;
    const double unzip = reporter.Ms("BM_Unzip") + pbkdf2;
    if (zip > 0 && reporter.Ms("BM_Export") > 0)
        std::printf("export / (zip -6 + PBKDF2): %.2f\n", reporter.Ms("BM_Export") / zip);
    if (unzip > 0 && reporter.Ms("BM_Import") > 0)
        std::printf("import / (unzip + PBKDF2): %.2f\n", reporter.Ms("BM_Import") / unzip);
    return 0;
}
