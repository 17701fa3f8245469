// The count report of the main window: the count collected from the sheet,
// and the report written and opened as the user chose.
#include "mainwnd/PelkoraDlg.h"

#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/ReportOpening.h"
#include "app/WaitCursor.h"
#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/FileDelete.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "mainwnd/CountReport.h"

#include <QComboBox>
#include <QLineEdit>

#include <optional>

namespace {

// The report window's kind for a count report.
constexpr int kCountReportWindow = 1;

} // namespace

BOOL CPelkoraDlg::CollectCountInfo(_COUNT_ITEMS_4_PRINT& count)
{
    count = _COUNT_ITEMS_4_PRINT();
    const CCountryCurrency& currency = m_app.Currency();
    count.usrNm = m_countedBy ? m_countedBy->currentText().trimmed() : QString();
    double drawer = 0.0;
    if (!currency.GetFormatter().ParseAmount(m_cashDrawer ? m_cashDrawer->text() : QString(), drawer, FALSE))
        MessageBeep(MB_ICONHAND);
    count.drwAmt = drawer;
    count.dtWhen = OleDateTime::GetCurrentTime();
    count.ctryCd = currency.GetCurrentCode();

    const bool includeRare = m_app.Settings().opts.IncludeRareDenoms != 0;
    for (const _DENOM_GUI_ITEM& row : currency.Rows()) {
        const auto* edit = qobject_cast<const QLineEdit*>(row.wnd[_DENOM_GUI_ITEM::WndCount].data());
        if (!edit || ((row.flgs & _DENOM_ITEM::FlagRare) && !includeRare))
            continue;
        _CURRENCY_COUNT_ITEM_4_PRINT line;
        line.amt = row.amt;
        line.nm = row.nm;
        line.flgs = row.flgs;
        line.cnt = ReadCountEdit(edit);
        count.cntCur.append(line);
    }

    for (const _PTTY_CASH_ITM& item : std::as_const(m_pettyCash.items)) {
        _PETTY_CASH_COUNT_ITEM_4_PRINT line;
        line.nm = item.itmNm;
        line.amt = item.amt;
        line.ctryCd = item.ctryCd;
        line.dtAdd = item.dtAdd;
        const _CNTD_BY_USER* user = item.usrId ? m_countedByUsers.FindUserById(item.usrId) : nullptr;
        line.usrNm = user ? user->usrNm : QString();
        line.CFR = item.CFR;
        line.cfrLd = item.cfrLd;
        count.cntPttyCsh.append(line);
    }
    return TRUE;
}

int CPelkoraDlg::OpenCountReport(const _COUNT_ITEMS_4_PRINT* count, BOOL modal)
{
    std::optional<CWaitCursor> wait(std::in_place);
    EndPettyCellEdit(FALSE, FALSE);
    _COUNT_ITEMS_4_PRINT collected;
    if (!count) {
        if (CollectCountInfo(collected))
            count = &collected;
        else
            gEventLog.LogId(200);
    }

    const int mode = int(m_app.Settings().opts.OpenRptsIn);
    QString path;
    int result = -1;
    if (count && WriteCountReportHtml(CountReportContext{m_app.Currency(), m_app.Settings()}, mode, *count, &path)) {
        // A modal report window and the questions of the opening wait for
        // the user; the openings show their own wait cursor while they work.
        wait.reset();
        result = OpenHtmlReport(path, kCountReportWindow, mode, modal, this);
        if (result < 0) {
            const DWORD error = GetLastError();
            gEventLog.Log(202, u"openIn=%d, file=\"%s\"", mode, path);
            ShowReportOpenError(path, error);
        }
    } else {
        gEventLog.Log(201, u"p=px%p, {%s}", static_cast<const void*>(count), count ? count->ToLogString() : QString());
        wait.reset();
        ShowReportViewError();
    }
    // Outside the report window a page must stay for the program that shows
    // it; a report window's own page goes when it was not shown.
    const bool ownFile = mode != kOpenReportInBrowser && mode != kOpenReportInAssociatedProgram;
    if (ownFile && result != 1 && !path.isEmpty())
        DeleteFileForce(path);
    return result;
}

void CPelkoraDlg::OnReportsCashCountingReport() { OpenCountReport(nullptr, FALSE); }

void CPelkoraDlg::ShowReportViewError()
{
    ShowMessageBox(this, FormatString(gStrings.GetString(IDS_ERR_CREATE_REPORT_VIEW), kSupportEmail), QString(),
                   MB_OK | MB_ICONERROR);
}

void CPelkoraDlg::ShowReportOpenError(const QString& path, DWORD error)
{
    ShowMessageBox(this,
                   FormatString(gStrings.GetString(IDS_ERR_OPEN_REPORT_FILE), path, kSupportEmail) +
                       FormatString(gStrings.GetString(IDS_ERROR_CODE_SUFFIX), int(error), GetUserErrorText(error)),
                   QString(), MB_OK | MB_ICONERROR);
}
