/*
 * Tests CImportDlg through the shared exchange fixture, using scripted message boxes, file dialogs
 * and the fake operations object m_ops, then checks the dialog's result code, the boxes shown, the
 * log lines and what the fake received. SetUp wraps the persistent-state save so the tests can
 * count saves and see whether a save came before any job call. It also writes a real file to
 * import. Each test builds a new dialog from m_request and m_services, acts on it inside the
 * callback given to Run, and checks the outcome afterwards. Table-driven tests reset m_ops.calls
 * on every row because the fixture's fake lives across all rows.
 */
#include "ExchangeDlgFixture.h"

#include "app/FileDialogSeam.h"
#include "common/InterfaceLanguage.h"
#include "dialogs/ImportDlg.h"
#include "foundation/ErrorText.h"
#include "foundation/LogCapture.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QTest>
#include <QUrl>

namespace {

using I = CImportDlg;

class ImportDlgTest : public ExchangeDlgFixture {
protected:
    void SetUp() override
    {
        ExchangeDlgFixture::SetUp();
        // m_savedBeforeJob is true only when the save ran while m_ops.calls was still 0, so a save
        // that came after the import reached the fake would leave it false; returning TRUE lets
        // the dialog go on.
        m_services.savePersistentState = [this] {
            ++m_stateSaves;
            m_savedBeforeJob = m_ops.calls == 0;
            return TRUE;
        };
        // The file is written so the path names an existing file; the drop test depends on this,
        // because the dialog refuses a dropped path that does not exist.
        m_file = m_dir.filePath(QStringLiteral("export.plkracsv"));
        WriteFile(m_file, "export");
    }

