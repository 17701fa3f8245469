/*
 * Tests of the export dialog, each built on m_request and the fixture's services, so that OK hands
 * the scripted m_ops.onExport the trimmed path and the state with the password. Run works the
 * dialog's controls and cancels it if it is still open, so a dialog that stays open ends as
 * IDCANCEL. MessageBoxScript, LogCapture, FileDialogScript and ProcessLauncherScript record what
 * the dialog shows, logs, asks for and starts, and can give answers. One test clears the
 * operations and gives the host a real history database whose file is missing, so the dialog's own
 * export runs and fails. ExportByMail adds a mail export and records each path the export wrote
 * to.
 */
#include "ExchangeDlgFixture.h"

#include "app/FileDialogSeam.h"
#include "common/DesktopFolder.h"
#include "app/MailService.h"
#include "app/ProcessLauncher.h"
#include "dialogs/ExportDlg.h"
#include "foundation/Clock.h"
#include "foundation/ErrorText.h"
#include "foundation/LogCapture.h"
#include "storage/DbLocation.h"
#include "storage/HistoryDb.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <QTimeZone>

namespace {

using E = CExportDlg;

// Each test gets a fresh fixture: a new temporary folder, a zeroed call count and m_ops with its
// default callbacks that return 0.
class ExportDlgTest : public ExchangeDlgFixture {
protected:
    // Runs the dialog on the request; act works it.
    int RunExport(const std::function<void(CExportDlg&)>& act)
    {
        // The dialog writes the user's choices back into m_request, which is how a test reads the
        // mode and the encrypt flag after the run.
        CExportDlg dlg(m_request, m_services);
        return Run<CExportDlg>(dlg, act);
    }
    static void Encrypt(CExportDlg& dlg, const QString& password)
    {
        // A click toggles the box, so this is called at most once per dialog; a second call would
        // turn encryption off again.
        Ctl<QCheckBox>(dlg, E::IDC_ENCRYPT)->click();
        SetText(dlg, E::IDC_PASSWORD, password);
    }

    _EXPORT_REQUEST m_request;
};

// Without a desktop folder (a new account, a machine without a desktop) the
// export goes to the home folder, where it can be written.
TEST_F(ExportDlgTest, ProposesTodaysExportOnTheDesktopOrInTheHome)
{
    // The test main sets TZ to UTC, so 23:30 UTC is still 5 March locally and the name carries
    // 2024-03-05.
    const Clock::ScopedFixedTime fixed(QDateTime(QDate(2024, 3, 5), QTime(23, 30), QTimeZone::utc()));
    EXPECT_EQ(CExportDlg::DefaultFileName(), QStringLiteral("Pelkora Database Export (2024-03-05).plkracsv"));
    for (const bool desktopExists : {true, false}) {
        SCOPED_TRACE(desktopExists ? "desktop folder" : "no desktop folder");
        // The second argument decides whether a desktop folder exists; folder is the parent the
        // proposed path should have in each case.
        const ScopedDesktopFolder desktop(QString(), desktopExists);
        const QString folder = desktopExists ? desktop.Path() : QDir::homePath();
        RunExport([&](CExportDlg& dlg) {
            const QLineEdit* path = Ctl<QLineEdit>(dlg, E::IDC_PATH);
            EXPECT_EQ(path->text().toStdString(),
                      (folder + QStringLiteral("/Pelkora Database Export (2024-03-05).plkracsv")).toStdString());
            // The cursor sits after the last character of the proposed path.
            EXPECT_EQ(path->cursorPosition(), path->text().size());
            EXPECT_TRUE(path->isEnabled());
            EXPECT_TRUE(Ctl<QRadioButton>(dlg, E::IDC_SAVE_TO_FILE)->isChecked());
            ClickOk(dlg);
        });
        // The default onExport returns 0, so OK runs the export with exactly the proposed path.
        EXPECT_EQ(m_ops.lastPath, folder + QStringLiteral("/Pelkora Database Export (2024-03-05).plkracsv"));
    }
}

TEST_F(ExportDlgTest, ModeAndEncryptionEnableTheirControls)
{
    RunExport([](CExportDlg& dlg) {
        QLineEdit* password = Ctl<QLineEdit>(dlg, E::IDC_PASSWORD);
        EXPECT_FALSE(password->isEnabled());
        EXPECT_FALSE(Ctl(dlg, E::IDC_WARNING)->isVisible());
        EXPECT_FALSE(Ctl(dlg, E::IDC_INFO_ICON)->isVisible());

        // Turning encryption on enables the password edit and shows the warning and its icon.
        Encrypt(dlg, QStringLiteral("pw"));
        EXPECT_TRUE(password->isEnabled());
        EXPECT_TRUE(Ctl(dlg, E::IDC_WARNING)->isVisible());
        EXPECT_FALSE(Ctl<QLabel>(dlg, E::IDC_INFO_ICON)->pixmap().isNull());

        // Show and Hide switch between plain text and the edit's own echo.
        QPushButton* show = Ctl<QPushButton>(dlg, E::IDC_SHOW_PASSWORD);
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        EXPECT_EQ(show->text(), QStringLiteral("&Show"));
        show->click();
        EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(show->text(), QStringLiteral("&Hide"));
        show->click();
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);

        // In email mode there is no file to choose, so the path edit and Browse are disabled.
        Ctl<QRadioButton>(dlg, E::IDC_EMAIL)->click();
        EXPECT_FALSE(Ctl(dlg, E::IDC_PATH)->isEnabled());
        EXPECT_FALSE(Ctl(dlg, E::IDC_BROWSE)->isEnabled());
    });
}

