#include "app/ProcessLauncher.h"

#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The real launcher for one test; the test program's silent one afterwards.
class RealLauncher : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = ProcessLauncher::CurrentHandler();
        ProcessLauncher::SetHandler({});
    }
    void TearDown() override { ProcessLauncher::SetHandler(m_saved); }

    static ProcessResult Run(const QString& program, const QStringList& args, int waitMs, bool capture = false)
    {
        ProcessRequest r;
        r.program = program;
        r.arguments = args;
        r.waitMs = waitMs;
        r.captureOutput = capture;
        return ProcessLauncher::Run(r);
    }

    ProcessLauncher::Handler m_saved;
};

TEST_F(RealLauncher, ArgumentsReachTheProgramAsTheyAreWithoutAShell)
{
    const QString tricky = QStringLiteral("a\" --new-tab $(id) `id`; 'b' *");
    const ProcessResult r = Run(QStringLiteral("printf"), {QStringLiteral("%s|%s"), tricky, QStringLiteral("é x")}, 5000, true);
    ASSERT_EQ(r.state, ProcessResult::Exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(QString::fromUtf8(r.output), tricky + QStringLiteral("|é x"));
}

TEST_F(RealLauncher, ExitStatusCrashStillRunningAndMissingProgram)
{
    ProcessResult r = Run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}, 5000);
    EXPECT_EQ(r.state, ProcessResult::Exited);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(HelperRunError(r), DWORD(ERROR_NO_ASSOCIATION));

    r = Run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, 5000);
    EXPECT_EQ(r.state, ProcessResult::Crashed);
    EXPECT_EQ(r.exitCode, 9);

    // A helper still running when the wait ends counts as started.
    r = Run(QStringLiteral("sleep"), {QStringLiteral("2")}, 50);
    EXPECT_EQ(r.state, ProcessResult::Running);
    EXPECT_TRUE(r.Succeeded());

    // A query that outlasts its wait is stopped.
    r = Run(QStringLiteral("sleep"), {QStringLiteral("5")}, 50, true);
    EXPECT_EQ(r.state, ProcessResult::TimedOut);

    // A folder of the PATH that cannot be entered turns "not found" into
    // "access denied" (as in the shell), so the program is missing from a
    // PATH that the test sets.
    QTemporaryDir emptyFolder;
    ASSERT_TRUE(emptyFolder.isValid());
    const QByteArray userPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(emptyFolder.path()));
    r = Run(QStringLiteral("pelkora-no-such-helper"), {}, 1000);
    qputenv("PATH", userPath);
    EXPECT_EQ(r.state, ProcessResult::FailedToStart);
    EXPECT_EQ(r.error, DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(HelperRunError(r), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(ProcessLauncher, XdgExitStatusesMapToWindowsErrors)
{
    const std::pair<int, DWORD> table[] = {{0, 0}, {1, 87}, {2, 2}, {3, 1155}, {4, 31}, {5, 5}, {6, 31}, {127, 31}};
    for (const auto& [code, error] : table)
        EXPECT_EQ(XdgExitCodeToWinError(code), error) << code;
}

} // namespace
