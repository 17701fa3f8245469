// The database export, import and reset run as the program runs them:
// through the delayed-operation runner, with the real main window
// answering the reopening message.
#include "MainWndFixture.h"

#include "app/DatabaseExchangeBinding.h"
#include "app/DelayedOpRunner.h"
#include "app/MessageBoxSeam.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/StringIds.h"
#include "storage/DatabaseExchange.h"
#include "storage/HistoryDb.h"

#include <QDir>

namespace {

// Binds the export, import and reset code to the real main window. Reopening is a synchronous
// message to the window, counted in m_reopens, and the persistent data reload is posted.
class DatabaseExchangeWindow : public MainWndFixture {
protected:
    void SetUp() override
    {
        MainWndFixture::SetUp();
        m_app.Settings().opts.Pbkdf2IterExpDb = 10000;
        Open(1);
        m_host = BindDatabaseExchangeHost(
            m_app,
            [this](qintptr wParam) {
                ++m_reopens;
                return m_dlg->SendAppMessage(WM_APP_REOPEN_DATABASE, wParam, 0);
            },
            [this] {
                m_dlg->PostAppMessage(WM_APP_RELOAD_PERSISTENT_DATA);
                return TRUE;
            });
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForDelayedOpWorkers(60000));
        MainWndFixture::TearDown();
    }

    // Runs a job as the dialogs do; the runner's result in *runner.
    template <typename State, typename Operation>
    int Run(std::shared_ptr<State> state, Operation operation, DWORD delayMs, int* runner)
    {
        DelayedOpParams job;
        job.owner = m_dlg.get();
        job.flags = DOF_CAN_CANCEL;
        // Jobs can be cancelled and get a 15000 ms grace; the caller sets the delay.
        job.graceMs = 15000;
        job.delayMs = delayMs;
        job.callback = [state, operation](CancelState& cancel, StatusLink&, void*, std::intptr_t, std::intptr_t,
                                          std::intptr_t) {
            // Only states that have a cancelFlag member receive the runner's flag; for the rest
            // the requires check drops this line.
            if constexpr (requires { state->cancelFlag; })
                state->cancelFlag = cancel.cancelFlag;
            return operation(*state);
        };
        // The operation's result is returned and the runner's own result goes to *runner. -1 stays
        // when the callback never ran.
        int result = -1;
        *runner = RunDelayedOpWithDefaults(job, &result);
        return result;
    }

    double DrawerAmountInFile()
    {
        double amount = -1;
        // Reads the amount from the first row of t1, or returns -1 when the table is empty.
        if (m_app.Db().Query(u"SELECT `f1` FROM `t1`") == 1)
            m_app.Db().GetColumnDouble(0, amount);
        m_app.Db().FinalizeQuery();
        return amount;
    }

    DatabaseExchangeHost m_host;
    int m_reopens = 0;
};

