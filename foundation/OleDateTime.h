#pragma once
// A date and time as the program's records keep it: a day number since
// 1899-12-30 00:00 as a double, with a status of valid, invalid or null.
//
// The integer part is the day, the fraction is the time of day. For days
// before 1899-12-30 the fraction still counts forward from midnight:
// -1.25 is 1899-12-29 06:00. Valid dates lie between 0100-01-01 and
// 9999-12-31 23:59:59: a day number is valid when it rounds, to the nearest
// second, to a time in that range. Components are rounded the same way.
#include "foundation/WinTypes.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

class OleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    static constexpr double kMinDate = -657434.0;  // 0100-01-01 00:00:00
    static constexpr double kMaxDate = 2958465.0 + 86399.0 / 86400.0;  // 9999-12-31 23:59:59

    // Built invalid, day number 0, as the records construct their dates.
    constexpr OleDateTime() noexcept = default;
    // A day number; invalid when it lies outside the valid range.
    explicit OleDateTime(double dayNumber) noexcept;
    OleDateTime(int year, int month, int day, int hour, int minute, int second) noexcept;

    static OleDateTime GetCurrentTime();  // local time now, read from Clock::NowLocal()
    static OleDateTime Null() noexcept;
    static OleDateTime Invalid() noexcept { return OleDateTime(); }

    // Sets every component; TRUE when they form a valid date (year 100..9999,
    // day within its month, hour 0..23, minute and second 0..59). A rejected
    // set leaves the object invalid.
    BOOL SetDateTime(int year, int month, int day, int hour, int minute, int second) noexcept;
    BOOL SetDate(int year, int month, int day) noexcept { return SetDateTime(year, month, day, 0, 0, 0); }
    void SetStatus(DateTimeStatus s) noexcept { m_status = s; }
    DateTimeStatus GetStatus() const noexcept { return m_status; }
    bool IsValid() const noexcept { return m_status == valid; }
    // The raw day number.
    double Value() const noexcept { return m_dt; }
    void SetValue(double dayNumber) noexcept;

    // Components of a valid date (-1 when it is not valid). DayOfWeek: 1 Sunday .. 7 Saturday.
    int GetYear() const noexcept;
    int GetMonth() const noexcept;
    int GetDay() const noexcept;
    int GetHour() const noexcept;
    int GetMinute() const noexcept;
    int GetSecond() const noexcept;
    int GetDayOfWeek() const noexcept;
    int GetDayOfYear() const noexcept;
    // All components at once; FALSE when the date is not valid.
    BOOL GetComponents(int& year, int& month, int& day, int& hour, int& minute, int& second) const noexcept;

    // Adds a span in days (fractions are hours, minutes, seconds); the result
    // is invalid when it leaves the valid range.
    OleDateTime AddDays(double days) const noexcept;
    // The difference this - other in days, for two valid dates.
    double DaysSince(const OleDateTime& other) const noexcept;

    // Comparisons of valid dates in time order, so -0.5 and 0.5 (both
    // 1899-12-30 12:00) are equal; an invalid or null date is equal only to a
    // date with the same status and value.
    bool operator==(const OleDateTime& o) const noexcept;
    bool operator<(const OleDateTime& o) const noexcept;
    bool operator>(const OleDateTime& o) const noexcept { return o < *this; }
    bool operator<=(const OleDateTime& o) const noexcept { return !(o < *this); }
    bool operator>=(const OleDateTime& o) const noexcept { return !(*this < o); }

    // The C-locale "%c" form used in log texts: "MM/DD/YY HH:MM:SS"; empty for
    // a null date and "Invalid DateTime" for an invalid one.
    QString FormatC() const;

    // Wall-clock conversions. FromLocal/FromUtc take the instant of the given
    // QDateTime and keep its local (respectively UTC) wall clock to the whole
    // second: milliseconds are dropped, as a clock read in seconds would.
    static OleDateTime FromLocal(const QDateTime& dt);
    static OleDateTime FromUtc(const QDateTime& dt);
    // The instant whose local (respectively UTC) wall clock this date is.
    // A local time inside a daylight-saving gap moves forward by the length of
    // the gap; a local time that occurs twice takes the earlier instant.
    // Invalid QDateTime for a date that is not valid.
    QDateTime ToLocal() const;
    QDateTime ToUtc() const;

    // The time zone taken as local (the system's unless a test sets another).
    static QTimeZone LocalZone();
    static void SetLocalZone(const QTimeZone& zone);
    static void ResetLocalZone();

    // Day number and its linear form (negative day numbers count the time of day forward).
    static double ToLinear(double dayNumber) noexcept;
    static double FromLinear(double linear) noexcept;

private:
    static bool InRange(double dayNumber) noexcept;

    double m_dt = 0.0;
    DateTimeStatus m_status = invalid;
};
