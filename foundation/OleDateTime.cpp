/*
 * Implements OleDateTime: a day count from 1899-12-30 whose fraction is the time of day, where a
 * negative value keeps its fraction as a positive time (-1.25 is 1899-12-29 06:00). ToLinear and
 * FromLinear convert to and from a continuous scale on which arithmetic, comparison and rounding
 * are done. Split rounds to the second and turns a day number into calendar parts; SetDateTime
 * goes the other way. A mutex-guarded optional zone replaces the system zone when converting
 * between QDateTime instants and the stored wall-clock time.
 */
#include "foundation/OleDateTime.h"

#include "foundation/Clock.h"
#include "foundation/Format.h"

#include <QMutex>

#include <cmath>

namespace {

constexpr double kHalfSecond = 1.0 / 172800.0;

// Days from 0001-01-01 (proleptic Gregorian) for the day number 0 (1899-12-30).
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int m, int y)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1899-12-30 of the civil date (y, m, d) (algorithm of days from civil).
long long DaysFromCivil(int y, int m, int d)
{
    // January and February count as months of the year before, so the year runs from March and the
    // leap day falls last.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days separate 0000-03-01 from 1970-01-01; adding 25569 moves the origin to
    // 1899-12-30, so 1900-01-01 gives 2.
    const long long unixDays = era * 146097 + doe - 719468;
    return unixDays + 25569;  // 1970-01-01 is day 25569
}

void CivilFromDays(long long dayNumber, int& y, int& m, int& d)
{
    // This is the inverse of DaysFromCivil: 0 gives 1899-12-30 and -1 gives 1899-12-29.
    long long z = dayNumber - 25569 + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

struct Parts {
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

bool Split(double dt, Parts& p)
{
    // Round to the nearest second on the linear scale, then split.
    const double linear = OleDateTime::ToLinear(dt);
    // For example, 0.999995 days is 86399.57 s, which rounds to 86400 s, so rounded becomes 1.0
    // and the time is 00:00:00 of the next day.
    const double rounded = std::floor(linear * 86400.0 + 0.5) / 86400.0;
    const double dayNum = std::floor(rounded);
    long long secs = llround((rounded - dayNum) * 86400.0);
    long long day = (long long)dayNum;
    // llround of the fraction can still reach 86400 through floating-point error; the carry moves
    // it into the next day.
    if (secs >= 86400) {
        secs -= 86400;
        ++day;
    }
    CivilFromDays(day, p.year, p.month, p.day);
    p.hour = int(secs / 3600);
    p.minute = int(secs / 60 % 60);
    p.second = int(secs % 60);
    // 1899-12-30 was a Saturday (7).
    p.dayOfWeek = int(((day % 7) + 7 + 6) % 7) + 1;
    // 1900-01-01 is day 2 and DaysFromCivil(1900, 1, 1) is also 2, so that day is day-of-year 1.
    p.dayOfYear = int(day - DaysFromCivil(p.year, 1, 1)) + 1;
    return true;
}

QMutex g_zoneLock;
QTimeZone* g_zone = nullptr;

} // namespace

double OleDateTime::ToLinear(double dt) noexcept
{
    // A negative value has its fraction mirrored: -1.25 becomes -0.75, which lies between days -1
    // and 0. Both -0.5 and 0.5 map to 0.5.
    if (dt >= 0)
        return dt;
    const double t = std::ceil(dt);
    return t - (dt - t);
}

double OleDateTime::FromLinear(double linear) noexcept
{
    if (linear >= 0)
        return linear;
    // This is the inverse: -0.75 has floor -1, and -1 + (-1 + 0.75) gives -1.25.
    const double t = std::floor(linear);
    return t + (t - linear);
}

bool OleDateTime::InRange(double dt) noexcept
{
    if (!std::isfinite(dt))
        return false;
    // Compares in whole seconds with the same rounding as Split, so a value that would round past
    // the last second of kMaxDate is rejected; NaN and infinity fail first.
    const double second = std::floor(ToLinear(dt) * 86400.0 + 0.5);
    return second >= kMinDate * 86400.0 && second <= std::floor(ToLinear(kMaxDate) * 86400.0 + 0.5);
}

OleDateTime::OleDateTime(double dayNumber) noexcept { SetValue(dayNumber); }

OleDateTime::OleDateTime(int year, int month, int day, int hour, int minute, int second) noexcept
{
    SetDateTime(year, month, day, hour, minute, second);
}

void OleDateTime::SetValue(double dayNumber) noexcept
{
    m_dt = dayNumber;
    m_status = InRange(dayNumber) ? valid : invalid;
}

OleDateTime OleDateTime::Null() noexcept
{
    OleDateTime d;
    d.m_status = null;
    return d;
}

OleDateTime OleDateTime::GetCurrentTime() { return FromLocal(Clock::NowLocal()); }

BOOL OleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) noexcept
{
    // The || chain tests month before DaysInMonth, which indexes its table by month; years below
    // 100 are refused.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(month, year) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        m_dt = 0.0;
        m_status = invalid;
        return FALSE;
    }
    const double days = double(DaysFromCivil(year, month, day));
    const double frac = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
    // Before day 0 the time is subtracted, so 1899-12-29 06:00 is stored as -1 - 0.25 = -1.25, the
    // form ToLinear expects.
    m_dt = days >= 0 ? days + frac : days - frac;
    m_status = valid;
    return TRUE;
}

BOOL OleDateTime::GetComponents(int& year, int& month, int& day, int& hour, int& minute, int& second) const noexcept
{
    Parts p{};
    // A null or invalid date returns FALSE and leaves the outputs untouched.
    if (m_status != valid || !Split(m_dt, p))
        return FALSE;
    year = p.year;
    month = p.month;
    day = p.day;
    hour = p.hour;
    minute = p.minute;
    second = p.second;
    return TRUE;
}

