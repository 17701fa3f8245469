/*
 * Tests the previous-counts command that Ctrl+Shift+P runs. Two counts are stored in the history
 * first. The selection dialog is then driven through a modal-loop hook, and each chosen
 * presentation is checked: a CSV handed to xdg-open, a report window, or a reported failure.
 * OnSelection must be called before each PressCtrlShiftP, because the hook it installs is what
 * makes the dialog's choices. After the choices, m_selectionOpen tells whether the dialog was
 * still visible.
 */
#include "MainWndFixture.h"

#include "app/EventLogCapture.h"
#include "app/FileDialogSeam.h"
#include "app/MessageBoxSeam.h"
#include "app/ProcessLauncher.h"
#include "app/ReportWindow.h"
#include "common/StrictCsvReader.h"
#include "dialogs/PrevCashCountSel.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/StringIds.h"
#include "storage/CountHistory.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using Sel = CPrevCashCountSel;

class PreviousCounts : public MainWndFixture {
protected:
    void OpenWithHistory()
    {
        Open(1);
        // The first test expects a successful presentation to leave the dialog closed, checked
        // through m_selectionOpen.
        m_app.Settings().opts.PrevCashCntCloseWhenDone = 1;
        Store(QStringLiteral("Ann"), 2024, 3, 1, 100.0, 4);
        // The report test expects this name, angle brackets included, in the page's plain text as
        // typed.
        Store(QStringLiteral("Bo <b>"), 2024, 3, 2, 50.0, 2);
    }
    void Store(const QString& user, int y, int m, int d, double drawer, int quarters)
    {
        _COUNT_ITEMS_4_PRINT count;
        count.usrNm = user;
        count.dtWhen = OleDateTime(y, m, d, 10, 0, 0);
        count.drwAmt = drawer;
        count.ctryCd = 1;
        _CURRENCY_COUNT_ITEM_4_PRINT line;
        line.amt = 0.25;
        line.nm = QStringLiteral("Quarters");
        line.flgs = _DENOM_ITEM::FlagCoin;
        line.cnt = quarters;
        count.cntCur.append(line);
        ASSERT_TRUE(SaveCountToHistory(m_app.Db(), count, 1000));
    }

    // Every dialog's loop: the selection dialog has its choices made by
    // act and ends with Cancel when act left it open; it returns result
    // when that is given.
    void OnSelection(const std::function<void(Sel&)>& act, int result = 0)
    {
        m_selectionOpen = false;
        CDialog::SetModalLoopHook([this, act, result](CDialog& dlg) {
            dlg.show();
            auto* sel = qobject_cast<Sel*>(&dlg);
            // Any other dialog the command opens is accepted at once with IDOK.
            if (!sel)
                return int(IDOK);
            act(*sel);
            // Still visible means the action did not end the dialog, as a failed presentation
            // leaves it. It is cancelled so that the key press can return.
            m_selectionOpen = sel->isVisible();
            if (m_selectionOpen)
                sel->EndDialog(IDCANCEL);
            // A nonzero result replaces the dialog's own. For example, 5 stands for an end that is
            // neither OK nor Cancel.
            return result != 0 ? result : sel->result();
        });
    }
    static void PresentAs(Sel& sel, int presentation)
    {
        auto* combo = sel.findChild<QComboBox*>(QString::number(Sel::IDC_PRESENT_AS));
        combo->setCurrentIndex(combo->findData(presentation));
        // In Qt, setCurrentIndex alone does not emit activated, so the signal is sent by hand as a
        // user's pick would send it.
        emit combo->activated(combo->currentIndex());
        sel.findChild<QPushButton*>(QString::number(IDOK))->click();
    }
    void PressCtrlShiftP()
    {
        QTest::keyClick(m_dlg.get(), Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        // Lets the work that the shortcut queued run before the test checks its results.
        QCoreApplication::processEvents();
    }

    bool m_selectionOpen = false;
};

TEST_F(PreviousCounts, CtrlShiftPPresentsTheStoredHistoryAsCsvAndAsAPage)
{
    OpenWithHistory();
    ProcessLauncherScript launcher;
    OnSelection([](Sel& sel) { PresentAs(sel, Sel::PresentOpenCsv); });
    PressCtrlShiftP();
    EXPECT_FALSE(m_selectionOpen) << "closed once presented";
    const QString csv = PrivateTempFolder::Path() + QStringLiteral("/Previous Cash Counts - Pelkora - Vontaro.csv");
    const QList<ProcessRequest> opened = launcher.RequestsFor(QStringLiteral("xdg-open"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].arguments, QStringList{csv});
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    StrictCsv::Table table;
    QString error;
    // The file is tab-separated. Column 2 of each row is read as the user name.
    ASSERT_TRUE(StrictCsv::Read(file.readAll(), QStringLiteral("\t"), table, &error)) << error.toStdString();
    QStringList users;
    for (const QStringList& row : table.rows)
        users << row.value(2);
    EXPECT_TRUE(users.contains(QStringLiteral("Ann")));
    EXPECT_TRUE(users.contains(QStringLiteral("Bo <b>")));

    // This setting reaches the report window as its request mode, checked as 2 below.
    m_app.Settings().opts.OpenRptsIn = 2;
    OnSelection([](Sel& sel) { PresentAs(sel, Sel::PresentPrintable); });
    PressCtrlShiftP();
    ASSERT_EQ(OpenPrintWindows().size(), 1);
    CIEPrintDlg* report = OpenPrintWindows()[0];
    EXPECT_EQ(report->Request().mode, 2);
    EXPECT_EQ(report->Request().modal, 0);
    EXPECT_TRUE(m_dlg->isVisible()) << "the page leaves the main window open";
    const QString page = report->Request().filePath;
    EXPECT_TRUE(QFile::exists(page));
    const QString shown = report->Browser()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Ann"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Bo <b>")));
    // Closing the report windows is expected to return 0 and to delete the temporary page file.
    EXPECT_EQ(ManagePrintWindows(1, TRUE, 5000), 0);
    EXPECT_FALSE(QFile::exists(page));
}

