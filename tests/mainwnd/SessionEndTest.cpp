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
#include "dialogs/SettingsDenoms.h"
#include "dialogs/SettingsSheet.h"
#include "foundation/LocalizedStrings.h"
#include "mainwnd/MainWndIds.h"
#include "mainwnd/PelkoraDlg.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QSettings>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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

// The signal's disposition in this process as sigaction reads it.
QByteArray Disposition(int sig)
{
    struct sigaction now {};
    if (::sigaction(sig, nullptr, &now) != 0)
        return "UNKNOWN";
    if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_IGN)
        return "SIG_IGN";
    if (!(now.sa_flags & SA_SIGINFO) && now.sa_handler == SIG_DFL)
        return "SIG_DFL";
    return "HANDLER";
}

// Opens the context menu of the widget as a right click at the point opens it
// (a real QMenu and its own loop: no handler of the popup seam is installed
// in the child), says READY once that menu is the open popup, and says
// MENU RETURNED once its loop has returned.
void OpenContextMenu(QWidget* target, const QPoint& at, const QString& menuName)
{
    When(
        [menuName] {
            const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu && menu->isVisible() && menu->objectName() == menuName;
        },
        [] { Say("READY"); });
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &click);
    Say("MENU RETURNED");
}

// Answers each "PING n" line of its standard input with "PONG n", whether an
// end signal has arrived, and the ignored signal's disposition now.
void AnswerQuestions(QObject* owner, int ignored)
{
    auto* questions = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, owner);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(questions, &QSocketNotifier::activated, owner, [questions, pending, ignored] {
        char bytes[256];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            questions->setEnabled(false);
            return;
        }
        pending->append(bytes, qsizetype(n));
        for (qsizetype end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QByteArray line = pending->left(end);
            pending->remove(0, end + 1);
            if (line.startsWith("PING "))
                Say("PONG " + line.mid(5) + " requested=" + (SessionEnd::Requested() ? "1" : "0") +
                    " disposition=" + Disposition(ignored));
        }
    });
}

