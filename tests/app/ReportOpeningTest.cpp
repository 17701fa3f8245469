/*
 * Checks OpenHtmlReport across its three openIn modes, and the print button HTML it builds. Mode 0
 * hands the file URL to xdg-open. Mode 1 first asks xdg-mime for the text/html handler, and if
 * there is none it asks the user through a yes/no/cancel box. Mode 2 opens the report window.
 * ProcessLauncherScript records each launch and answers with scripted results, MessageBoxScript
 * answers boxes, and EventLogCapture counts log lines. Each must be in scope while OpenHtmlReport
 * runs, so every test creates them first.
 */
#include "app/ReportOpening.h"

#include "app/Dialog.h"
#include "app/MessageBoxSeam.h"
#include "app/ProcessLauncher.h"
#include "app/ProgramMainWindow.h"
#include "app/QtPrinters.h"
#include "app/ReportWindow.h"
#include "app/ShellServices.h"
#include "EventLogCapture.h"
#include "ReportFixture.h"
#include "TestBrowser.h"
#include "foundation/LastError.h"
#include "foundation/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

namespace {

// These are the program names the tests look up among the launcher's recorded requests.
const QString kXdgOpen = QStringLiteral("xdg-open");
const QString kXdgMime = QStringLiteral("xdg-mime");

TEST(OpenHtmlReport, RefusesAMissingPathAndOtherExtensionsInEveryMode)
{
    ProcessLauncherScript launcher;
    // Both refusals are checked in every mode, the report-window mode included.
    for (int openIn : {0, 1, 2}) {
        // Clearing the last error ensures the checks see the value set by the call itself.
        SetLastError(0);
        EXPECT_EQ(OpenHtmlReport(QString(), 1, openIn, FALSE, nullptr), -1);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(OpenHtmlReport(QStringLiteral("/srv/report.txt"), 1, openIn, FALSE, nullptr), -1);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ORDINAL));
    }
    // Neither refusal launches anything, in any mode.
    EXPECT_TRUE(launcher.Requests().isEmpty());
}

TEST(OpenHtmlReport, BrowserAndAssociatedProgramGetTheFileUrl)
{
    ReportFixture report;
    // The fixture's file name holds a '#' and a blank, so the exact escaped URL is what every
    // launch must carry.
    const QString url = PathToFileUrl(report.Path());
    ProcessLauncherScript launcher;
    // With xdg-settings answered as a missing program, mode 0 still sends the file URL to xdg-open
    // as its only argument.
    launcher.AnswerProgram(QStringLiteral("xdg-settings"), ProcessResult::NotStarted(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(OpenHtmlReport(report.Path(), 1, 0, FALSE, nullptr), 1);
    EXPECT_EQ(launcher.RequestsFor(kXdgOpen).last().arguments, QStringList {url});

    // A non-empty desktop entry from xdg-mime counts as an associated program, and the file then
    // goes to xdg-open, its second request in this test.
    launcher.AnswerProgram(kXdgMime, ProcessResult::Exit(0, "pelkora-viewer.desktop\n"));
    EXPECT_EQ(OpenHtmlReport(report.Path(), 1, 1, FALSE, nullptr), 1);
    EXPECT_EQ(launcher.RequestsFor(kXdgMime).last().arguments,
              (QStringList {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")}));
    EXPECT_EQ(launcher.RequestsFor(kXdgOpen).size(), 2);

    EventLogCapture log;
    // An answer with no program name applies to every later launch, so xdg-open now exits with 4.
    // The report fails with -1 and ERROR_GEN_FAILURE, and one log line carries the URL.
    launcher.Answer(ProcessResult::Exit(4));
    EXPECT_EQ(OpenHtmlReport(report.Path(), 1, 1, FALSE, nullptr), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_GEN_FAILURE));
    EXPECT_EQ(log.CountContaining(QStringLiteral("[948] url=") + url), 1);
}

TEST(OpenHtmlReport, WithoutAnAssociatedProgramTheUserChooses)
{
    ReportFixture report;
    const QString url = PathToFileUrl(report.Path());
    struct Row {
        int answer;
        int result;
        const char* program;  // what opens the report
    };
    // Each row gives the answer to the warning box, the expected result and the program that gets
    // the URL. Yes opens the test browser, No opens xdg-open, and Cancel opens nothing and returns
    // 0.
    const Row rows[] = {{IDYES, 1, "pelkora-test-browser"}, {IDNO, 1, "xdg-open"}, {IDCANCEL, 0, nullptr}};
    for (const Row& row : rows) {
        // The scripts are fresh for each row, so one row's requests and boxes are not counted in
        // the next.
        ProcessLauncherScript launcher;
        // A bare newline from xdg-mime means no associated program, which brings up the question.
        launcher.AnswerProgram(kXdgMime, ProcessResult::Exit(0, "\n"));
        ASSERT_TRUE(InstallTestBrowser(launcher));
        MessageBoxScript boxes;
        boxes.Answer(row.answer);
        EventLogCapture log;
        EXPECT_EQ(OpenHtmlReport(report.Path(), 1, 1, FALSE, nullptr), row.result) << row.answer;
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONWARNING));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral(
            "Error: (1155) No application is associated with the specified file for this operation.")));
        EXPECT_TRUE(boxes.Boxes()[0].text.endsWith(QStringLiteral("support@vontaro.example")));
        EXPECT_EQ(log.CountContaining(QStringLiteral("[951] url=") + url), 1);
        if (row.program) {
            ASSERT_EQ(launcher.RequestsFor(QString::fromUtf8(row.program)).size(), 1);
            EXPECT_EQ(launcher.RequestsFor(QString::fromUtf8(row.program))[0].arguments.last(), url);
        } else {
            // Cancel sets ERROR_CANCELLED, launches nothing and leaves the report file in place.
            EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
            EXPECT_TRUE(launcher.RequestsFor(kXdgOpen).isEmpty());
            EXPECT_TRUE(QFile::exists(report.Path())) << "the report stays unopened";
        }
    }
}

