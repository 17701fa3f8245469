/*
 * Tests turning error numbers into text for messages: success and unknown numbers give empty text
 * unless success is asked for, errno values pass through ErrnoToWinError, AppendErrorText joins
 * the text to a caller's message, and GetMapiErrorName gives names for result codes.
 */
#include "foundation/ErrorText.h"
#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(ErrorText, TextsOfErrorNumbers)
{
    // Success gives empty text by default; TRUE as the second argument asks for its message
    // anyway.
    EXPECT_EQ(GetErrorText(ERROR_SUCCESS), QString());
    EXPECT_EQ(GetErrorText(ERROR_SUCCESS, TRUE), QStringLiteral("The operation completed successfully."));
    EXPECT_EQ(GetErrorText(ERROR_FILE_NOT_FOUND), QStringLiteral("The system cannot find the file specified."));
    EXPECT_EQ(GetErrorText(ERROR_ACCESS_DENIED), QStringLiteral("Access is denied."));
    EXPECT_EQ(GetErrorText(ERROR_CANCELLED), QStringLiteral("The operation was canceled by the user."));
    // An unknown number gives empty text, not a generic message.
    EXPECT_EQ(GetErrorText(0xDEADBEEF), QString());
}

TEST(ErrorText, EveryNumberAnErrnoMapsToHasOneLineOfText)
{
    const int errnos[] = {ENOENT, ENOTDIR, EMFILE, EACCES, EROFS, EBADF, ENOMEM, EEXIST, EINVAL, ENOSPC, EPIPE,
                          ENAMETOOLONG, ENOTEMPTY, EBUSY, ETIMEDOUT, ECANCELED, EAGAIN, EIO, ENOTSUP, EXDEV, EFBIG};
    for (const int err : errnos) {
        const QString text = GetErrorText(ErrnoToWinError(err));
        EXPECT_FALSE(text.isEmpty()) << err;
        // No CR or LF may appear, so each text stays on one line.
        EXPECT_FALSE(text.contains(u'\r') || text.contains(u'\n')) << err;
    }
}

TEST(ErrorText, AppendOnlyWhenThereIsAMessage)
{
    EXPECT_EQ(AppendErrorText(u"Save failed", ERROR_ACCESS_DENIED, u": "), QStringLiteral("Save failed: Access is denied."));
    // With no message and no separator, only the error text remains. Success or an unknown number
    // returns the message unchanged, without the separator.
    EXPECT_EQ(AppendErrorText(QStringView(), ERROR_ACCESS_DENIED, QStringView()), QStringLiteral("Access is denied."));
    EXPECT_EQ(AppendErrorText(u"Save failed", ERROR_SUCCESS, u": "), QStringLiteral("Save failed"));
    EXPECT_EQ(AppendErrorText(u"Save failed", 0xDEADBEEF, u": "), QStringLiteral("Save failed"));
}

TEST(MapiErrorName, TableAndUnknownCodes)
{
    struct Case {
        DWORD code;
        const char* name;
    };
    // Known codes give their names. Any other code prints in lowercase hexadecimal inside angle
    // brackets, so 28 becomes <0x1c>.
    const Case cases[] = {
        {0, "SUCCESS"},
        {1, "MAPI_USER_ABORT"},
        {3, "MAPI_E_LOGON_FAILURE"},
        {6, "MAPI_E_ACCESS_DENIED"},
        {8, "MAPI_E_TOO_MANY_SESSIONS"},
        {21, "MAPI_E_AMBIGUOUS_RECIPIENT"},
        {22, "MAPI_E_MESSAGE_IN_USE"},
        {27, "MAPI_E_UNICODE_NOT_SUPPORTED"},
        {7, "<0x7>"},
        {28, "<0x1c>"},
        {0xFFFFFFFF, "<0xffffffff>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetMapiErrorName(c.code), QString::fromLatin1(c.name)) << c.code;
}

} // namespace