// The count report opened with Ctrl+P, as a modeless report window; none
// (and NO REPORT said) when it did not open.
CIEPrintDlg* OpenCountReport(CPelkoraDlg* window)
{
    QTest::keyClick(window->findChild<QLineEdit*>(QString::number(IDC_CASH_DRAWER_AMT)), Qt::Key_P,
                    Qt::ControlModifier);
    if (OpenPrintWindows().size() != 1) {
        Say("NO REPORT");
        return nullptr;
    }
    return OpenPrintWindows().constFirst();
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
    } else if (before == QLatin1String("answer")) {
        AnswerQuestions(window, qEnvironmentVariableIntValue(kIgnoredVariable));
        Say("READY");
    } else if (before == QLatin1String("report menu")) {
        // The context menu of a report window, as a right click in its page opens it.
        CIEPrintDlg* report = OpenCountReport(window);
        if (!report)
            return;
        auto* browser = report->findChild<QWidget*>(QString::number(IDC_REPORT_BROWSER));
        auto* page = browser ? browser->findChild<QWidget*>(QStringLiteral("qt_scrollarea_viewport")) : nullptr;
        if (!page) {
            Say("NO PAGE");
            return;
        }
        OpenContextMenu(page, QPoint(4, 4), QStringLiteral("170"));
    } else if (before == QLatin1String("denominations menu")) {
        // The context menu of the denominations page over the settings sheet,
        // as a right click on a row opens it.
        const auto shownPage = [] {
            auto* sheet = qobject_cast<CSettingsSheet*>(QApplication::activeModalWidget());
            auto* page = sheet ? sheet->findChild<CSettingsDenoms*>() : nullptr;
            return page && page->isVisible() ? page : nullptr;
        };
        When([shownPage] { return shownPage() != nullptr; },
             [shownPage] {
                 auto* list =
                     shownPage()->findChild<QTreeWidget*>(QString::number(CSettingsDenoms::IDC_LEFT_LIST));
                 if (!list || list->topLevelItemCount() == 0) {
                     Say("NO ROWS");
                     return;
                 }
                 OpenContextMenu(list->viewport(), list->visualItemRect(list->topLevelItem(0)).center(),
                                 QString::number(CSettingsDenoms::IDR_DENOM_MENU));
             });
        window->ShowPreferences(CSettingsDenoms::kTemplateId);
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
        CIEPrintDlg* report = OpenCountReport(window);
        if (!report)
            return;
        When(ModalIs<QPrintDialog>, [] { Say("READY"); });
        report->Print(FALSE);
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
    // A line ended by its newline: one that has come whole.
    QByteArray WholeLineStartingWith(const QByteArray& start) const
    {
        QList<QByteArray> lines = m_output.split('\n');
        lines.removeLast();
        for (const QByteArray& line : lines) {
            if (line.startsWith(start))
                return line;
        }
        return {};
    }
    QByteArray LineStartingWith(const QByteArray& start) const
    {
        for (const QByteArray& line : m_output.split('\n')) {
            if (line.startsWith(start))
                return line;
        }
        return {};
    }

    // Writes "PING n" to the run's standard input and returns its whole
    // answer line, "PONG n ..."; empty when none came within the wait.
    QByteArray Ask(int n, int ms = 30000)
    {
        m_process.write("PING " + QByteArray::number(n) + '\n');
        m_process.waitForBytesWritten(ms);
        const QByteArray answer = "PONG " + QByteArray::number(n) + ' ';
        const QDeadlineTimer deadline(ms);
        while (WholeLineStartingWith(answer).isEmpty() && !deadline.hasExpired() &&
               m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(20);
            m_output += m_process.readAll();
        }
        m_output += m_process.readAll();
        return WholeLineStartingWith(answer);
    }

    void Send(int sig) { ::kill(pid_t(m_process.processId()), sig); }
    // TRUE when the run's process has ended, noticed or not by QProcess: the
    // kernel's own record, read without reaping it (QProcess reaps it). A
    // child already reaped is no child any more (ECHILD): it has ended too.
    bool HasExited() const
    {
        const pid_t pid = pid_t(m_process.processId());
        if (pid <= 0)
            return true;
        siginfo_t info {};
        if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT | __WALL) != 0)
            return errno == ECHILD;
        return info.si_pid == pid;
    }
    // TRUE when the run ended by itself within the wait.
    bool Ended(int ms)
    {
        const bool ended = m_process.waitForFinished(ms);
        m_output += m_process.readAll();
        return ended;
    }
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

    // The next start in the home finds on its sheet the counts the run typed.
    static void ExpectTheNextStartReadsTheTypedCount(const QString& home)
    {
        ProgramStart next(home, "read");
        ASSERT_TRUE(next.WaitFor("COUNTS")) << next.Output().constData();
        EXPECT_EQ(next.LineStartingWith("COUNTS").toStdString(), kTypedSheet.toStdString());
        EXPECT_TRUE(next.Ended(30000));
        EXPECT_EQ(next.ExitCode(), 0) << next.Output().constData();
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
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, "type", {}},
        {"SIGHUP", SIGHUP, "type", {}},
        {"SIGINT", SIGINT, "type", {}},
        {"a box over the settings sheet", SIGTERM, "box", {}},
        {"a long job's wait window: the job is cancelled and waited for", SIGTERM, "job", "JOB 2 7"},
        {"a report window whose print dialog is open", SIGTERM, "printing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = NewHome();
        {
            ProgramStart run(home, c.before);
            ASSERT_TRUE(run.WaitFor("READY")) << run.Output().constData();
            run.Send(c.sig);
            ASSERT_TRUE(run.Ended(30000)) << run.Output().constData();
            EXPECT_EQ(run.Status(), QProcess::NormalExit);
            EXPECT_EQ(run.ExitCode(), 0) << run.Output().constData();
            EXPECT_TRUE(run.Said("ENDED")) << run.Output().constData();
            if (!c.said.isEmpty()) {
                EXPECT_TRUE(run.Said(c.said)) << run.Output().constData();
            }
        }
        ExpectTheNextStartReadsTheTypedCount(home);
    }
}

