#pragma once
// Dates typed by the user in the form of a locale's date pattern.
//
// Patterns use the tokens "d", "dd" (day), "ddd", "dddd" (weekday name, only
// skipped), "M", "MM" (month number), "MMM", "MMMM" (month name), "y" (last
// digit of the year), "yy" (last two digits), "yyyy", "yyyyy" (full year);
// any other pattern character must stand as it is in the text. White space
// is skipped in both.
#include "foundation/OleDateTime.h"
#include "foundation/CrtLocale.h"
#include "foundation/WinTypes.h"

#include <QLocale>
#include <QString>
#include <QStringView>

// The month-and-day part of the locale's long or short date pattern ("M/d",
// "dd.MM", "MMMM d"); empty when the pattern has no such part or puts a
// weekday, a year or an era between month and day.
QString GetMonthDayDatePattern(const QLocale& locale, BOOL longForm);
// The same rule applied to a date pattern itself.
QString GetMonthDayPart(QStringView datePattern);

// The locale's short date pattern with the year in full ("M/d/yy" becomes
// "M/d/yyyy"), as the desktop's regional settings show short dates: reports
// and file names must not leave the century to guess.
QString GetShortDatePattern(const QLocale& locale);

// The locale's long time pattern without its time-zone field ("t" outside
// quoted text), which a stored date does not carry.
QString GetTimePatternWithoutZone(const QLocale& locale);

// TRUE and date set to that day at 00:00:00 when the text holds a valid date
// under the pattern; month and weekday names are those of the locale, and a
// year the pattern lacks (or gives in part) comes from currentYear. On FALSE
// the date is left as it was. Parsing stops at the first mismatch or at the
// end of the text; whatever was read by then must make a real calendar date.
// A digit run too long for 32 bits refuses the text.
BOOL ParseLocalizedDate(QStringView text, QStringView pattern, const CCrtLocale& locale, OleDateTime& date,
                        int currentYear);
// The same with the current year of the local clock.
BOOL ParseLocalizedDate(QStringView text, QStringView pattern, const CCrtLocale& locale, OleDateTime& date);

// 28..31 by the Gregorian rule; 0 for a month outside 1..12.
int GetDaysInMonth(int month, int year);
// The same for the month of a valid date; 0 for a null or invalid one.
int GetDaysInMonthOf(const OleDateTime& date);
