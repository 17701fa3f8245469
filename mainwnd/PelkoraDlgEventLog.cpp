// The Help menu's event-log commands: the program's event log opened in the
// desktop's program for it, and the event-log report exported as a zip
// archive into a folder the user picks.
#include "mainwnd/PelkoraDlg.h"

#include "app/DelayedOpRunner.h"
#include "app/EventLogExport.h"
#include "app/FileDialogs.h"
#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/ShellServices.h"
#include "foundation/Clock.h"
#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/EventStore.h"
#include "foundation/FileDelete.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/StringIds.h"
#include "mainwnd/MainWndIds.h"
#include "storage/DbLocation.h"
#include "storage/Sha1.h"
#include "storage/ZipJob.h"

#include <QAction>
#include <QDate>
#include <QDir>

#include <memory>
#include <mutex>

namespace {

// The folder browser's flags: file-system folders only, in the resizable dialog.
constexpr DWORD BIF_RETURNONLYFSDIRS = 0x1;
constexpr DWORD BIF_NEWDIALOGSTYLE = 0x40;

// The report's file in the private temporary folder: this prefix, a random
// part and the suffix.
constexpr char16_t kReportPrefix[] = u"A2FE1021-CEE2-4FE7-A219-E6B9454FDF96.";
constexpr char16_t kReportSuffix[] = u".dat";

// How long a cancelled export may go on before the runner leaves it running.
constexpr DWORD kExportGraceMs = 3000;

// One export, shared by the window's handler and the job's worker. After a
// cancel the runner may give up waiting (-3) and the handler return while
// the worker still runs; both sides hold this, and the one that ends last
// cleans up: the report file goes then, never while the worker still writes
// or zips it. An archive this run put in place goes when the window counted
// the run as failed, also when the worker put it there after the window had
// given up. An archive that stood there before is never touched: the zip
// replaces it only once the new one is complete.
struct EventLogExportJob {
    EventLogExportInfo request;
    QString archivePath;
    // Keeps the cancel flag that request.stop points to alive with the job.
    std::shared_ptr<std::atomic<int>> cancelFlag;

    std::mutex mutex;
    QString reportPath;           // empty until the worker made the file
    bool archiveWritten = false;  // this run put the archive in place
    bool workerEnded = false;
    bool windowEnded = false;
    bool failed = false;          // the window's verdict, set when it ends
    DWORD error = ERROR_SUCCESS;  // the job's, once workerEnded

    void SetReportPath(const QString& path)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        reportPath = path;
    }
    void SetArchiveWritten()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        archiveWritten = true;
    }
    bool WindowEnded()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return windowEnded;
    }

    // The worker's last step: the job's result and error code.
    int WorkerEnd(int result, DWORD code)
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            error = code;
            workerEnded = true;
            if (windowEnded)
                CleanUpLocked();
        }
        SetLastError(code);
        return result;
    }

    // The window's side is done with the run; runFailed: the archive is not
    // kept. The job's error code when its worker has ended, else fallback.
    DWORD WindowEnd(bool runFailed, DWORD fallback)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        windowEnded = true;
        failed = runFailed;
        CleanUpLocked();
        return workerEnded ? error : fallback;
    }

private:
    void CleanUpLocked()
    {
        if (failed && archiveWritten) {
            DeleteFileForce(archivePath);
            archiveWritten = false;
        }
        if (workerEnded && windowEnded && !reportPath.isEmpty()) {
            DeleteFileForce(reportPath);
            reportPath.clear();
        }
    }
};

// The job: the report into the temporary folder, its SHA-1, then the
// archive in the chosen folder holding it under a name made of the hash.
// 0 or 1 (the report stopped at the maximum number of entries) when the
// archive was written, -2 cancelled (1235), -1 failed.
int ExportEventLogZipCallback(EventLogExportJob& job, const CancelState& cancel)
{
    job.cancelFlag = cancel.cancelFlag;
    job.request.stop = cancel.Signal();
    const CancelSignal& stop = job.request.stop;

    const QString report = PrivateTempFolder::CreateFile(kReportPrefix, kReportSuffix);
    if (report.isEmpty()) {
        const DWORD error = GetLastError();
        gEventLog.Log(752, "r=%d, src=\"%s\", max=%I64u, fwd=%d, path=\"%s\"", -1, job.request.sourceFilter,
                      job.request.maxEntries, job.request.forwards, PrivateTempFolder::Location());
        return job.WorkerEnd(-1, error);
    }
    job.SetReportPath(report);

    const int written = ExportEventLogToFile(report, job.request);
    DWORD error = GetLastError();
    if (written == -2)
        return job.WorkerEnd(-2, ERROR_REQUEST_ABORTED);
    if (written < 0) {
        gEventLog.Log(752, "r=%d, src=\"%s\", max=%I64u, fwd=%d, path=\"%s\"", written, job.request.sourceFilter,
                      job.request.maxEntries, job.request.forwards, report);
        return job.WorkerEnd(written, error);
    }

    QString hash;
    if (Sha1HexOfFile(report, stop, hash) != 0) {
        error = GetLastError();
        if (stop.IsSet() || error == ERROR_REQUEST_ABORTED)
            return job.WorkerEnd(-2, ERROR_REQUEST_ABORTED);
        gEventLog.Log(754, "path=\"%s\"", report);
        return job.WorkerEnd(-1, error);
    }

    // A window that has given up on the run would delete the archive again:
    // the day's earlier archive is better left in place.
    if (job.WindowEnded())
        return job.WorkerEnd(-2, ERROR_REQUEST_ABORTED);
    CZipJob zip(stop);
    const int zipped =
        zip.ZipFiles({ZipItem(report, FormatString(u"VNT_PK_EventLog-%s.html", hash))}, job.archivePath);
    error = GetLastError();
    if (zipped == 1)
        return job.WorkerEnd(-2, ERROR_REQUEST_ABORTED);
    if (zipped != 0) {
        const DWORD code = zip.GetLastZipResult();
        gEventLog.Log(751, "zRes=%d: %s. Path=\"%s\"", code, FormatZipResult(code), job.archivePath);
        return job.WorkerEnd(-1, error);
    }
    job.SetArchiveWritten();
    return job.WorkerEnd(written, ERROR_SUCCESS);
}

