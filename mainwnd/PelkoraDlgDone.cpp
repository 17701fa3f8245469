// Finishing a count ("&DONE"), the count snapshots and restoring the last count.
#include "mainwnd/PelkoraDlg.h"

#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/ReportOpening.h"
#include "app/WaitCursor.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "mainwnd/MainWndIds.h"
#include "storage/CountHistory.h"
#include "storage/CountSnapshots.h"
#include "storage/ProgramData.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// kLastCount holds the snapshot taken on Done. kLastCountOnCancel is restored at start when
// RestoreCshCntOnCncl is set, and deleted once a count is finished.
const QString kSettings = QStringLiteral("Settings");
const QString kLastCount = QStringLiteral("LastCount");
const QString kLastCountOnCancel = QStringLiteral("LastCountOnCancel");

// The same count as far as the history is concerned: who counted, the
// drawer amount, the currency and every line; the moment of counting and
// the row ids do not count.
bool SameCount(const _COUNT_ITEMS_4_PRINT& a, const _COUNT_ITEMS_4_PRINT& b)
{
    const auto sameLine = [](const _CURRENCY_COUNT_ITEM_4_PRINT& x, const _CURRENCY_COUNT_ITEM_4_PRINT& y) {
        return x.amt == y.amt && x.nm == y.nm && x.flgs == y.flgs && x.cnt == y.cnt;
    };
    const auto samePetty = [](const _PETTY_CASH_COUNT_ITEM_4_PRINT& x, const _PETTY_CASH_COUNT_ITEM_4_PRINT& y) {
        return x.nm == y.nm && x.amt == y.amt && x.ctryCd == y.ctryCd && x.dtAdd == y.dtAdd && x.usrNm == y.usrNm;
    };
    // std::equal with four iterators also compares the lengths, so one extra line on either side
    // makes the counts differ.
    return a.usrNm == b.usrNm && a.drwAmt == b.drwAmt && a.ctryCd == b.ctryCd &&
           std::equal(a.cntCur.cbegin(), a.cntCur.cend(), b.cntCur.cbegin(), b.cntCur.cend(), sameLine) &&
           std::equal(a.cntPttyCsh.cbegin(), a.cntPttyCsh.cend(), b.cntPttyCsh.cbegin(), b.cntPttyCsh.cend(), samePetty);
}

} // namespace

// Menu commands only; the Done button is connected in InitDoneFlow.
void CPelkoraDlg::CreateDoneCommands()
{
    connect(Command(ID_FILE_DONE), &QAction::triggered, this, [this] { OnFileDone(); });
    connect(Command(ID_REPORTS_CASH_COUNT_REPORT), &QAction::triggered, this, [this] { OnReportsCashCountingReport(); });
    connect(Command(ID_FILE_RESTORE_LAST_COUNT), &QAction::triggered, this, [this] { OnFileRestoreLastCashCount(); });
    connect(Command(ID_ACCEL_RESTORE_LAST_COUNT), &QAction::triggered, this, [this] { OnAccelRestoreLastCashCount(); });
}

void CPelkoraDlg::InitDoneFlow()
{
    if (auto* done = qobject_cast<QPushButton*>(Control(IDC_DONE)))
        connect(done, &QPushButton::clicked, this, [this] { OnBnClickedDone(); });
    // The totals are computed once the window is filled.
    if (m_app.Settings().opts.RestoreCshCntOnCncl)
        RestoreCountSnapshot(kLastCountOnCancel, FALSE);
}

void CPelkoraDlg::OnBnClickedDone() { DoDone(TRUE); }

void CPelkoraDlg::OnFileDone() { DoDone(TRUE); }

// OnDone's -1 leaves everything as it is. 0 with CloseAppAfterDoneBtn off keeps the window open. 0
// with the option on, or 1 (an empty sheet) in any case, ends the dialog, unless a report window
// refuses to close.
void CPelkoraDlg::DoDone(BOOL checkUser)
{
    // The window is ending already.
    if (m_exitSaved)
        return;
    // Both callers pass TRUE, so the counted-by check runs.
    const int r = OnDone(checkUser ? FALSE : TRUE);
    if (r == -1)
        return;
    if (r == 0 && !m_app.Settings().opts.CloseAppAfterDoneBtn) {
        ClearCount();
        return;
    }
    if (!CloseReportWindowsForExit())
        return;
    SaveStateForExit();
    EndDialog(IDOK);
}

