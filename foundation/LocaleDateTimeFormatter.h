#pragma once
// Dates as text in a locale's short date and long time patterns.
#include "foundation/OleDateTime.h"
#include "foundation/WinTypes.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#ifndef VAR_TIMEVALUEONLY
#define VAR_TIMEVALUEONLY 0x1
#endif
#ifndef VAR_DATEVALUEONLY
#define VAR_DATEVALUEONLY 0x2
#endif

// A date as text in a locale's short date and long time patterns.
// flags: 0 date and time, VAR_TIMEVALUEONLY, VAR_DATEVALUEONLY. Midnight
// shows both parts for flags 0; any other time shows the time alone on day 0
// (1899-12-30). A null date gives an empty text, an invalid one "Invalid DateTime".
QString FormatDateTimeWithLocale(const OleDateTime& date, DWORD flags, const QLocale& locale);

// FormatDateTimeWithLocale for many dates in one locale: the locale's
// patterns are read once, the date text of the last day is kept, and a time
// pattern made only of hour, minute, second, AM/PM and literal parts in a
// locale with ASCII digits is written without QLocale (same text).
class LocaleDateTimeFormatter {
public:
    explicit LocaleDateTimeFormatter(const QLocale& locale);
    QString Format(const OleDateTime& date, DWORD flags);

private:
    struct TimePart {
        enum Kind { Literal, Hour12, Hour24, Minute, Second, AmPmUpper, AmPmLower } kind = Literal;
        int width = 1;
        QString text;  // Literal
    };
    // Splits the time pattern into parts; FALSE when it holds anything else.
    bool ParseTimePattern();
    QString FormatTime(int hour, int minute, int second) const;

    QLocale m_locale;
    QString m_datePattern;
    QString m_timePattern;
    QDate m_day;
    QString m_dayText;
    bool m_ownTime = false;
    QList<TimePart> m_timeParts;
    // The AM and PM texts in upper case, then in lower case.
    QString m_amPm[2][2];
};

// lcid: 0x400 (the user's default), 0x800 (the system's) or 0 mean the
// user's locale; 0x409 English (United States), 0x419 Russian; any other
// number is taken as the user's locale.
QString FormatDateTimeWithLocale(const OleDateTime& date, DWORD flags, LCID lcid);
