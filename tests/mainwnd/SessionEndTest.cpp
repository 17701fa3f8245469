// The program asked to end from outside (log-out, shut-down, a closed
// terminal, Ctrl+C): the program of a child process, built as main() builds
// it, gets the signals while counts are on its sheet.
#include "app/DelayedOp.h"
#include "app/DelayedOpRunner.h"
#include "app/DisplayMonitors.h"
#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/ProgramMainWindow.h"
#include "app/ReportWindow.h"
#include "app/SessionEnd.h"
#include "common/TestEnv.h"
#include "foundation/LocalizedStrings.h"
#include "mainwnd/MainWndIds.h"
#include "mainwnd/PelkoraDlg.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What a child run is told through its environment.
constexpr char kHomeVariable[] = "PELKORA_END_HOME";      // the folder the runs of a case share
constexpr char kBeforeVariable[] = "PELKORA_END_BEFORE";  // what the run does before it says READY
constexpr char kIgnoredVariable[] = "PELKORA_END_IGNORED"; // a signal ignored when the run starts

const QList<std::pair<const char*, const char*>> kTypedCounts = {{"Dimes", "4"}, {"10 Dollar Bills", "2"}};
const QByteArray kTypedSheet = "COUNTS Dimes=4;10 Dollar Bills=2";

QString IniPath(const QString& home) { return home + QStringLiteral("/config/from Quendal/Vontaro - Pelkora.ini"); }

// ---- the child ----

void Say(const QByteArray& line)
{
    std::fprintf(stdout, "%s\n", line.constData());
    std::fflush(stdout);
}

// Runs action once ready() holds, looking in whatever event loop runs. The
// action is a queued call of its own: it may run a nested loop while the
// other waits go on.
void When(std::function<bool()> ready, std::function<void()> action)
{
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, poll, [poll, ready = std::move(ready), action = std::move(action)] {
        if (!ready())
            return;
        poll->stop();
        poll->deleteLater();
        QMetaObject::invokeMethod(QCoreApplication::instance(), action, Qt::QueuedConnection);
    });
    poll->start(10);
}

CPelkoraDlg* MainWindow() { return qobject_cast<CPelkoraDlg*>(ProgramMainWindow()); }

template <typename T>
bool ModalIs()
{
    return qobject_cast<T*>(QApplication::activeModalWidget()) != nullptr;
}

QLineEdit* CountField(CPelkoraApp& app, const QString& name)
{
    const QList<_DENOM_GUI_ITEM>& rows = app.Currency().Rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).nm == name)
            return MainWindow()->findChild<QLineEdit*>(QString::number(IDC_ROW_COUNT_BASE + int(i)));
    }
    return nullptr;
}

QByteArray SheetCounts(CPelkoraApp& app)
{
    QStringList counts;
    const QList<_DENOM_GUI_ITEM>& rows = app.Currency().Rows();
    for (const _DENOM_GUI_ITEM& row : rows) {
        const QLineEdit* field = CountField(app, row.nm);
        if (field && !field->text().isEmpty())
            counts << row.nm + QLatin1Char('=') + field->text();
    }
    return "COUNTS " + counts.join(u';').toUtf8();
}

// What the run does once its main window runs, by the kBeforeVariable.
void ScriptMainWindow(CPelkoraApp& app, const QString& before)
{
    CPelkoraDlg* window = MainWindow();
    if (before == QLatin1String("read")) {
        Say(SheetCounts(app));
        window->close();
        return;
    }
    for (const auto& [name, count] : kTypedCounts) {
        QLineEdit* field = CountField(app, QString::fromUtf8(name));
        if (!field) {
            Say(QByteArray("NO ROW ") + name);
            return;
        }
        QTest::keyClicks(field, QString::fromUtf8(count));
    }
    if (before == QLatin1String("type")) {
        Say("READY");
    } else if (before == QLatin1String("box")) {
        // A question over the settings sheet over the main window: three loops.
        When(ModalIs<QDialog>, [] {
            When(ModalIs<QMessageBox>, [] { Say("READY"); });
            ShowMessageBox(QApplication::activeModalWidget(), QStringLiteral("Keep the changes?"), QString(),
                           MB_YESNO | MB_ICONQUESTION);
        });
        window->ShowPreferences(0);
    } else if (before == QLatin1String("job")) {
        When(ModalIs<CDelayedOp>, [] { Say("READY"); });
        DelayedOpParams job;
        job.callback = [](CancelState& cancel, StatusLink&, void*, std::intptr_t, std::intptr_t, std::intptr_t) {
            while (!cancel.IsSet())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return 7;
        };
        job.delayMs = 0;
        job.owner = window;
        int jobResult = -1;
        const int r = RunDelayedOpWithDefaults(job, &jobResult);
        Say(QStringLiteral("JOB %1 %2").arg(r).arg(jobResult).toUtf8());
    } else if (before == QLatin1String("printing")) {
        // A report window whose print dialog is open: closing it would ask.
        QTest::keyClick(window->findChild<QLineEdit*>(QString::number(IDC_CASH_DRAWER_AMT)), Qt::Key_P,
                        Qt::ControlModifier);
        if (OpenPrintWindows().size() != 1) {
            Say("NO REPORT");
            return;
        }
        When(ModalIs<QPrintDialog>, [] { Say("READY"); });
        OpenPrintWindows().constFirst()->Print(FALSE);
    } else if (before == QLatin1String("slow")) {
        // The close waits long enough for a second signal to come.
        struct SlowClose : QObject {
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Close) {
                    Say("CLOSING");
                    QThread::sleep(30);
                }
                return false;
            }
        };
        window->installEventFilter(new SlowClose);
        Say("READY");
    }
}