TEST_F(ExportDlgTest, MissingPathOrPasswordIsAskedForAndNothingRuns)
{
    // Each case leaves the dialog open with the focus on the field that has to be filled in and
    // shows one error box.
    const struct {
        const char* path;
        bool encrypt;
        const char* message;
        int focus;
    } cases[] = {
        {"   ", false, "Specify file path to export into", E::IDC_PATH},
        {"/tmp/x.plkracsv", true, "Specify password to encrypt exported file", E::IDC_PASSWORD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // A new script for each case, so each case sees exactly its own box.
        MessageBoxScript boxes;
        const int result = RunExport([&](CExportDlg& dlg) {
            SetText(dlg, E::IDC_PATH, QString::fromUtf8(c.path));
            if (c.encrypt)
                Encrypt(dlg, QString());
            ClickOk(dlg);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_TRUE(HasFocus(dlg, c.focus));
        });
        // The dialog stayed open, so Run cancelled it.
        EXPECT_EQ(result, IDCANCEL);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(boxes.Boxes()[0].type & MB_ICONMASK, UINT(MB_ICONERROR));
    }
    // Neither case reached the export.
    EXPECT_EQ(m_ops.calls, 0);
}

TEST_F(ExportDlgTest, UnencryptedEmailAnsweredNoReturnsToTheEncryptBox)
{
    MessageBoxScript boxes;
    // No is the answer to the warning about emailing without encryption.
    boxes.Answer(IDNO);
    RunExport([](CExportDlg& dlg) {
        Ctl<QRadioButton>(dlg, E::IDC_EMAIL)->click();
        ClickOk(dlg);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(HasFocus(dlg, E::IDC_ENCRYPT));
    });
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QStringLiteral("WARNING: Emailing an unencrypted database")));
    // Yes, No and Cancel, with No as the default button.
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
    EXPECT_EQ(m_ops.calls, 0);
}

