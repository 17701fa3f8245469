/*
 * Exercises the Done button and the saving and restoring of counts in the main petty-cash window.
 * Helpers type counts into the sheet by key clicks, read the sheet back, and install a modal-loop
 * hook that captures each report window's page and answers it with a chosen result. The tests
 * check the rows written to the database, the report pages, whether the window closes, and the
 * profile values kLastCount and kLastCountOnCancel, which keep a finished count and an unfinished
 * one. TearDown deals with report windows a test left open before the fixture's own teardown runs.
 */
#include "NoPrivateFolder.h"
#include "PettyCashFixture.h"

#include "app/MessageBoxSeam.h"
#include "app/PrintDialogSeam.h"
#include "app/ProcessLauncher.h"
#include "app/ProgramMainWindow.h"
#include "app/ReportWindow.h"
#include "foundation/Clock.h"
#include "foundation/LogCapture.h"
#include "foundation/PrivateTempFolder.h"
#include "storage/CountSnapshots.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QTimeZone>
#include <QTimer>

namespace {

// Profile value names. The tests check whether each is present to see which count the program
// kept.
const QString kLastCount = QStringLiteral("LastCount");
const QString kLastCountOnCancel = QStringLiteral("LastCountOnCancel");

class DoneFlow : public PettyCashFixture {
protected:
    void TearDown() override
    {
        ManagePrintWindows(2, FALSE, 0);
        PettyCashFixture::TearDown();
    }

    // Returns a reference, so tests change the live options before Open builds the window.
    _APP_SETTINGS& Opts() { return m_app.Settings().opts; }
    QPushButton* DoneButton() const { return Ctl<QPushButton>(IDC_DONE); }
    QLineEdit* Drawer() const { return Field(IDC_CASH_DRAWER_AMT); }

