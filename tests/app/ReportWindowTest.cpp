/*
 * Checks the report window, CIEPrintDlg: how ShowPrintWindow opens it from a PrintWindowRequest,
 * how OpenPrintWindows lists it and how ManagePrintWindows closes or prunes it. Before each test
 * the fixture clears the saved zoom and placement, and its member scripts record launches, message
 * boxes, beeps and print dialogs. This lets link clicks, printing, zoom and closing be checked
 * without outside programs or printers. Free helpers build a fourteen-line history page and
 * measure the laid-out text for word breaks and horizontal reach. The two-monitor case runs as a
 * disabled test inside a child process given its own offscreen screen configuration.
 */
#include "app/ReportWindow.h"

#include "app/MessageBoxSeam.h"
#include "app/PrintDialogSeam.h"
#include "app/ProcessLauncher.h"
#include "app/QtPrinters.h"
#include "app/ProgramMainWindow.h"
#include "app/ShellServices.h"
#include "EventLogCapture.h"
#include "ReportFixture.h"
#include "common/InterfaceLanguage.h"
#include "common/TestChild.h"
#include "foundation/CountryCurrency.h"
#include "foundation/CountryTable.h"
#include "foundation/LastError.h"
#include "storage/HistoryHtml.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <optional>

namespace {

void ClearReportPlacement(SettingsStore& store)
{
    // Deletes the five placement values under both key prefixes, so a window opened afterwards
    // falls back to its default size and place.
    for (const char* s : {"_Mx", "_l", "_t", "_r", "_b"}) {
        store.DeleteValue(QStringLiteral("PrntWndPK") + QLatin1String(s));
        store.DeleteValue(QStringLiteral("PrntWndPrvPK") + QLatin1String(s));
    }
}

// The previous-counts page of one rouble count with fourteen denominations
// (coins and banknotes told apart), in the interface language of the moment.
QString FourteenDenominationsPage()
{
    _CURRENCY_FOTMAT_RAW format;
    QList<_DENOM_ITEM> list;
    // An empty string tells the caller that the built-in data for country 7 is missing, and the
    // caller turns that into an assertion failure.
    if (GetBuiltInCurrencyData(7, &format, &list, 3) != 7 || list.isEmpty())
        return QString();
    CCountryCurrency currency;
    currency.SetCountry(7, FALSE, format, list);
    CHistoryDb db;
    const _APP_SETTINGS settings;
    // The locale is Russian in both passes of the caller; only the interface language differs
    // between them.
    const HistoryReportContext ctx{db, currency, settings, QLocale(QLocale::Russian, QLocale::Russia)};
    _COUNT_ITEMS_4_PRINT count;
    count.usrNm = QStringLiteral("Front Desk");
    count.dtWhen = OleDateTime(2024, 3, 5, 14, 30, 0);
    count.drwAmt = 5000;
    count.ctryCd = 7;
    for (int i = 0; i < 14; ++i) {
        const _DENOM_ITEM& d = list[i % list.size()];
        _CURRENCY_COUNT_ITEM_4_PRINT line;
        line.amt = d.amt;
        line.nm = d.nm;
        line.flgs = d.flgs;
        line.cnt = i % 3;
        count.cntCur << line;
    }
    _HISTORY_SEARCH_PARAMS srch;
    srch.dtFrom = OleDateTime(2024, 3, 1, 0, 0, 0);
    srch.dtTo = OleDateTime(2024, 3, 31, 23, 59, 59);
    srch.scs = {1, 0x80};
    // The page carries the report window's print button, so it loads with the same HTML a real
    // report has.
    return BuildHistoryHtml(ctx, {count}, srch, BuildPrintButtonHtml(kOpenReportInReportWindow),
                            OleDateTime(2024, 3, 6, 10, 0, 0));
}

// Each line of the laid-out document that ends inside a word, with the
// place of the break marked: "Банкнот|ы".
QStringList WordsBrokenInside(const QTextDocument* doc)
{
    QStringList out;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QString text = block.text();
        for (int i = 1; i < layout->lineCount(); ++i) {
            const int at = layout->lineAt(i).textStart();
            // A break is inside a word when the characters on both sides are letters or digits.
            // The last word before it and the first word after are joined around '|'.
            if (at > 0 && at < text.size() && text[at - 1].isLetterOrNumber() && text[at].isLetterOrNumber())
                out << text.left(at).section(QLatin1Char(' '), -1) + QLatin1Char('|') + text.mid(at).section(QLatin1Char(' '), 0, 0);
        }
    }
    return out;
}