// A read-only earlier export lies at the path each time; only a file the
// attempt itself put in place may go.
TEST_F(ExportDlgTest, EachJobResultEndsAsItShouldAndWipesTheSecrets)
{
    const QString path = m_dir.filePath(QStringLiteral("history.plkracsv"));
    const struct {
        int job;
        bool writes;
        int result;
        // -1 shows the error text, -2 ends quietly with the dialog open, and -3 is fatal and
        // leaves no file.
        const char* box;     // the start of the box shown; null: none
        QByteArray file;     // what is left at the path; empty: nothing
    } cases[] = {
        {0, true, IDOK, nullptr, "new"},
        {-1, false, IDCANCEL, "Failed to export database:", "old"},
        {-2, false, IDCANCEL, nullptr, "old"},
        {-3, true, kFatalExchangeResult, "FATAL ERROR: Exporting of the database was aborted.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        QFile::remove(path);
        WriteFile(path, "old");
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        m_ops.onExport = [&](const QString& p, ExportState& state) {
            FillSecrets(state);
            if (c.writes) {
                QFile::remove(p);
                WriteFile(p, "new");
                // Marks the file as the attempt's own, the only one the dialog may delete
                // afterwards; with -3 that "new" file goes and the path ends empty.
                state.outputWritten = true;
            }
            // The -1 box shows this code as "(5)" with its system text.
            SetLastError(ERROR_ACCESS_DENIED);
            return c.job;
        };
        MessageBoxScript boxes;
        LogCapture log;
        bool passwordEmptied = false;
        CExportDlg dlg(m_request, m_services);
        const int result = Run<CExportDlg>(dlg, [&](CExportDlg& d) {
            SetText(d, E::IDC_PATH, path);
            Encrypt(d, QStringLiteral("pw"));
            ClickOk(d);
            // Read while the dialog is still up: only -1 and -2 return to it with the password
            // edit cleared.
            passwordEmptied = Ctl<QLineEdit>(d, E::IDC_PASSWORD)->text().isEmpty();
        });
        EXPECT_EQ(result, c.result);
        ASSERT_NE(m_ops.lastExport, nullptr);
        // The key, the buffers and the password are wiped whatever the job returned.
        EXPECT_TRUE(SecretsWiped(*m_ops.lastExport));
        EXPECT_EQ(passwordEmptied, c.job == -1 || c.job == -2);
        EXPECT_EQ(ReadFile(path), c.file);
        EXPECT_EQ(QFile::exists(path), !c.file.isEmpty());
        if (c.box) {
            ASSERT_EQ(boxes.Boxes().size(), 1);
            EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QString::fromUtf8(c.box))) << qPrintable(boxes.Boxes()[0].text);
        } else {
            EXPECT_TRUE(boxes.Boxes().isEmpty());
        }
        if (c.job == -1) {
            EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Failed to export database:\n\n%1\n\nERROR: (5) %2")
                                                 .arg(path, GetErrorText(ERROR_ACCESS_DENIED)));
        }
        // Only the fatal result writes a log line tagged [1046].
        EXPECT_EQ(log.Texts().filter(QStringLiteral("[1046]")).size(), c.job == -3 ? 1 : 0);
    }
}

TEST_F(ExportDlgTest, ThePasswordIsUsedAsTypedAndThePathTrimmed)
{
    const QString path = m_dir.filePath(QStringLiteral("a.plkracsv"));
    RunExport([&](CExportDlg& dlg) {
        // Spaces and a tab around the path are trimmed away, while the password keeps its spaces.
        SetText(dlg, E::IDC_PATH, QStringLiteral("  ") + path + QStringLiteral(" \t"));
        Encrypt(dlg, QStringLiteral("  pass word "));
        ClickOk(dlg);
    });
    EXPECT_EQ(m_ops.lastPath, path);
    EXPECT_EQ(m_ops.lastPassword, QStringLiteral("  pass word "));
    EXPECT_EQ(m_request.mode, _EXPORT_REQUEST::ModeSaveToFile);
    EXPECT_EQ(m_request.encrypt, 1);
}

// Cancel pressed after the job ended makes the runner answer 2; the job's
// own result stands.
TEST_F(ExportDlgTest, ACancelAfterTheEndKeepsTheJobsResult)
{
    const QString path = m_dir.filePath(QStringLiteral("b.plkracsv"));
    // Jobs run on this thread with the cancel flag already set, and the runner answers 2, as it
    // would for a Cancel after the job returned.
    RunJobsHere(2, 1);
    const struct {
        int job;
        int result;
    } cases[] = {{0, IDOK}, {-3, kFatalExchangeResult}, {-2, IDCANCEL}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        m_ops.onExport = [&](const QString& p, ExportState& state) {
            WriteFile(p, "new");
            state.outputWritten = c.job == 0;
            return c.job;
        };
        MessageBoxScript boxes;
        const int result = RunExport([&](CExportDlg& dlg) {
            SetText(dlg, E::IDC_PATH, path);
            ClickOk(dlg);
        });
        EXPECT_EQ(result, c.result);
        if (c.job == 0) {
            EXPECT_EQ(ReadFile(path), QByteArray("new"));
        }
        // Each case starts without a file at the path.
        QFile::remove(path);
    }
}

