/*
 * Tests that a scoped fixed time becomes the current time for both UTC and local readers, that an
 * inner scope wins until it ends, and that the real time returns afterwards.
 */
#include "foundation/Clock.h"
#include "foundation/OleDateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, AFixedTimeIsEveryonesNowUntilItEnds)
{
    const QDateTime fixed(QDate(2024, 2, 29), QTime(23, 59, 30), Qt::UTC);
    {
        Clock::ScopedFixedTime now(fixed);
        EXPECT_EQ(Clock::NowUtc(), fixed);
        const OleDateTime local = OleDateTime::GetCurrentTime();
        EXPECT_EQ(OleDateTime::FromLocal(fixed.toLocalTime()).Value(), local.Value());
        {
            Clock::ScopedFixedTime inner(fixed.addDays(1));
            EXPECT_EQ(Clock::NowUtc(), fixed.addDays(1));
        }
        EXPECT_EQ(Clock::NowUtc(), fixed);
    }
    // Five seconds leaves room for a slow run while still showing that the fixed time is gone.
    EXPECT_LT(qAbs(Clock::NowUtc().secsTo(QDateTime::currentDateTimeUtc())), 5);
}

} // namespace
