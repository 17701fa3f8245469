#pragma once
// The sqlite3 shell as the benchmarks run it beside the program's own work:
// the way a user could get the same rows out of a database without the program.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// Runs the shell with the arguments once per iteration, its output written
// to out. The benchmark is skipped with the reason when the shell is not
// installed or fails.
inline void RunSqlite3Shell(benchmark::State& state, const QStringList& args, const QString& out)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("the sqlite3 shell is not installed (apt-get install sqlite3)");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(out);
        p.start(shell, args);
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("the sqlite3 shell failed");
            break;
        }
    }
}