// The program of one start, as main() builds it, in the shared home.
TEST(SessionEndChild, DISABLED_RunsTheProgram)
{
    const QString home = qEnvironmentVariable(kHomeVariable);
    const QString before = qEnvironmentVariable(kBeforeVariable);
    ASSERT_FALSE(home.isEmpty());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home + QStringLiteral("/config"));
    // The signals' handling is this run's own, whatever its parent left it.
    for (const int sig : {SIGTERM, SIGHUP, SIGINT})
        std::signal(sig, SIG_DFL);
    if (const int ignored = qEnvironmentVariableIntValue(kIgnoredVariable))
        std::signal(ignored, SIG_IGN);
    ASSERT_TRUE(SessionEnd::Install());

    // A screen that takes the window at its first size.
    MONITOR_DBG_INFO monitor;
    monitor.err = 0;
    monitor.rcMonitor = QRect(0, 0, 3840, 2160);
    monitor.rcWork = QRect(0, 0, 3840, 2120);
    monitor.dwFlags = DWORD(MONITOR_DBG_INFO::MONITORINFOF_PRIMARY);
    SetDisplayMonitorSource([monitor] { return QList<MONITOR_DBG_INFO>{monitor}; });

    CPelkoraApp app;
    app.SetMainWindowFactory([](CPelkoraApp& a, RescaleRecord* rescale) -> std::unique_ptr<CDialog> {
        return std::make_unique<CPelkoraDlg>(a, rescale);
    });
    When([] { return MainWindow() && MainWindow()->ModalLoopLevel() > 0; },
         [&app, before] {
             Say("WINDOW");
             ScriptMainWindow(app, before);
         });
    if (before == QLatin1String("startup")) {
        // A box of the start-up, before there is a main window.
        app.SetStringLoader([] {
            When(ModalIs<QMessageBox>, [] { Say("READY"); });
            ShowMessageBox(nullptr, QStringLiteral("Starting"), QString(), MB_OK);
            return gStrings.Load();
        });
    }
    app.InitInstance();
    app.ExitInstance();
    SetDisplayMonitorSource({});
    Say("ENDED");
}

// ---- the parent ----

// One start of the program in a child process.
class ProgramStart {
public:
    ProgramStart(const QString& home, const char* before, int ignored = 0)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kHomeVariable), home);
        env.insert(QString::fromLatin1(kBeforeVariable), QString::fromLatin1(before));
        env.insert(QString::fromLatin1(kIgnoredVariable), QString::number(ignored));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=SessionEndChild.DISABLED_RunsTheProgram")});
    }
    ~ProgramStart()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // TRUE once the run has printed the line (or a line starting with it).
    bool WaitFor(const QByteArray& line, int ms = 30000)
    {
        const QDeadlineTimer deadline(ms);
        while (!Said(line)) {
            if (deadline.hasExpired())
                return false;
            if (m_process.state() == QProcess::NotRunning) {
                m_output += m_process.readAll();
                return Said(line);
            }
            m_process.waitForReadyRead(20);
            m_output += m_process.readAll();
        }
        return true;
    }
    bool Said(const QByteArray& line) const { return m_output.startsWith(line) || m_output.contains("\n" + line); }
    QByteArray LineStartingWith(const QByteArray& start) const
    {
        for (const QByteArray& line : m_output.split('\n')) {
            if (line.startsWith(start))
                return line;
        }
        return {};
    }

    void Send(int sig) { ::kill(pid_t(m_process.processId()), sig); }
    // TRUE when the run ended by itself within the wait.
    bool Ended(int ms)
    {
        const bool ended = m_process.waitForFinished(ms);
        m_output += m_process.readAll();
        return ended;
    }
    bool Running() const { return m_process.state() == QProcess::Running; }
    QProcess::ExitStatus Status() const { return m_process.exitStatus(); }
    int ExitCode() const { return m_process.exitCode(); }
    const QByteArray& Output() const { return m_output; }

