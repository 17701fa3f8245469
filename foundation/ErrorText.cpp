/*
 * Turns Windows-style error codes into English or translated text, and numeric mail error codes
 * into names for logs. ErrorTextOf looks a code up in a fixed table of marked strings first. If
 * that fails, it tries each listed errno whose mapped Windows code equals the code and uses the C
 * library's text for it. Every result has its line breaks removed. GetErrorText and
 * GetUserErrorText differ only in whether the table text goes through the translator, and
 * AppendErrorText adds the untranslated text to a message.
 */
#include "foundation/ErrorText.h"

#include "foundation/Format.h"
#include "foundation/LastError.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <locale.h>

namespace {

// One code and its message; the message is marked by QT_TRANSLATE_NOOP in the context "ErrorText"
// and is looked up in that same context at run time.
struct ErrorTextRow {
    DWORD code;
    const char* text;
};

// QT_TRANSLATE_NOOP only marks the strings, so the same plain C strings serve as the untranslated
// log text and as the key for translation.
constexpr ErrorTextRow kErrorTexts[] = {
    {ERROR_SUCCESS, QT_TRANSLATE_NOOP("ErrorText", "The operation completed successfully.")},
    {ERROR_INVALID_FUNCTION, QT_TRANSLATE_NOOP("ErrorText", "Incorrect function.")},
    {ERROR_FILE_NOT_FOUND, QT_TRANSLATE_NOOP("ErrorText", "The system cannot find the file specified.")},
    {ERROR_PATH_NOT_FOUND, QT_TRANSLATE_NOOP("ErrorText", "The system cannot find the path specified.")},
    {ERROR_TOO_MANY_OPEN_FILES, QT_TRANSLATE_NOOP("ErrorText", "The system cannot open the file.")},
    {ERROR_ACCESS_DENIED, QT_TRANSLATE_NOOP("ErrorText", "Access is denied.")},
    {ERROR_INVALID_HANDLE, QT_TRANSLATE_NOOP("ErrorText", "The handle is invalid.")},
    {ERROR_NOT_ENOUGH_MEMORY, QT_TRANSLATE_NOOP("ErrorText", "Not enough memory resources are available to process this command.")},
    {ERROR_BAD_FORMAT, QT_TRANSLATE_NOOP("ErrorText", "An attempt was made to load a program with an incorrect format.")},
    {ERROR_INVALID_DATA, QT_TRANSLATE_NOOP("ErrorText", "The data is invalid.")},
    {ERROR_OUTOFMEMORY, QT_TRANSLATE_NOOP("ErrorText", "Not enough memory resources are available to complete this operation.")},
    {ERROR_NOT_SAME_DEVICE, QT_TRANSLATE_NOOP("ErrorText", "The system cannot move the file to a different disk drive.")},
    {ERROR_NOT_READY, QT_TRANSLATE_NOOP("ErrorText", "The device is not ready.")},
    {ERROR_CRC, QT_TRANSLATE_NOOP("ErrorText", "Data error (cyclic redundancy check).")},
    {ERROR_WRITE_FAULT, QT_TRANSLATE_NOOP("ErrorText", "The system cannot write to the specified device.")},
    {ERROR_READ_FAULT, QT_TRANSLATE_NOOP("ErrorText", "The system cannot read from the specified device.")},
    {ERROR_GEN_FAILURE, QT_TRANSLATE_NOOP("ErrorText", "A device attached to the system is not functioning.")},
    {ERROR_SHARING_VIOLATION, QT_TRANSLATE_NOOP("ErrorText", "The process cannot access the file because it is being used by another process.")},
    {ERROR_LOCK_VIOLATION, QT_TRANSLATE_NOOP("ErrorText", "The process cannot access the file because another process has locked a portion of the file.")},
    {ERROR_HANDLE_EOF, QT_TRANSLATE_NOOP("ErrorText", "Reached the end of the file.")},
    {ERROR_HANDLE_DISK_FULL, QT_TRANSLATE_NOOP("ErrorText", "The disk is full.")},
    {ERROR_NOT_SUPPORTED, QT_TRANSLATE_NOOP("ErrorText", "The request is not supported.")},
    {ERROR_FILE_EXISTS, QT_TRANSLATE_NOOP("ErrorText", "The file exists.")},
    {ERROR_CANNOT_MAKE, QT_TRANSLATE_NOOP("ErrorText", "The directory or file cannot be created.")},
    {ERROR_INVALID_PARAMETER, QT_TRANSLATE_NOOP("ErrorText", "The parameter is incorrect.")},
    {ERROR_BROKEN_PIPE, QT_TRANSLATE_NOOP("ErrorText", "The pipe has been ended.")},
    {ERROR_BUFFER_OVERFLOW, QT_TRANSLATE_NOOP("ErrorText", "The file name is too long.")},
    {ERROR_DISK_FULL, QT_TRANSLATE_NOOP("ErrorText", "There is not enough space on the disk.")},
    {ERROR_INSUFFICIENT_BUFFER, QT_TRANSLATE_NOOP("ErrorText", "The data area passed to a system call is too small.")},
    {ERROR_INVALID_NAME, QT_TRANSLATE_NOOP("ErrorText", "The filename, directory name, or volume label syntax is incorrect.")},
    {ERROR_DIR_NOT_EMPTY, QT_TRANSLATE_NOOP("ErrorText", "The directory is not empty.")},
    {ERROR_BAD_PATHNAME, QT_TRANSLATE_NOOP("ErrorText", "The specified path is invalid.")},
    {ERROR_BUSY, QT_TRANSLATE_NOOP("ErrorText", "The requested resource is in use.")},
    {ERROR_INVALID_ORDINAL, QT_TRANSLATE_NOOP("ErrorText", "The operating system cannot run this file.")},
    {ERROR_ALREADY_EXISTS, QT_TRANSLATE_NOOP("ErrorText", "Cannot create a file when that file already exists.")},
    {ERROR_ENVVAR_NOT_FOUND, QT_TRANSLATE_NOOP("ErrorText", "The system could not find the environment option that was entered.")},
    {ERROR_FILENAME_EXCED_RANGE, QT_TRANSLATE_NOOP("ErrorText", "The filename or extension is too long.")},
    {ERROR_NO_DATA, QT_TRANSLATE_NOOP("ErrorText", "The pipe is being closed.")},
    {ERROR_MORE_DATA, QT_TRANSLATE_NOOP("ErrorText", "More data is available.")},
    {ERROR_WAIT_TIMEOUT, QT_TRANSLATE_NOOP("ErrorText", "The wait operation timed out.")},
    {ERROR_NO_MORE_ITEMS, QT_TRANSLATE_NOOP("ErrorText", "No more data is available.")},
    {ERROR_INVALID_ADDRESS, QT_TRANSLATE_NOOP("ErrorText", "Attempt to access invalid address.")},
    {ERROR_ARITHMETIC_OVERFLOW, QT_TRANSLATE_NOOP("ErrorText", "Arithmetic result exceeded 32 bits.")},
    {ERROR_NO_ASSOCIATION, QT_TRANSLATE_NOOP("ErrorText", "No application is associated with the specified file for this operation.")},
    {ERROR_NOT_FOUND, QT_TRANSLATE_NOOP("ErrorText", "Element not found.")},
    {ERROR_CANCELLED, QT_TRANSLATE_NOOP("ErrorText", "The operation was canceled by the user.")},
    {ERROR_REQUEST_ABORTED, QT_TRANSLATE_NOOP("ErrorText", "The request was aborted.")},
    {ERROR_SOME_NOT_MAPPED, QT_TRANSLATE_NOOP("ErrorText", "Some mapping between account names and security IDs was not done.")},
    {ERROR_LOCAL_USER_SESSION_KEY, QT_TRANSLATE_NOOP("ErrorText", "No encryption key is available. A well-known encryption key was returned.")},
    {ERROR_REVISION_MISMATCH, QT_TRANSLATE_NOOP("ErrorText", "Indicates two revision levels are incompatible.")},
    {ERROR_CRYPTO_FAILURE, QT_TRANSLATE_NOOP("ErrorText", "The cryptographic operation failed.")},
    {ERROR_INVALID_WINDOW_HANDLE, QT_TRANSLATE_NOOP("ErrorText", "Invalid window handle.")},
    {ERROR_TIMEOUT, QT_TRANSLATE_NOOP("ErrorText", "This operation returned because the timeout period expired.")},
    {ERROR_DATATYPE_MISMATCH, QT_TRANSLATE_NOOP("ErrorText", "Data of this type is not supported.")},
    {ERROR_RESOURCE_NOT_FOUND, QT_TRANSLATE_NOOP("ErrorText", "The specified image file did not contain a resource section.")},
    {ERROR_EMPTY, QT_TRANSLATE_NOOP("ErrorText", "The library, drive, or media pool is empty.")},
    {ERROR_INVALID_STATE, QT_TRANSLATE_NOOP("ErrorText", "The group or resource is not in the correct state to perform the requested operation.")},
};

// errno values whose Windows number may be missing from the table above
// when the mapping grows; their C-library text stands in.
constexpr int kFallbackErrnos[] = {
    EPERM,  ENOENT, ESRCH,  EINTR,  EIO,    ENXIO,     E2BIG,   ENOEXEC,      EBADF,   ECHILD,
    EAGAIN, ENOMEM, EACCES, EFAULT, EBUSY,  EEXIST,    EXDEV,   ENODEV,       ENOTDIR, EISDIR,
    EINVAL, ENFILE, EMFILE, ENOTTY, EFBIG,  ENOSPC,    ESPIPE,  EROFS,        EMLINK,  EPIPE,
    EDOM,   ERANGE, EDEADLK, ENAMETOOLONG, ENOLCK, ENOSYS, ENOTEMPTY, ELOOP, ENOTSUP, ETIMEDOUT,
    ECANCELED, EDQUOT, EOVERFLOW, EILSEQ,
};

// The C locale is created once, on the first call, and kept for the whole run; if its creation
// failed, every call returns an empty string.
QString CLibraryErrorText(int err)
{
    // Read in the C locale: the texts of the table above are English too, and
    // the process locale must not decide what a log line says.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const char* text = cLocale ? strerror_l(err, cLocale) : nullptr;
    return text ? QString::fromUtf8(text) : QString();
}

// Takes the string by value so the caller's string is left alone; both CR and LF are removed, so
// "a\r\nb" becomes "ab" with nothing between.
QString RemoveLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// Maps a numeric mail error code to its symbolic name; only GetMapiErrorName reads it.
struct MapiNameRow {
    DWORD code;
    const char* name;
};

// Searched in order; the second spelling of a code is never reached but kept
// so that the table reads like the mail service's own list.
constexpr MapiNameRow kMapiNames[] = {
    {0, "SUCCESS"},
    {1, "MAPI_USER_ABORT"},
    {1, "MAPI_E_USER_ABORT"},
    {2, "MAPI_E_FAILURE"},
    {3, "MAPI_E_LOGON_FAILURE"},
    {3, "MAPI_E_LOGIN_FAILURE"},
    {4, "MAPI_E_DISK_FULL"},
    {5, "MAPI_E_INSUFFICIENT_MEMORY"},
    {6, "MAPI_E_ACCESS_DENIED"},
    {8, "MAPI_E_TOO_MANY_SESSIONS"},
    {9, "MAPI_E_TOO_MANY_FILES"},
    {10, "MAPI_E_TOO_MANY_RECIPIENTS"},
    {11, "MAPI_E_ATTACHMENT_NOT_FOUND"},
    {12, "MAPI_E_ATTACHMENT_OPEN_FAILURE"},
    {13, "MAPI_E_ATTACHMENT_WRITE_FAILURE"},
    {14, "MAPI_E_UNKNOWN_RECIPIENT"},
    {15, "MAPI_E_BAD_RECIPTYPE"},
    {16, "MAPI_E_NO_MESSAGES"},
    {17, "MAPI_E_INVALID_MESSAGE"},
    {18, "MAPI_E_TEXT_TOO_LARGE"},
    {19, "MAPI_E_INVALID_SESSION"},
    {20, "MAPI_E_TYPE_NOT_SUPPORTED"},
    {21, "MAPI_E_AMBIGUOUS_RECIPIENT"},
    {21, "MAPI_E_AMBIG_RECIP"},
    {22, "MAPI_E_MESSAGE_IN_USE"},
    {23, "MAPI_E_NETWORK_FAILURE"},
    {24, "MAPI_E_INVALID_EDITFIELDS"},
    {25, "MAPI_E_INVALID_RECIPS"},
    {26, "MAPI_E_NOT_SUPPORTED"},
    {27, "MAPI_E_UNICODE_NOT_SUPPORTED"},
};

// Shared body of the two public lookups: zero gives an empty text unless evenWhenZero is set, the
// table wins over the errno fallback, and a code found in neither gives an empty text.
QString ErrorTextOf(DWORD code, BOOL evenWhenZero, bool translated)
{
    // Example: GetErrorText(0, FALSE) gives "" while GetErrorText(0, TRUE) gives "The operation
    // completed successfully."
    if (code == ERROR_SUCCESS && !evenWhenZero)
        return QString();
    for (const ErrorTextRow& row : kErrorTexts) {
        if (row.code == code)
            return RemoveLineBreaks(translated ? QCoreApplication::translate("ErrorText", row.text)
                                               : QString::fromUtf8(row.text));
    }
    // The search runs in the Windows-code direction: each errno is mapped with ErrnoToWinError,
    // and the first whose result equals code supplies the text, so two errnos that map to one code
    // resolve to the earlier one in the list.
    for (const int err : kFallbackErrnos) {
        // ERROR_GEN_FAILURE is also what every unknown errno maps to; it has
        // its own row above, so it never reaches here.
        if (ErrnoToWinError(err) == code)
            return RemoveLineBreaks(CLibraryErrorText(err));
    }
    return QString();
}

} // namespace