    // Types the pieces of the rows of a US count, the drawer amount and who counted.
    void TypeCount(const QList<std::pair<const char*, const char*>>& pieces, const char* drawer = "40",
                   const char* name = "")
    {
        // selectAll before keyClicks makes the typed text replace any earlier value instead of
        // adding to it.
        for (const auto& [row, text] : pieces) {
            QLineEdit* edit = CountOf(QString::fromUtf8(row));
            // An unknown row name fails here with the name printed. ASSERT then returns from
            // TypeCount without typing the drawer amount or the name.
            ASSERT_NE(edit, nullptr) << row;
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromUtf8(text));
        }
        Drawer()->selectAll();
        QTest::keyClicks(Drawer(), QString::fromUtf8(drawer));
        // Counted By is a combo box, and its line edit receives the keys.
        CountedBy()->lineEdit()->selectAll();
        QTest::keyClicks(CountedBy()->lineEdit(), QString::fromUtf8(name));
    }
    void ClickDone() { QTest::mouseClick(DoneButton(), Qt::LeftButton); }
    // The count fields of the rows that hold text, as "name=text".
    QStringList SheetCounts()
    {
        QStringList out;
        for (const _DENOM_GUI_ITEM& row : m_app.Currency().Rows()) {
            // Count fields are reached through each row's window list. Rows whose count window is
            // not a QLineEdit, or is empty, are skipped, so an untouched sheet yields an empty
            // list.
            if (const auto* edit = qobject_cast<const QLineEdit*>(row.wnd[_DENOM_GUI_ITEM::WndCount].data());
                edit && !edit->text().isEmpty())
                out << row.nm + u'=' + edit->text();
        }
        return out;
    }
    long long StoredCounts() { return Scalar(QStringLiteral("SELECT COUNT(1) FROM t6")); }
    // The report windows answer with result; the page of each is kept.
    void AnswerReportWindows(int result)
    {
        // Replaces any earlier hook. Every later modal dialog in the test passes through this one
        // until it is replaced.
        CDialog::SetModalLoopHook([this, result](CDialog& dlg) {
            if (auto* report = qobject_cast<CIEPrintDlg*>(&dlg)) {
                QFile f(report->Request().filePath);
                // The page is read from the file named in the report's request while the window is
                // still up. A file that cannot be opened adds an empty string, so m_pages still
                // has one entry per report.
                m_pages << (f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
                // Recorded at the moment the report runs, because afterwards the main window may
                // already have ended.
                m_mainHiddenAndRunning = !m_dlg->isVisible() && m_dlg->IsRunning();
                return result;
            }
            // Dialogs other than report windows are shown and answered with OK.
            dlg.show();
            return int(IDOK);
        });
    }
    // Runs the countdown of the Counted-By reminder to its end.
    void RunOutBlink()
    {
        // Calls the timer handler directly instead of waiting for real ticks. The loop stops once
        // blinking ends, with nine ticks as the limit.
        for (int tick = 0; tick < 9 && m_dlg->IsCountedByBlinking(); ++tick)
            m_dlg->OnTimer(IDT_COUNTED_BY_BLINK);
    }

    QStringList m_pages;
    bool m_mainHiddenAndRunning = false;
};

// The main road with the default settings, in the window's own modal loop:
// the count goes into the history, its report opens in a modal report window
// over the hidden main window, and the program closes afterwards.
TEST_F(DoneFlow, DoneStoresTheCountShowsItsReportAndClosesTheProgram)
{
    // The fixed clock makes the stored timestamp equal to now's seconds since the epoch.
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 30), QTimeZone::utc());
    const Clock::ScopedFixedTime fixed(now);
    Db();
    // An unfinished count kept beforehand must be gone once Done has finished.
    m_app.Profile().WriteDword(kLastCountOnCancel, 1);
    // The window is built directly instead of through Open, so that DoModal below runs the
    // window's own loop.
    m_dlg = std::make_unique<CPelkoraDlg>(m_app, &m_rescale);
    // An empty hook lets DoModal run a real modal loop. AnswerReportWindows installs the report
    // hook from inside that loop, before Done is clicked.
    CDialog::SetModalLoopHook({});
    // Posted with zero delay, so the typing starts only once the modal loop is running.
    QTimer::singleShot(0, m_dlg.get(), [this] {
        TypeCount({{"Pennies", "7"}, {"Quarters", "12"}, {"5 Dollar Bills", "3"}}, "40", "Ann");
        Ctl<QPushButton>(IDC_ADD_PETTY_CASH)->click();
        // Adds a petty-cash line: the name, Tab to the amount field, then Return to commit it.
        TypeInEditor(QStringLiteral("Stamps"), Qt::Key_Tab);
        TypeInEditor(QStringLiteral("2.50"), Qt::Key_Return);
        AnswerReportWindows(IDOK);
        ClickDone();
    });
    // Should the flow stop half-way, the test ends instead of waiting.
    QTimer::singleShot(20000, m_dlg.get(), [this] { m_dlg->EndDialog(-2); });

    // DoModal returns when Done has closed the window, and its result is the code Done ended with.
    EXPECT_EQ(m_dlg->DoModal(), IDOK);
    EXPECT_FALSE(m_dlg->isVisible());

    EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t6")), QStringList{"Ann"});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT f2 FROM t6")), now.toSecsSinceEpoch());
    // Money columns are multiplied by 100 and cast to integer so the comparison is exact. The 40
    // typed as the drawer amount gives 4000.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CAST(f3 * 100 AS INTEGER) FROM t6")), 4000);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT f4 FROM t6")), 1);
    // One line for each of the 13 US denominations, the rare ones included.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(1) FROM t7")), 13);
    EXPECT_EQ(Texts(QStringLiteral("SELECT f5 || '=' || f4 FROM t7 WHERE f4 > 0 ORDER BY f0")),
              (QStringList{"Pennies=7", "Quarters=12", "5 Dollar Bills=3"}));
    EXPECT_EQ(Texts(QStringLiteral("SELECT f2 || '=' || f3 FROM t8")), QStringList{"Stamps=2.5"});
    EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t4")), QStringList{"Ann"});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT f2 FROM t1")), Scalar(QStringLiteral("SELECT f0 FROM t4")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT CAST(f1 * 100 AS INTEGER) FROM t1")), 4000);

    ASSERT_EQ(m_pages.size(), 1);
    EXPECT_TRUE(m_mainHiddenAndRunning) << "the main window's loop goes on under the report";
    for (const char* text : {"Counted By: Ann</td>", "<td>Quarters</td><td>12</td>", "<td valign=top>Stamps</td>",
                             "<td nowrap><span class=\"under\"><b>$19.43</b></span>"})
        EXPECT_TRUE(m_pages[0].contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(m_app.Profile().Exists(kLastCount));
    EXPECT_FALSE(m_app.Profile().Exists(kLastCountOnCancel));

    // The close the report posted when it ended arrives after the window has
    // ended: the unfinished count it would keep is not there.
    QCoreApplication::processEvents();
    EXPECT_FALSE(m_app.Profile().Exists(kLastCountOnCancel));
    // Still one stored count, so the late close did not store the count again.
    EXPECT_EQ(StoredCounts(), 1);
    EXPECT_EQ(m_dlg->result(), IDOK);
}

TEST_F(DoneFlow, WithoutClosingTheSheetIsClearedForTheNextCount)
{
    // With this option at 0, Done stores the count, leaves the window open and empties the count
    // fields. The drawer amount stays, shown with two decimals, so 12.5 reads 12.50.
    Opts().CloseAppAfterDoneBtn = 0;
    Open(kUS);
    TypeCount({{"Dimes", "4"}}, "12.5", "Ann");
    ClickDone();
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_EQ(StoredCounts(), 1);
    EXPECT_TRUE(SheetCounts().isEmpty());
    EXPECT_EQ(Drawer()->text(), QStringLiteral("12.50"));
    // The report opened beside the window.
    ASSERT_EQ(OpenPrintWindows().size(), 1);
    // A modal value of 0 goes with a report opened beside the window, so no hook is needed here.
    EXPECT_EQ(OpenPrintWindows()[0]->Request().modal, 0);
}

TEST_F(DoneFlow, DoneAndSnapshotCases)
{
    // Each case has a name for SCOPED_TRACE and a body. The loop at the end resets shared state
    // before each case.
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"an empty sheet stores the user and the drawer amount, and closes",
         [this] {
             // Even with the close option at 0, Done on a sheet with no counts closes the window.
             // No count row is stored, but the name and the drawer amount are.
             Opts().CloseAppAfterDoneBtn = 0;
             m_app.Profile().WriteDword(kLastCountOnCancel, 1);
             Open(kUS);
             TypeCount({}, "25", "Bea");
             ClickDone();
             EXPECT_FALSE(m_dlg->isVisible());
             EXPECT_EQ(m_dlg->result(), IDOK);
             EXPECT_EQ(StoredCounts(), 0);
             EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t4")), QStringList{"Bea"});
             EXPECT_EQ(Scalar(QStringLiteral("SELECT CAST(f1 * 100 AS INTEGER) FROM t1")), 2500);
             EXPECT_EQ(Scalar(QStringLiteral("SELECT f2 FROM t1")), Scalar(QStringLiteral("SELECT f0 FROM t4")));
             EXPECT_FALSE(m_app.Profile().Exists(kLastCountOnCancel));
         }},
        {"CountedByCheck 1 without a name: saved after the blink",
         [this] {
             Opts().CountedByCheck = 1;
             Open(kUS);
             TypeCount({{"Dimes", "4"}});
             ClickDone();
             // Done without a name starts the reminder instead of storing. The count is stored
             // only when the blink runs out, with an empty name.
             EXPECT_TRUE(m_dlg->IsCountedByBlinking());
             EXPECT_EQ(StoredCounts(), 0);
             RunOutBlink();
             EXPECT_EQ(StoredCounts(), 1);
             EXPECT_EQ(Texts(QStringLiteral("SELECT f1 FROM t6")), QStringList{""});
             EXPECT_FALSE(m_dlg->isVisible());
             // The close posted after the modal report finds the window ended.
             QCoreApplication::processEvents();
             EXPECT_FALSE(m_app.Profile().Exists(kLastCountOnCancel));
         }},
        {"CountedByCheck 2 without a name: nothing saved",
         [this] {
             Opts().CountedByCheck = 2;
             Open(kUS);
             TypeCount({{"Dimes", "4"}});
             ClickDone();
             // With the option at 2, the end of the blink stores nothing, and the counts stay on
             // the sheet with the window open.
             RunOutBlink();
             EXPECT_EQ(StoredCounts(), 0);
             EXPECT_TRUE(m_dlg->isVisible());
             EXPECT_EQ(SheetCounts(), QStringList{"Dimes=4"});
         }},
        {"a window closed with counts: the next window has them",
         [this] {
             Open(kUS);
             TypeCount({{"Dimes", "4"}, {"10 Dollar Bills", "2"}}, "33");
             // Closing stores the column layout, the database folder and the drawer amount, and
             // keeps the counts under kLastCountOnCancel.
             m_dlg->close();
             EXPECT_FALSE(m_dlg->isVisible());
             EXPECT_EQ(m_dlg->result(), IDCANCEL);
             EXPECT_TRUE(m_app.Profile().Exists(QStringLiteral("PettyCashCols")));
             EXPECT_EQ(m_app.Profile().GetString(QStringLiteral("DatabaseFolderPath"), QString()), m_dir.path());
             EXPECT_EQ(Scalar(QStringLiteral("SELECT CAST(f1 * 100 AS INTEGER) FROM t1")), 3300);
             // Closing and its saving run once.
             QByteArray kept;
             // The kept value is read aside and deleted, so that a second close can show it is not
             // written again. It is then put back for the next Open to restore.
             ASSERT_TRUE(m_app.Profile().ReadBinary(kLastCountOnCancel, kept));
             m_app.Profile().DeleteValue(kLastCountOnCancel);
             m_dlg->close();
             EXPECT_FALSE(m_app.Profile().Exists(kLastCountOnCancel));
             m_app.Profile().WriteBinary(kLastCountOnCancel, kept);

             // Opens with 33.0 as the drawer amount. The restored total 20.40 is 4 dimes (0.40)
             // plus two 10-dollar bills (20.00).
             Open(kUS, 33.0);
             EXPECT_EQ(SheetCounts(), (QStringList{"Dimes=4", "10 Dollar Bills=2"}));
             EXPECT_EQ(Field(IDC_TOTAL_COUNTED)->text(), QStringLiteral("20.40"));
             EXPECT_EQ(StoredCounts(), 0);
         }},
        {"a snapshot of another country is not restored",
         [this] {
             // Both snapshots are written for kGermany while the window opens for kUS. Neither is
             // applied at open, and neither is applied by Ctrl+R.
             const QList<_COUNT_ITEM> items = {{kGermany, 0.01, 1, 5}, {1, 0.01, 1, 5}};
             ASSERT_TRUE(WriteCountSnapshot(m_app.Profile(), QStringLiteral("Settings"), kLastCountOnCancel,
                                            int(kGermany), items));
             ASSERT_TRUE(WriteCountSnapshot(m_app.Profile(), QStringLiteral("Settings"), kLastCount, int(kGermany),
                                            items));
             Open(kUS);
             EXPECT_TRUE(SheetCounts().isEmpty());
             EXPECT_FALSE(m_dlg->HasRestorableLastCount());
             LogCapture log;
             QTest::keyClick(Drawer(), Qt::Key_R, Qt::ControlModifier);
             EXPECT_TRUE(SheetCounts().isEmpty());
             // The refused restore is logged with the tag checked here.
             EXPECT_TRUE(log.Texts().contains(QStringLiteral("[198]")));
         }},
        {"a report window still printing keeps the main window open",
         [this] {
             // Print dialogs are scripted, and the NO answers the question asked on closing while
             // printing is pending.
             PrintDialogScript prints;
             MessageBoxScript boxes;
             boxes.Answer(IDNO);
             Open(kUS);
             TypeCount({{"Dimes", "4"}});
             QTest::keyClick(Drawer(), Qt::Key_P, Qt::ControlModifier);
             ASSERT_EQ(OpenPrintWindows().size(), 1);
             // Print(FALSE) starts a print that stays pending until prints.Finish is called.
             OpenPrintWindows()[0]->Print(FALSE);
             m_dlg->close();
             // Declining the question keeps the main window open, and its report window as well.
             EXPECT_TRUE(m_dlg->isVisible());
             ASSERT_EQ(boxes.Boxes().size(), 1);
             EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Printing is still pending.\n\nDo you want to close this "
                                                               "window and cancel it?"));
             EXPECT_EQ(OpenPrintWindows().size(), 1);
             // Once printing has ended the window closes with the program.
             prints.Finish(0);
             m_dlg->close();
             EXPECT_FALSE(m_dlg->isVisible());
             EXPECT_TRUE(OpenPrintWindows().isEmpty());
         }},
    };
    // Between cases the window is destroyed, the options are set back to defaults, the listed
    // tables are emptied, persistent data is reset and both profile values are deleted. This way
    // no case sees another case's counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dlg.reset();
        m_app.Settings().opts = _APP_SETTINGS();
        Db();
        for (const char* table : {"t8", "t7", "t6", "t5", "t1", "t4"})
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        m_app.PersistentData().Reset(TRUE);
        m_app.Profile().DeleteValue(kLastCount);
        m_app.Profile().DeleteValue(kLastCountOnCancel);
        c.run();
    }
}