// The right edge of the text that reaches farthest, in document coordinates.
qreal RightmostText(const QTextDocument* doc)
{
    qreal right = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // Block left plus line x plus natural width is where the text really ends, not the width
        // the line was given.
        const qreal left = doc->documentLayout()->blockBoundingRect(block).left();
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            right = std::max(right, left + layout->lineAt(i).x() + layout->lineAt(i).naturalTextWidth());
    }
    return right;
}

class ReportWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A zoom or placement saved by an earlier test would change the sizes and zoom checked
        // here.
        m_store.DeleteValue(QStringLiteral("HelpZoom"));
        ClearReportPlacement(m_store);
    }
    // Runs after every test, with no wait, over the report windows the test left open.
    void TearDown() override { ManagePrintWindows(2, FALSE, 0); }

    // Title, pending text and close question are fixed so tests can compare them; mode defaults to
    // 1.
    PrintWindowRequest Request(int mode = 1) const
    {
        PrintWindowRequest r(mode);
        r.title = QStringLiteral("Report For Printing");
        r.pendingText = QStringLiteral("Pending");
        r.question = QStringLiteral("Printing is still pending.\n\nDo you want to close this window and cancel it?");
        r.filePath = m_report.Path();
        return r;
    }

    // A modeless window for the request, loaded.
    CIEPrintDlg* Open(const PrintWindowRequest& request)
    {
        // A result of 1 means the window opened. processEvents lets the page load before the test
        // reads it, and the newest window is last in the list.
        if (ShowPrintWindow(request, nullptr) != 1)
            return nullptr;
        QCoreApplication::processEvents();
        return OpenPrintWindows().isEmpty() ? nullptr : OpenPrintWindows().last();
    }

    // Emits anchorClicked as a link click would, without finding the link on screen.
    static void Click(CIEPrintDlg* w, const QString& href) { emit w->Browser()->anchorClicked(QUrl(href)); }

    ReportFixture m_report;
    SettingsStore m_store;
    // The scripts live for the whole test, so every launch, box, beep and print dialog the window
    // raises is recorded.
    ProcessLauncherScript m_launcher;
    MessageBoxScript m_boxes;
    PrintDialogScript m_prints;
};

TEST_F(ReportWindow, ShowsTheReportWithItsMenusAndPlacementDefaults)
{
    CIEPrintDlg* w = Open(Request(2));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Report For Printing"));
    EXPECT_EQ(w->Browser()->objectName(), QStringLiteral("1183"));
    EXPECT_FALSE(w->Browser()->acceptDrops());
    EXPECT_TRUE(w->Browser()->toPlainText().contains(QStringLiteral("Totals of the count")));
    EXPECT_TRUE(w->Browser()->toPlainText().contains(QStringLiteral("Difference é ok")));
    EXPECT_EQ(w->DocumentUrl().toLocalFile(), m_report.Path());
    const QList<QAction*> bar = w->MenuBar()->actions();
    ASSERT_EQ(bar.size(), 3);
    EXPECT_EQ(bar[2]->text(), QStringLiteral("&Print"));
    EXPECT_EQ(bar[2]->objectName(), QStringLiteral("32929"));
    // The previous-counts view opens at 0.9 x 0.86 of the work area.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // SetUp cleared the placement, so the default size applies, e.g. a 1366 x 768 work area gives
    // 1229 x 660.
    EXPECT_EQ(w->frameGeometry().size(), QSize(int(work.width() * 0.9), int(work.height() * 0.86)));
    // The print button's image comes from the program's resources.
    const QImage icon = w->Browser()->document()->resource(QTextDocument::ImageResource, QUrl(BuildResourceUrl(174, QStringLiteral("GIF")))).value<QImage>();
    EXPECT_EQ(icon.size(), QSize(32, 32));
}

