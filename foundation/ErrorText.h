#pragma once
// Texts for error numbers: the Windows error numbers that the program's last
// error carries (see LastError.h) and the result codes of the mail service.
#include "foundation/WinTypes.h"

#include <QString>
#include <QStringView>

// The message for an error number, on one line (no CR or LF). The program's
// own table answers first; a number outside it that an errno value maps to
// gets that errno's C-library text; anything else gives an empty text. Code 0
// gives an empty text unless evenWhenZero asks for its message.
// In English whatever the interface language: for the event log.
QString GetErrorText(DWORD code, BOOL evenWhenZero = FALSE);

// The same message in the interface language (the program's own table is
// translated; a C-library text stays English): for what the user is shown.
QString GetUserErrorText(DWORD code, BOOL evenWhenZero = FALSE);

// text + separator + GetErrorText(code) when the code is not 0 and has a
// message; else text alone.
QString AppendErrorText(QStringView text, DWORD code, QStringView separator);

// The symbolic name of a mail-service result code ("MAPI_E_FAILURE" ...), or
// "<0x%x>" of a code it does not know.
QString GetMapiErrorName(DWORD code);
