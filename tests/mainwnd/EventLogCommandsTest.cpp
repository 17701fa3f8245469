// The Help menu's event-log commands in the real main window: the folder
// answered through the file-dialog seam, the job run by the delayed-operation
// runner (or by a test's runner where a cancel or a worker left running must
// be staged), the event log handed to the desktop through the launcher seam.
#include "MainWndFixture.h"

#include "app/EventLogCapture.h"
#include "common/DesktopFolder.h"
#include "common/FileModes.h"

#include "app/DelayedOpRunner.h"
#include "app/DelayedOpShared.h"
#include "app/FileDialogSeam.h"
#include "app/MessageBoxSeam.h"
#include "app/ProcessLauncher.h"
#include "foundation/Clock.h"
#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/EventStore.h"
#include "foundation/LastError.h"
#include "foundation/PrivateTempFolder.h"
#include "storage/DbLocation.h"
#include "storage/Sha1.h"
#include "storage/ZipJob.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <future>
#include <thread>

#include <unistd.h>

namespace {

// The name carries the date of the fixed clock in m_today. Each export into a folder on that day
// uses this name.
const QString kArchiveName = QStringLiteral("Pelkora EventLog Export - 2024_03_05.zip");

class EventLogCommands : public MainWndFixture {
protected:
    void SetUp() override
    {
        MainWndFixture::SetUp();
        Open(1);
        // Clears the runner hook, so tests that set none use the default runner.
        DelayedOpTesting::SetRunnerHook({});
    }
    void TearDown() override
    {
        DelayedOpTesting::SetRunnerHook({});
        // Waits up to a minute for workers a runner left running, so no job outlives the fixture.
        EXPECT_TRUE(WaitForDelayedOpWorkers(60000));
        MainWndFixture::TearDown();
    }

    // Runs "&Export Event Log..." with the folder chosen in the folder browser.
    void Export(const QString& folder)
    {
        // The folder browser's answer is queued before the command asks for it.
        m_dialogs.Answer(FileDialogAnswer::Chosen, {folder});
        m_dlg->Command(ID_HELP_EXPORT_EVENT_LOG)->trigger();
        QCoreApplication::processEvents();
    }

    // The real runner, with a delay that no export here outlasts: the wait
    // window never opens.
    static void UseRunnerWithoutWindow()
    {
        DelayedOpTesting::SetRunnerHook([](DelayedOpParams& job, int* result) {
            job.delayMs = 600000;
            return RunDelayedOp(job, result);
        });
    }

    // The job run on this thread with the cancel flag as given; the runner
    // answers runnerResult.
    static void UseRunnerThatCancels(bool cancelBeforeJob, int runnerResult)
    {
        DelayedOpTesting::SetRunnerHook([=](DelayedOpParams& job, int* result) {
            CancelState cancel;
            cancel.cancelEvent = std::make_shared<CancelEvent>();
            // A flag of 1 makes the job see a cancel before it starts, and 0 lets it run to its
            // end. Either way the runner returns runnerResult, whatever the callback did.
            cancel.cancelFlag = std::make_shared<std::atomic<int>>(cancelBeforeJob ? 1 : 0);
            StatusLink status(std::make_shared<DelayedOpShared>());
            *result = job.callback(cancel, status, job.userData, job.p1, job.p2, job.p3);
            return runnerResult;
        });
    }

    static QStringList ReportFilesLeft()
    {
        // Temporary report files are found by a fixed name prefix, hidden ones included. Any match
        // means an export left its report behind.
        return QDir(PrivateTempFolder::Path()).entryList({QStringLiteral("A2FE1021-CEE2-4FE7-A219-E6B9454FDF96*")},
                                                         QDir::Files | QDir::Hidden);
    }

