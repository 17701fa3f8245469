// Closing the main window: the unfinished count is kept for the next start,
// the report windows are closed, and the window's state is saved.
#include "mainwnd/PelkoraDlg.h"

#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/ReportWindow.h"
#include "app/WaitCursor.h"
#include "foundation/EventLog.h"
#include "storage/CountSnapshots.h"
#include "storage/ProgramData.h"

#include <QCloseEvent>
#include <QLineEdit>

namespace {

constexpr DWORD kReportWindowsWaitMs = 5000;

} // namespace

void CPelkoraDlg::closeEvent(QCloseEvent* event)
{
    // Done has ended the window already; the close that a modal report
    // posts when it ends comes after that.
    if (m_exitSaved || m_destroyed) {
        event->accept();
        return;
    }
    // Closing waits for the report windows; a close asked for meanwhile is
    // answered by the one under way.
    if (m_closing) {
        event->ignore();
        return;
    }
    m_closing = true;
    const BOOL closed = OnClose();
    m_closing = false;
    if (!closed) {
        event->ignore();
        return;
    }
    CDialog::closeEvent(event);
}

BOOL CPelkoraDlg::OnClose()
{
    if (!SaveCountSnapshot(QStringLiteral("LastCountOnCancel"), FALSE))
        gEventLog.LogId(511);
    if (!CloseReportWindowsForExit())
        return FALSE;
    SaveStateForExit();
    return TRUE;
}

BOOL CPelkoraDlg::CloseReportWindowsForExit()
{
    const int r = ManagePrintWindows(1, TRUE, kReportWindowsWaitMs);
    // A report window that is still printing, whose user chose to keep it.
    if (r == 2)
        return FALSE;
    if (r != 0)
        gEventLog.Log(988, u"r=%d", r);
    return TRUE;
}

void CPelkoraDlg::SaveStateForExit()
{
    if (m_exitSaved)
        return;
    m_exitSaved = true;
    const CWaitCursor wait;
    if (!SavePersistentState()) {
        gEventLog.LogId(602);
        MessageBeep(MB_ICONHAND);
    }
}

BOOL CPelkoraDlg::SavePersistentState()
{
    BOOL ok = TRUE;
    EndPettyCellEdit(FALSE, FALSE);
    RecalcTotals(TRUE, nullptr);
    if (!SavePettyColumnLayout()) {
        gEventLog.LogId(601);
        ok = FALSE;
    }
    _PERSISTENT_DATA& data = m_app.PersistentData();
    if (m_cashDrawer) {
        double drawer = 0.0;
        m_app.Currency().GetFormatter().ParseAmount(m_cashDrawer->text(), drawer, FALSE);
        data.drwAmt = drawer;
    }
    if (!WriteProgramDataRow(m_app.Db(), data)) {
        gEventLog.Log(229, u"PPD={%s}", data.ToLogString());
        ok = FALSE;
    }
    if (!SavePettyCashItems(TRUE)) {
        gEventLog.LogId(190);
        ok = FALSE;
    }
    if (!WritePersistentSettings(m_app.Profile(), m_app.Settings())) {
        gEventLog.LogId(191);
        ok = FALSE;
    }
    return ok;
}
