/*
 * Opens a generated HTML report in the web browser, the desktop's handler for web pages, or the
 * built-in report window, and builds the report's print button. OpenHtmlReport checks the path and
 * its extension, makes a file URL and picks the route by openIn. The report window route fills a
 * PrintWindowRequest for ShowPrintWindow. Each route returns 1 shown, 0 left unopened or -1
 * failed.
 */
#include "app/ReportOpening.h"

#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/ProgramMainWindow.h"
#include "app/ReportWindow.h"
#include "app/ShellServices.h"
#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "foundation/TextUtils.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QWidget>

namespace {

constexpr int kPrintIconId = 174;
constexpr char16_t kPrintIconType[] = u"GIF";

// OpenRptsIn 1: the program associated with web pages; when there is none
// the user chooses between the web browser, xdg-open's own choice and nothing.
int OpenInAssociatedProgram(const QString& url, QWidget* owner)
{
    QString program;
    const DWORD error = QueryDefaultApplication(QStringLiteral("text/html"), program);
    if (error == ERROR_SUCCESS) {
        // Only the error code of the text/html query decides the route; with a handler the URL
        // goes to the shell's open verb, and a failure returns -1 without asking.
        if (ShellExecuteOpen(owner, url, kShellOpenVerb))
            return 1;
        gEventLog.Log(948, "url=%s", url);
        return -1;
    }
    gEventLog.Log(951, "url=%s", url);
    QString text = gStrings.GetString(IDS_ASK_OPEN_REPORT_WITHOUT_PROGRAM);
    text.replace(QStringLiteral("#ECD#"),
                 error > 0x3FFFFFFF ? FormatString(u"0x%X", error) : FormatString(u"%d", int(error)));
    text.replace(QStringLiteral("#EMSG#"), GetUserErrorText(error));
    text.replace(QStringLiteral("#DEV#"), QString::fromUtf16(kSupportEmail));
    const int answer = ShowMessageBox(owner, text, QString(), MB_YESNOCANCEL | MB_ICONWARNING);
    // Yes opens the web browser, No lets the shell's default verb choose, and Cancel or any other
    // answer gives 0 with ERROR_CANCELLED.
    switch (answer) {
    case IDYES: return OpenUrlInBrowser(url, TRUE, nullptr) ? 1 : -1;
    case IDNO: return ShellExecuteOpen(owner, url, kShellDefaultVerb) ? 1 : -1;
    case IDCANCEL: SetLastError(ERROR_CANCELLED); return 0;
    default:
        gEventLog.Log(949, "r=%d", answer);
        SetLastError(ERROR_CANCELLED);
        return 0;
    }
}

int OpenInReportWindow(const QString& path, int mode, BOOL modal, QWidget* owner)
{
    // The window deletes the file when it goes; auto-print follows the PrintAutoPopupPrntDlg
    // option, or is 0 without an app.
    PrintWindowRequest request(mode);
    request.modal = modal;
    request.filePath = path;
    request.deleteFile = TRUE;
    request.autoPrint = GetApp() ? int(GetApp()->Settings().opts.PrintAutoPopupPrntDlg) : 0;
    request.title = gStrings.GetString(IDS_REPORT_WINDOW_TITLE);
    request.pendingText = gStrings.GetString(IDS_REPORT_PRINT_PENDING);
    request.question = gStrings.GetString(IDS_ASK_CLOSE_PENDING_PRINT);

    // Only a modal request hides the main window; for a modeless one main stays null and nothing
    // below touches it.
    QWidget* main = modal ? ProgramMainWindow() : nullptr;
    const bool hidMain = main && main->isVisible();
    if (hidMain)
        main->hide();
    if (!ShowPrintWindow(request, owner)) {
        const DWORD error = GetLastError();
        gEventLog.Log(966, "h=0x%p", static_cast<const void*>(owner));
        // The program must not stay without a window: the main window comes back.
        if (hidMain)
            main->show();
        // Keeps the opening's error, or ERROR_GEN_FAILURE when none was set, so -1 never comes
        // with a success code.
        SetLastError(error != ERROR_SUCCESS ? error : DWORD(ERROR_GEN_FAILURE));
        return -1;
    }
    if (main) {
        // ShowPrintWindow returns only after a modal window ends, so the main window's close is
        // posted now; if posting fails it is shown again.
        if (!QMetaObject::invokeMethod(main, [main] { main->close(); }, Qt::QueuedConnection)) {
            gEventLog.LogId(1009);
            MessageBeep(MB_ICONHAND);
            if (hidMain)
                main->show();
        }
    }
    SetLastError(ERROR_SUCCESS);
    return 1;
}

} // namespace

int OpenHtmlReport(const QString& path, int mode, int openIn, BOOL modal, QWidget* owner)
{
    if (path.isEmpty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // Only the last suffix counts, case-insensitively: "r.HTML" passes, while "r.html.txt" and
    // "r.htmlx" fail with ERROR_INVALID_ORDINAL.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QStringLiteral("htm"), Qt::CaseInsensitive) != 0 &&
        suffix.compare(QStringLiteral("html"), Qt::CaseInsensitive) != 0) {
        SetLastError(ERROR_INVALID_ORDINAL);
        return -1;
    }
    BOOL made = FALSE;
    const QString url = PathToFileUrl(path, &made);
    // No error is set here; the result is -1 with whatever PathToFileUrl left.
    if (!made)
        return -1;
    switch (openIn) {
    case kOpenReportInBrowser: return OpenUrlInBrowser(url, TRUE, nullptr) ? 1 : -1;
    case kOpenReportInAssociatedProgram: return OpenInAssociatedProgram(url, owner);
    // Any openIn other than 0 and 1 opens the report window, which is given the plain path rather
    // than the URL.
    default: return OpenInReportWindow(path, mode, modal, owner);
    }
}

QString BuildPrintButtonHtml(int openIn)
{
    QString icon;
    // An empty path from TempFilePath leaves the icon empty, which the later check logs.
    if (openIn == kOpenReportInBrowser || openIn == kOpenReportInAssociatedProgram) {
        const QString file = TempFilePath(QString::fromUtf16(kPrintIconFileName), kPrintIconId,
                                          QString::fromUtf16(kPrintIconType));
        if (!file.isEmpty())
            icon = PathToFileUrl(file);
    } else {
        icon = BuildResourceUrl(kPrintIconId, QString::fromUtf16(kPrintIconType));
    }
    if (icon.isEmpty())
        gEventLog.LogId(991);
    // The page's print link starts with "javascript:", which the report window treats as a print
    // request and strips from printouts.
    const QString tip = MakeHtmlSafe(gStrings.GetString(IDS_PRINT_BUTTON_TIP));
    return FormatString(u"<div class=\"pos_fixed\"><a href=\"javascript:window.print();\" style=\"text-decoration: "
                        u"none;\" title=\"%s\"><img style='border: none; width: 1.4em; height: 1.4em;' alt='%s' "
                        u"src=\"%s\"></img>&nbsp;<span>%s</span></a></div>",
                        tip, tip, icon, MakeHtmlSafe(gStrings.GetString(IDS_PRINT_BUTTON)));
}
