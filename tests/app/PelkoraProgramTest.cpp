// The program itself, started as a user would, in a private home of its own.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

#include <csignal>

namespace {

// Runs the built program as a child process in a throwaway home. HOME and every XDG folder point
// into one temporary directory, so the program's settings, database and lock land where the tests
// can inspect them, and all of it goes when the fixture is destroyed.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every path below hangs on the temporary root, so nothing can run without it.
        ASSERT_TRUE(m_root.isValid());
        // Each folder must exist before a child starts with the environment pointing at it, and an
        // ASSERT in SetUp keeps the test body from running.
        for (const char* sub : {"home", "config", "data", "state", "cache", "runtime"})
            ASSERT_TRUE(QDir().mkpath(Path(sub)));
        // The runtime folder is limited to its owner, as the XDG base directory specification
        // requires of XDG_RUNTIME_DIR.
        QFile::setPermissions(Path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Starts from the caller's environment so PATH and the rest still reach the child. Only
        // the variables inserted below are overridden.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("HOME"), Path("home"));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
        m_env.insert(QStringLiteral("XDG_STATE_HOME"), Path("state"));
        m_env.insert(QStringLiteral("XDG_CACHE_HOME"), Path("cache"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
        // The offscreen platform lets the program open its windows with no display.
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A fixed locale keeps what the program writes independent of the machine running the
        // tests.
        m_env.insert(QStringLiteral("LANG"), QStringLiteral("en_US.UTF-8"));
    }
    // Kills any child still alive so that a failed assertion cannot leave a program running past
    // its test. Each kill waits at most five seconds.
    void TearDown() override
    {
        for (auto& p : m_processes) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    // Joins a folder name to the temporary root, e.g. "config" gives "<root>/config".
    QString Path(const char* sub) const { return m_root.path() + QLatin1Char('/') + QLatin1String(sub); }
    QString IniPath() const { return Path("config") + QStringLiteral("/from Quendal/Vontaro - Pelkora.ini"); }
    QString DbPath() const { return Path("data") + QStringLiteral("/Vontaro - Pelkora/VNT_pelkora_db.plkradb"); }
    // LockOwner reads the owning process id from the first line of this file.
    QString LockPath() const { return Path("runtime") + QStringLiteral("/pelkora/instance.lock"); }

    QProcess* Start()
    {
        // The fixture's vector owns every process so TearDown can reach each one. The unique_ptr
        // keeps each QProcess at a fixed address while the vector grows, so the returned pointer
        // stays valid.
        auto& p = m_processes.emplace_back(std::make_unique<QProcess>());
        p->setProcessEnvironment(m_env);
        // Merged channels let a failing assertion print everything the program wrote, through
        // readAll.
        p->setProcessChannelMode(QProcess::MergedChannels);
        // Arguments are not the program's business: they are ignored.
        p->start(QStringLiteral(PELKORA_PROGRAM_PATH), {QStringLiteral("--some-option")});
        // The start is asynchronous: callers wait with waitForStarted or waitForFinished.
        return p.get();
    }

    // Waits until the condition holds while the process runs.
    static bool WaitWhileRunning(QProcess* p, const std::function<bool()>& condition)
    {
        // Each wait is bounded to thirty seconds, so a program that hangs fails the test instead
        // of hanging it.
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            if (condition())
                return true;
            // Ends the wait with false once the program has exited. Otherwise waitForFinished
            // doubles as a 50 ms pause between checks of the condition.
            if (p->state() == QProcess::NotRunning || p->waitForFinished(50))
                return false;
        }
        return false;
    }

    QString LockOwner() const
    {
        QFile f(LockPath());
        // An unopenable or missing lock gives an empty string, which never equals a pid, so
        // callers keep waiting until the lock exists.
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readLine().trimmed()) : QString();
    }

    // QTemporaryDir replaces XXXXXX with a unique suffix.
    QTemporaryDir m_root{QDir::tempPath() + QStringLiteral("/pelkora-run-XXXXXX")};
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(ProgramRun, FirstStartSetsUpTheUserAndASecondStartEndsQuietly)
{
    QProcess* first = Start();
    ASSERT_TRUE(first->waitForStarted());
    // The pid as text is what the lock file is expected to hold.
    const QString firstPid = QString::number(first->processId());
    // Both must hold at once: the database written and the lock naming this process.
    ASSERT_TRUE(WaitWhileRunning(first, [&] { return QFile::exists(DbPath()) && LockOwner() == firstPid; }))
        << first->readAll().constData();

    // The user's data is the user's alone.
    EXPECT_EQ(QFileInfo(DbPath()).permissions(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                                     QFileDevice::WriteUser);
    // The INI file gets the same owner-only permissions as the database.
    EXPECT_EQ(QFileInfo(IniPath()).permissions(), QFileInfo(DbPath()).permissions());
    // Masking leaves an empty set only when the database folder gives neither group nor others
    // read access.
    EXPECT_EQ(QFileInfo(QFileInfo(DbPath()).absolutePath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    QSettings ini(IniPath(), QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Settings/ver")).toString(), QStringLiteral("1.3.17"));
    // The recorded path is compared with the executable's absolute path as QFileInfo resolves it.
    EXPECT_EQ(ini.value(QStringLiteral("Settings/path")).toString(), QFileInfo(QStringLiteral(PELKORA_PROGRAM_PATH)).absoluteFilePath());

    QProcess* second = Start();
    // The second instance must end on its own, normally and with code 0, while the first keeps
    // running.
    ASSERT_TRUE(second->waitForFinished(30000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0) << second->readAll().constData();
    EXPECT_EQ(first->state(), QProcess::Running);

    // A run that crashed leaves its lock behind; the next start takes it over.
    first->kill();
    // kill sends SIGKILL, so the program gets no chance to remove its lock, which the next line
    // checks.
    ASSERT_TRUE(first->waitForFinished(5000));
    ASSERT_TRUE(QFile::exists(LockPath()));
    QProcess* third = Start();
    ASSERT_TRUE(third->waitForStarted());
    const QString thirdPid = QString::number(third->processId());
    EXPECT_TRUE(WaitWhileRunning(third, [&] { return LockOwner() == thirdPid; })) << third->readAll().constData();
}

// The desktop ends the program with SIGTERM at log-out: it closes as its
// close button closes it and ends normally, not killed by the signal.
TEST_F(ProgramRun, EndsNormallyAtTheSessionsEnd)
{
    QProcess* p = Start();
    ASSERT_TRUE(p->waitForStarted());
    const QString pid = QString::number(p->processId());
    ASSERT_TRUE(WaitWhileRunning(p, [&] { return LockOwner() == pid; })) << p->readAll().constData();
    // The signal is sent only after the lock names this pid, so it reaches a program that has
    // finished starting.
    ASSERT_EQ(::kill(pid_t(p->processId()), SIGTERM), 0);
    ASSERT_TRUE(p->waitForFinished(30000));
    // A process ended by the signal itself would report CrashExit. NormalExit with code 0 shows
    // the program handled the signal and closed.
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0) << p->readAll().constData();
}

} // namespace
