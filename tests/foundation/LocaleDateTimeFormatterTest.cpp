/*
 * Tests date and time text from FormatDateTimeWithLocale and LocaleDateTimeFormatter against
 * QLocale's own output. The first test's table shows that flags select date-only or time-only
 * output. A time on 1899-12-30 prints only the time, Null gives an empty string and a
 * default-constructed value gives "Invalid DateTime". The second test compares the formatter,
 * across thirteen locales and a whole day, with QLocale's short date pattern plus its long time
 * pattern without the zone field.
 */
#include "foundation/LocaleDateTimeFormatter.h"

#include "foundation/DateTextParser.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QTime>

// Readable failure messages for texts.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

TEST(LocaleDateTimeFormat, DateTimeWithLocale)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    // Midnight prints as 12:00:00 AM in the US locale. dayZero falls on 1899-12-30, which prints
    // as time only even without VAR_TIMEVALUEONLY.
    const OleDateTime midnight(2024, 3, 1, 0, 0, 0);
    const OleDateTime afternoon(2024, 3, 1, 15, 4, 5);
    const OleDateTime dayZero(1899, 12, 30, 15, 4, 5);
    struct Case {
        OleDateTime date;
        DWORD flags;
        QLocale locale;
        QString text;
    } cases[] = {
        {midnight, 0, us, QStringLiteral("3/1/2024 12:00:00 AM")},
        {midnight, VAR_DATEVALUEONLY, us, QStringLiteral("3/1/2024")},
        {midnight, VAR_TIMEVALUEONLY, ru, QStringLiteral("00:00:00")},
        {afternoon, 0, ru, QStringLiteral("01.03.2024 15:04:05")},
        {afternoon, VAR_TIMEVALUEONLY, us, QStringLiteral("3:04:05 PM")},
        {dayZero, 0, us, QStringLiteral("3:04:05 PM")},
        {OleDateTime::Null(), 0, us, QString()},
        {OleDateTime(), 0, us, QStringLiteral("Invalid DateTime")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTimeWithLocale(c.date, c.flags, c.locale), c.text) << c.text.toStdString();
    // The numeric LCID overload must give the same text as the Russian QLocale row.
    EXPECT_EQ(FormatDateTimeWithLocale(afternoon, 0, LCID(0x419)), QStringLiteral("01.03.2024 15:04:05"));
}

// The formatter writes simple time patterns itself; its text must be the
// locale's own through the whole day, in locales with 12- and 24-hour
// clocks, quoted text, AM/PM texts that change with case, and other digits.
TEST(LocaleDateTimeFormat, FormatterWritesWhatTheLocaleWrites)
{
    for (const char* name : {"en_US", "ru_RU", "de_DE", "bg_BG", "el_GR", "sq_AL", "es_US", "ko_KR", "ja_JP", "ar_EG",
                             "fa_IR", "hi_IN", "zh_CN"}) {
        const QLocale locale{QString::fromLatin1(name)};
        // The long time pattern without its zone field ('t' outside quotes).
        QString timePattern;
        bool quoted = false;
        for (const QChar c : locale.timeFormat(QLocale::LongFormat)) {
            // Each quote flips the quoted state and is itself kept. A 't' outside quotes is the
            // zone field and is dropped, while a 't' inside quoted text stays.
            quoted = c == u'\'' ? !quoted : quoted;
            if (quoted || c != u't')
                timePattern += c;
        }
        // Trimming removes the space left where the zone stood, for example the trailing space
        // after AP.
        timePattern = timePattern.trimmed();

        LocaleDateTimeFormatter formatter(locale);
        // A 59-second step shares no factor with 60, so the seconds field takes every value. The
        // last sample, 1464*59 = 86376, is 23:59:36.
        for (int second = 0; second < 86400; second += 59) {
            const QTime t = QTime(0, 0).addSecs(second);
            // The date moves one day per hour of the sample, second/3600 from 0 to 23, so the day
            // digits vary too; second 7200 falls on 2026-01-03.
            const QDate d = QDate(2026, 1, 1).addDays(second / 3600);
            const QString expected = locale.toString(d, GetShortDatePattern(locale)) + u' ' +
                                     locale.toString(t, timePattern);
            const OleDateTime date(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
            // ASSERT_EQ ends the whole test at the first mismatch instead of reporting thousands;
            // the name tells which locale failed.
            ASSERT_EQ(formatter.Format(date, 0).toStdString(), expected.toStdString()) << name;
        }
    }
}

} // namespace