    QString NewFolder(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // The fixed clock sets the date in kArchiveName.
    Clock::ScopedFixedTime m_today{QDateTime(QDate(2024, 3, 5), QTime(23, 30), Qt::UTC)};
    FileDialogScript m_dialogs;
    MessageBoxScript m_boxes;
};

struct ExportCase {
    const char* name;
    // As the cases show, 0 exports every entry, and 2 keeps the two newest.
    std::uint64_t maxEntries;
    // As the cases show, 0 keeps only the program's own entries, and 1 takes every source.
    DWORD type;
    QStringList inOrder;  // marks expected in the page, in this order
    QStringList absent;
};

TEST_F(EventLogCommands, ExportWritesTheDaysArchiveWithTheReportNamedByItsHash)
{
    UseRunnerWithoutWindow();
    const QList<ExportCase> cases = {
        {"two newest of the program", 2, 0, {"mark-3", "mark-2"}, {"mark-1", "foreign-4"}},
        {"two newest of every source", 2, 1, {"foreign-4", "mark-3"}, {"mark-2", "mark-1"}},
        {"all of the program", 0, 0, {"mark-3", "mark-2", "mark-1"}, {"foreign-4"}},
    };
    int run = 0;
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A tag for each run keeps marks logged by earlier runs, which stay in the log, from
        // matching this run's checks.
        const QString tag = QStringLiteral("run%1-").arg(++run);
        m_app.Settings().opts.ExprtEvtLgEntries = c.maxEntries;
        m_app.Settings().opts.ExprtEvtLgType = c.type;
        for (int i = 1; i <= 3; ++i)
            gEventLog.LogInfoText(tag + QStringLiteral("mark-%1").arg(i));
        // Appended straight to the store under another source name, so only exports of every
        // source include it.
        ASSERT_TRUE(gEventLog.Store()->Append(2, 0x80020002u, QStringLiteral("Other Source"), tag + "foreign-4"));

        const QString folder = NewFolder(tag + QStringLiteral("out"));
        Export(folder);
        EXPECT_TRUE(m_boxes.Boxes().isEmpty());
        ASSERT_FALSE(m_dialogs.Requests().isEmpty());
        const FileDialogRequest& asked = m_dialogs.Requests().last();
        EXPECT_EQ(asked.kind, FileDialogRequest::Kind::Folder);
        EXPECT_EQ(asked.title, QStringLiteral("Pick a folder to save event log export in:"));
        // The folder browser starts on the desktop folder.
        EXPECT_EQ(asked.directory, GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY));

        // One entry, named after the SHA-1 of its own bytes.
        const QString archive = QDir(folder).filePath(kArchiveName);
        ASSERT_TRUE(QFile::exists(archive));
        const QString unpacked = NewFolder(tag + QStringLiteral("unpacked"));
        int extracted = 0;
        CZipJob zip;
        ASSERT_EQ(zip.ExtractFile(archive, {}, unpacked, nullptr, &extracted), 0);
        const QStringList entries = QDir(unpacked).entryList(QDir::Files);
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(extracted, 1);
        QString hash;
        ASSERT_EQ(Sha1HexOfFile(QDir(unpacked).filePath(entries[0]), CancelSignal(), hash), 0);
        EXPECT_EQ(entries[0], QStringLiteral("VNT_PK_EventLog-%1.html").arg(hash));
        // The hash is 40 uppercase hex digits, the same text used in the entry name.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{40}$")).match(hash).hasMatch());

        QFile page(QDir(unpacked).filePath(entries[0]));
        ASSERT_TRUE(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        EXPECT_TRUE(html.contains(QStringLiteral("<title>Event Log Export - Pelkora - Vontaro</title>")));
        EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"https://www.vontaro.example/pelkora\"")));
        EXPECT_TRUE(html.endsWith(QStringLiteral("</html>\n")));
        qsizetype at = -1;
        // Each mark must come after the previous one. The newest entries come first, so mark-3
        // precedes mark-2.
        for (const QString& mark : c.inOrder) {
            const qsizetype next = html.indexOf(tag + mark);
            EXPECT_GT(next, at) << mark.toStdString();
            at = next;
        }
        for (const QString& mark : c.absent)
            EXPECT_FALSE(html.contains(tag + mark)) << mark.toStdString();
        EXPECT_TRUE(ReportFilesLeft().isEmpty()) << ReportFilesLeft().join(' ').toStdString();
    }
}