TEST_F(PreviousCounts, FailuresToPresentAreReported)
{
    OpenWithHistory();
    EventLogCapture log;
    const QString support = QString::fromUtf16(kSupportEmail);

    {
        // A CSV file that cannot be saved: the dialog stays for another try.
        MessageBoxScript boxes;
        FileDialogScript files;
        // The folder does not exist, so saving the CSV there fails.
        const QString path = m_dir.filePath(QStringLiteral("no such folder/counts.csv"));
        files.Answer(FileDialogAnswer::Chosen, {path});
        OnSelection([](Sel& sel) { PresentAs(sel, Sel::PresentSaveCsv); });
        PressCtrlShiftP();
        EXPECT_TRUE(m_selectionOpen);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        QString head = gStrings.GetString(IDS_ERR_SAVE_REPORT_FILE);
        // Keeps the message template up to its #FILE# placeholder, where the path is put, so the
        // box text can be matched by prefix.
        head = head.left(head.indexOf(QStringLiteral("#FILE#")));
        EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(head + path + QStringLiteral("\n\nERROR: (0x")))
            << boxes.Boxes()[0].text.toStdString();
        EXPECT_EQ(log.CountContaining(QStringLiteral("[958] presentAs=2, SRCH={")), 1);
    }
    {
        // A page no program would open.
        MessageBoxScript boxes;
        ProcessLauncherScript launcher;
        launcher.AnswerProgram(QStringLiteral("xdg-open"), ProcessResult::Exit(4));
        // With OpenRptsIn at 0 the page goes to the launcher, whose xdg-open is scripted to exit
        // with 4.
        m_app.Settings().opts.OpenRptsIn = 0;
        OnSelection([](Sel& sel) { PresentAs(sel, Sel::PresentPrintable); });
        PressCtrlShiftP();
        EXPECT_TRUE(m_selectionOpen);
        const QString page = PrivateTempFolder::Path() + QStringLiteral("/Vontaro_Cash_Count_History_View.htm");
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(
            FormatString(gStrings.GetString(IDS_ERR_OPEN_REPORT_FILE), page, support) + QStringLiteral("\n\nError: (")));
        EXPECT_EQ(log.CountContaining(QStringLiteral("[203] open=-1, file=\"") + page + u'"'), 1);
    }
    {
        MessageBoxScript boxes;
        // A null first argument must fail with -1 and a box asking the user to write to support.
        EXPECT_EQ(m_dlg->PresentCountHistory(nullptr, _HISTORY_SEARCH_PARAMS()), -1);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text, FormatString(gStrings.GetString(IDS_ERR_CREATE_REPORT_VIEW), support));
        EXPECT_EQ(log.CountContaining(QStringLiteral("[204] SRCH={")), 1);
    }
    {
        // The dialog ending otherwise than with OK or Cancel.
        MessageBoxScript boxes;
        OnSelection([](Sel&) {}, 5);
        PressCtrlShiftP();
        EXPECT_EQ(log.CountContaining(QStringLiteral("[961] r=5, SRCH={")), 1);
        // An unexpected dialog result shows no box; only the error beep sounds.
        EXPECT_EQ(boxes.Beeps(), QList<UINT>{MB_ICONHAND});
    }
}

} // namespace