TEST_F(DatabaseExchangeWindow, ExportWrongPasswordImportAndReset)
{
    ASSERT_TRUE(m_app.Db().Exec(u"INSERT INTO `t1` (`f1`, `f2`, `f3`, `f4`) VALUES (250.5, NULL, 0, 0)"));
    ASSERT_TRUE(m_app.Db().Exec(u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('Ann', 1700000000, 250.5, 1)"));
    const QString file = m_dir.filePath(QStringLiteral("history.plkracsv"));

    auto exported = MakeExportState(m_app, m_host);
    exported->password = QStringLiteral("secret");
    int runner = -1;
    // The export starts after a 1000 ms delay. The runner may report 0 or 1; only the operation's
    // 0 must hold, and no reopen takes place.
    EXPECT_EQ(Run(exported, [file](ExportState& st) { return ExportDatabaseFile(file, st); }, 1000, &runner), 0);
    EXPECT_TRUE(runner == 0 || runner == 1) << runner;
    EXPECT_TRUE(exported->outputWritten);
    EXPECT_TRUE(m_app.Db().IsOpen());
    EXPECT_EQ(m_reopens, 0);

    // Changes after the export: the import takes them back.
    ASSERT_TRUE(m_app.Db().Exec(u"UPDATE `t1` SET `f1` = 999"));
    ASSERT_TRUE(m_app.Db().Exec(u"DELETE FROM `t6`"));
    m_app.PersistentData().drwAmt = 999;

    auto wrong = std::make_shared<ImportState>(m_host);
    wrong->password = QStringLiteral("Secret");
    // A password differing only in case returns 1 and leaves the open database untouched, still
    // holding 999.
    EXPECT_EQ(Run(wrong, [file](ImportState& st) { return ImportDatabaseFile(file, st); }, 0, &runner), 1);
    EXPECT_TRUE(runner == 0 || runner == 1) << runner;
    EXPECT_EQ(m_reopens, 0);
    EXPECT_TRUE(m_app.Db().IsOpen());
    EXPECT_EQ(DrawerAmountInFile(), 999.0);

    auto right = std::make_shared<ImportState>(m_host);
    right->password = QStringLiteral("secret");
    // The right password causes one reopen, and the reload puts 250.5 back in both the file and
    // the window's data.
    EXPECT_EQ(Run(right, [file](ImportState& st) { return ImportDatabaseFile(file, st); }, 0, &runner), 0);
    EXPECT_TRUE(runner == 0 || runner == 1) << runner;
    EXPECT_EQ(m_reopens, 1);
    ASSERT_TRUE(m_app.Db().IsOpen());
    EXPECT_EQ(DrawerAmountInFile(), 250.5);
    EXPECT_EQ(m_app.PersistentData().drwAmt, 250.5) << "the main window reloaded the imported data";
    EXPECT_EQ(m_app.Db().GetTableRowCount(u"t6"), 1);
    // The states' owners let go of them: no temporary file stays.
    exported.reset();
    wrong.reset();
    right.reset();
    EXPECT_TRUE(QDir(PrivateTempFolder::Path()).entryList({QStringLiteral("plkra-*")}, QDir::Files).isEmpty());

    // A reset: the main window's reload makes a new, empty database for the user's own country.
    m_app.Settings().CntryCode = 7;
    auto reset = std::make_shared<ResetState>(ResetState{m_host});
    EXPECT_EQ(Run(reset, [](ResetState& st) { return ResetDatabase(st); }, 0, &runner), 0);
    EXPECT_EQ(m_reopens, 2);
    EXPECT_EQ(m_app.Settings().CntryCode, 0);
    ASSERT_TRUE(m_app.Db().IsOpen());
    EXPECT_EQ(m_app.Db().GetTableRowCount(u"t6"), 0);
}

TEST_F(DatabaseExchangeWindow, AFileOfAnotherProgramIsRefusedAndTheDatabaseRestored)
{
    ASSERT_TRUE(m_app.Db().Exec(u"INSERT INTO `t6` (`f1`, `f2`, `f3`, `f4`) VALUES ('Ann', 1700000000, 250.5, 1)"));

    // An export of a database that another program wrote (its id is not this program's).
    const QString file = m_dir.filePath(QStringLiteral("foreign.plkracsv"));
    {
        const QString foreignPath = m_dir.filePath(QStringLiteral("foreign.db"));
        CHistoryDb foreign;
        _DB_INIT_INFO dii;
        dii.nm = QStringLiteral("Other");
        dii.id = QStringLiteral("OTHER");
        dii.ver = QStringLiteral("1.2.3");
        ASSERT_TRUE(foreign.Create(foreignPath, dii));
        // A separate host for the foreign database. Its reopen only reports success, so the export
        // touches nothing of the window.
        DatabaseExchangeHost h;
        h.db = &foreign;
        h.crypto = &m_app.Crypto();
        h.databasePath = foreignPath;
        h.reopenDatabase = [] { return TRUE; };
        ExportState st(h);
        st.iterationSetting = 10000;
        st.password = QStringLiteral("pw");
        ASSERT_EQ(ExportDatabaseFile(file, st), 0);
    }

    MessageBoxScript boxes;
    auto import = std::make_shared<ImportState>(m_host);
    import->password = QStringLiteral("pw");
    int runner = -1;
    // The import returns -1 and reopens twice. One box appears whose text starts with the first 20
    // characters of the wrong-file message, the old row is back, and no database copy is left in
    // the folder.
    EXPECT_EQ(Run(import, [file](ImportState& st) { return ImportDatabaseFile(file, st); }, 0, &runner), -1);
    import.reset();
    EXPECT_EQ(m_reopens, 2) << "the new file, then the old one put back";
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(gStrings.GetString(IDS_ERR_WRONG_DATABASE_FILE).left(20)));
    ASSERT_TRUE(m_app.Db().IsOpen());
    EXPECT_EQ(m_app.Db().GetTableRowCount(u"t6"), 1);
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("plkra_tmp_dbcpy_*")}, QDir::Files), QStringList());
}

} // namespace