// Untranslated text, exactly as in the table or as the C library gives it.
QString GetErrorText(DWORD code, BOOL evenWhenZero) { return ErrorTextOf(code, evenWhenZero, false); }

// The table text in the current UI language when a translation is loaded; the errno fallback stays
// in the C locale either way.
QString GetUserErrorText(DWORD code, BOOL evenWhenZero) { return ErrorTextOf(code, evenWhenZero, true); }

// Joins text, separator and the code's untranslated message. Example: "Save failed",
// ERROR_ACCESS_DENIED and ": " give "Save failed: Access is denied."
QString AppendErrorText(QStringView text, DWORD code, QStringView separator)
{
    // The text is copied first, so every return path gives at least the caller's text, and
    // ERROR_SUCCESS or a code without a message adds no separator.
    QString result = text.toString();
    if (code == ERROR_SUCCESS)
        return result;
    const QString message = GetErrorText(code);
    if (message.isEmpty())
        return result;
    result += separator;
    result += message;
    return result;
}

// The search runs in table order, so a code with two rows gives its first name: 1 gives
// "MAPI_USER_ABORT".
QString GetMapiErrorName(DWORD code)
{
    for (const MapiNameRow& row : kMapiNames) {
        if (row.code == code)
            return QString::fromLatin1(row.name);
    }
    // A code without a row comes back in hex inside angle brackets: 7 has no row and gives
    // "<0x7>".
    return FormatString(u"<0x%x>", code);
}
