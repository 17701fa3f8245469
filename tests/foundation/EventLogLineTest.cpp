#include "foundation/EventLog.h"
#include "foundation/EventStore.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

namespace {

// Captures what reaches the store by reading it back.
class EventLogLine : public ::testing::Test {
protected:
    static QDateTime When() { return QDateTime(QDate(2026, 12, 7), QTime(22, 18, 12, 45), QTimeZone::utc()); }
};

TEST_F(EventLogLine, LineFormat)
{
    CEventLog log;
    log.Start(QStringLiteral("Pelkora - Vontaro"), QStringLiteral("1.3.17"), 1);
    const QString word = sizeof(void*) == 8 ? QStringLiteral("x64") : QStringLiteral("x32");
    EXPECT_EQ(log.BuildLine(QStringLiteral("[343]"), 2, When()),
              QStringLiteral("2026-12-07T22:18:12.045 {1.3.17|%1} (2) [343]").arg(word));
    EXPECT_EQ(log.BuildLine(QStringLiteral("x"), 0x80070005u, When()),
              QStringLiteral("2026-12-07T22:18:12.045 {1.3.17|%1} (0x80070005) x").arg(word));
    log.Start(QStringLiteral("Pelkora - Vontaro"), QStringLiteral("1.3.17"), 2);
    EXPECT_EQ(log.BuildLine(QString(), 5, When()),
              QStringLiteral("2026-12-07T22:18:12.045 {1.3.17|%1|UWP} (5) ").arg(word));
    log.Stop();
}

TEST_F(EventLogLine, LoggingKeepsTheLastError)
{
    SetLastError(ERROR_ACCESS_DENIED);
    gEventLog.Log(343, "x=%d", 5);
    gEventLog.LogErrorWithCode(343, nullptr);
    gEventLog.LogInfoText(QStringLiteral("100% done"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
}

} // namespace