TEST_F(EventLogCommands, ACancelLeavesNoArchiveAndKeepsTheDaysEarlierOne)
{
    struct Case {
        const char* name;
        bool earlier;          // the folder holds the day's archive already
        bool cancelBeforeJob;  // else the cancel came once the job had ended
    };
    const Case cases[] = {
        {"cancelled during the report", false, true},
        {"cancelled during the report, earlier archive", true, true},
        {"cancel came after the archive was written", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the job on this thread. The same runner result is used for all three cases.
        UseRunnerThatCancels(c.cancelBeforeJob, 2);
        const QString folder = NewFolder(QString::fromLatin1(c.name));
        const QString archive = QDir(folder).filePath(kArchiveName);
        if (c.earlier) {
            QFile f(archive);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the morning's export");
        }
        Export(folder);
        if (c.earlier) {
            QFile f(archive);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_EQ(f.readAll(), QByteArray("the morning's export"));
        } else {
            EXPECT_FALSE(QFile::exists(archive));
        }
        // The folder holds exactly the earlier archive, or nothing, so no partial or temporary
        // file remains.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), c.earlier ? 1 : 0);
        EXPECT_TRUE(m_boxes.Boxes().isEmpty());
        EXPECT_TRUE(ReportFilesLeft().isEmpty());
    }
}

// A folder the user cannot create files in. Modes do not stop root; sysfs
// refuses new files to everyone.
QString UnwritableFolder(const QString& parent)
{
    if (::geteuid() == 0)
        return QStringLiteral("/sys");
    const QString path = parent + QStringLiteral("/read-only");
    QDir().mkpath(path);
    // Mode 0555 removes write permission for everyone.
    SetMode(path, 0555);
    return path;
}

TEST_F(EventLogCommands, AnUnwritableFolderShowsTheBoxWithTheFolderAndTheError)
{
    UseRunnerWithoutWindow();
    const QString folder = UnwritableFolder(m_dir.path());
    EventLogCapture log;
    Export(folder);

    ASSERT_EQ(m_boxes.Boxes().size(), 1);
    const MessageBoxRequest& box = m_boxes.Boxes().first();
    EXPECT_EQ(box.type, UINT(MB_OK | MB_ICONERROR));
    // The box text holds the folder, the numeric error and its text, and the groups capture each
    // in turn.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Failed to save exported file into the following location:\n\n(.*)\n\n"
                                          "ERROR: \\((\\d+)\\) (.*)$"),
                           QRegularExpression::DotMatchesEverythingOption)
            .match(box.text);
    ASSERT_TRUE(m.hasMatch()) << box.text.toStdString();
    EXPECT_EQ(m.captured(1), folder);
    // The error number must not be zero, and the captured text must match GetErrorText for that
    // number.
    const DWORD error = m.captured(2).toUInt();
    EXPECT_NE(error, DWORD(ERROR_SUCCESS));
    EXPECT_FALSE(GetErrorText(error).isEmpty());
    EXPECT_EQ(m.captured(3), GetErrorText(error));
    EXPECT_EQ(log.CountContaining(QStringLiteral("[751] zRes=")), 1);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath(kArchiveName)));
    EXPECT_TRUE(ReportFilesLeft().isEmpty());
    // Write permission is given back so the folder can be removed with the test directory.
    if (::geteuid() != 0)
        SetMode(folder, 0755);
}

TEST_F(EventLogCommands, TheFolderBrowserStartsOnTheDesktopOrInTheHome)
{
    for (const bool desktopExists : {true, false}) {
        SCOPED_TRACE(desktopExists ? "desktop folder" : "no desktop folder");
        // Whether the desktop folder exists is set for the scope of each pass.
        const ScopedDesktopFolder desktop(QString(), desktopExists);
        m_dialogs.Answer(FileDialogAnswer::Cancelled);
        m_dlg->Command(ID_HELP_EXPORT_EVENT_LOG)->trigger();
        QCoreApplication::processEvents();
        ASSERT_FALSE(m_dialogs.Requests().isEmpty());
        EXPECT_EQ(m_dialogs.Requests().last().directory.toStdString(),
                  (desktopExists ? desktop.Path() : QDir::homePath()).toStdString());
    }
}