// Returns -1 when the count is not finished: the name is missing, the count info cannot be
// collected, or the report is not shown. It also returns -1 after a finished count whose snapshot
// failed to save, with the sheet already cleared. Returns 1 for an empty sheet, once the user and
// drawer are stored. Returns 0 for a stored, cleared count.
int CPelkoraDlg::OnDone(BOOL skipUserCheck)
{
    EndPettyCellEdit(FALSE, FALSE);
    const _APP_SETTINGS& opts = m_app.Settings().opts;
    const QString name = m_countedBy ? m_countedBy->currentText().trimmed() : QString();
    const BOOL empty = IsCountSheetEmpty(nullptr);
    // A name is required only for a non-empty sheet and only when CountedByCheck is 1 or 2; that
    // value is passed on to the reminder.
    if (!empty && !skipUserCheck && (opts.CountedByCheck == 1 || opts.CountedByCheck == 2) && name.isEmpty()) {
        StartCountedByBlink(int(opts.CountedByCheck));
        return -1;
    }
    // The name is there now: a reminder still blinking must not finish the
    // count a second time when it runs out.
    StopCountedByBlink();

    // The boxes wait for the user, so they do not show the wait cursor.
    std::optional<CWaitCursor> wait(std::in_place);
    // The wait cursor is dropped while the box is shown and taken again afterwards.
    const auto showError = [&](int text) {
        wait.reset();
        ShowMessageBox(this, FormatString(gStrings.GetString(text), kSupportEmail), QString(), MB_ICONERROR);
        wait.emplace();
    };

    // A name that could not be added is logged and beeped, but the count still goes on.
    if (AddCountedByUser(name, TRUE) == -1) {
        gEventLog.Log(550, u"nm=\"%s\"", name);
        MessageBeep(MB_ICONHAND);
    }
    _PERSISTENT_DATA& data = m_app.PersistentData();
    const _CNTD_BY_USER* user = name.isEmpty() ? nullptr : FindCountedByUser(name);
    // 0 when there is no name or no stored user has it.
    data.lstCntUstId = user ? int(user->id) : 0;
    double drawer = 0.0;
    m_app.Currency().GetFormatter().ParseAmount(m_cashDrawer ? m_cashDrawer->text() : QString(), drawer, FALSE);
    data.drwAmt = drawer;
    if (!WriteProgramDataRow(m_app.Db(), data)) {
        gEventLog.Log(184, u"PPD={%s}", data.ToLogString());
        MessageBeep(MB_ICONHAND);
    }

    // An empty sheet stores only the user and the drawer amount: no snapshot, no history row and
    // no report.
    if (empty) {
        DeleteSettingsValue(m_app.Profile(), kLastCountOnCancel);
        ClearCount();
        return 1;
    }

    bool snapshotFailed = false;
    // This failure does not stop the history save or the report; it only turns the final result
    // into -1, so DoDone does not end the window.
    if (!SaveCountSnapshot(kLastCount, TRUE)) {
        gEventLog.LogId(185);
        MessageBeep(MB_ICONHAND);
        snapshotFailed = true;
    }

    _COUNT_ITEMS_4_PRINT count;
    if (!CollectCountInfo(count)) {
        gEventLog.LogId(186);
        showError(IDS_ERR_GENERATE_REPORT_VIEW);
        return -1;
    }

    // A count stored by a Done whose report was not shown is not stored again.
    if (m_storedCount && SameCount(*m_storedCount, count)) {
        // The stored row's id is taken over, so the repeated Done refers to the row that already
        // exists.
        count.id = m_storedCount->id;
    } else if (SaveCountToHistory(m_app.Db(), count, int(opts.MaxStoredCashCnts))) {
        m_storedCount = count;
    } else {
        gEventLog.Log(187, u"CI={%s}", count.ToLogString());
        showError(IDS_ERR_SAVE_COUNT);
    }

    if (opts.DoneAutoPrntCashCnt) {
        // The report is modal only when reports open in the report window and the program closes
        // after Done.
        const BOOL modal = opts.OpenRptsIn == kOpenReportInReportWindow && opts.CloseAppAfterDoneBtn ? TRUE : FALSE;
        wait.reset();
        const int r = OpenCountReport(&count, modal);
        wait.emplace();
        // 0 stops the finish without logging; any other value but 1 is logged and beeped. In both
        // cases the sheet stays filled.
        if (r == 0)
            return -1;
        if (r != 1) {
            gEventLog.Log(188, u"r=%d, CI={%s}", r, count.ToLogString());
            MessageBeep(MB_ICONHAND);
            return -1;
        }
    }

    DeleteSettingsValue(m_app.Profile(), kLastCountOnCancel);
    ClearCount();
    return snapshotFailed ? -1 : 0;
}

