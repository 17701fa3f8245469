/*
 * Tests OleDateTime, which stores a moment as a day number: the whole part counts days from
 * 1899-12-30, which is day 0, and the fraction is the time of day. Dates are valid from year 100
 * to year 9999, and the bounds apply after rounding to whole seconds. The tests build values from
 * calendar parts or from day numbers and read them back. They also cover equality, day arithmetic,
 * the two-digit-year log form, and conversion through a local zone. The zone is shared by the
 * whole process, so the last test resets it before it returns.
 */
#include "foundation/OleDateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(OleDateTime, DayNumbersAndComponents)
{
    // Each row pairs calendar parts with their day number; e.g. 2026-12-07 22:18:12 is day 46363
    // plus 80292 of the 86400 seconds in a day.
    struct {
        int y, mo, d, h, mi, s;
        double dayNumber;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},
        {1899, 12, 29, 6, 0, 0, -1.25},   // the time still counts forward before day 0
        {1899, 12, 30, 12, 0, 0, 0.5},
        {1900, 1, 1, 0, 0, 0, 2.0},
        {2026, 12, 7, 22, 18, 12, 46363.0 + (22 * 3600 + 18 * 60 + 12) / 86400.0},
        {100, 1, 1, 0, 0, 0, -657434.0},
        {9999, 12, 31, 0, 0, 0, 2958465.0},
    };
    for (const auto& c : cases) {
        OleDateTime d(c.y, c.mo, c.d, c.h, c.mi, c.s);
        ASSERT_TRUE(d.IsValid()) << c.y;
        EXPECT_NEAR(d.Value(), c.dayNumber, 1e-9) << c.y << "-" << c.mo << "-" << c.d;
        // Builds the reverse direction from the day number alone, so each row checks both
        // conversions.
        OleDateTime back(c.dayNumber);
        EXPECT_EQ(back.GetYear(), c.y);
        EXPECT_EQ(back.GetMonth(), c.mo);
        EXPECT_EQ(back.GetDay(), c.d);
        EXPECT_EQ(back.GetHour(), c.h);
        EXPECT_EQ(back.GetMinute(), c.mi);
        EXPECT_EQ(back.GetSecond(), c.s);
    }
    EXPECT_EQ(OleDateTime(0.0).GetDayOfWeek(), 7);  // a Saturday
}

TEST(OleDateTime, RejectsWhatIsNotADate)
{
    // 2026 is not a leap year; 99 and 10000 lie outside the year range; month 13 and April 31 do
    // not exist.
    const int bad[][3] = {{2026, 2, 29}, {2026, 2, 31}, {99, 1, 1}, {10000, 1, 1}, {2026, 13, 1}, {2026, 4, 31}};
    for (const auto& b : bad) {
        OleDateTime d;
        EXPECT_FALSE(d.SetDate(b[0], b[1], b[2])) << b[0] << "-" << b[1] << "-" << b[2];
        EXPECT_EQ(d.GetStatus(), OleDateTime::invalid);
    }
    // 2024 is a leap year, so the same day that was refused for 2026 is accepted here.
    EXPECT_TRUE(OleDateTime().SetDate(2024, 2, 29));
    // 1e9 lies far past 2958465, the day number of 9999-12-31, and NaN is no day number at all;
    // both give the invalid status.
    EXPECT_EQ(OleDateTime(1e9).GetStatus(), OleDateTime::invalid);
    EXPECT_EQ(OleDateTime(std::nan("")).GetStatus(), OleDateTime::invalid);
}

// 86399.49 seconds rounds down to 23:59:59 and stays in range, while 86399.6 rounds to 86400 and
// carries into year 10000. At the low end, the fraction of a negative day still counts forward, so
// -657434 minus 86399.49 seconds is 23:59:59 on 0100-01-01. FormatC prints only two year digits,
// so 9999 shows as 99 and 100 shows as 00.
TEST(OleDateTime, RangeEndsAtTheSecondsThatRoundIntoIt)
{
    struct {
        double dayNumber;
        const char* form;  // nullptr: invalid
    } cases[] = {
        {2958465.0 + 86399.0 / 86400, "12/31/99 23:59:59"},
        {2958465.0 + 86399.49 / 86400, "12/31/99 23:59:59"},
        {2958465.0 + 86399.6 / 86400, nullptr},  // would be 10000-01-01
        {2958466.0, nullptr},
        {-657434.0, "01/01/00 00:00:00"},
        {-657434.0 - 86399.49 / 86400, "01/01/00 23:59:59"},
        {-657435.0, nullptr},
        {-657435.25, nullptr},
    };
    for (const auto& c : cases) {
        const OleDateTime d(c.dayNumber);
        // A row with text must be valid, and a row without text must be invalid.
        EXPECT_EQ(d.IsValid(), c.form != nullptr) << std::fixed << c.dayNumber;
        if (c.form) {
            EXPECT_EQ(d.FormatC(), QString::fromLatin1(c.form)) << std::fixed << c.dayNumber;
        }
    }
}