// Each getter splits the value anew and returns -1 for a date that is not valid.
#define OLE_PART(name, field)                                                                                          \
    int OleDateTime::name() const noexcept                                                                             \
    {                                                                                                                  \
        Parts p{};                                                                                                     \
        return m_status == valid && Split(m_dt, p) ? p.field : -1;                                                     \
    }
OLE_PART(GetYear, year)
OLE_PART(GetMonth, month)
OLE_PART(GetDay, day)
OLE_PART(GetHour, hour)
OLE_PART(GetMinute, minute)
OLE_PART(GetSecond, second)
OLE_PART(GetDayOfWeek, dayOfWeek)
OLE_PART(GetDayOfYear, dayOfYear)
#undef OLE_PART

OleDateTime OleDateTime::AddDays(double days) const noexcept
{
    OleDateTime r;
    // A null or invalid date is returned as it stands; otherwise SetValue rechecks the sum, so
    // stepping past the range gives an invalid date.
    if (m_status != valid) {
        r = *this;
        return r;
    }
    r.SetValue(FromLinear(ToLinear(m_dt) + days));
    return r;
}

double OleDateTime::DaysSince(const OleDateTime& other) const noexcept
{
    // Subtracting on the linear scale gives 0.5 - (-0.75) = 1.25 days from -1.25 to 0.5; the
    // status is not looked at.
    return ToLinear(m_dt) - ToLinear(other.m_dt);
}

bool OleDateTime::operator==(const OleDateTime& o) const noexcept
{
    // Valid values compare as instants, so -0.5 and 0.5, both noon on day 0, are equal; otherwise
    // status and raw value must both match.
    if (m_status == valid && o.m_status == valid)
        return ToLinear(m_dt) == ToLinear(o.m_dt);
    return m_status == o.m_status && m_dt == o.m_dt;
}

bool OleDateTime::operator<(const OleDateTime& o) const noexcept
{
    if (m_status != valid || o.m_status != valid)
        return m_status == o.m_status ? m_dt < o.m_dt : m_status < o.m_status;
    return ToLinear(m_dt) < ToLinear(o.m_dt);
}

QString OleDateTime::FormatC() const
{
    if (m_status == null)
        return QString();
    Parts p{};
    if (m_status != valid || !Split(m_dt, p))
        return QStringLiteral("Invalid DateTime");
    // The year prints as its last two digits, so years a century apart print alike.
    return FormatString(u"%02d/%02d/%02d %02d:%02d:%02d", p.month, p.day, p.year % 100, p.hour, p.minute, p.second);
}

QTimeZone OleDateTime::LocalZone()
{
    QMutexLocker lock(&g_zoneLock);
    // The copy is made under the lock, so the caller's QTimeZone stays usable after another thread
    // resets the zone.
    return g_zone ? *g_zone : QTimeZone::systemTimeZone();
}

void OleDateTime::SetLocalZone(const QTimeZone& zone)
{
    QMutexLocker lock(&g_zoneLock);
    delete g_zone;
    g_zone = new QTimeZone(zone);
}

void OleDateTime::ResetLocalZone()
{
    QMutexLocker lock(&g_zoneLock);
    delete g_zone;
    g_zone = nullptr;
}

namespace {
// Takes the date and time as they read in the QDateTime's own zone; milliseconds are dropped, and
// SetDateTime refuses years below 100.
OleDateTime FromWallClock(const QDateTime& wall)
{
    OleDateTime d;
    const QDate date = wall.date();
    const QTime time = wall.time();
    d.SetDateTime(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second());
    return d;
}

QDateTime WallClockAsUtc(const OleDateTime& d)
{
    int y, m, day, h, mi, s;
    if (!d.GetComponents(y, m, day, h, mi, s))
        return QDateTime();
    // Tagging the wall clock as UTC gives a QDateTime whose addSecs moves in plain seconds, which
    // ToLocal relies on when it tries offsets.
    return QDateTime(QDate(y, m, day), QTime(h, mi, s), QTimeZone::utc());
}
} // namespace

OleDateTime OleDateTime::FromLocal(const QDateTime& dt)
{
    if (!dt.isValid())
        return OleDateTime();
    return FromWallClock(dt.toTimeZone(LocalZone()));
}

OleDateTime OleDateTime::FromUtc(const QDateTime& dt)
{
    if (!dt.isValid())
        return OleDateTime();
    return FromWallClock(dt.toUTC());
}

QDateTime OleDateTime::ToUtc() const { return WallClockAsUtc(*this); }

QDateTime OleDateTime::ToLocal() const
{
    const QDateTime wall = WallClockAsUtc(*this);
    if (!wall.isValid())
        return QDateTime();
    const QTimeZone zone = LocalZone();
    // The zone's offsets a day before, a day after and at the wall time are the candidates; an
    // offset fits when the instant wall - offset really has that offset.
    const int before = zone.offsetFromUtc(wall.addSecs(-86400));
    const int after = zone.offsetFromUtc(wall.addSecs(86400));
    QDateTime best;
    for (int offset : {before, after, zone.offsetFromUtc(wall)}) {
        const QDateTime instant = wall.addSecs(-offset);
        // In a repeated hour two candidates fit, and the earlier instant is kept, so the wall time
        // maps to its first occurrence.
        if (zone.offsetFromUtc(instant) == offset && (!best.isValid() || instant < best))
            best = instant;
    }
    // No instant has this wall clock: it lies in a gap; the offset before the
    // gap carries it forward by the gap's length.
    if (!best.isValid())
        best = wall.addSecs(-before);
    return best.toTimeZone(zone);
}