TEST_F(ReportWindow, NoWordIsBrokenInsideAndATableTooWideScrollsSideways)
{
    for (const bool russian : {false, true}) {
        SCOPED_TRACE(russian ? "Russian" : "English");
        // The optional holds the Russian interface only during the second pass's iteration.
        std::optional<ScopedRussianInterface> language;
        if (russian)
            language.emplace();
        const QString page = FourteenDenominationsPage();
        ASSERT_FALSE(page.isEmpty());
        PrintWindowRequest r = Request(2);
        r.filePath = m_report.FilePath(QStringLiteral("fourteen.htm"));
        QFile file(r.filePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written with a UTF-8 byte order mark, as the fixture's page is.
        file.write("\xEF\xBB\xBF" + page.toUtf8());
        file.close();
        CIEPrintDlg* w = Open(r);
        ASSERT_NE(w, nullptr);
        CExplorer1* view = w->Browser();
        // Adds the gap between 900 and the current viewport width to the window width, whatever
        // the frame and scroll bar take. For example, a 700-pixel viewport in a 720-pixel window
        // gives a 920-pixel window.
        w->resize(w->width() + 900 - view->viewport()->width(), w->height());
        QCoreApplication::processEvents();
        ASSERT_EQ(view->viewport()->width(), 900);

        const QTextDocument* doc = w->Browser()->document();
        // Confirms the page is in the expected language before its layout is judged.
        ASSERT_TRUE(doc->toPlainText().contains(russian ? QStringLiteral("[Банкнота]") : QStringLiteral("[Banknote]")));
        EXPECT_EQ(WordsBrokenInside(doc), QStringList());
        // Whatever the page's width, its every line can be scrolled into view.
        EXPECT_LE(RightmostText(doc), view->horizontalScrollBar()->maximum() + 900 + 0.5);

        // Paper does not scroll: the printed page never reaches past the paper's width.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_report.FilePath(QStringLiteral("fourteen.pdf")));
        // The printer gets its own document, laid out for the page and owned by the caller.
        const std::unique_ptr<QTextDocument> printed = w->DocumentForPrinter(&printer);
        EXPECT_LE(printed->documentLayout()->documentSize().width(), printer.width());
        EXPECT_LE(RightmostText(printed.get()), printer.width());
        EXPECT_FALSE(printed->toPlainText().contains(QStringLiteral("Print..."))) << "no print button on paper";
        // Each pass closes its window, so the second pass opens a fresh one.
        w->close();
    }
}

TEST_F(ReportWindow, EachKindOfLinkDoesItsOwnThing)
{
    CIEPrintDlg* w = Open(Request());
    ASSERT_NE(w, nullptr);
    QScrollBar* bar = w->Browser()->verticalScrollBar();
    // The fixture page is long enough to scroll, so anchor jumps show as scroll positions.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);

    Click(w, QStringLiteral("#totals"));
    const int atTotals = bar->value();
    EXPECT_GT(atTotals, 0);
    bar->setValue(0);
    // The page's own URL, with the '#' of its file name escaped, and a fragment.
    Click(w, PathToFileUrl(m_report.Path()) + QStringLiteral("#totals"));
    EXPECT_EQ(bar->value(), atTotals);
    EventLogCapture log;
    // A missing anchor logs once and beeps, and nothing is launched.
    Click(w, QStringLiteral("#nowhere"));
    EXPECT_EQ(log.CountContaining(QStringLiteral("[989]")), 1);
    EXPECT_EQ(m_boxes.Beeps(), QList<UINT> {MB_ICONHAND});
    EXPECT_TRUE(m_launcher.Requests().isEmpty());

    Click(w, QStringLiteral("https://www.vontaro.example/software"));
    Click(w, QStringLiteral("other view.htm"));
    // The outside link and the other file both go to xdg-open. The relative link is resolved
    // against the report's folder into a local file URL.
    ASSERT_EQ(m_launcher.Requests().size(), 2);
    EXPECT_EQ(m_launcher.Requests()[0].program, QStringLiteral("xdg-open"));
    EXPECT_EQ(m_launcher.Requests()[0].arguments, QStringList {QStringLiteral("https://www.vontaro.example/software")});
    EXPECT_EQ(QUrl(m_launcher.Requests()[1].arguments.value(0)).toLocalFile(), m_report.FilePath(QStringLiteral("other view.htm")));

    // xdg-open now exits with 3, and the failure is logged once with both the URL and the original
    // URL.
    m_launcher.Answer(ProcessResult::Exit(3));
    Click(w, QStringLiteral("https://x.example/"));
    EXPECT_EQ(log.CountContaining(QStringLiteral("[990] url=\"https://x.example/\", origUrl=\"https://x.example/\"")), 1);

    EXPECT_EQ(m_prints.Count(), 0);
    // The print button's javascript link opens a print dialog, not a preview, and the window stays
    // on the report.
    Click(w, QStringLiteral("javascript:window.print();"));
    ASSERT_EQ(m_prints.Count(), 1);
    EXPECT_FALSE(m_prints.Request(0).preview);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->DocumentUrl().toLocalFile(), m_report.Path());
}

