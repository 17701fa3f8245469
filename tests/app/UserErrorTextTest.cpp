// Error messages speak the interface language where the user reads them and
// stay English in the event log.
#include "common/InterfaceLanguage.h"
#include "foundation/ErrorText.h"
#include "foundation/LastError.h"

#include <gtest/gtest.h>

TEST(UserErrorText, InTheInterfaceLanguageForTheUserInEnglishForTheLog)
{
    const QString english = QStringLiteral("Access is denied.");
    EXPECT_EQ(GetUserErrorText(ERROR_ACCESS_DENIED), english);
    {
        const ScopedRussianInterface russian;
        ASSERT_TRUE(russian.Loaded());
        EXPECT_EQ(GetUserErrorText(ERROR_ACCESS_DENIED), QStringLiteral("Отказано в доступе."));
        EXPECT_EQ(GetUserErrorText(ERROR_CANNOT_MAKE), QStringLiteral("Не удаётся создать файл или папку."));
        EXPECT_EQ(GetErrorText(ERROR_ACCESS_DENIED), english);
        EXPECT_TRUE(GetUserErrorText(ERROR_SUCCESS).isEmpty());
    }
    EXPECT_EQ(GetUserErrorText(ERROR_ACCESS_DENIED), english);
}
