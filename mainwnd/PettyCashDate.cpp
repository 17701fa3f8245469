/*
 * Formats petty-cash dates in the user's locale, whose short date pattern falls back to month and
 * day.
 */
#include "mainwnd/PettyCashDate.h"

#include "foundation/DateTextParser.h"
#include "foundation/UserLocale.h"

#include <QDate>

QLocale UserDateLocale() { return QLocale(PosixLocaleName::Parse(UserLocale::Name()).LanguageTerritory()); }

QString UserDatePattern(const QLocale& locale)
{
    QString pattern = GetShortDatePattern(locale);
    if (pattern.isEmpty())
        pattern = GetMonthDayDatePattern(locale, FALSE);
    return pattern.isEmpty() ? QStringLiteral("M/d") : pattern;
}

QString FormatPettyCashDate(const OleDateTime& date, const QLocale& locale, const QString& pattern)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // Only the date parts are used; the time parts are read and dropped.
    if (!date.GetComponents(y, mo, d, h, mi, s))
        return QString();
    return locale.toString(QDate(y, mo, d), pattern);
}