TEST(OleDateTime, EqualityAgreesWithOrder)
{
    // -0.5 and 0.5 are both 1899-12-30 12:00.
    const OleDateTime a(-0.5), b(0.5);
    // Neither value is less than the other, so == has to agree and report them equal, even though
    // the raw doubles differ.
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(a == b);
    // A default-constructed value formats as "Invalid DateTime", while Null formats as empty text,
    // so their statuses differ and they compare unequal.
    EXPECT_FALSE(OleDateTime() == OleDateTime::Null());
    EXPECT_FALSE(OleDateTime(0.0) == OleDateTime());
}

TEST(OleDateTime, ArithmeticAcrossDayZeroAndRounding)
{
    // d is day 0.125. Going back six hours crosses day 0 to 21:00 on 12-29, which is day -1 with a
    // forward fraction of 0.875, written as -1.875.
    const OleDateTime d(1899, 12, 30, 3, 0, 0);
    const OleDateTime earlier = d.AddDays(-0.25);  // 1899-12-29 21:00
    EXPECT_EQ(earlier.GetDay(), 29);
    EXPECT_EQ(earlier.GetHour(), 21);
    EXPECT_NEAR(earlier.Value(), -1.875, 1e-9);
    EXPECT_TRUE(earlier < d);
    EXPECT_NEAR(d.DaysSince(earlier), 0.25, 1e-9);
    // Half a second rounds up to the next second.
    const OleDateTime t(2026.0 * 0 + 46000.0 + (59.5) / 86400.0);
    // 59.5 seconds rounds up to 60, which carries into minute 1 with second 0.
    EXPECT_EQ(t.GetMinute(), 1);
    EXPECT_EQ(t.GetSecond(), 0);
}

TEST(OleDateTime, LogForm)
{
    // Month, day and two-digit year, then a 24-hour time.
    EXPECT_EQ(OleDateTime(2026, 12, 7, 22, 18, 12).FormatC(), QStringLiteral("12/07/26 22:18:12"));
    EXPECT_EQ(OleDateTime::Null().FormatC(), QString());
    EXPECT_EQ(OleDateTime().FormatC(), QStringLiteral("Invalid DateTime"));
}

TEST(OleDateTime, LocalTimeAcrossDaylightSaving)
{
    // SetLocalZone sets the zone used by ToLocal and FromLocal for every caller, and
    // ResetLocalZone at the end undoes it for later tests.
    OleDateTime::SetLocalZone(QTimeZone("Europe/Berlin"));
    // 2026-03-29 02:30 does not exist in Berlin: it moves forward by the hour of the gap.
    const QDateTime gap = OleDateTime(2026, 3, 29, 2, 30, 0).ToLocal();
    // The clock jumps from 02:00 to 03:00, so 02:30 becomes 03:30 summer time, which is UTC+2 and
    // therefore 01:30 UTC.
    EXPECT_EQ(gap.toUTC(), QDateTime(QDate(2026, 3, 29), QTime(1, 30), QTimeZone::utc()));
    // 2026-10-25 02:30 occurs twice: the earlier instant (still summer time) is taken.
    const QDateTime twice = OleDateTime(2026, 10, 25, 2, 30, 0).ToLocal();
    // 02:30 in summer time at UTC+2 is 00:30 UTC; the second 02:30, in winter time, would be 01:30
    // UTC.
    EXPECT_EQ(twice.toUTC(), QDateTime(QDate(2026, 10, 25), QTime(0, 30), QTimeZone::utc()));
    // Round trip of an ordinary time.
    const QDateTime noon(QDate(2026, 7, 1), QTime(10, 0), QTimeZone::utc());
    const OleDateTime local = OleDateTime::FromLocal(noon);
    // 10:00 UTC on 1 July is 12:00 in Berlin summer time, whereas FromUtc keeps the UTC hour of
    // 10.
    EXPECT_EQ(local.GetHour(), 12);
    EXPECT_EQ(local.ToLocal().toUTC(), noon);
    EXPECT_EQ(OleDateTime::FromUtc(noon).GetHour(), 10);
    OleDateTime::ResetLocalZone();
}

} // namespace
