#pragma once
// E-mail with an attachment through the user's mail program (xdg-email).
//
// xdg-email returns before the mail program has read the attachment, and the
// callers delete their file at once. So the attachment goes out as a hard
// link (else a copy) under its own name in a new folder of the private
// outbox; the outbox is emptied when the program next starts.
#include "foundation/WinTypes.h"

#include <QString>

class QWidget;

// The result a mail program that crashed gives.
inline constexpr DWORD kMailCrashResult = 0xDEADBEEF;

// Opens a new message with the subject, the body text, the attachment (when
// a path is given) and the recipient (when given) in the user's mail
// program. TRUE when the mail program took the message; otherwise FALSE and
// errorText says why: "ERROR: (MAPI name) Failed to send email" for a
// refusal of the mail program, the system text of the error when none can
// be started.
BOOL SendMailWithAttachment(QWidget* owner, const QString& recipient, const QString& subject, const QString& body,
                            const QString& attachment, QString& errorText);

// The folder that keeps the attachments handed to the mail program.
QString MailOutboxPath();
// Deletes the outbox with everything in it (the start-up, once no other copy
// of the program runs). TRUE when nothing is left of it.
BOOL EmptyMailOutbox();