// A menu's own loop runs over the main window's: the menu is closed first,
// then what is under it, and the program ends as at its close button.
TEST_F(SessionEndTest, AnEndSignalWhileAContextMenuIsOpenClosesTheMenuFirst)
{
    struct Case {
        const char* name;
        int sig;
        const char* before;
    };
    const Case cases[] = {
        {"a report window's context menu", SIGTERM, "report menu"},
        {"the denominations page's context menu over the settings sheet", SIGHUP, "denominations menu"},
    };
    // A failure bound, not a timing: the close takes well under a second.
    constexpr int kWaitMs = 60000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = NewHome();
        {
            ProgramStart run(home, c.before);
            ASSERT_TRUE(run.WaitFor("READY")) << "the menu did not open:\n" << run.Output().constData();
            run.Send(c.sig);
            if (!run.Ended(kWaitMs)) {
                // The run is killed as it goes out of scope; the next case still runs.
                ADD_FAILURE() << "the program did not end within " << kWaitMs / 1000 << " s of the signal while "
                              << c.name << " was open: it is still waiting under the menu's own loop\n"
                              << run.Output().constData();
                continue;
            }
            EXPECT_EQ(run.Status(), QProcess::NormalExit);
            EXPECT_EQ(run.ExitCode(), 0) << run.Output().constData();
            EXPECT_TRUE(run.Said("MENU RETURNED")) << run.Output().constData();
            EXPECT_TRUE(run.Said("ENDED")) << run.Output().constData();
        }
        ExpectTheNextStartReadsTheTypedCount(home);
    }
}

// A signal that was ignored when the program started (SIGHUP under nohup,
// SIGINT in a background job of a shell) stays ignored: the program neither
// takes it over nor ends at it, and still ends at another.
TEST_F(SessionEndTest, ASignalIgnoredWhenTheProgramStartedStaysIgnored)
{
    struct Case {
        const char* name;
        int sig;
    };
    const Case cases[] = {
        {"SIGHUP under nohup", SIGHUP},
        {"SIGINT in a background job", SIGINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString home = NewHome();
        {
            ProgramStart run(home, "answer", c.sig);
            ASSERT_TRUE(run.WaitFor("READY")) << run.Output().constData();
            // The start-up, SessionEnd::Install() among it, is over: the
            // signal's disposition is still the ignoring one it started with.
            EXPECT_EQ(run.Ask(1).toStdString(), "PONG 1 requested=0 disposition=SIG_IGN") << run.Output().constData();

            // An ignored signal is dropped as it is sent. A caught one would
            // be pending in the run once kill() returns, and would be handled
            // before the run's UI thread went on to read the next question.
            run.Send(c.sig);
            EXPECT_EQ(run.Ask(2).toStdString(), "PONG 2 requested=0 disposition=SIG_IGN") << run.Output().constData();
            EXPECT_FALSE(run.HasExited()) << run.Output().constData();

            run.Send(SIGTERM);
            // The same look sees an exit once there is one, before QProcess
            // has been asked (a failure bound, not a timing).
            const QDeadlineTimer deadline(30000);
            while (!run.HasExited() && !deadline.hasExpired())
                QThread::msleep(10);
            EXPECT_TRUE(run.HasExited()) << run.Output().constData();
            ASSERT_TRUE(run.Ended(30000)) << run.Output().constData();
            EXPECT_EQ(run.Status(), QProcess::NormalExit);
            EXPECT_EQ(run.ExitCode(), 0) << run.Output().constData();
            EXPECT_TRUE(run.Said("ENDED")) << run.Output().constData();
        }
        ExpectTheNextStartReadsTheTypedCount(home);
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