TEST_F(EventLogCommands, FolderBrowserCancelEndsQuietlyAndItsFailureBeeps)
{
    EventLogCapture log;
    // Two queued answers, one for each trigger: a cancel on the first pass and a browser error on
    // the second.
    m_dialogs.Answer(FileDialogAnswer::Cancelled);
    m_dialogs.Answer(FileDialogAnswer::Error);
    for (int i = 0; i < 2; ++i) {
        m_dlg->Command(ID_HELP_EXPORT_EVENT_LOG)->trigger();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(m_dialogs.Requests().size(), 2);
    // Only the error is logged and beeps, and neither pass shows a box.
    EXPECT_EQ(log.CountContaining(QStringLiteral("[749] r=2")), 1);
    EXPECT_EQ(m_boxes.Beeps(), (QList<UINT>{MB_ICONHAND}));
    EXPECT_TRUE(m_boxes.Boxes().isEmpty());
}

// The runner gives up on a cancelled worker (-3) before the worker even
// began; the worker then runs on after the handler has returned. It still
// has its request, leaves no report file, and does not replace the day's
// earlier archive for a run the window has already reported as failed.
TEST_F(EventLogCommands, AWorkerLeftRunningOwnsItsDataAndCleansUpAfterItself)
{
    // The gate holds the worker back until the handler has reported the failure.
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();
    std::thread worker;
    DelayedOpTesting::SetRunnerHook([&](DelayedOpParams& job, int* result) {
        // The worker copies the callback and the shared future, so it does not reach back into the
        // runner's job after the runner has returned.
        worker = std::thread([callback = job.callback, opened] {
            opened.wait();
            CancelState cancel;
            cancel.cancelEvent = std::make_shared<CancelEvent>();
            cancel.cancelFlag = std::make_shared<std::atomic<int>>(0);
            StatusLink status(std::make_shared<DelayedOpShared>());
            // Called with null user data and zero parameters, so the job must rely on what the
            // callback itself holds.
            callback(cancel, status, nullptr, 0, 0, 0);
        });
        *result = -1;
        SetLastError(ERROR_TIMEOUT);
        return -3;
    });
    const QString folder = NewFolder(QStringLiteral("detached"));
    const QString archive = QDir(folder).filePath(kArchiveName);
    {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the morning's export");
    }
    EventLogCapture log;
    Export(folder);

    EXPECT_EQ(log.CountContaining(QStringLiteral("[753] r=-1, err=1460, path=\"") + folder), 1);
    ASSERT_EQ(m_boxes.Boxes().size(), 1);
    EXPECT_TRUE(m_boxes.Boxes().first().text.endsWith(QStringLiteral("ERROR: (1460) ") + GetErrorText(1460)));

    // The worker is released only now and then joined, so the checks below see what it left
    // behind.
    gate.set_value();
    worker.join();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{kArchiveName});
    QFile kept(archive);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the morning's export"));
    EXPECT_TRUE(ReportFilesLeft().isEmpty());
}

TEST_F(EventLogCommands, OpenEventLogHandsTheLogToTheDesktopAndAFailureBeeps)
{
    // The launcher records the xdg-open request instead of starting a program.
    ProcessLauncherScript launcher;
    const QString path = gEventLog.Store()->Path();
    m_dlg->Command(ID_HELP_OPEN_EVENT_LOG)->trigger();
    QList<ProcessRequest> opened = launcher.RequestsFor(QStringLiteral("xdg-open"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].arguments, QStringList{path});
    EXPECT_TRUE(m_boxes.Beeps().isEmpty());

    EventLogCapture log;
    // An exit code of 4 from xdg-open makes the command fail: the last error becomes 31, a log
    // line names the path, and a beep sounds.
    launcher.AnswerProgram(QStringLiteral("xdg-open"), ProcessResult::Exit(4));
    m_dlg->Command(ID_HELP_OPEN_EVENT_LOG)->trigger();
    EXPECT_EQ(GetLastError(), DWORD(31));
    EXPECT_EQ(log.CountContaining(QStringLiteral("[748] path=\"") + path + QStringLiteral("\"")), 1);
    EXPECT_EQ(m_boxes.Beeps(), (QList<UINT>{MB_ICONHAND}));
}

} // namespace
