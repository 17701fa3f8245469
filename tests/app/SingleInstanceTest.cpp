/*
 * Tests CSingleInstance, whose Acquire answers First, Other or Unguarded for a lock folder, and
 * RemoveZoneIdentifier, which strips download-origin extended attributes from a file. For the
 * cases that need two processes, this test binary starts itself again running one disabled
 * SingleInstanceChild test, and passes the lock folder through an environment variable. The parent
 * acquires or waits, and the child acquires in its own process.
 */
#include "app/SingleInstance.h"
#include "app/ZoneMarker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/xattr.h>

namespace {

// Both parent and child read the lock folder from this variable, so they share one lock.
constexpr char kFolderVariable[] = "PELKORA_TEST_INSTANCE_FOLDER";

// The caller owns the returned process. Channels are merged so the child's output can explain a
// failure.
QProcess* StartChild(const QString& folder, const char* test)
{
    auto* child = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kFolderVariable), folder);
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=SingleInstanceChild.%1").arg(QLatin1String(test))});
    return child;
}

TEST(SingleInstance, SecondStartRaisesTheFirstAndEnds)
{
    QTemporaryDir dir;
    CSingleInstance first(dir.path());
    int raised = 0;
    first.SetRaiseHandler([&raised] { ++raised; });
    // The parent must hold First before the child starts. The child then gets Other and exits with
    // 0.
    ASSERT_EQ(first.Acquire(), CSingleInstance::First);

    std::unique_ptr<QProcess> second(StartChild(dir.path(), "DISABLED_IsNotFirst"));
    QEventLoop loop;
    QObject::connect(second.get(), &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // Waits until the child ends or 20 s pass. The raise handler must have run exactly once by
    // then.
    loop.exec();
    ASSERT_EQ(second->state(), QProcess::NotRunning);
    EXPECT_EQ(second->exitCode(), 0) << second->readAll().constData();
    EXPECT_EQ(raised, 1);
}

TEST(SingleInstance, LockOfACrashedRunIsTakenOver)
{
    QTemporaryDir dir;
    // The child acquires the lock, prints "holding" and sleeps. Killing it leaves the lock file in
    // place, and a new guard must still get First.
    std::unique_ptr<QProcess> crashed(StartChild(dir.path(), "DISABLED_HoldsTheGuardUntilKilled"));
    QByteArray out;
    while (!out.contains("holding") && crashed->waitForReadyRead(20000))
        out += crashed->readAll();
    ASSERT_TRUE(out.contains("holding")) << out.constData();
    crashed->kill();
    crashed->waitForFinished();
    ASSERT_TRUE(QFile::exists(dir.path() + QStringLiteral("/instance.lock")));

    CSingleInstance next(dir.path());
    EXPECT_EQ(next.Acquire(), CSingleInstance::First);
}

TEST(SingleInstance, UnusableFolderRunsUnguarded)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // "file/sub" cannot be created under a regular file, so Acquire gives Unguarded instead of
    // failing.
    CSingleInstance guard(dir.filePath(QStringLiteral("file/sub")));
    EXPECT_EQ(guard.Acquire(), CSingleInstance::Unguarded);
}

// Children of the tests above.
TEST(SingleInstanceChild, DISABLED_IsNotFirst)
{
    CSingleInstance second(qEnvironmentVariable(kFolderVariable));
    EXPECT_EQ(second.Acquire(), CSingleInstance::Other);
}

TEST(SingleInstanceChild, DISABLED_HoldsTheGuardUntilKilled)
{
    CSingleInstance guard(qEnvironmentVariable(kFolderVariable));
    ASSERT_EQ(guard.Acquire(), CSingleInstance::First);
    fputs("holding\n", stdout);
    // The flush makes "holding" reach the parent's waitForReadyRead before the sleep begins.
    fflush(stdout);
    QThread::sleep(60);
}

TEST(ZoneMarker, DownloadMarksAreRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pelkora"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QByteArray name = QFile::encodeName(path);
    // Returns 0 when the file has no marks, 1 when it has marks, and -1 for a missing file. With
    // false, the marks are reported but left in place.
    EXPECT_EQ(RemoveZoneIdentifier(path, true), 0);
    const char url[] = "https://example.org/pelkora";
    if (setxattr(name.constData(), "user.xdg.origin.url", url, sizeof url - 1, 0) != 0)
        GTEST_SKIP() << "no user extended attributes on this file system";
    // Both attributes are removed by the single call with true that follows.
    setxattr(name.constData(), "user.xdg.referrer.url", url, sizeof url - 1, 0);
    EXPECT_EQ(RemoveZoneIdentifier(path, false), 1);
    EXPECT_GE(getxattr(name.constData(), "user.xdg.origin.url", nullptr, 0), 0);
    EXPECT_EQ(RemoveZoneIdentifier(path, true), 1);
    EXPECT_LT(getxattr(name.constData(), "user.xdg.origin.url", nullptr, 0), 0);
    EXPECT_LT(getxattr(name.constData(), "user.xdg.referrer.url", nullptr, 0), 0);
    EXPECT_EQ(RemoveZoneIdentifier(path, true), 0);
    EXPECT_EQ(RemoveZoneIdentifier(dir.filePath(QStringLiteral("missing")), true), -1);
}

} // namespace
