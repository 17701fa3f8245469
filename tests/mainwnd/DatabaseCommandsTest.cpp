// File > Export Database... and File > Import Database... through the real
// dialogs, the real export, import and reset, and the real main window; an
// export file dropped on the window.
#include "MainWndFixture.h"

#include "app/DelayedOpRunner.h"
#include "app/MessageBoxSeam.h"
#include "common/ModalLoopStandIn.h"
#include "dialogs/ExportDlg.h"
#include "dialogs/ImportDlg.h"
#include "foundation/LogCapture.h"
#include "storage/CountHistory.h"
#include "storage/ProgramData.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QUrl>

#include <chrono>
#include <functional>
#include <thread>

namespace {

// Opens the main window in country 1 and routes each modal dialog to a handler the test sets. File
// menu commands then run their real dialogs with no user present.
class DatabaseCommands : public MainWndFixture {
protected:
    void SetUp() override
    {
        MainWndFixture::SetUp();
        // Lowering the iteration setting to 10000 before the window opens keeps the password work
        // of each encrypted export and import short.
        m_app.Settings().opts.Pbkdf2IterExpDb = 10000;
        Open(1);
        // Fatal exit codes are appended to m_exitCodes, where the tests compare them.
        CPelkoraDlg::SetFatalExitHandler([this](unsigned code) { m_exitCodes.append(code); });
        // The main window is open; the dialogs run through the test's hands.
        CDialog::SetModalLoopHook(ModalLoopStandIn([this](CDialog& d) {
            // Dispatches by type. An export or import dialog goes only to its own handler, and
            // only a dialog that is neither reaches m_onOther. When the matching handler is empty,
            // the hook does nothing to the dialog.
            if (auto* e = qobject_cast<CExportDlg*>(&d); e && m_onExport)
                m_onExport(*e);
            else if (auto* i = qobject_cast<CImportDlg*>(&d); i && m_onImport)
                m_onImport(*i);
            else if (!e && !i && m_onOther)
                m_onOther(d);
        }));
    }
    void TearDown() override
    {
        // Waits up to 60 seconds for delayed-operation workers, so no job still uses the window or
        // the database when the fixture tears them down.
        EXPECT_TRUE(WaitForDelayedOpWorkers(60000));
        CPelkoraDlg::SetFatalExitHandler({});
        MainWndFixture::TearDown();
    }

    // Runs a File menu command as the menu does.
    void Command(int id)
    {
        QAction* action = m_dlg->Command(id);
        // A disabled menu item could not be chosen, so the action must exist and be enabled. After
        // triggering it, posted events are processed.
        ASSERT_TRUE(action && action->isEnabled()) << id;
        action->trigger();
        QCoreApplication::processEvents();
    }

    template <typename T = QWidget>
    static T* DlgCtl(QWidget& dlg, int id)
    {
        // Controls are found by object name, which is the decimal id; for example, id 1001 is
        // looked up as "1001". The result is null when no child has that name and type.
        return dlg.findChild<T*>(QString::number(id));
    }
    static void SetDlgText(QWidget& dlg, int id, const QString& text) { DlgCtl<QLineEdit>(dlg, id)->setText(text); }
    static void ClickDlgOk(QWidget& dlg) { DlgCtl<QPushButton>(dlg, IDOK)->click(); }