private:
    QProcess m_process;
    QByteArray m_output;
};

class SessionEndTest : public ::testing::Test {
protected:
    // A home of its own for the starts of one case: its settings file names
    // its database folder.
    QString NewHome()
    {
        const auto& dir = m_homes.emplace_back(
            std::make_unique<QTemporaryDir>(TestEnv::Root() + QStringLiteral("/end-XXXXXX")));
        EXPECT_TRUE(dir->isValid());
        const QString home = dir->path();
        EXPECT_TRUE(QDir().mkpath(home + QStringLiteral("/data")));
        SettingsStore ini(IniPath(home));
        EXPECT_TRUE(ini.WriteString(QStringLiteral("DatabaseFolderPath"), home + QStringLiteral("/data")));
        return home;
    }

    std::vector<std::unique_ptr<QTemporaryDir>> m_homes;
};

TEST_F(SessionEndTest, EachEndSignalKeepsTheCountForTheNextStartWhateverIsOpen)
{
    struct Case {
        const char* name;
        int sig;
        const char* before;
        QByteArray said;  // a line the run says while it ends
        int ignored = 0;  // ignored at the start, sent first: nothing happens
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, "type", {}},
        {"SIGHUP", SIGHUP, "type", {}},
        {"SIGINT", SIGINT, "type", {}},
        {"a box over the settings sheet", SIGTERM, "box", {}},
        {"a long job's wait window: the job is cancelled and waited for", SIGTERM, "job", "JOB 2 7"},
        {"a report window whose print dialog is open", SIGTERM, "printing", {}},
        {"SIGHUP ignored when the program started", SIGTERM, "type", {}, SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = NewHome();
        {
            ProgramStart run(home, c.before, c.ignored);
            ASSERT_TRUE(run.WaitFor("READY")) << run.Output().constData();
            if (c.ignored) {
                run.Send(c.ignored);
                QThread::msleep(300);
                EXPECT_TRUE(run.Running());
            }
            run.Send(c.sig);
            ASSERT_TRUE(run.Ended(30000)) << run.Output().constData();
            EXPECT_EQ(run.Status(), QProcess::NormalExit);
            EXPECT_EQ(run.ExitCode(), 0) << run.Output().constData();
            EXPECT_TRUE(run.Said("ENDED")) << run.Output().constData();
            if (!c.said.isEmpty()) {
                EXPECT_TRUE(run.Said(c.said)) << run.Output().constData();
            }
        }
        ProgramStart next(home, "read");
        ASSERT_TRUE(next.WaitFor("COUNTS")) << next.Output().constData();
        EXPECT_EQ(next.LineStartingWith("COUNTS"), kTypedSheet);
        EXPECT_TRUE(next.Ended(30000));
        EXPECT_EQ(next.ExitCode(), 0) << next.Output().constData();
    }
}

TEST_F(SessionEndTest, ASignalAtStartUpEndsWithoutOpeningTheMainWindow)
{
    ProgramStart run(NewHome(), "startup");
    ASSERT_TRUE(run.WaitFor("READY")) << run.Output().constData();
    run.Send(SIGTERM);
    ASSERT_TRUE(run.Ended(30000)) << run.Output().constData();
    EXPECT_EQ(run.Status(), QProcess::NormalExit);
    EXPECT_EQ(run.ExitCode(), 0) << run.Output().constData();
    EXPECT_TRUE(run.Said("ENDED")) << run.Output().constData();
    EXPECT_FALSE(run.Said("WINDOW")) << run.Output().constData();
}

TEST_F(SessionEndTest, ASecondSignalWhileClosingEndsAtOnce)
{
    ProgramStart run(NewHome(), "slow");
    ASSERT_TRUE(run.WaitFor("READY")) << run.Output().constData();
    run.Send(SIGTERM);
    ASSERT_TRUE(run.WaitFor("CLOSING")) << run.Output().constData();
    run.Send(SIGINT);
    // The close itself would take 30 seconds.
    ASSERT_TRUE(run.Ended(10000)) << run.Output().constData();
    EXPECT_EQ(run.Status(), QProcess::NormalExit);
    EXPECT_EQ(run.ExitCode(), 128 + SIGINT);
    EXPECT_FALSE(run.Said("ENDED"));
}

} // namespace