BOOL CPelkoraDlg::SaveCountSnapshot(const QString& name, BOOL skipWhenEmpty)
{
    QList<_COUNT_ITEM> items;
    // With skipWhenEmpty, an empty sheet returns TRUE without writing, so the previous snapshot
    // stays.
    if (IsCountSheetEmpty(&items) && skipWhenEmpty)
        return TRUE;
    // The currency code stored with the snapshot lets RestoreCountSnapshot and
    // HasRestorableLastCount refuse it under another currency.
    const DWORD code = m_app.Currency().GetCurrentCode();
    if (!WriteCountSnapshot(m_app.Profile(), kSettings, name, int(code), items)) {
        gEventLog.Log(512, u"key=\"%s\", b0=%d, ctryCd=0x%x, cnt=%d", name, skipWhenEmpty, code, int(items.size()));
        return FALSE;
    }
    // "Restore &Last Cash Count..." and its key follow the snapshot at once,
    // not only when the menu next opens.
    if (name == kLastCount) {
        if (QAction* restore = Command(ID_FILE_RESTORE_LAST_COUNT))
            restore->setEnabled(HasRestorableLastCount());
    }
    return TRUE;
}

BOOL CPelkoraDlg::RestoreCountSnapshot(const QString& name, BOOL recalc)
{
    QList<_COUNT_ITEM> items;
    int code = 0;
    if (!ReadCountSnapshot(m_app.Profile(), kSettings, name, items, &code))
        return FALSE;
    // The counts of another currency would land on rows of the same value
    // that mean other coins.
    if (DWORD(code) != m_app.Currency().GetCurrentCode())
        return FALSE;
    ApplyCountItems(items, recalc);
    return TRUE;
}

// TRUE when a snapshot can be read and either holds no positive count or was taken under the
// current currency. A snapshot of only zeros is treated as restorable in any currency.
BOOL CPelkoraDlg::HasRestorableLastCount()
{
    QList<_COUNT_ITEM> items;
    int code = 0;
    if (!ReadCountSnapshot(m_app.Profile(), kSettings, kLastCount, items, &code))
        return FALSE;
    const bool counted = std::any_of(items.cbegin(), items.cend(), [](const _COUNT_ITEM& item) { return item.cnt > 0; });
    return !counted || DWORD(code) == m_app.Currency().GetCurrentCode() ? TRUE : FALSE;
}

void CPelkoraDlg::OnFileRestoreLastCashCount()
{
    // A non-empty sheet asks first, and any answer but Yes, including Cancel, keeps the sheet. An
    // empty sheet is restored without asking.
    if (!IsCountSheetEmpty(nullptr) &&
        ShowMessageBox(this, gStrings.GetString(IDS_ASK_RESTORE_LAST_COUNT), QString(),
                       MB_YESNOCANCEL | MB_ICONINFORMATION) != IDYES)
        return;
    RestoreLastCount();
}

// The accelerator restores without asking, even over a filled sheet.
void CPelkoraDlg::OnAccelRestoreLastCashCount() { RestoreLastCount(); }

void CPelkoraDlg::RestoreLastCount()
{
    // Totals are off while the counts are applied. One RecalcTotals follows, also when the restore
    // failed.
    m_totalsEnabled = FALSE;
    if (!RestoreCountSnapshot(kLastCount, FALSE)) {
        gEventLog.LogId(198);
        MessageBeep(MB_ICONHAND);
    }
    m_totalsEnabled = TRUE;
    RecalcTotals(TRUE, nullptr);
}
