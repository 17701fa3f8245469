// The private roots of the test programs: a child that a test kills cannot
// remove its own, so it must lie where its parent's removal takes it along.
#include "common/TestEnv.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

// Run by AKilledChildsRootLiesInsideItsParents as the child it kills.
TEST(TestRootChild, DISABLED_NamesItsRootUntilKilled)
{
    std::printf("root=%s\n", qPrintable(TestEnv::Root()));
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::minutes(1));
}

TEST(TestRoot, AKilledChildsRootLiesInsideItsParents)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=TestRootChild.DISABLED_NamesItsRootUntilKilled")});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Google Test's own lines come first; the root's line is read whole.
    QByteArray said;
    const auto rootLineRead = [&said] {
        const qsizetype at = said.indexOf("root=");
        return at >= 0 && said.indexOf('\n', at) > at;
    };
    while (!rootLineRead() && child.waitForReadyRead(20000))
        said += child.readAllStandardOutput();
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
    const qsizetype at = said.indexOf("root=");
    ASSERT_GE(at, 0) << said.toStdString();
    const QString root = QString::fromLocal8Bit(said.mid(at + 5).split('\n').first());

    EXPECT_TRUE(QDir(root).exists()) << "a killed child removes nothing";
    EXPECT_TRUE(root.startsWith(TestEnv::Root() + QLatin1Char('/'))) << root.toStdString();
}

} // namespace