// A report that was not shown keeps the count on the sheet, so that it can be
// printed again; Done again does not store it twice.
TEST_F(DoneFlow, ACountWhoseReportWasNotShownIsStoredOnce)
{
    MessageBoxScript boxes;
    Open(kUS);
    TypeCount({{"Dimes", "4"}}, "40", "Ann");

    // The report window cannot open: -1, after the error box.
    AnswerReportWindows(-1);
    // Two Done clicks with the same count. The first stores it and fails to show the report. The
    // second finds the same count and stores nothing new.
    ClickDone();
    ClickDone();
    EXPECT_EQ(StoredCounts(), 1);
    EXPECT_EQ(SheetCounts(), QStringList{"Dimes=4"});
    EXPECT_TRUE(m_dlg->isVisible()) << "the hidden window is shown again";
    // Only the first box, the error box, has its text and icon checked.
    ASSERT_EQ(boxes.Boxes().size(), 2);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QStringLiteral("ERROR: Failed to open the report file:\n\n") +
                                                  PrivateTempFolder::Path()));
    EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("Contact developers at support@vontaro.example")));
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_ICONERROR));
    EXPECT_TRUE(QDir(PrivateTempFolder::Path())
                    .entryList({QStringLiteral("Vontaro_Cash_Count_Report_View_*")}, QDir::Files)
                    .isEmpty())
        << "a page that was not shown is removed";

    // The associated program is missing and the user cancels: 0, no box of its own.
    m_app.Settings().opts.OpenRptsIn = 1;
    {
        ProcessLauncherScript launcher;
        // xdg-mime answers a blank line, and the scripted box is answered with Cancel.
        launcher.AnswerProgram(QStringLiteral("xdg-mime"), ProcessResult::Exit(0, "\n"));
        boxes.Answer(IDCANCEL);
        ClickDone();
    }
    // One box more, the one that was cancelled, and the count is not stored again.
    EXPECT_EQ(boxes.Boxes().size(), 3);
    EXPECT_EQ(StoredCounts(), 1);
    EXPECT_EQ(SheetCounts(), QStringList{"Dimes=4"});

    // A changed count is a new count.
    TypeCount({{"Dimes", "5"}}, "40", "Ann");
    AnswerReportWindows(-1);
    m_app.Settings().opts.OpenRptsIn = 2;
    ClickDone();
    EXPECT_EQ(StoredCounts(), 2);

    // Once its report is shown the count is finished; the same count is a new one then.
    m_app.Settings().opts.CloseAppAfterDoneBtn = 0;
    AnswerReportWindows(IDOK);
    ClickDone();
    // Showing the report finishes the already stored count without adding a row. Because the
    // window stays open, the sheet is cleared.
    EXPECT_EQ(StoredCounts(), 2);
    EXPECT_TRUE(SheetCounts().isEmpty());
    TypeCount({{"Dimes", "5"}}, "40", "Ann");
    ClickDone();
    EXPECT_EQ(StoredCounts(), 3);
}

