/*
 * Tests SendMailWithAttachment, which starts xdg-email through the process launcher seam, together
 * with the mail outbox it uses. An attachment is copied under MailOutboxPath() with its own file
 * name, and the mail program is pointed at the copy, so the caller may delete its file at once.
 * EmptyMailOutbox removes that folder, and calling it again on an absent outbox still succeeds.
 * Launch failures and exit codes become error texts, while a missing attachment or an option-like
 * recipient stops before any launch.
 */
#include "app/MailService.h"

#include "app/ProcessLauncher.h"
#include "app/QtPrinters.h"
#include "EventLogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString kXdgEmail = QStringLiteral("xdg-email");

TEST(SendMail, TheAttachmentOutlivesTheCallersFileUntilTheNextStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The space in the name checks that the staged copy keeps the file name exactly as given.
    const QString attachment = dir.filePath(QStringLiteral("Export 2024.plkracsv"));
    {
        QFile f(attachment);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("exported bytes");
    }
    ProcessLauncherScript launcher;
    // Starts non-empty so the test sees that a successful send clears it.
    QString error = QStringLiteral("stale");
    ASSERT_TRUE(SendMailWithAttachment(nullptr, QString(), QStringLiteral("Subject - a"), QStringLiteral("Body \"x\""),
                                       attachment, error));
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(launcher.Requests().size(), 1);
    const ProcessRequest& r = launcher.Requests()[0];
    EXPECT_EQ(r.program, kXdgEmail);
    // Six options and values, then the staged path; with no recipient nothing follows it.
    ASSERT_EQ(r.arguments.size(), 7);
    EXPECT_EQ(r.arguments.mid(0, 6), (QStringList {QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                                    QStringLiteral("Subject - a"), QStringLiteral("--body"),
                                                    QStringLiteral("Body \"x\""), QStringLiteral("--attach")}));
    const QString staged = r.arguments[6];
    EXPECT_TRUE(staged.startsWith(MailOutboxPath() + QLatin1Char('/')));
    EXPECT_EQ(QFileInfo(staged).fileName(), QStringLiteral("Export 2024.plkracsv"));

    // The caller deletes its file at once; the mail program reads it later.
    ASSERT_TRUE(QFile::remove(attachment));
    QFile staging(staged);
    ASSERT_TRUE(staging.open(QIODevice::ReadOnly));
    EXPECT_EQ(staging.readAll(), QByteArray("exported bytes"));
    staging.close();

    ASSERT_TRUE(EmptyMailOutbox());
    EXPECT_FALSE(QFile::exists(staged));
    EXPECT_FALSE(QDir(MailOutboxPath()).exists());
    EXPECT_TRUE(EmptyMailOutbox());
}

TEST(SendMail, RefusalsOfTheMailProgramAreNamedByTheirMailResult)
{
    // Each row is one launcher answer and the error text it must yield.
    struct Row {
        ProcessResult answer;
        const char* text;
    };
    ProcessResult crashed;
    crashed.state = ProcessResult::Crashed;
    crashed.exitCode = 11;
    // As the rows show, exit codes 2, 3 and 5 get their own names, and other exit codes such as 1
    // and 4 get the generic failure name. A crash gets its own code text, and a launch that never
    // starts gives a plain message instead of the mail-result form.
    const Row rows[] = {
        {ProcessResult::Exit(2), "ERROR: (MAPI_E_ATTACHMENT_NOT_FOUND) Failed to send email"},
        {ProcessResult::Exit(3), "ERROR: (MAPI_E_NOT_SUPPORTED) Failed to send email"},
        {ProcessResult::Exit(5), "ERROR: (MAPI_E_ATTACHMENT_OPEN_FAILURE) Failed to send email"},
        {ProcessResult::Exit(1), "ERROR: (MAPI_E_FAILURE) Failed to send email"},
        {ProcessResult::Exit(4), "ERROR: (MAPI_E_FAILURE) Failed to send email"},
        {crashed, "ERROR: (<0xdeadbeef>) Failed to send email"},
        {ProcessResult::NotStarted(2), "The system cannot find the file specified."},
    };
    EventLogCapture log;
    for (const Row& row : rows) {
        ProcessLauncherScript launcher;
        launcher.Answer(row.answer);
        QString error;
        EXPECT_FALSE(SendMailWithAttachment(nullptr, QStringLiteral("a@x.example"), QStringLiteral("s"),
                                            QStringLiteral("b"), QString(), error));
        EXPECT_EQ(error, QString::fromUtf8(row.text));
        ASSERT_EQ(launcher.Requests().size(), 1);
        // The recipient goes last on the command line, and an empty attachment path adds no
        // --attach option.
        EXPECT_EQ(launcher.Requests()[0].arguments.last(), QStringLiteral("a@x.example"));
        EXPECT_FALSE(launcher.Requests()[0].arguments.contains(QStringLiteral("--attach")));
    }
    // Across the seven failures, exactly one logged event contains [931].
    EXPECT_EQ(log.CountContaining(QStringLiteral("[931]")), 1);

    // A missing attachment and a recipient that reads as an option start nothing.
    ProcessLauncherScript launcher;
    QString error;
    EXPECT_FALSE(SendMailWithAttachment(nullptr, QString(), QStringLiteral("s"), QStringLiteral("b"),
                                        QStringLiteral("/nonexistent/pelkora.plkracsv"), error));
    // The missing file is reported with the same text as exit code 2, without launching anything.
    EXPECT_EQ(error, QStringLiteral("ERROR: (MAPI_E_ATTACHMENT_NOT_FOUND) Failed to send email"));
    // A recipient beginning with "--" would be read by xdg-email as an option, so it is refused.
    EXPECT_FALSE(SendMailWithAttachment(nullptr, QStringLiteral("--help"), QStringLiteral("s"), QStringLiteral("b"),
                                        QString(), error));
    EXPECT_TRUE(launcher.Requests().isEmpty());
    // Clears any staged copies left by these calls so later tests start from an empty outbox.
    EmptyMailOutbox();
}

} // namespace
