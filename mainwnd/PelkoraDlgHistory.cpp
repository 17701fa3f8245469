// Previous counts: the selection dialog run from the Reports menu, and the
// presentation of the counts it found as a CSV file or a printable page.
#include "mainwnd/PelkoraDlg.h"

#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/ReportOpening.h"
#include "app/ShellServices.h"
#include "app/WaitCursor.h"
#include "dialogs/PrevCashCountSel.h"
#include "foundation/EventLog.h"
#include "foundation/FileDelete.h"
#include "foundation/LastError.h"
#include "foundation/StringIds.h"
#include "mainwnd/MainWndIds.h"
#include "storage/HistoryCsv.h"
#include "storage/HistoryHtml.h"

#include <QAction>

namespace {

// The dialog presents through the window it was opened from.
class WindowPresenter : public CPrevCountsPresenter {
public:
    explicit WindowPresenter(CPelkoraDlg& window) : m_window(window) {}
    // The selection dialog calls this for the counts it found; the window's own
    // PresentCountHistory writes and opens the report, and its return value goes back to the
    // dialog unchanged.
    int PresentCountHistory(const QList<_COUNT_ITEMS_4_PRINT>* counts, const _HISTORY_SEARCH_PARAMS& srch) override
    {
        return m_window.PresentCountHistory(counts, srch);
    }

private:
    CPelkoraDlg& m_window;
};

} // namespace

void CPelkoraDlg::ConnectHistoryCommands()
{
    // Queued: the dialog's loop must not run inside the key that asked for it.
    connect(Command(ID_REPORTS_PREVIOUS_COUNTS), &QAction::triggered, this, [this] { OnReportsPreviousCashCounts(); },
            Qt::QueuedConnection);
}

void CPelkoraDlg::OnReportsPreviousCashCounts()
{
    // The presenter lives in this stack frame, so the dialog can reach it only while DoModal runs
    // below.
    WindowPresenter presenter(*this);
    PREV_COUNTS_SOURCES sources;
    sources.db = &m_app.Db();
    sources.profile = &m_app.Profile();
    sources.opts = &m_app.Settings().opts;
    sources.currency = &m_app.Currency();
    // The Counted-By names are taken from the users loaded during OnInitDialog, in their stored
    // order.
    for (const _CNTD_BY_USER& user : m_countedByUsers.users)
        sources.countedBy.append(user.usrNm);
    sources.presenter = &presenter;

    CPrevCashCountSel dialog(sources, this);
    const int result = dialog.DoModal();
    // IDOK and IDCANCEL are the dialog's normal ends; any other result is only logged with the
    // search and signalled with a beep.
    if (result != IDOK && result != IDCANCEL) {
        gEventLog.Log(961, u"r=%d, SRCH={%s}", result, dialog.SearchParams().ToLogString());
        MessageBeep(MB_ICONHAND);
    }
}

int CPelkoraDlg::PresentCountHistory(const QList<_COUNT_ITEMS_4_PRINT>* counts, const _HISTORY_SEARCH_PARAMS& srch)
{
    // With no list there is nothing to present: the search is logged, the report view error is
    // shown and -1 is returned.
    if (!counts) {
        gEventLog.Log(204, u"SRCH={%s}", srch.ToLogString());
        ShowReportViewError();
        return -1;
    }
    const _APP_SETTINGS& opts = m_app.Settings().opts;
    const HistoryReportContext ctx{m_app.Db(), m_app.Currency(), opts};

    // prstAs 1 and 2 both save a CSV file to srch.file; any other value builds the printable HTML
    // page further down.
    if (srch.prstAs == 1 || srch.prstAs == 2) {
        BOOL written = FALSE;
        {
            // The wait cursor lives only for the write, so it is gone before any message box
            // appears.
            const CWaitCursor wait;
            written = WriteHistoryCsv(ctx, *counts, srch);
        }
        if (!written) {
            // The error code is read before logging, which could overwrite it.
            const DWORD error = GetLastError();
            gEventLog.Log(958, u"presentAs=%d, SRCH={%s}", srch.prstAs, srch.ToLogString());
            ShowMessageBox(this, FormatReportFileError(IDS_ERR_SAVE_REPORT_FILE, srch.file, error), QString(),
                           MB_OK | MB_ICONERROR);
            return 0;
        }
        // The saved file is opened with the shell's default verb only when open4View asks for it;
        // a failed open leaves the file in place and returns 0.
        if (srch.open4View && !ShellExecuteOpen(this, srch.file, kShellDefaultVerb)) {
            const DWORD error = GetLastError();
            gEventLog.Log(959, u"presentAs=%d, SRCH={%s}", srch.prstAs, srch.ToLogString());
            ShowMessageBox(this, FormatReportFileError(IDS_ERR_OPEN_SAVED_REPORT, srch.file, error), QString(),
                           MB_OK | MB_ICONERROR);
            return 0;
        }
        return 1;
    }

    // openIn chooses the print button built into the page and tells OpenHtmlReport where the page
    // opens.
    const int openIn = int(opts.OpenRptsIn);
    QString path;
    BOOL written = FALSE;
    {
        const CWaitCursor wait;
        written = WriteHistoryHtml(ctx, *counts, srch, BuildPrintButtonHtml(openIn), &path);
    }
    if (!written) {
        gEventLog.Log(957, u"SRCH={%s}", srch.ToLogString());
        ShowReportViewError();
        return -1;
    }
    int result = 1;
    const int opened = OpenHtmlReport(path, 2, openIn, FALSE, this);
    if (opened < 0) {
        const DWORD error = GetLastError();
        gEventLog.Log(203, u"open=%d, file=\"%s\"", opened, path);
        ShowReportOpenError(path, error);
        result = -1;
    }
    // A page the report window did not take is nobody's: it goes again.
    if (result != 1 && openIn == kOpenReportInReportWindow)
        DeleteFileForce(path);
    // 1 means the page was written and opened, -1 means either step failed.
    return result;
}