    int Rows(const char16_t* table) { return m_app.Db().GetTableRowCount(table); }
    QStringList CountNames()
    {
        QStringList names;
        int r = m_app.Db().Query(u"SELECT `f1` FROM `t6` ORDER BY `f0`");
        // Query returns 1 while a row is ready. The loop reads column 0 of each row and stops at
        // any other result, so an empty table gives an empty list. FinalizeQuery runs in either
        // case.
        while (r == 1) {
            QString name;
            m_app.Db().GetColumnText(0, name);
            names << name;
            r = m_app.Db().NextRow();
        }
        m_app.Db().FinalizeQuery();
        return names;
    }
    bool StoreCount(const QString& name)
    {
        // Stored counts differ only in their name; the date, drawer amount, country code and the
        // last argument stay fixed.
        _COUNT_ITEMS_4_PRINT count;
        count.usrNm = name;
        count.dtWhen = OleDateTime(2024, 3, 5, 10, 0, 0);
        count.drwAmt = 100;
        count.ctryCd = 1;
        return SaveCountToHistory(m_app.Db(), count, 1000);
    }
    QStringList ComboItems() const
    {
        QStringList items;
        const auto* combo = Ctl<QComboBox>(IDC_COUNTED_BY);
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    int PettyRows() const { return Ctl<QTreeWidget>(IDC_PETTY_CASH_LIST)->topLevelItemCount(); }

    std::function<void(CExportDlg&)> m_onExport;
    std::function<void(CImportDlg&)> m_onImport;
    std::function<void(CDialog&)> m_onOther;
    QList<unsigned> m_exitCodes;
};

TEST_F(DatabaseCommands, ExportStoreImportWithWrongThenRightPasswordThenReset)
{
    // State before the export: user Ann, one petty cash row, a count named First and a drawer
    // amount of 12, loaded into the window.
    ASSERT_TRUE(m_app.Db().Exec(u"INSERT INTO `t4` (`f1`, `f2`) VALUES ('Ann', 0)"));
    ASSERT_TRUE(m_app.Db().Exec(u"INSERT INTO `t5` (`f1`, `f2`, `f3`, `f4`) VALUES ('Coffee', 2.5, 1, 1700000000)"));
    ASSERT_TRUE(StoreCount(QStringLiteral("First")));
    m_app.PersistentData().drwAmt = 12;
    ASSERT_TRUE(WriteProgramDataRow(m_app.Db(), m_app.PersistentData()));
    ASSERT_TRUE(m_dlg->ReloadPersistentData());
    ASSERT_EQ(ComboItems(), QStringList{QStringLiteral("Ann")});
    ASSERT_EQ(PettyRows(), 1);
    // The export saves the window's state first: the drawer amount is the field's.
    Field(IDC_CASH_DRAWER_AMT)->setText(QStringLiteral("12.00"));

    const QString file = m_dir.filePath(QStringLiteral("history.plkracsv"));
    MessageBoxScript boxes;
    // Fills and accepts the export dialog with encryption on. The same non-ASCII password is typed
    // again at import.
    m_onExport = [&](CExportDlg& dlg) {
        SetDlgText(dlg, CExportDlg::IDC_PATH, file);
        DlgCtl<QCheckBox>(dlg, CExportDlg::IDC_ENCRYPT)->click();
        SetDlgText(dlg, CExportDlg::IDC_PASSWORD, QStringLiteral("pässwörd"));
        ClickDlgOk(dlg);
        EXPECT_FALSE(dlg.isVisible());
    };
    Command(ID_FILE_EXPORT_DATABASE);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(boxes.Boxes().isEmpty());

    // One more count, a user and no petty cash after the export.
    ASSERT_TRUE(StoreCount(QStringLiteral("Second")));
    ASSERT_TRUE(m_app.Db().Exec(u"INSERT INTO `t4` (`f1`, `f2`) VALUES ('Bob', 0)"));
    ASSERT_TRUE(m_app.Db().Exec(u"DELETE FROM `t5`"));
    ASSERT_TRUE(m_dlg->ReloadPersistentData());
    CountOf(QStringLiteral("Pennies"))->setText(QStringLiteral("7"));
    Ctl<QComboBox>(IDC_COUNTED_BY)->setEditText(QStringLiteral("Bob"));

    // The first box is the import warning; answering yes lets the import dialog open.
    boxes.Answer(IDYES);  // the import warning, asked once
    m_onImport = [&](CImportDlg& dlg) {
        SetDlgText(dlg, CImportDlg::IDC_PATH, file);
        // Differs from the export password only in the case of its first letter. The dialog stays
        // open, and the second box reports the wrong password.
        SetDlgText(dlg, CImportDlg::IDC_PASSWORD, QStringLiteral("Pässwörd"));
        ClickDlgOk(dlg);
        EXPECT_TRUE(dlg.isVisible());
        SetDlgText(dlg, CImportDlg::IDC_PASSWORD, QStringLiteral("pässwörd"));
        ClickDlgOk(dlg);
        EXPECT_FALSE(dlg.isVisible());
    };
    Command(ID_FILE_IMPORT_DATABASE);
    ASSERT_EQ(boxes.Boxes().size(), 2);
    EXPECT_EQ(boxes.Boxes()[1].text, QStringLiteral("Password is incorrect"));
    // After the import everything matches the export: the Second count, Bob and the deleted petty
    // row are undone, the typed count and the Counted by text are cleared, and the drawer shows
    // 12.00.
    EXPECT_EQ(CountNames(), QStringList{QStringLiteral("First")});
    EXPECT_EQ(ComboItems(), QStringList{QStringLiteral("Ann")});
    EXPECT_TRUE(Ctl<QComboBox>(IDC_COUNTED_BY)->currentText().isEmpty());
    EXPECT_EQ(PettyRows(), 1);
    EXPECT_TRUE(CountOf(QStringLiteral("Pennies"))->text().isEmpty());
    EXPECT_EQ(Field(IDC_CASH_DRAWER_AMT)->text(), QStringLiteral("12.00"));

    // The program data is written where the next start reads it.
    m_app.PersistentData().drwAmt = 42;
    // Writing the program data and reading it back shows that the imported file is the open
    // database and that it holds exactly one program data row.
    ASSERT_TRUE(WriteProgramDataRow(m_app.Db(), m_app.PersistentData()));
    EXPECT_EQ(Rows(u"t1"), 1);
    _PERSISTENT_DATA read;
    ASSERT_TRUE(ReadProgramDataRow(m_app.Db(), read));
    EXPECT_EQ(read.drwAmt, 42.0);

    CountOf(QStringLiteral("Pennies"))->setText(QStringLiteral("3"));
    // The third box is the reset warning. The dialog then switches to a blank database and is
    // given confirmation text that this test expects to be accepted.
    boxes.Answer(IDYES);  // the reset warning
    m_onImport = [&](CImportDlg& dlg) {
        DlgCtl<QRadioButton>(dlg, CImportDlg::IDC_IMPORT_BLANK)->click();
        SetDlgText(dlg, CImportDlg::IDC_CONFIRMATION, QStringLiteral("Ggenjl Dsvwa"));
        ClickDlgOk(dlg);
    };
    Command(ID_FILE_IMPORT_DATABASE);
    EXPECT_EQ(boxes.Boxes().size(), 3);
    ASSERT_TRUE(m_app.Db().IsOpen());
    // The reset leaves no counts, users or petty rows, a zero drawer amount, cleared count fields
    // and no fatal exit.
    EXPECT_EQ(Rows(u"t6"), 0);
    EXPECT_EQ(Rows(u"t4"), 0);
    EXPECT_EQ(PettyRows(), 0);
    EXPECT_EQ(m_app.PersistentData().drwAmt, 0.0);
    EXPECT_TRUE(CountOf(QStringLiteral("Pennies"))->text().isEmpty());
    EXPECT_EQ(Field(IDC_CASH_DRAWER_AMT)->text(), QStringLiteral("0.00"));
    EXPECT_TRUE(m_exitCodes.isEmpty());
}

TEST_F(DatabaseCommands, DialogResultsThatAreNotSuccessOrCancel)
{
    // Each case ends a dialog with a result that is neither success nor cancel. It lists the
    // expected exit codes, the single log line expected and whether the export dialog was shown.
    const struct {
        int command;
        int result;
        const char* event;
        QList<unsigned> exits;
        bool exportShown;
    } cases[] = {
        {ID_FILE_EXPORT_DATABASE, kFatalExchangeResult, "[825]", {0xDEAD0002u}, true},
        {ID_FILE_IMPORT_DATABASE, kFatalExchangeResult, "[826]", {0xDEAD0001u}, false},
        {ID_FILE_EXPORT_DATABASE, 7, "[816] n=7", {}, true},
        {ID_FILE_IMPORT_DATABASE, IDOK, "[817] n=1", {}, false},
        {ID_FILE_IMPORT_DATABASE, CImportDlg::kExportFirstResult, nullptr, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " " << c.result);
        m_exitCodes.clear();
        bool exportShown = false;
        m_onExport = [&](CExportDlg& dlg) {
            exportShown = true;
            // Only an export command passes the case's result to the export dialog. An export
            // dialog shown during an import is cancelled, so the kExportFirstResult case opens the
            // export and then stops.
            dlg.EndDialog(c.command == ID_FILE_EXPORT_DATABASE ? c.result : IDCANCEL);
        };
        m_onImport = [&](CImportDlg& dlg) { dlg.EndDialog(c.result); };
        LogCapture log;
        Command(c.command);
        // A fatal result reports one exit code that differs between export and import; the other
        // cases expect no exit.
        EXPECT_EQ(m_exitCodes, c.exits);
        EXPECT_EQ(exportShown, c.exportShown);
        if (c.event) {
            // Exactly one captured line must contain the event text, for example "[816] n=7" for
            // the result 7.
            EXPECT_EQ(log.Texts().filter(QString::fromUtf8(c.event)).size(), 1) << qPrintable(log.Texts().join('\n'));
        }
    }
}

// Files dragged from a file manager onto a count field, which takes dropped
// text: the window takes them, and a file is only ever read (a copy), never
// moved away from where it lies.
TEST_F(DatabaseCommands, ADroppedExportFileOpensTheImportAnythingElseBeeps)
{
    const QString file = m_dir.filePath(QStringLiteral("history.plkracsv"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("export");
    }
    // The four plain targets are the export file, its folder, a file that does not exist and an
    // https URL.
    const QUrl exportFile = QUrl::fromLocalFile(file);
    const QUrl folder = QUrl::fromLocalFile(m_dir.path());
    const QUrl missing = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.plkracsv")));
    const QUrl remote(QStringLiteral("https://www.vontaro.example/history.plkracsv"));
    // "file://tmp/..." names the host "tmp"; its path "//tmp/..." would be this computer's file.
    QUrl otherHost;
    otherHost.setScheme(QStringLiteral("file"));
    // For a file such as /tmp/a/history.plkracsv, slash is 4, so the host becomes "tmp" and the
    // path "/a/history.plkracsv". The assert confirms the URL's local name still finds the real
    // file, so only the host can make the window refuse it.
    const qsizetype slash = file.indexOf(u'/', 1);
    otherHost.setHost(file.mid(1, slash - 1));
    otherHost.setPath(file.mid(slash));
    ASSERT_TRUE(otherHost.isValid() && QFile::exists(otherHost.toLocalFile())) << qPrintable(otherHost.toString());

    enum class When { Idle, DialogOpensFirst, JobRunsFirst, DroppedOnDialog };
    // A drop is taken only when the first URL is an existing export file, as the two mixed cases
    // show. An import then opens only when the window is idle.
    const struct {
        const char* name;
        QList<QUrl> urls;
        When when;
        bool dragAccepted;
        bool dropTaken;  // posted for import
        bool imports;
    } cases[] = {
        {"an export file", {exportFile}, When::Idle, true, true, true},
        {"an export file and a folder", {exportFile, folder}, When::Idle, true, true, true},
        {"a folder", {folder}, When::Idle, true, false, false},
        {"a folder and an export file", {folder, exportFile}, When::Idle, true, false, false},
        {"a missing file", {missing}, When::Idle, true, false, false},
        {"a remote URL", {remote}, When::Idle, false, false, false},
        {"a file URL of another host", {otherHost}, When::Idle, false, false, false},
        {"an export file, a dialog opening before the import", {exportFile}, When::DialogOpensFirst, true, true, false},
        {"an export file, a job running before the import", {exportFile}, When::JobRunsFirst, true, true, false},
        {"an export file dropped while a dialog is open", {exportFile}, When::DroppedOnDialog, true, false, false},
    };
    QLineEdit* field = Field(IDC_ROW_COUNT_BASE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxScript boxes;
        QStringList imports;
        // Records the path the import dialog shows, with a prefix when the dialog is not in file
        // mode, so a wrong mode fails the comparison.
        m_onImport = [&](CImportDlg& dlg) {
            const bool fileMode = DlgCtl<QRadioButton>(dlg, CImportDlg::IDC_IMPORT_FILE)->isChecked();
            imports << (fileMode ? QString() : QStringLiteral("not in file mode: ")) +
                           DlgCtl<QLineEdit>(dlg, CImportDlg::IDC_PATH)->text();
        };
        QMimeData data;
        data.setUrls(c.urls);
        // The text would let the line edit take the drop itself. The final check that the field
        // stays empty shows that the window took it instead.
        data.setText(c.urls.first().toString());
        // Shift asks to move the file.
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(QPoint(5, 5), actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        QDropEvent drop(QPointF(5, 5), actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        // Shift makes move the proposed action, so the test can see the window replace it.
        ASSERT_EQ(drop.proposedAction(), Qt::MoveAction);
        QCoreApplication::sendEvent(field, &enter);
        EXPECT_EQ(enter.isAccepted(), c.dragAccepted);
        if (c.dragAccepted) {
            // The window answers Shift's move with a copy, both on entering and on a taken drop.
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        }

        // A drag that was refused never drops.
        m_onOther = {};
        // The drop is sent from inside another modal dialog's loop, through m_onOther.
        if (c.dragAccepted && c.when == When::DroppedOnDialog) {
            m_onOther = [&](CDialog&) { QCoreApplication::sendEvent(field, &drop); };
            CDialog other(m_dlg.get());
            other.DoModal();
        } else if (c.dragAccepted) {
            QCoreApplication::sendEvent(field, &drop);
        }
        EXPECT_EQ(drop.isAccepted(), c.dropTaken);
        if (c.dropTaken) {
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        }
        // In both of these cases the posted import meets another loop first, and the expected
        // import list stays empty.
        if (c.when == When::DialogOpensFirst) {
            // The dialog's own loop delivers the posted import.
            m_onOther = [](CDialog&) { QCoreApplication::processEvents(); };
            CDialog other(m_dlg.get());
            other.DoModal();
        } else if (c.when == When::JobRunsFirst) {
            DelayedOpParams job;
            job.owner = m_dlg.get();
            // A job that sleeps 100 ms, so the posted import is pending while the runner is busy.
            job.callback = [](CancelState&, StatusLink&, void*, std::intptr_t, std::intptr_t, std::intptr_t) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                return 0;
            };
            int result = -1;
            EXPECT_EQ(RunDelayedOpWithDefaults(job, &result), 0);
        }
        // Delivers anything still posted, so an import that would run late is still recorded.
        QCoreApplication::processEvents();

        EXPECT_EQ(imports, c.imports ? QStringList{file} : QStringList{});
        // A beep is expected only when the drag was accepted and no import followed. A refused
        // drag stays silent.
        EXPECT_EQ(boxes.Beeps(), c.imports || !c.dragAccepted ? QList<UINT>{} : QList<UINT>{MB_ICONHAND});
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_TRUE(field->text().isEmpty()) << "no text was dropped into the count field";
        // The file is still where it was in every case, so no drop moved it.
        EXPECT_TRUE(QFile::exists(file));
    }
}

} // namespace