TEST(OpenHtmlReport, ReportWindowModelessIsListedAndDeletesItsFile)
{
    ReportFixture report;
    // A modeless report window returns at once with 1 and is listed by OpenPrintWindows. Its
    // request takes the mode from the second argument and asks for the file to be deleted.
    EXPECT_EQ(OpenHtmlReport(report.Path(), 2, 2, FALSE, nullptr), 1);
    ASSERT_EQ(OpenPrintWindows().size(), 1);
    const PrintWindowRequest& r = OpenPrintWindows()[0]->Request();
    EXPECT_EQ(r.mode, 2);
    EXPECT_EQ(r.modal, 0);
    EXPECT_EQ(r.deleteFile, 1);
    EXPECT_EQ(r.title, QStringLiteral("Report For Printing"));
    EXPECT_EQ(r.pendingText, QStringLiteral("Pending"));
    // Closing the windows returns 0 when none refuses, and closing removes the report file because
    // deleteFile was set.
    EXPECT_EQ(ManagePrintWindows(1, TRUE, 5000), 0);
    EXPECT_FALSE(QFile::exists(report.Path()));
}

// The main window hidden for a modal report keeps its loop, and is closed
// when the report ends; when the report cannot open, it comes back and stays.
TEST(OpenHtmlReport, ModalReportHidesTheMainWindowAndClosesItAfterwards)
{
    ReportFixture report;
    CDialog main;
    SetProgramMainWindow(&main);
    bool mainHiddenAndRunning = false;
    int result = 0;
    // The report is opened from inside the main window's own modal loop. singleShot(0) runs the
    // lambda only after DoModal has started.
    QTimer::singleShot(0, &main, [&] {
        // The hook replaces the report's modal loop. It records whether the main window is hidden
        // yet still in its loop, then returns IDOK at once.
        CDialog::SetModalLoopHook([&](CDialog& dlg) {
            mainHiddenAndRunning = !main.isVisible() && main.IsRunning();
            dlg.show();
            return int(IDOK);
        });
        result = OpenHtmlReport(report.Path(), 1, 2, TRUE, &main);
        CDialog::SetModalLoopHook({});
    });
    // The main window's loop ends with IDCANCEL because the report closed it.
    EXPECT_EQ(main.DoModal(), IDCANCEL);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(mainHiddenAndRunning);

    EventLogCapture log;
    CDialog second;
    SetProgramMainWindow(&second);
    bool shownAgain = false;
    QTimer::singleShot(0, &second, [&] {
        result = OpenHtmlReport(report.FilePath(QStringLiteral("missing.htm")), 1, 2, TRUE, &second);
        // The missing file makes the report fail. processEvents lets the main window show again
        // before visibility is checked.
        QCoreApplication::processEvents();
        shownAgain = second.isVisible() && second.IsRunning();
        // Here the report does not close the main window, so the test ends its loop itself.
        second.EndDialog(IDOK);
    });
    EXPECT_EQ(second.DoModal(), IDOK);
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(shownAgain);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[966] h=0x")), 1);
    SetProgramMainWindow(nullptr);
}

TEST(PrintButtonHtml, TheIconIsAResourceInTheWindowAndAFileOutside)
{
    const QString fileIcon = PathToFileUrl(PrivateTempFolder::Path() + QStringLiteral("/plkraprnticn.gif"));
    // Outside the report window (openIn 0 and 1) the icon is a GIF file URL in the private temp
    // folder. The report window itself gets a qrc resource URL.
    const std::pair<int, QString> rows[] = {{0, fileIcon}, {1, fileIcon}, {2, QStringLiteral("qrc:/gif/174.gif")}};
    for (const auto& [openIn, icon] : rows) {
        EXPECT_EQ(BuildPrintButtonHtml(openIn),
                  QStringLiteral("<div class=\"pos_fixed\"><a href=\"javascript:window.print();\" style=\"text-decoration: "
                                 "none;\" title=\"Click here to print this document\"><img style='border: none; width: "
                                 "1.4em; height: 1.4em;' alt='Click here to print this document' src=\"") +
                      icon + QStringLiteral("\"></img>&nbsp;<span>Print...</span></a></div>"))
            << openIn;
    }
    // The icon file is written for outside viewers, for whom a resource URL would point nowhere.
    EXPECT_TRUE(QFile::exists(PrivateTempFolder::Path() + QStringLiteral("/plkraprnticn.gif")));
}

} // namespace
