#pragma once
// Runs one test of this test program in a child process: a disabled test
// named in full, with extra environment variables. For what must not touch
// the parent: a limit on the size of the files the process writes, a kill.
#include <QCoreApplication>
#include <QProcess>
#include <QString>

#include <utility>

struct TestChildRun {
    bool ended = false;  // ended by itself within the wait
    int exitCode = -1;
    QByteArray output;   // standard output and error, merged

    // The one test ran and passed.
    bool Passed() const { return ended && exitCode == 0 && output.contains("[  PASSED  ] 1 test."); }
};

inline TestChildRun RunTestChild(const QString& test, const QList<std::pair<QString, QString>>& variables = {},
                                 int waitMs = 60000)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables)
        env.insert(name, value);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + test});
    TestChildRun run;
    if (!child.waitForStarted(10000))
        return run;
    run.ended = child.waitForFinished(waitMs) && child.exitStatus() == QProcess::NormalExit;
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
    }
    run.exitCode = child.exitCode();
    run.output = child.readAll();
    return run;
}