TEST_F(ExportDlgTest, AnExportThatFailsWhileZippingLeavesTheFileAtThePath)
{
    // The real export of a database file that cannot be read.
    CHistoryDb db;
    CCryptoHelper crypto;
    // No scripted operations: the dialog's own export runs over this database, whose file lies in
    // a folder that does not exist.
    m_services.operations = nullptr;
    m_services.host.db = &db;
    m_services.host.crypto = &crypto;
    m_services.host.databasePath = m_dir.filePath(QStringLiteral("missing/VNT_pelkora_db.plkradb"));
    // Reopening and closing succeed, so reading the database file is what fails.
    m_services.host.reopenDatabase = [] { return TRUE; };
    m_services.host.closeDatabase = [](QString*) { return TRUE; };

    const QString path = m_dir.filePath(QStringLiteral("earlier.plkracsv"));
    WriteFile(path, "an earlier export");
    // Read-only, so the earlier export has to survive the failed attempt untouched.
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    MessageBoxScript boxes;
    LogCapture log;
    const int result = RunExport([&](CExportDlg& dlg) {
        SetText(dlg, E::IDC_PATH, path);
        ClickOk(dlg);
        EXPECT_TRUE(dlg.isVisible());
    });
    EXPECT_EQ(result, IDCANCEL);
    // The failure is logged once under [760], and the dialog stays open with one box naming the
    // path.
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[760]")).size(), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QStringLiteral("Failed to export database:\n\n") + path));
    EXPECT_EQ(ReadFile(path), QByteArray("an earlier export"));
}

TEST_F(ExportDlgTest, TheDatabaseItselfIsRefusedBeforeAnythingRuns)
{
    const QString dbPath = m_dir.filePath(QStringLiteral("VNT_pelkora_db.plkradb"));
    WriteFile(dbPath, "the user's history");
    // Another name for the same file.
    const QString link = m_dir.filePath(QStringLiteral("link.plkracsv"));
    ASSERT_TRUE(QFile::link(dbPath, link));
    m_services.host.databasePath = dbPath;

    // The database path, a symlink to it and a spelling with "/./" are all recognised as the same
    // file.
    for (const QString& typed : {dbPath, link, m_dir.path() + QStringLiteral("/./VNT_pelkora_db.plkradb")}) {
        SCOPED_TRACE(typed.toStdString());
        MessageBoxScript boxes;
        RunExport([&](CExportDlg& dlg) {
            SetText(dlg, E::IDC_PATH, typed);
            ClickOk(dlg);
            EXPECT_TRUE(dlg.isVisible());
            EXPECT_TRUE(HasFocus(dlg, E::IDC_PATH));
        });
        ASSERT_EQ(boxes.Boxes().size(), 1);
        // Each refusal reports a sharing violation, code 32, with the path as typed.
        EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Failed to export database:\n\n%1\n\nERROR: (32) %2")
                                             .arg(typed, GetErrorText(ERROR_SHARING_VIOLATION)));
    }
    EXPECT_EQ(m_ops.calls, 0);
    EXPECT_EQ(ReadFile(dbPath), QByteArray("the user's history"));
}

class ExportByMail : public ExportDlgTest {
protected:
    // Exports by mail with a password; the paths the export wrote to.
    int ExportAndMail()
    {
        // Records each path and puts content there, so a test can check the attached copy and that
        // the export file was removed.
        m_ops.onExport = [this](const QString& p, ExportState&) {
            m_written.append(p);
            WriteFile(p, "exported");
            return 0;
        };
        return RunExport([](CExportDlg& dlg) {
            Ctl<QRadioButton>(dlg, E::IDC_EMAIL)->click();
            Encrypt(dlg, QStringLiteral("pw"));
            ClickOk(dlg);
        });
    }

    QStringList m_written;
};