// Opens the program's event log with the desktop's program for its kind of
// file. On failure the last error stays, event 748 is logged and the error
// beep sounds.
BOOL OpenEventViewer(QWidget* owner)
{
    const EventStore* store = gEventLog.Store();
    const QString path = store ? store->Path() : EventStore::DefaultPath();
    if (ShellExecuteOpen(owner, path, kShellOpenVerb))
        return TRUE;
    gEventLog.Log(748, "path=\"%s\"", path);
    MessageBeep(MB_ICONHAND);
    return FALSE;
}

} // namespace

void CPelkoraDlg::ConnectEventLogCommands()
{
    connect(Command(ID_HELP_OPEN_EVENT_LOG), &QAction::triggered, this, [this] { OnHelpOpenEventLog(); });
    // Queued: the export waits in a local event loop of its own.
    connect(Command(ID_HELP_EXPORT_EVENT_LOG), &QAction::triggered, this, [this] { OnHelpExportEventLog(); },
            Qt::QueuedConnection);
}

void CPelkoraDlg::OnHelpOpenEventLog() { OpenEventViewer(this); }

void CPelkoraDlg::OnHelpExportEventLog()
{
    QString folder;
    const int picked = BrowseForFolder(folder, GetSpecialFolderPath(CSIDL_DESKTOPDIRECTORY), this,
                                       BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE,
                                       gStrings.GetString(IDS_PICK_EVENT_LOG_FOLDER));
    if (picked == 1)
        return;
    if (picked != 0) {
        gEventLog.Log(749, "r=%d", picked);
        MessageBeep(MB_ICONHAND);
        return;
    }

    auto job = std::make_shared<EventLogExportJob>();
    const QDate today = Clock::NowLocal().date();
    job->archivePath = QDir(folder).filePath(FormatString(u"Pelkora EventLog Export - %04u_%02u_%02u.zip",
                                                          unsigned(today.year()), unsigned(today.month()),
                                                          unsigned(today.day())));

    const QString appName = QString::fromUtf16(kEventSourceTitle);
    EventLogExportInfo& request = job->request;
    request.title = FormatString(u"%s - %s", gStrings.GetString(IDS_EVENT_LOG_EXPORT), appName);
    request.appLink = ProductPageUrl(QStringLiteral("/pelkora"));
    request.appName = appName;
    request.version = QString::fromUtf16(kProgramVersion);
    request.monitors = CollectExportMonitors(this);
    request.selectedCountry = m_app.Settings().CntryCode;
    request.countryInUse = int(m_app.Currency().GetCurrentCode());
    request.defaultCountry = int(m_app.Currency().GetUserCountryCode());
    request.maxEntries = m_app.Settings().opts.ExprtEvtLgEntries;
    // Newest first: with a maximum the report keeps the latest entries,
    // those around the failure being reported.
    request.forwards = 0;
    if (m_app.Settings().opts.ExprtEvtLgType != 1)
        request.sourceFilter = appName;

    DelayedOpParams params;
    params.texts.text[DelayedOpText::Line1] = gStrings.GetString(IDS_EXPORTING_WAIT);
    params.owner = this;
    params.graceMs = kExportGraceMs;
    params.callback = [job](CancelState& cancel, StatusLink&, void*, std::intptr_t, std::intptr_t, std::intptr_t) {
        return ExportEventLogZipCallback(*job, cancel);
    };
    int result = -1;
    const int runner = RunDelayedOpWithDefaults(params, &result);
    const DWORD runnerError = GetLastError();

    const bool failed = !(runner == 0 || runner == 1) || !(result == 0 || result == 1);
    DWORD error = job->WindowEnd(failed, runnerError);
    if (runner == -1)
        error = runnerError;

    if (runner == -3)
        gEventLog.Log(753, "r=%d, err=%u, path=\"%s\"", result, error, job->archivePath);
    else if (runner < 0)
        gEventLog.Log(750, "rr=%d, r=%d, err=%u, path=\"%s\"", runner, result, error, job->archivePath);

    if (runner == -1 || result == -1) {
        const QString text = FormatString(u"%s\n\n%s\n\n%s: (%d) %s", gStrings.GetString(IDS_ERR_SAVE_EVENT_LOG_EXPORT),
                                          folder, gStrings.GetString(IDS_ERROR_WORD), int(error), GetUserErrorText(error));
        ShowMessageBox(this, text, QString(), MB_OK | MB_ICONERROR);
    }
}
