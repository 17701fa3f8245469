/*
 * Opens a mail by running xdg-email through ProcessLauncher with the subject, body, optional
 * attachment and optional recipient. It turns a launch failure, the exit status, a crash or a
 * timeout into a MAPI-style result and user text. The attachment is first staged by
 * StageAttachment under the outbox, and a staging failure returns before any process starts.
 * MailOutboxPath and EmptyMailOutbox give and clear the folder that the staged copies live in.
 */
#include "app/MailService.h"

#include "app/ProcessLauncher.h"
#include "app/WaitCursor.h"
#include "foundation/ErrorText.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LastError.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/PrivateFiles.h"
#include "foundation/PrivateTempFolder.h"
#include "foundation/StringIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace {

// Simple MAPI results that xdg-email's exit statuses stand for.
enum : DWORD {
    MAPI_E_FAILURE = 2,
    MAPI_E_ATTACHMENT_NOT_FOUND = 11,
    MAPI_E_ATTACHMENT_OPEN_FAILURE = 12,
    MAPI_E_NOT_SUPPORTED = 26,
};

// Exit 0 is success, 2 is attachment not found, 3 is not supported and 5 is attachment open
// failure. Every other status, such as 1 or 4, is a general failure.
DWORD MailResultOf(int exitCode)
{
    switch (exitCode) {
    case 0: return 0;
    case 2: return MAPI_E_ATTACHMENT_NOT_FOUND;
    case 3: return MAPI_E_NOT_SUPPORTED;
    case 5: return MAPI_E_ATTACHMENT_OPEN_FAILURE;
    default: return MAPI_E_FAILURE;
    }
}

// A copy of the attachment in a new folder of the outbox, under the same
// name; empty with the last error set when none can be made.
QString StageAttachment(const QString& attachment)
{
    const QString base = PrivateTempFolder::Path();
    if (base.isEmpty())
        return QString();
    const QString outbox = MailOutboxPath();
    if (!MakePrivateFolder(outbox))
        return QString();
    const QString folder = PrivateTempFolder::CreateUniqueFolder(outbox, u"mail-");
    if (folder.isEmpty())
        return QString();
    const QString staged = folder + QLatin1Char('/') + QFileInfo(attachment).fileName();
    // A hard link is tried first. When it cannot be made, for example across file systems, the
    // file is copied instead.
    if (::link(QFile::encodeName(attachment).constData(), QFile::encodeName(staged).constData()) == 0)
        return staged;
    if (!QFile::copy(attachment, staged)) {
        // The error depends on whether the source still exists. The new unique folder is then
        // removed, so a failed staging leaves no empty folder behind.
        SetLastError(QFileInfo::exists(attachment) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        CLastErrorSaver saved;
        QDir(folder).removeRecursively();
        return QString();
    }
    return staged;
}

QString MapiErrorText(DWORD result)
{
    return FormatString(u"%s: (%s) %s", gStrings.GetString(IDS_ERROR_WORD), GetMapiErrorName(result),
                        gStrings.GetString(IDS_ERR_SEND_EMAIL));
}

} // namespace

QString MailOutboxPath() { return PrivateTempFolder::Location() + QStringLiteral("/outbox"); }

BOOL EmptyMailOutbox()
{
    QDir outbox(MailOutboxPath());
    if (!outbox.exists())
        return TRUE;
    // A missing outbox already counts as emptied.
    return outbox.removeRecursively() ? TRUE : FALSE;
}

BOOL SendMailWithAttachment(QWidget* owner, const QString& recipient, const QString& subject, const QString& body,
                            const QString& attachment, QString& errorText)
{
    (void)owner;
    errorText.clear();
    CWaitCursor wait;
    ProcessRequest request;
    request.program = QStringLiteral("xdg-email");
    request.arguments << QStringLiteral("--utf8") << QStringLiteral("--subject") << subject << QStringLiteral("--body")
                      << body;
    request.waitMs = kHelperWaitMs;
    if (!attachment.isEmpty()) {
        const QString staged = StageAttachment(attachment);
        if (staged.isEmpty()) {
            // Any staging failure is reported as attachment not found, whatever its cause.
            errorText = MapiErrorText(MAPI_E_ATTACHMENT_NOT_FOUND);
            return FALSE;
        }
        request.arguments << QStringLiteral("--attach") << staged;
    }
    if (!recipient.isEmpty()) {
        // The recipient goes last, after all the options, and is also set as the request's target.
        request.arguments << recipient;
        request.target = recipient;
    }

    const ProcessResult r = ProcessLauncher::Run(request);
    DWORD result = 0;
    switch (r.state) {
    // A helper still running when the wait ends counts as success.
    case ProcessResult::Running: result = 0; break;
    case ProcessResult::Exited: result = MailResultOf(r.exitCode); break;
    case ProcessResult::FailedToStart:
        SetLastError(r.error);
        errorText = GetUserErrorText(r.error);
        return FALSE;
    case ProcessResult::Crashed:
    case ProcessResult::TimedOut:
        // A crash or timeout logs event 931 with the exit code and is reported as
        // kMailCrashResult.
        gEventLog.Log(931, "sig=%d", r.exitCode);
        result = kMailCrashResult;
        break;
    }
    if (result != 0) {
        errorText = MapiErrorText(result);
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