// The reminder started by a Done without a name must not finish the count a
// second time after a Done with the name; an empty Done would close the program.
TEST_F(DoneFlow, ADoneWithTheNameStopsTheReminder)
{
    Opts().CloseAppAfterDoneBtn = 0;
    Opts().CountedByCheck = 1;
    Open(kUS);
    TypeCount({{"Dimes", "4"}});
    ClickDone();
    ASSERT_TRUE(m_dlg->IsCountedByBlinking());
    // One tick runs while the reminder is in progress, before the name is typed and Done is
    // clicked again.
    m_dlg->OnTimer(IDT_COUNTED_BY_BLINK);
    TypeCount({}, "40", "Ann");
    ClickDone();
    EXPECT_FALSE(m_dlg->IsCountedByBlinking());
    EXPECT_FALSE(m_dlg->IsCountedByHighlighted());
    EXPECT_EQ(StoredCounts(), 1);
    // Nine more ticks, the most RunOutBlink would run, show that the reminder neither stores a
    // second count nor closes the window.
    for (int tick = 0; tick < 9; ++tick)
        m_dlg->OnTimer(IDT_COUNTED_BY_BLINK);
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_EQ(StoredCounts(), 1);
}

TEST_F(DoneFlow, TheReportCommandAndRestoringTheLastCount)
{
    Opts().CloseAppAfterDoneBtn = 0;
    Open(kUS);
    // Nothing has been finished yet in this test, so there is no last count to restore.
    EXPECT_FALSE(m_dlg->HasRestorableLastCount());
    TypeCount({{"Pennies", "7"}, {"Quarters", "12"}}, "40", "Ann");

    // Ctrl+P shows the sheet as it stands and stores nothing.
    QTest::keyClick(CountOf(QStringLiteral("Pennies")), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(OpenPrintWindows().size(), 1);
    QFile page(OpenPrintWindows()[0]->Request().filePath);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    EXPECT_TRUE(page.readAll().contains("<td>Quarters</td><td>12</td>"));
    EXPECT_EQ(StoredCounts(), 0);

    // Done stores the count, clears the sheet and makes the count restorable.
    ClickDone();
    ASSERT_TRUE(SheetCounts().isEmpty());
    EXPECT_TRUE(m_dlg->HasRestorableLastCount());

    // Ctrl+R restores without asking; the menu asks unless the sheet is empty.
    MessageBoxScript boxes;
    QTest::keyClick(CountOf(QStringLiteral("Pennies")), Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(SheetCounts(), (QStringList{"Pennies=7", "Quarters=12"}));
    // 3.07 is 7 pennies (0.07) plus 12 quarters (3.00).
    EXPECT_EQ(Field(IDC_TOTAL_COUNTED)->text(), QStringLiteral("3.07"));
    // The sheet is changed so that the menu must ask. The first answer, NO, leaves it as it is,
    // and the second, YES, restores it.
    CountOf(QStringLiteral("Dimes"))->setText(QStringLiteral("1"));
    CountOf(QStringLiteral("Pennies"))->clear();
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    m_dlg->Command(ID_FILE_RESTORE_LAST_COUNT)->trigger();
    EXPECT_EQ(SheetCounts(), (QStringList{"Dimes=1", "Quarters=12"}));
    m_dlg->Command(ID_FILE_RESTORE_LAST_COUNT)->trigger();
    EXPECT_EQ(SheetCounts(), (QStringList{"Pennies=7", "Quarters=12"}));
    // Two boxes, one for each use of the menu, since the sheet was not empty either time.
    ASSERT_EQ(boxes.Boxes().size(), 2);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Do you want to restore the cash count fields to your last count?"));
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONINFORMATION));
}

TEST_F(DoneFlow, AReportThatCannotBeWrittenIsReported)
{
    Open(kUS);
    TypeCount({{"Dimes", "4"}}, "40", "Ann");
    MessageBoxScript boxes;
    LogCapture log;
    {
        // NoPrivateFolder holds only within this block, so only this one call fails.
        const NoPrivateFolder noFolder;
        EXPECT_EQ(m_dlg->OpenCountReport(nullptr, FALSE), -1);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("ERROR: Failed to create the report view...\nContact developers at support@vontaro.example"));
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_ICONERROR));
    // Exactly one log line with this tag is written for the failure.
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[201] p=px")).size(), 1);
    EXPECT_TRUE(OpenPrintWindows().isEmpty());
}

} // namespace