TEST_F(ReportWindow, PrintsPagesWithoutPageNumbersOrPrintButtonAndBeepsOnASecondPrint)
{
    CIEPrintDlg* w = Open(Request());
    ASSERT_NE(w, nullptr);
    w->RunCommand(ID_REPORT_ZOOM_IN);
    // While its dialog is open, the print is pending: the title gets the pending text in brackets
    // and the Print menu is disabled.
    QTest::keyClick(w->Browser(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(m_prints.Count(), 1);
    EXPECT_TRUE(w->IsPrintPending());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Report For Printing - [Pending]"));
    EXPECT_FALSE(w->Command(ID_REPORT_PRINT_MENU)->isEnabled());

    // A second request while pending only beeps, once for the menu command and once for
    // Print(TRUE), and opens no new dialog.
    w->RunCommand(ID_REPORT_PRINT_MENU);
    w->Print(TRUE);
    EXPECT_EQ(m_prints.Count(), 1);
    EXPECT_EQ(m_boxes.Beeps(), (QList<UINT> {MB_ICONEXCLAMATION, MB_ICONEXCLAMATION}));

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("report.pdf"));
    // PrintTo writes dialog 0's output to the PDF, but the print stays pending until Finish ends
    // that dialog.
    ASSERT_TRUE(m_prints.PrintTo(0, pdf));
    EXPECT_TRUE(w->IsPrintPending()) << "pending until the dialog has ended";
    m_prints.Finish(0);
    EXPECT_FALSE(w->IsPrintPending());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Report For Printing"));
    EXPECT_TRUE(w->Command(ID_REPORT_PRINT_MENU)->isEnabled());
    EXPECT_TRUE(w->Browser()->toPlainText().contains(QStringLiteral("Print...")));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without pdftotext the test ends as skipped, with the window checks above already done.
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed: the printed text is not checked";
    QProcess p;
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext separates pages with a form feed, so two or more form feeds mean at least two
    // pages.
    EXPECT_GE(text.count(QLatin1Char('\f')), 2) << "two pages or more";
    EXPECT_TRUE(text.contains(QStringLiteral("Denomination alpha alpha counted")));
    EXPECT_TRUE(text.contains(QStringLiteral("Totals of the count")));
    EXPECT_FALSE(text.contains(QStringLiteral("Print...")));
    // The fixture's text has no digit, so any digit in the PDF would be a page number.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\d")))) << "no page number";

    // Preview opens when no print is pending.
    w->RunCommand(ID_REPORT_PRINT_PREVIEW);
    ASSERT_EQ(m_prints.Count(), 2);
    EXPECT_TRUE(m_prints.Request(1).preview);
}

TEST_F(ReportWindow, ZoomStepsAreSavedAndTheSavedZoomApplies)
{
    CIEPrintDlg* w = Open(Request());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Zoom(), 100);
    const qreal base = w->Browser()->document()->defaultFont().pointSizeF();
    // Ctrl+= and keypad Ctrl++ each step 10, taking 100 to 120. The default font scales by
    // zoom/100, and each step is saved.
    QTest::keyClick(w->Browser(), Qt::Key_Equal, Qt::ControlModifier);
    QTest::keyClick(w->Browser(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(w->Zoom(), 120);
    EXPECT_DOUBLE_EQ(w->Browser()->document()->defaultFont().pointSizeF(), base * 1.2);
    EXPECT_EQ(m_store.GetDword(QStringLiteral("HelpZoom"), 0), 120u);
    QTest::keyClick(w->Browser(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w->Zoom(), 110);
    // 5000 is clamped to kMaxReportZoom. Zoom steps past either bound leave the zoom at that
    // bound.
    EXPECT_TRUE(w->SetZoom(5000, TRUE));
    EXPECT_EQ(w->Zoom(), kMaxReportZoom);
    w->ZoomIn();
    EXPECT_EQ(w->Zoom(), kMaxReportZoom);
    w->SetZoom(kMinReportZoom, FALSE);
    w->ZoomOut();
    EXPECT_EQ(w->Zoom(), kMinReportZoom);
    QTest::keyClick(w->Browser(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(w->Zoom(), 100);
    // The DWORD store reads a saved -1 back as 0xFFFFFFFF.
    EXPECT_EQ(m_store.GetDword(QStringLiteral("HelpZoom"), 0), 0xFFFFFFFFu) << "100 is saved as -1";

    // A saved -1 is not applied; a saved 130 is, without saving again.
    CIEPrintDlg* second = Open(Request());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Zoom(), 100);
    m_store.WriteDword(QStringLiteral("HelpZoom"), 130);
    CIEPrintDlg* third = Open(Request());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->Zoom(), 130);
    // A saved zoom applies on opening without moving the page from its top.
    EXPECT_EQ(third->Browser()->verticalScrollBar()->value(), 0);
}

TEST_F(ReportWindow, AnchorOfTheRequestAndAutomaticPrint)
{
    PrintWindowRequest r = Request();
    r.anchor = QStringLiteral("#totals");
    r.autoPrint = 1;
    CIEPrintDlg* w = Open(r);
    ASSERT_NE(w, nullptr);
    // The request's anchor is applied on opening, so the page starts scrolled down.
    EXPECT_GT(w->Browser()->verticalScrollBar()->value(), 0);
    // The automatic print runs from a timer found by its object name. QTRY_COMPARE spins the event
    // loop until that timer has opened the print dialog.
    auto* timer = w->findChild<QTimer*>(QString::number(kAutoPrintTimerId));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 200);
    EXPECT_EQ(m_prints.Count(), 0);
    QTRY_COMPARE(m_prints.Count(), 1);

    EventLogCapture log;
    r.anchor = QStringLiteral("missing");
    r.autoPrint = 0;
    ASSERT_NE(Open(r), nullptr);
    // An anchor missing from the page logs once and beeps, and the window still opens.
    EXPECT_EQ(log.CountContaining(QStringLiteral("[983] anchor=\"missing\"")), 1);
    EXPECT_EQ(m_boxes.Beeps(), QList<UINT> {MB_ICONHAND});
}

TEST_F(ReportWindow, CloseWhilePrintingAsksAndARefusalStopsTheMainWindowsClose)
{
    CIEPrintDlg* w = Open(Request());
    ASSERT_NE(w, nullptr);
    w->Print(FALSE);
    ASSERT_TRUE(w->IsPrintPending());
    m_boxes.Answer(IDCANCEL);
    // A Cancel answer to the close question makes the call return 2 with ERROR_REQUEST_ABORTED.
    // The window stays open and listed, marked as having refused the close.
    EXPECT_EQ(ManagePrintWindows(1, TRUE, 5000), 2);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_REQUEST_ABORTED));
    ASSERT_EQ(m_boxes.Boxes().size(), 1);
    EXPECT_EQ(m_boxes.Boxes()[0].type, 307u);
    EXPECT_EQ(m_boxes.Boxes()[0].text, Request().question);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(OpenPrintWindows(), QList<CIEPrintDlg*> {w});
    EXPECT_EQ(w->property(kPrintWindowCloseState).toInt(), kPrintWindowRefusedClose);

    // Printing ends while the question is open: the question closes, the window stays.
    m_boxes.OnBox([this](const MessageBoxRequest&) { m_prints.Finish(0); });
    m_boxes.Answer(IDYES);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(m_boxes.ClosedBoxes(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->IsPrintPending());

    // Nothing pending: the window closes without a question, its file goes.
    EXPECT_EQ(ManagePrintWindows(1, TRUE, 5000), 0);
    // No new box: the only two are the Cancel and Yes questions above.
    EXPECT_EQ(m_boxes.Boxes().size(), 2);
    EXPECT_TRUE(OpenPrintWindows().isEmpty());
}

TEST_F(ReportWindow, ClosedWindowsArePrunedAndTheirFilesDeleted)
{
    PrintWindowRequest r = Request();
    r.deleteFile = 1;
    // QPointer turns null once the window object is deleted, which the test checks after pruning.
    QPointer<CIEPrintDlg> w = Open(r);
    ASSERT_TRUE(w);
    QTest::keyClick(w->Browser(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible()) << "Escape leaves a modeless window open";
    w->RunCommand(ID_REPORT_CLOSE);
    // processEvents lets the close finish. Because deleteFile was set, the file goes, and the
    // window leaves the list.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->IsDestroyed());
    EXPECT_FALSE(QFile::exists(m_report.Path()));
    EXPECT_TRUE(OpenPrintWindows().isEmpty());
    EXPECT_EQ(ManagePrintWindows(0, FALSE, 0), 0);
    EXPECT_FALSE(w) << "pruning deletes the window";

    // Mode 7 is out of range and gives -1 with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(ManagePrintWindows(7, FALSE, 0), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(ReportWindow, AWindowThatDoesNotCloseIsDestroyedAfterTheWait)
{
    QPointer<CIEPrintDlg> w = Open(Request());
    ASSERT_TRUE(w);
    w->Print(FALSE);
    m_boxes.Answer(IDNO);
    // The window refuses to close with a pending print and a No answer. After the 30 ms wait it is
    // destroyed anyway, and the call returns 1.
    EXPECT_EQ(ManagePrintWindows(1, FALSE, 30), 1);
    EXPECT_FALSE(w);
    EXPECT_TRUE(OpenPrintWindows().isEmpty());
}

TEST_F(ReportWindow, AModalWindowEndsWithEscapeAndFailsWithoutItsFile)
{
    // The hook runs the modal loop by hand: show, process events, press Escape, then return the
    // dialog's result. Escape ends a modal window, unlike a modeless one.
    CDialog::SetModalLoopHook([](CDialog& dlg) {
        dlg.show();
        QCoreApplication::processEvents();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        return dlg.result();
    });
    PrintWindowRequest r = Request();
    r.modal = 1;
    EXPECT_EQ(ShowPrintWindow(r, nullptr), 1);
    // A modal window is never listed once ShowPrintWindow has returned.
    EXPECT_TRUE(OpenPrintWindows().isEmpty());

    EventLogCapture log;
    r.filePath = m_report.FilePath(QStringLiteral("missing.htm"));
    EXPECT_EQ(ShowPrintWindow(r, nullptr), 0);
    r.modal = 0;
    EXPECT_EQ(ShowPrintWindow(r, nullptr), 0);
    EXPECT_TRUE(OpenPrintWindows().isEmpty());
    // Both failed opens, modal and modeless, log the missing URL. Only one of them writes the
    // second kind of entry.
    EXPECT_EQ(log.CountContaining(QStringLiteral("[981] url:=")), 2);
    EXPECT_EQ(log.CountContaining(QStringLiteral("[1007] r=-1")), 1);
    CDialog::SetModalLoopHook({});
}

TEST_F(ReportWindow, PlacementIsSavedWhenTheWindowGoes)
{
    CIEPrintDlg* w = Open(Request());
    ASSERT_NE(w, nullptr);
    // Events are processed after the move, so the frame geometry read next is the final one.
    w->setGeometry(40, 50, 500, 400);
    QCoreApplication::processEvents();
    const QRect frame = w->frameGeometry();
    w->close();
    EXPECT_EQ(int(m_store.GetDword(QStringLiteral("PrntWndPK_l"), 0)), frame.x());
    // The left value stores the frame's x, and the bottom value stores y plus height.
    EXPECT_EQ(int(m_store.GetDword(QStringLiteral("PrntWndPK_b"), 0)), frame.y() + frame.height());
    // The default of 9 tells a missing value apart from the saved 0.
    EXPECT_EQ(m_store.GetDword(QStringLiteral("PrntWndPK_Mx"), 9), 0u);

    CIEPrintDlg* again = Open(Request());
    ASSERT_NE(again, nullptr);
    // The next window opens at the saved frame.
    EXPECT_EQ(again->frameGeometry(), frame);
}

// Two monitors side by side, 1366 x 768 each (the offscreen platform's
// screen configuration), the window the reports are opened from on the
// second. Run by the test below in a child process.
TEST(ReportWindowChild, DISABLED_OpensOnTheSecondOfTwoMonitors)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    const QRect first = screens[0]->availableGeometry();
    const QRect second = screens[1]->availableGeometry();
    // The screens must not overlap, or the containment checks below would prove nothing.
    ASSERT_FALSE(first.intersects(second));
    SettingsStore store;
    ClearReportPlacement(store);
    ReportFixture report;
    QWidget main;
    // The main window sits on the second screen, 120 and 60 pixels in from its corner.
    main.setGeometry(second.x() + 120, second.y() + 60, 640, 480);
    main.show();
    QCoreApplication::processEvents();
    SetProgramMainWindow(&main);
    PrintWindowRequest r(2);
    r.title = QStringLiteral("Report For Printing");
    r.filePath = report.Path();

    // A report command: a modeless previous-counts view at its default size on the second monitor.
    ASSERT_EQ(ShowPrintWindow(r, &main), 1);
    ASSERT_EQ(OpenPrintWindows().size(), 1);
    const QRect view = OpenPrintWindows()[0]->frameGeometry();
    EXPECT_EQ(view.size(), QSize(int(second.width() * 0.9), int(second.height() * 0.86)));
    EXPECT_TRUE(second.contains(view)) << view.x() << "," << view.y();
    // Closing the windows and clearing the placement lets the modal report also open at its
    // defaults.
    ManagePrintWindows(2, FALSE, 0);
    ClearReportPlacement(store);

    // Done: the count report runs modally while the main window is hidden,
    // standing alone; it still opens on the second monitor.
    main.hide();
    r.mode = 1;
    r.modal = 1;
    QRect shown;
    // The hook records the frame that was shown, then cancels.
    CDialog::SetModalLoopHook([&shown](CDialog& dlg) {
        dlg.show();
        QCoreApplication::processEvents();
        shown = dlg.frameGeometry();
        return int(IDCANCEL);
    });
    EXPECT_EQ(ShowPrintWindow(r, &main), 1);
    // The modal count report defaults to 0.7 x 0.8 of the work area, e.g. 956 x 614 on a 1366 x
    // 768 area.
    EXPECT_EQ(shown.size(), QSize(int(second.width() * 0.7), int(second.height() * 0.8)));
    EXPECT_TRUE(second.contains(shown)) << shown.x() << "," << shown.y();

    // A saved place wins, on the other monitor too.
    const QRect saved(first.x() + 50, first.y() + 40, 700, 500);
    // The right and bottom values are x plus width and y plus height, so the restored frame equals
    // the saved rectangle exactly.
    const QList<std::pair<const char*, int>> values = {
        {"_Mx", 0}, {"_l", saved.x()}, {"_t", saved.y()}, {"_r", saved.x() + saved.width()}, {"_b", saved.y() + saved.height()}};
    for (const auto& [suffix, value] : values)
        store.WriteDword(QStringLiteral("PrntWndPK") + QLatin1String(suffix), DWORD(value));
    EXPECT_EQ(ShowPrintWindow(r, &main), 1);
    EXPECT_EQ(shown, saved);
    CDialog::SetModalLoopHook({});
    SetProgramMainWindow(nullptr);
}

TEST(ReportWindowOnTwoMonitors, OpensOnTheMonitorOfTheWindowItIsOpenedFrom)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two side-by-side 1366 x 768 screens, passed to the child through QT_QPA_PLATFORM's offscreen
    // configfile option.
    file.write(R"({"screens": [{"name": "first", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96},
                               {"name": "second", "x": 1366, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96}]})");
    file.close();
    // The DISABLED_ prefix keeps GoogleTest from running that test in a normal run. Here it runs
    // by name in the child process, and its output is printed if it fails.
    const TestChildRun child = RunTestChild(QStringLiteral("ReportWindowChild.DISABLED_OpensOnTheSecondOfTwoMonitors"),
                                            {{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config}});
    EXPECT_TRUE(child.Passed()) << child.output.toStdString();
}

} // namespace