TEST_F(ExportByMail, TheMailProgramGetsItsOwnCopyAndTheExportGoes)
{
    const Clock::ScopedFixedTime fixed(QDateTime(QDate(2024, 3, 5), QTime(10, 0), QTimeZone::utc()));
    ProcessLauncherScript launcher;
    MessageBoxScript boxes;
    EXPECT_EQ(ExportAndMail(), IDOK);
    EXPECT_TRUE(boxes.Boxes().isEmpty());

    ASSERT_EQ(m_written.size(), 1);
    EXPECT_EQ(QFileInfo(m_written[0]).fileName(), QStringLiteral("Pelkora Database Export (2024-03-05).plkracsv"));
    // After mailing, both the export file and the folder it was written in are gone.
    EXPECT_FALSE(QFile::exists(m_written[0]));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(m_written[0]).path()));

    const QList<ProcessRequest> mails = launcher.RequestsFor(QStringLiteral("xdg-email"));
    ASSERT_EQ(mails.size(), 1);
    const QStringList& args = mails[0].arguments;
    const qsizetype subject = args.indexOf(QStringLiteral("--subject"));
    const qsizetype body = args.indexOf(QStringLiteral("--body"));
    const qsizetype attach = args.indexOf(QStringLiteral("--attach"));
    ASSERT_TRUE(subject >= 0 && body >= 0 && attach >= 0);
    // Today in the user's short date format (the tests run in en_US).
    EXPECT_EQ(args[subject + 1], QStringLiteral("Vontaro - Pelkora - Exported Database - 3/5/2024"));
    EXPECT_TRUE(args[body + 1].startsWith(
        QStringLiteral("The attached file is the database exported from \"Vontaro - Pelkora\" v.1.3.17 on 3/5/2024 ")));
    // The mail program gets a separate copy with the same file name and content, since the export
    // file itself no longer exists.
    const QString staged = args[attach + 1];
    EXPECT_EQ(QFileInfo(staged).fileName(), QFileInfo(m_written[0]).fileName());
    EXPECT_EQ(ReadFile(staged), QByteArray("exported"));
    EmptyMailOutbox();
}

TEST_F(ExportByMail, AFailingMailProgramIsReportedAndTheExportGoes)
{
    ProcessLauncherScript launcher;
    // The mail program exits with 1, which the dialog reports as a failure with the MAPI_E_FAILURE
    // text and ends as IDCANCEL.
    launcher.AnswerProgram(QStringLiteral("xdg-email"), ProcessResult::Exit(1));
    MessageBoxScript boxes;
    LogCapture log;
    EXPECT_EQ(ExportAndMail(), IDCANCEL);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Failed to email the database using your default mail client.\n\n"
                                                    "ERROR: (MAPI_E_FAILURE) Failed to send email"));
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[784]")).size(), 1);
    ASSERT_EQ(m_written.size(), 1);
    // The export file is removed even though mailing failed.
    EXPECT_FALSE(QFile::exists(m_written[0]));
    EmptyMailOutbox();
}

TEST_F(ExportDlgTest, BrowseFillsInTheChosenFile)
{
    FileDialogScript files;
    files.Answer(FileDialogAnswer::Chosen, {QStringLiteral("/home/x/chosen.plkracsv")});
    // A failing dialog, and the second attempt with the program's own.
    files.Answer(FileDialogAnswer::Error);
    files.Answer(FileDialogAnswer::Error);
    LogCapture log;
    RunExport([](CExportDlg& dlg) {
        Ctl<QPushButton>(dlg, E::IDC_BROWSE)->click();
        EXPECT_EQ(Ctl<QLineEdit>(dlg, E::IDC_PATH)->text(), QStringLiteral("/home/x/chosen.plkracsv"));
        Ctl<QPushButton>(dlg, E::IDC_BROWSE)->click();
        EXPECT_EQ(Ctl<QLineEdit>(dlg, E::IDC_PATH)->text(), QStringLiteral("/home/x/chosen.plkracsv"));
    });
    // One request for the first Browse and two for the second.
    ASSERT_EQ(files.Requests().size(), 3);
    EXPECT_EQ(files.Requests()[0].kind, FileDialogRequest::Kind::Save);
    EXPECT_EQ(files.Requests()[0].defaultSuffix, QStringLiteral("plkracsv"));
    EXPECT_EQ(files.Requests()[0].selectedFilter, 1);
    // The failure is logged once under [757] with r=2.
    EXPECT_EQ(log.Texts().filter(QStringLiteral("[757] r=2")).size(), 1);
}

} // namespace