    // A new dialog is built on every call from the current m_request, so a test sets path or mode
    // before the call to choose the initial state; the dialog's end code is returned.
    int RunImport(const std::function<void(CImportDlg&)>& act)
    {
        CImportDlg dlg(m_request, m_services);
        return Run<CImportDlg>(dlg, act);
    }
    // The radio button is clicked as a user would click it, so the dialog's own handlers switch
    // the controls; only then is the phrase typed into the now enabled field.
    static void ChooseBlank(CImportDlg& dlg, const QString& phrase)
    {
        Ctl<QRadioButton>(dlg, I::IDC_IMPORT_BLANK)->click();
        SetText(dlg, I::IDC_CONFIRMATION, phrase);
    }
    // Drops the files as a move (Shift held); the action the dialog answers
    // with, none when it refused the drop.
    static Qt::DropAction Drop(QWidget& target, const QList<QUrl>& urls)
    {
        QMimeData data;
        data.setUrls(urls);
        // Both copy and move are offered and Shift asks for a move, so the action the dialog sets
        // shows whether it overrides the request (the drop test expects copy).
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        // Drag-enter goes first, as in a real drag, so a dialog that decides acceptance on entry
        // sees the same sequence.
        QDragEnterEvent enter(QPoint(10, 10), actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(&target, &enter);
        QDropEvent drop(QPointF(10, 10), actions, &data, Qt::LeftButton, Qt::ShiftModifier);
        QCoreApplication::sendEvent(&target, &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }

    // The dialog writes its choices back into this request: after a run,
    // TheResetNeedsThePhraseAndAYes reads mode from it.
    _IMPORT_REQUEST m_request;
    QString m_file;
    int m_stateSaves = 0;
    bool m_savedBeforeJob = false;
    // Lets the import fake reach the open dialog so it can drop a file while the job runs.
    QWidget* m_open = nullptr;
};

// Matching ignores letter case, one pair of surrounding single or double quotes, and the
// whitespace between the words: doubled spaces, a tab or no space at all still match. An extra
// letter, a hyphen, an empty string or another word do not match.
TEST(ImportConfirmationPhrase, IgnoresBlanksQuotesAndCaseOnly)
{
    const struct {
        const char* typed;
        bool matches;
    } cases[] = {
        {"GGENJL DSVWA", true},      {"Ggenjl  Dsvwa", true},  {"\"ggenjl dsvwa\"", true},
        {"'ggenjl\tdsvwa'", true},   {"ggenjldsvwa", true},    {"ggenjl dsvwas", false},
        {"importblank", false},      {"", false},              {"ggenjl-dsvwa", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CImportDlg::MatchesConfirmationPhrase(QString::fromUtf8(c.typed)), c.matches) << c.typed;
}

// In file mode the path comes from the request and the password is enabled, while the confirmation
// field is disabled and its hint hidden. Choosing blank reverses this: the hint shows the phrase,
// and every file-mode control is disabled.
TEST_F(ImportDlgTest, ModeEnablesItsControlsAndTheHintShowsThePhrase)
{
    m_request.path = m_file;
    RunImport([&](CImportDlg& dlg) {
        EXPECT_EQ(Ctl<QLineEdit>(dlg, I::IDC_PATH)->text(), m_file);
        EXPECT_TRUE(Ctl(dlg, I::IDC_PASSWORD)->isEnabled());
        EXPECT_FALSE(Ctl(dlg, I::IDC_CONFIRMATION)->isEnabled());
        EXPECT_FALSE(Ctl(dlg, I::IDC_CONFIRMATION_HINT)->isVisible());
        ChooseBlank(dlg, QString());
        EXPECT_TRUE(Ctl(dlg, I::IDC_CONFIRMATION)->isEnabled());
        EXPECT_EQ(Ctl<QLabel>(dlg, I::IDC_CONFIRMATION_HINT)->text(), QStringLiteral("Type \"GGENJL DSVWA\" to confirm"));
        EXPECT_TRUE(Ctl(dlg, I::IDC_CONFIRMATION_HINT)->isVisible());
        for (const int id : {int(I::IDC_PATH), int(I::IDC_BROWSE), int(I::IDC_PASSWORD), int(I::IDC_SHOW_PASSWORD)})
            EXPECT_FALSE(Ctl(dlg, id)->isEnabled()) << id;
    });
}

// Row by row: a wrong phrase only asks for the phrase; the right phrase with No cancels before any
// reset; Yes runs the reset. A job result of -1 shows the failure with the system error and ends
// with IDCANCEL, and -3 ends with the fatal result.
TEST_F(ImportDlgTest, TheResetNeedsThePhraseAndAYes)
{
    const struct {
        const char* phrase;
        int answer;      // to the reset warning
        int job;
        int result;
        int resets;
        const char* box; // the start of the last box
    } cases[] = {
        {"ggenjl dsvwas", IDYES, 0, IDCANCEL, 0, "Please type \"GGENJL DSVWA\" in the confirmation field"},
        {"GGENJL DSVWA", IDNO, 0, IDCANCEL, 0, "WARNING: Importing a blank database"},
        {"GGENJL DSVWA", IDYES, 0, I::kResetResult, 1, "WARNING: Importing a blank database"},
        {"GGENJL DSVWA", IDYES, -1, IDCANCEL, 1, "Failed to reset database:\n\nERROR: (5) "},
        {"GGENJL DSVWA", IDYES, -3, kFatalExchangeResult, 1, "FATAL ERROR: Resetting of the database failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.phrase << " " << c.answer << " " << c.job);
        m_ops.calls = 0;
        // The fake sets the last error to ERROR_ACCESS_DENIED, which is 5, so a failure box must
        // show "ERROR: (5)"; the lambda reads the row by reference and is replaced on the next row
        // before it can run again.
        m_ops.onReset = [&](ResetState&) {
            SetLastError(ERROR_ACCESS_DENIED);
            return c.job;
        };
        MessageBoxScript boxes;
        boxes.Answer(c.answer);
        LogCapture log;
        QString confirmationLeft;
        bool confirmationFocused = false;
        const int result = RunImport([&](CImportDlg& dlg) {
            ChooseBlank(dlg, QString::fromUtf8(c.phrase));
            ClickOk(dlg);
            confirmationLeft = Ctl<QLineEdit>(dlg, I::IDC_CONFIRMATION)->text();
            confirmationFocused = HasFocus(dlg, I::IDC_CONFIRMATION);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_ops.calls, c.resets);
        EXPECT_EQ(m_request.mode, _IMPORT_REQUEST::ModeBlank);
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_TRUE(boxes.Boxes().last().text.startsWith(QString::fromUtf8(c.box))) << qPrintable(boxes.Boxes().last().text);
        // When no reset ran, a No answer clears the typed phrase, while a wrong phrase is left in
        // place so the user can correct it.
        if (c.resets == 0) {
            EXPECT_EQ(confirmationLeft.isEmpty(), c.answer == IDNO);
        }
        // Only the wrong-phrase row has Yes with no reset, and there focus must go back to the
        // confirmation field.
        if (c.answer == IDYES && c.resets == 0) {
            EXPECT_TRUE(confirmationFocused);
        }
        // The success line is logged only when the reset result ends the dialog; the fatal tag is
        // logged only for job -3, and only when the reset ran.
        EXPECT_EQ(log.Texts().filter(QStringLiteral("[847] Reset database")).size(), c.result == I::kResetResult ? 1 : 0);
        EXPECT_EQ(log.Texts().filter(QStringLiteral("[1047]")).size(), c.job == -3 && c.resets ? 1 : 0);
    }
    // No row saves persistent state before a reset, unlike the import, which must save before its
    // job.
    EXPECT_EQ(m_stateSaves, 0);
}

// Job results map to endings: 0 imports with no second box, 1 reports a wrong password, -1 reports
// the path and system error, -2 cancels with no box at all, and -3 is fatal. In every case the
// secrets handed to the job are wiped afterwards.
TEST_F(ImportDlgTest, EachImportResultEndsAsItShouldAndWipesTheSecrets)
{
    const struct {
        int job;
        int result;
        const char* box;  // the start of the box after the warning; null: none
    } cases[] = {
        {0, I::kImportedResult, nullptr},
        {1, IDCANCEL, "Password is incorrect"},
        {-1, IDCANCEL, "Failed to import database:\n\n"},
        {-2, IDCANCEL, nullptr},
        {-3, kFatalExchangeResult, "FATAL ERROR: Importing of the database failed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        m_ops.calls = 0;
        // FillSecrets puts values into the job's state, so SecretsWiped can prove the dialog
        // clears them whatever the job returns.
        m_ops.onImport = [&](const QString&, ImportState& state) {
            FillSecrets(state);
            SetLastError(ERROR_ACCESS_DENIED);
            return c.job;
        };
        MessageBoxScript boxes;
        boxes.Answer(IDYES);
        LogCapture log;
        bool passwordEmptied = false;
        bool passwordFocused = false;
        CImportDlg dlg(m_request, m_services);
        const int result = Run<CImportDlg>(dlg, [&](CImportDlg& d) {
            SetText(d, I::IDC_PATH, m_file);
            // The leading space checks that the password reaches the job exactly as typed and is
            // not trimmed.
            SetText(d, I::IDC_PASSWORD, QStringLiteral(" pw"));
            ClickOk(d);
            passwordEmptied = Ctl<QLineEdit>(d, I::IDC_PASSWORD)->text().isEmpty();
            passwordFocused = HasFocus(d, I::IDC_PASSWORD);
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(m_ops.lastPath, m_file);
        EXPECT_EQ(m_ops.lastPassword, QStringLiteral(" pw"));
        EXPECT_TRUE(m_savedBeforeJob);
        ASSERT_NE(m_ops.lastImport, nullptr);
        EXPECT_TRUE(SecretsWiped(*m_ops.lastImport));
        // The password field is emptied only after a failure or cancel (1, -1, -2), not after
        // success (0) or a fatal end (-3).
        EXPECT_EQ(passwordEmptied, c.job != 0 && c.job != -3);
        // The overwrite warning is always the first box; a second box appears only for rows that
        // name one.
        ASSERT_EQ(boxes.Boxes().size(), c.box ? 2 : 1);
        if (c.box) {
            EXPECT_TRUE(boxes.Boxes()[1].text.startsWith(QString::fromUtf8(c.box))) << qPrintable(boxes.Boxes()[1].text);
        }
        if (c.job == 1) {
            EXPECT_TRUE(passwordFocused);
        }
        if (c.job == -1) {
            // The full text, traced for -1: heading, blank line, the path, blank line, then
            // "ERROR: (5)" followed by the system text for access denied.
            EXPECT_EQ(boxes.Boxes()[1].text, QStringLiteral("Failed to import database:\n\n%1\n\nERROR: (5) %2")
                                                 .arg(m_file, GetErrorText(ERROR_ACCESS_DENIED)));
        }
        EXPECT_EQ(log.Texts().filter(QStringLiteral("[827] Imported database from: \"%1\"").arg(m_file)).size(),
                  c.job == 0 ? 1 : 0);
        EXPECT_EQ(log.Texts().filter(QStringLiteral("[1048]")).size(), c.job == -3 ? 1 : 0);
    }
}

// An empty path shows a prompt box and focuses the path without asking the warning. The second OK
// asks the warning, and the scripted No stops the job. The third OK runs the import without asking
// again, so only two boxes appear and state is saved once.
TEST_F(ImportDlgTest, TheImportWarningIsAskedOnceInARun)
{
    MessageBoxScript boxes;
    boxes.Answer(IDNO);
    const int result = RunImport([&](CImportDlg& dlg) {
        SetText(dlg, I::IDC_PATH, QString());
        ClickOk(dlg);
        EXPECT_TRUE(HasFocus(dlg, I::IDC_PATH));
        SetText(dlg, I::IDC_PATH, m_file);
        ClickOk(dlg);
        EXPECT_EQ(m_ops.calls, 0);
        ClickOk(dlg);
    });
    EXPECT_EQ(result, I::kImportedResult);
    EXPECT_EQ(m_ops.calls, 1);
    ASSERT_EQ(boxes.Boxes().size(), 2);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Specify previously exported database file path to import from"));
    EXPECT_TRUE(boxes.Boxes()[1].text.startsWith(QStringLiteral("WARNING: Importing will overwrite")));
    EXPECT_EQ(m_stateSaves, 1);
}

// The dialog opens in blank mode. A dropped folder or missing file beeps and changes nothing. A
// drop whose first URL is the existing file fills the path and switches to file mode, and it is
// answered as a copy even though a move was asked for.
TEST_F(ImportDlgTest, ADroppedFileFillsInThePathAndAnythingElseBeeps)
{
    MessageBoxScript boxes;
    m_request.mode = _IMPORT_REQUEST::ModeBlank;
    // The job runs on this thread, so that a drop can arrive while it runs.
    RunJobsHere(0, 0);
    // This drop happens while the job is running. It must be refused with a hand-icon beep and
    // must leave the typed path as the one imported, as checked after the run.
    m_ops.onImport = [this](const QString&, ImportState&) {
        Drop(*m_open, {QUrl::fromLocalFile(m_file)});
        return 1;
    };
    RunImport([&](CImportDlg& dlg) {
        m_open = &dlg;
        Drop(dlg, {QUrl::fromLocalFile(m_dir.path())});
        Drop(dlg, {QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("missing.plkracsv")))});
        EXPECT_EQ(boxes.Beeps().size(), 2);
        EXPECT_TRUE(Ctl<QLineEdit>(dlg, I::IDC_PATH)->text().isEmpty());
        EXPECT_TRUE(Ctl<QRadioButton>(dlg, I::IDC_IMPORT_BLANK)->isChecked());

        // The file stays where it was dragged from.
        EXPECT_EQ(Drop(dlg, {QUrl::fromLocalFile(m_file), QUrl::fromLocalFile(m_dir.path())}), Qt::CopyAction);
        EXPECT_EQ(boxes.Beeps().size(), 2);
        EXPECT_EQ(Ctl<QLineEdit>(dlg, I::IDC_PATH)->text(), m_file);
        EXPECT_TRUE(Ctl<QRadioButton>(dlg, I::IDC_IMPORT_FILE)->isChecked());
        EXPECT_TRUE(Ctl(dlg, I::IDC_PASSWORD)->isEnabled());

        SetText(dlg, I::IDC_PATH, QStringLiteral("/typed.plkracsv"));
        boxes.Answer(IDYES);
        ClickOk(dlg);
        // The job returned 1 (wrong password), so the dialog stays open and accepts drops again.
        EXPECT_TRUE(dlg.IsDroppingAllowed());
    });
    ASSERT_EQ(boxes.Beeps().size(), 3);
    EXPECT_EQ(boxes.Beeps().last(), UINT(MB_ICONHAND));
    EXPECT_EQ(m_ops.lastPath, QStringLiteral("/typed.plkracsv"));
}

// The export link ends the dialog with kExportFirstResult in three ways: its signal, Tab and
// Return, and a real mouse press and release sent through the window. None of these shows a box or
// calls a job.
TEST_F(ImportDlgTest, TheExportLinkEndsTheDialogByMouseOrKeyboard)
{
    EXPECT_EQ(RunImport([](CImportDlg& dlg) {
                  QLabel* link = Ctl<QLabel>(dlg, I::IDC_EXPORT_LINK);
                  EXPECT_TRUE(link->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
                  EXPECT_NE(link->focusPolicy(), Qt::NoFocus);
                  QMetaObject::invokeMethod(link, "linkActivated", Q_ARG(QString, QStringLiteral("export")));
              }),
              I::kExportFirstResult);
    MessageBoxScript boxes;
    EXPECT_EQ(RunImport([](CImportDlg& dlg) {
                  QApplication::setActiveWindow(&dlg);
                  EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
                  QLabel* link = Ctl<QLabel>(dlg, I::IDC_EXPORT_LINK);
                  // The loop tabs at most 20 times, and the test fails if the link never gets
                  // focus, so the link must be in the tab chain.
                  for (int i = 0; i < 20 && dlg.focusWidget() != link; ++i)
                      QTest::keyClick(dlg.focusWidget() ? dlg.focusWidget() : &dlg, Qt::Key_Tab);
                  ASSERT_EQ(dlg.focusWidget(), link);
                  QTest::keyClick(link, Qt::Key_Return);
              }),
              I::kExportFirstResult);
    // A click arrives through the window, as the window system delivers it:
    // the press must not start dragging the dialog and swallow the click.
    EXPECT_EQ(RunImport([](CImportDlg& dlg) {
                  QApplication::setActiveWindow(&dlg);
                  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
                  QLabel* link = Ctl<QLabel>(dlg, I::IDC_EXPORT_LINK);
                  const QString before = QStringLiteral("Importing will override your current database. Make sure to ");
                  // x is the pixel width of the sentence before the link text plus 8, which lands
                  // inside the link's first characters; y is the label's vertical middle.
                  const QPoint onLink(link->fontMetrics().horizontalAdvance(before) + 8, link->height() / 2);
                  const QPoint at = link->mapTo(&dlg, onLink);
                  QTest::mousePress(dlg.windowHandle(), Qt::LeftButton, {}, at);
                  QTest::mouseRelease(dlg.windowHandle(), Qt::LeftButton, {}, at);
              }),
              I::kExportFirstResult);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_EQ(m_ops.calls, 0);
}

// The Russian texts keep the phrase to type, untranslated (in «», as Russian
// texts quote), and the link that leads to the export (the program adds its
// target to the translated text).
TEST_F(ImportDlgTest, UnderRussianTheHintQuotesThePhraseAndTheLinkLeadsToTheExport)
{
    // Loaded must be true, or the checks below would only test the English texts.
    const ScopedRussianInterface russian;
    ASSERT_TRUE(russian.Loaded());
    MessageBoxScript boxes;
    EXPECT_EQ(RunImport([](CImportDlg& dlg) {
                  const QString hint = Ctl<QLabel>(dlg, I::IDC_CONFIRMATION_HINT)->text();
                  // The phrase stays untranslated inside «», and the English word "Type" must be
                  // gone.
                  EXPECT_TRUE(hint.contains(QStringLiteral("«GGENJL DSVWA»"))) << hint.toStdString();
                  EXPECT_FALSE(hint.contains(QStringLiteral("Type"))) << hint.toStdString();
                  QApplication::setActiveWindow(&dlg);
                  EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg));
                  QLabel* link = Ctl<QLabel>(dlg, I::IDC_EXPORT_LINK);
                  // The English link sentence must be replaced, yet the keyboard path below must
                  // still end in the export result.
                  EXPECT_FALSE(link->text().contains(QStringLiteral("override")));
                  for (int i = 0; i < 20 && dlg.focusWidget() != link; ++i)
                      QTest::keyClick(dlg.focusWidget() ? dlg.focusWidget() : &dlg, Qt::Key_Tab);
                  ASSERT_EQ(dlg.focusWidget(), link);
                  QTest::keyClick(link, Qt::Key_Return);
              }),
              I::kExportFirstResult);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

// Browse must ask for an open dialog that only accepts an existing file, and the chosen path must
// land in the path field.
TEST_F(ImportDlgTest, BrowseOpensAnExistingFile)
{
    FileDialogScript files;
    files.Answer(FileDialogAnswer::Chosen, {m_file});
    RunImport([&](CImportDlg& dlg) {
        Ctl<QPushButton>(dlg, I::IDC_BROWSE)->click();
        EXPECT_EQ(Ctl<QLineEdit>(dlg, I::IDC_PATH)->text(), m_file);
    });
    ASSERT_EQ(files.Requests().size(), 1);
    EXPECT_EQ(files.Requests()[0].kind, FileDialogRequest::Kind::Open);
    EXPECT_TRUE(files.Requests()[0].fileMustExist);
}

} // namespace
